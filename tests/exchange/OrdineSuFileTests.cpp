// Order files of forwarded orders, through the hook the document search calls, compared byte for
// byte with lines written by hand from the layout.

#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a small company with one customer, three suppliers and one article, then has orders to
// them written as fixed-width files and checks the bytes, the messages shown and the folder used.
// Each test inserts its orders with Ordine, calls the export through Crea and reads the result
// back with Leggi. Righe160 supplies the expected lines, which T helps to assemble by padding a
// text with blanks or cutting it to its width. The tests share the global Dati, the session and
// two temporary folders, and a change to PUNTATORI needs a Refresh before the export runs.
QByteArray T(const char *testo, int larghezza)
{
    return QByteArray(testo).leftJustified(larghezza, ' ', true);
}

// Gives each test its own company and data module, with separate folders for uploaded and direct
// orders, so that a file in the wrong folder is noticed.
class OrdineSuFileTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // Dati only borrows the module that m_dati owns, so TearDown has to clear it.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // Each partner stands for one outcome: customer 40 lends its data to the customer block,
        // supplier 50 takes direct orders by mail, 51 has no address, and 52 has CREAORDINE 'N',
        // so no file is made for it.
        for (const char *sql : {
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, PART_IVA) "
                 "VALUES "
                 "(40, '12', 'Negozio Centro', 'Via Roma 1', '20100', 'Milano', 'MI', '12345678901')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CREAORDINE, TIPOORDINE, "
                 "POSTAELETTRONICA) "
                 "VALUES (50, 'GRP', 'Gruppo', 'S', 'Diretto', 'ordini@gruppo.it')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CREAORDINE, TIPOORDINE) VALUES (51, "
                 "'NOM', "
                 "'Senza posta', 'S', 'Standard')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CREAORDINE, TIPOORDINE, "
                 "POSTAELETTRONICA) "
                 "VALUES (52, 'NOF', 'Niente file', 'N', 'Standard', 'a@b.it')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')",
             })
            Main().ExecSQL(QLatin1String(sql));
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET MODEMGESTIONEREMOTA = 'S', GRUPPOUPLOAD = ?, "
                                      "GRUPPODIRETTO = ?"),
                       {m_upload.path(), m_diretto.path()});
        // The row was changed by plain SQL, behind the dataset's back; without the refresh the
        // module could still hold the values from before the two folders were set.
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        // The module goes first, while the company database it was connected to is still open, and
        // the global pointer is cleared after it so that it does not dangle.
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    db::Database &Main() { return *m_company.varnetica; }
    // An order to the partner with one line of article A1 and one free line.
    void Ordine(int serieprima, int numDoc, int partner, double unitario = 3.4)
    {
        Main().ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (?, 'EUR')"),
                       {serieprima});
        Main().ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, NUMDOC, DOCUMENTO, "
                           "DATADOC) VALUES (?, ?, ?, ?, 'ORD', '2024-03-05')"),
            {serieprima, serieprima, partner, numDoc});
        // The texts fill their fields exactly, 40 and 25 characters, so a shift of one column
        // shows up in the comparison.
        Main().ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, "
                           "CONFEZIONE, UNITARIOIE, SC1, RIGOLIBERO, NOTE, CALCOLA) VALUES (?, ?, 1, 2, "
                           "12.5, ?, 10, ?, ?, 'N')"),
            {serieprima * 10, serieprima, unitario, QStringLiteral("D").repeated(40),
             QStringLiteral("N").repeated(25)});
        Main().ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, "
                           "CONFEZIONE, RIGOLIBERO, CALCOLA) VALUES (?, ?, 0, 1, 1, 'Riga libera', 'N')"),
            {serieprima * 10 + 1, serieprima});
    }
    // Replaces the content of messaggi at each call, so a test can reuse one list and still
    // compare it with the messages of the last call alone.
    bool Crea(const char *soggetto, int serieprima, QStringList *messaggi)
    {
        // Must exist before the export starts, since it collects the texts of the dialogs that the
        // call shows.
        ui::DialogScript script;
        const bool fatto = app::Esportazioni::CreaOrdineSuFile(nullptr, QLatin1String(soggetto), serieprima);
        *messaggi = script.Texts();
        return fatto;
    }
    // A file that cannot be opened reads as empty, so a missing file fails a comparison with
    // expected lines instead of stopping the test.
    static QByteArray Leggi(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before m_dati, so that it is destroyed after it even if TearDown has not run.
    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_upload, m_diretto;
};

// The two lines of the fixture's order up to position 160.
QByteArray Righe160(const QByteArray &dopoArticolo, const QByteArray &dopoLibera)
{
    // Numbers are zero-filled, and pack size, price and discount carry two implied decimals: 12.5
    // becomes 0001250, 3.4 becomes 0000340 and 10 becomes 01000, while the 2 packages stay whole
    // as 00002. The free line has no article code and carries twelve @ in its place. The arguments
    // are what follows column 160 on each line, empty when there is no customer block.
    return T("A1", 12) + "00002" + "0001250" + "0000340" + "01000" + "00000" + "00000" + T("A1", 20) +
           "00000" + "00000" + "0000000" + "00000" + "0000000" + QByteArray(40, 'D') + QByteArray(25, 'N') +
           dopoArticolo + "\r\n" + QByteArray(12, '@') + "00001" + "0000100" + "0000000" + "00000" + "00000" +
           "00000" + QByteArray(20, ' ') + "00000" + "00000" + "0000000" + "00000" + "0000000" +
           T("Riga libera", 40) + QByteArray(25, ' ') + dopoLibera + "\r\n";
}

TEST_F(OrdineSuFileTest, ACustomerOrderAtTheHeadOfficeCarriesTheCustomerOnEveryLine)
{
    Ordine(7, 1234, 40);
    QStringList messaggi;
    EXPECT_TRUE(Crea("Clienti", 7, &messaggi));
    EXPECT_TRUE(messaggi.isEmpty());
    // Blank fields of 30 and 16 columns are written too, so that what follows them keeps its
    // position.
    const QByteArray cliente = T("12", 10) + T("Negozio Centro", 50) + T("", 30) + T("Via Roma 1", 50) +
                               "20100" + T("Milano", 50) + "MI" + "12345678901" + T("", 16);
    // The name joins the prefix Or, the customer's code 12 filled with underscores to six
    // characters, and the last three digits of document 1234.
    const QByteArray file = Leggi(QDir(m_upload.path()).filePath(QStringLiteral("Or12____.234")));
    EXPECT_EQ(file, Righe160(cliente, cliente));
    // 160 columns of order data plus a customer block of 10+50+30+50+5+50+2+11+16 = 224.
    EXPECT_EQ(file.indexOf("\r\n"), 384);
}

// A code is written whole or refuses the file by its field and document, counting an accented
// letter as its one byte, and then no file is written and no waiting order recorded; the
// customer's name is cut to its 50 columns, every line keeping its width.
TEST_F(OrdineSuFileTest, AValueWiderThanItsFieldRefusesTheFileByFieldAndDocument)
{
    // The values sit on the limits: À is one byte in Windows-1252 but two in UTF-8, so the first
    // code fills its 12 columns exactly and the second is one too long. The names have 50 and 80
    // characters, the latter losing its last 30.
    const struct {
        const char *sql;
        QString valore;
        const char *campo; // empty: written
    } casi[] = {
        // The reader sorts the lines by the code of columns 1-12.
        {"UPDATE ARTICOLI SET ID_ART = ? WHERE COD_ART = 1", QStringLiteral("ÀBCDEFGHIJKL"), ""},
        {"UPDATE ARTICOLI SET ID_ART = ? WHERE COD_ART = 1", QStringLiteral("ÀBCDEFGHIJKLM"), "Articolo"},
        {"UPDATE MAGAZZINO SET RIGOLIBERO = ? WHERE SERIEMAG = 71", QStringLiteral("è").repeated(40), ""},
        {"UPDATE CLIENTI SET NOMINATIVO = ? WHERE COD_CLI = 40", QStringLiteral("Città").repeated(10), ""},
        {"UPDATE CLIENTI SET NOMINATIVO = ? WHERE COD_CLI = 40", QStringLiteral("àèéìòùÀÈÉÌ").repeated(8),
         ""},
    };
    for (const auto &caso : casi) {
        const QString traccia = QString::fromLatin1(caso.sql) + QLatin1Char(' ') + caso.valore;
        // Every case creates order 7 again with the same keys, so the rows of the case before go
        // first, the waiting-order record included, and the article and customer return to their
        // starting values.
        Main().ExecSQL(QStringLiteral("DELETE FROM ORDINIFILE"));
        Main().ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO"));
        Main().ExecSQL(QStringLiteral("DELETE FROM FATTURE"));
        Main().ExecSQL(QStringLiteral("DELETE FROM REGISTRO"));
        Main().ExecSQL(QStringLiteral("UPDATE ARTICOLI SET ID_ART = 'A1' WHERE COD_ART = 1"));
        Main().ExecSQL(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'Negozio Centro' WHERE COD_CLI = 40"));
        Ordine(7, 1234, 40);
        Main().ExecSQL(QString::fromLatin1(caso.sql), {caso.valore});
        const QString percorso = QDir(m_upload.path()).filePath(QStringLiteral("Or12____.234"));
        // Without this, a file left by an earlier case would make the check for a refused file
        // fail.
        QFile::remove(percorso);
        QStringList messaggi;
        const bool fatto = Crea("Clienti", 7, &messaggi);
        if (*caso.campo == 0) {
            EXPECT_TRUE(fatto) << qPrintable(traccia) << qPrintable(messaggi.join(u' '));
            const QByteArray file = Leggi(percorso);
            // Decoded from the file's single-byte encoding before the search; the cut to 50
            // matters only for the 80-character name.
            EXPECT_TRUE(io::FromWindows1252(file).contains(caso.valore.left(50))) << qPrintable(traccia);
            // Splitting at the line feed leaves the carriage return on each line, hence 384 + 1,
            // and an empty piece after the last one, which is skipped.
            for (const QByteArray &riga : file.split('\n'))
                if (!riga.isEmpty()) EXPECT_EQ(riga.size(), 385) << qPrintable(traccia);
        } else {
            EXPECT_FALSE(fatto) << qPrintable(traccia);
            EXPECT_EQ(messaggi,
                      QStringList{QStringLiteral("Impossibile creare il file: il campo %1 del documento "
                                                 "ORD n.1234 del 05/03/2024 supera la lunghezza "
                                                 "prevista.")
                                      .arg(QString::fromUtf8(caso.campo))})
                << qPrintable(traccia);
            EXPECT_FALSE(QFile::exists(percorso)) << qPrintable(traccia);
            EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT COUNT(*) FROM ORDINIFILE")).toInt(), 0)
                << qPrintable(traccia);
        }
    }
}

// 7 and 1007 share the name: the second is refused while the first waits, then written.
TEST_F(OrdineSuFileTest, AWaitingFileOfAnotherOrderIsKept)
{
    Ordine(7, 7, 40);
    Ordine(8, 1007, 40);
    QStringList messaggi;
    ASSERT_TRUE(Crea("Clienti", 7, &messaggi));
    const QString percorso = QDir(m_upload.path()).filePath(QStringLiteral("Or12____.007"));
    const QByteArray primo = Leggi(percorso);
    // Both numbers end in 007 and both orders go to customer 12, so the names collide.
    EXPECT_FALSE(Crea("Clienti", 8, &messaggi));
    EXPECT_EQ(messaggi,
              QStringList{QStringLiteral("Il file Or12____.007 contiene ancora l'ordine nr. 7 in attesa di "
                                         "invio. Ordine non inoltrato.")});
    EXPECT_EQ(Leggi(percorso), primo);
    EXPECT_TRUE(Crea("Clienti", 7, &messaggi)) << "the same order is written again";
    // Sent meanwhile: the name is free.
    QFile::remove(percorso);
    // Only the file was removed, not the record of the first order, so a record whose file is gone
    // must not block the name.
    EXPECT_TRUE(Crea("Clienti", 8, &messaggi));
    EXPECT_TRUE(QFile::exists(percorso));
}

TEST_F(OrdineSuFileTest, SuppliersWithoutAddressOrFileAndTooWideValues)
{
    Ordine(9, 5, 51);
    Ordine(10, 6, 52);
    // With two implied decimals 100000.00 needs eight digits, one more than the price field's
    // seven; 99999.99 is the largest that fits.
    Ordine(11, 4567, 50, 100000.0);
    Ordine(12, 4568, 50);
    // Order 10 succeeds silently without a file, as its supplier wants none. Order 12 has to stay
    // last: its file remains in the folder, and the listing of any case after it would include it.
    const struct {
        int serieprima;
        bool fatto;
        QStringList messaggi;
        QStringList file;
    } casi[] = {
        {9, false, {"Indirizzo email non trovato sul nominativo selezionato!"}, {}},
        {10, true, {}, {}},
        {11,
         false,
         {"Impossibile creare il file: il campo UnitarioIE del documento ORD n.4567 del 05/03/2024 supera la "
          "lunghezza prevista."},
         {}},
        {12, true, {}, {"OfGRP___.568"}},
    };
    for (const auto &caso : casi) {
        QStringList messaggi;
        EXPECT_EQ(Crea("Fornitori", caso.serieprima, &messaggi), caso.fatto) << caso.serieprima;
        EXPECT_EQ(messaggi, caso.messaggi) << caso.serieprima;
        EXPECT_EQ(QDir(m_diretto.path()).entryList(QDir::Files), caso.file) << caso.serieprima;
        // Supplier 50 is of type Diretto, so even its written order must leave the upload folder
        // empty.
        EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty()) << caso.serieprima;
    }
    // The direct order has no customer block.
    EXPECT_EQ(Leggi(QDir(m_diretto.path()).filePath(QStringLiteral("OfGRP___.568"))), Righe160("", ""));
}

// At a shop the group's prefix names the file: its code filled to six, 160-character lines.
TEST_F(OrdineSuFileTest, AShopOrderTakesThePrefixAndTheShopCode)
{
    Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET CODICEAFFILIATO = '123'"));
    // PATHORDINE is a prefix and not a folder: the shop code and extension are appended straight
    // to its final Or, giving Or123___.567.
    Main().ExecSQL(
        QStringLiteral("UPDATE FORNITORI SET TIPOORDINE = 'Standard', PATHORDINE = ? WHERE COD_CLI = 50"),
        {QDir(m_upload.path()).filePath(QStringLiteral("Or"))});
    // Makes the module see the shop code just set by SQL; SetUp's refresh came before it.
    m_dati->Puntatori->Refresh();
    Ordine(13, 4567, 50);
    QStringList messaggi;
    EXPECT_TRUE(Crea("Fornitori", 13, &messaggi));
    EXPECT_EQ(Leggi(QDir(m_upload.path()).filePath(QStringLiteral("Or123___.567"))), Righe160("", ""));
}

} // namespace
