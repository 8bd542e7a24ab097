// "Invio Movimenti" used as a user does, its files compared byte for byte with records written by
// hand from the layouts.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "exchange/MovimentiNegozio.h"
#include "exchange/OrdineSuFile.h"
#include "exchange/Tavosel.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Text is padded with blanks, or cut, to exactly larghezza bytes. T("A1", 12) gives A1 and ten
// blanks, and T("", 30) gives an empty field that still holds its columns. Widths count bytes, so
// an accented UTF-8 literal would fill more than one column per letter.
QByteArray T(const char *testo, int larghezza)
{
    return QByteArray(testo).leftJustified(larghezza, ' ', true);
}

// Each test gets a fresh company, data module and upload folder. Main() is the connection used for
// preparing and checking the data, while m_company.system serves some tests as the connection of a
// second workstation on the same tables.
class MovimentiNegozioTest : public test::DataFolderTest {
protected:
    // The order matters: the global Dati must point to the module before forms use it, and the
    // rows and settings must be in place before the refresh at the end. Registration 1 yields two
    // records and registration 2 one, so a full send has three lines.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        for (const char *sql : {
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA, MOLTIPLICATORE) "
                 "VALUES ('V01', 'Vendita', 'Scarico', 'Clienti', 'Vendita', 'S', -1)",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, PDV, UBICAZIONE, CITTA, CAP, PROV) VALUES (1, "
                 "'Sede', "
                 "'07', 'Corso Italia 5', 'Torino', '10100', 'TO')",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (1, '22', 22)",
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, PART_IVA) "
                 "VALUES "
                 "(40, 'C12', 'Negozio', 'Via Roma 1', '20100', 'Milano', 'MI', '12345678901')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')",
                 // Registration 1: a sale to C12 with an article line and a free line.
                 "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, DIVISA) VALUES (1, 1, '2024-03-05', "
                 "'EUR')",
                 "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, NUMDOC, DOCUMENTO, DATADOC, "
                 "OPERATORE) VALUES (1, 1, 40, 'Clienti', 12, 'VEN', '2024-03-05', 3)",
                 "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                 "CONFEZIONE, UNITARIOIE, SC1, COD_IVA, CALCOLA) VALUES (10, 1, 1, 'V01', 1, 2, 6.25, 2, 10, "
                 "1, "
                 "'S')",
                 "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                 "CONFEZIONE, UNITARIOIE, RIGOLIBERO, COD_IVA, CALCOLA) VALUES (11, 1, 0, 'V01', 1, -3, 1, "
                 "1, "
                 "'Trasporto e consegna', 1, 'S')",
                 // Registration 2: no party, series B.
                 "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, DIVISA) VALUES (2, 2, '2024-03-06', "
                 "'EUR')",
                 "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, NUMDOC, SERIE, DOCUMENTO, "
                 "DATADOC) "
                 "VALUES (2, 2, 0, 'Clienti', 7, 'B', 'SCO', '2024-03-06')",
                 "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                 "CONFEZIONE, UNITARIOIE, COD_IVA, CALCOLA) VALUES (20, 2, 1, 'V01', 1, 1, 1, 0, 1, 'S')",
             })
            Main().ExecSQL(QLatin1String(sql));
        // The counter starts at 1233, so the first movements form opened takes 1234 and its file
        // ends in .234. NIELSENPATH ends in /N, which is a file name prefix and not a folder: the
        // day's header lands in the upload folder as N20240305.007.
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET MODEMGESTIONEREMOTA = 'S', GRUPPOUPLOAD = ?, "
                                      "CODICEAFFILIATO = 'AB', AGGIORNAMENTO = 1233, MAGRIF = 1, USER_NAME = "
                                      "'Ferramenta Rossi', NIELSENPATH = ?"),
                       {m_upload.path(), QString(m_upload.path() + QStringLiteral("/N"))});
        // Rereads the settings through the data module after the direct UPDATE, which went past
        // it.
        m_dati->Puntatori->Refresh();
        // Apri finds its forms through the command registry, so they have to be registered before
        // a test opens one.
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        // The module is destroyed while Dati still points to it, and only then is the global
        // cleared, so no dangling pointer is left for the next test.
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    db::Database &Main() { return *m_company.varnetica; }
    // Creates the form through the command registry, as the menu command would. It has no parent,
    // so the returned pointer is its only owner. Opening it for InvioMovimenti already takes the
    // next file number, so each call moves the expected extension on by one, even if nothing is
    // sent afterwards.
    std::unique_ptr<TFTavosel> Apri(app::Command comando)
    {
        std::unique_ptr<TFTavosel> form(
            qobject_cast<TFTavosel *>(app::CommandRegistry::Instance().Find(comando)->create(nullptr)));
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // A file that cannot be opened gives a marker text instead of empty bytes, because an empty
    // file is a valid result here: a send with nothing left to send writes one.
    QByteArray Leggi(const QString &nome)
    {
        QFile f(QDir(m_upload.path()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nessun file>");
    }
    // Protocols of the registrations marked as sent, sorted so that the comparison does not depend
    // on the order in which the server returns rows. It reads through Main(), so a mark that
    // another connection has not committed does not show.
    QStringList Marcate()
    {
        QStringList out;
        QSqlQuery q =
            Main().Run(QStringLiteral("SELECT PROTOCOLLO FROM REGISTRO WHERE DATATX IS NOT NULL ORDER BY 1"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Members are destroyed in reverse order, so the company's databases outlive the data module
    // connected to them, even if TearDown has not released it.
    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_upload;
};

// The party's block is 224 bytes: 10 + 50 + 30 + 50 + 5 + 50 + 2 + 11 + 16. The blank 30 and 16
// are the additional name and the tax code, which the client inserted in SetUp does not have.
const QByteArray Cliente = T("C12", 10) + T("Negozio", 50) + T("", 30) + T("Via Roma 1", 50) + "20100" +
                           T("Milano", 50) + "MI" + "12345678901" + T("", 16);

// The two records expected for registration 1. The party's block and the free line's text are
// parameters so that the test on cut texts can replace them and still check that every other
// column stays where it was.
QByteArray Registrazione1(const QByteArray &cliente = Cliente,
                          const QByteArray &libero = T("Trasporto e consegna", 20))
{
    // Amounts are in hundredths, padded with zeros. 2 packs of 6.25 make 12.50, written 0001250;
    // at 2 each that is 25.00, written 000002500, before the 10% discount, which goes apart as
    // 001000. On the free line -3 gives -000300 and -00000300: the sign takes the first place of
    // the field. Number 12 without a series in the insert is expected as 12A.
    return "05-03-2024" + QByteArray("V") + T("A1", 12) + "0001250" + "000002500" + T("C12", 6) +
           "05-03-2024" + T("12A", 8) + "07" + "  " + "N" + "VEN " + "001000" + "V01" + "A" + T("22", 8) +
           "0003" + T("A1", 20) + cliente + "\r\n" + "05-03-2024" + "V" + T("@RL", 12) + "-000300" +
           "-00000300" + T("C12", 6) + "05-03-2024" + T("12A", 8) + "07" + "  " + "N" + "VEN " + "000000" +
           "V01" + "A" + T("22", 8) + "0003" + libero + cliente + "\r\n";
}

// The one record of registration 2: quantity 1.00, a price of zero, and no operator, which gives
// 0000. Without a party, its code and the whole 224-byte block are blanks, so the record is as
// long as the others.
QByteArray Registrazione2()
{
    return "06-03-2024" + QByteArray("V") + T("A1", 12) + "0000100" + "000000000" + T("", 6) + "06-03-2024" +
           T("7B", 8) + "07" + "  " + "N" + "SCO " + "000000" + "V01" + "B" + T("22", 8) + "0000" +
           T("A1", 20) + T("", 224) + "\r\n";
}

TEST_F(MovimentiNegozioTest, TheUnsentMovementsLeaveInTheirRecordsAndTheirRegistrationsAreMarked)
{
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioMovimenti);
    // The number is taken when the form opens, before the button is pressed.
    EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 1234);
    // Created before the click so that messages shown during the send are collected; an empty list
    // afterwards means the send raised none.
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Completato."));
    EXPECT_FALSE(form->Button1->isEnabled());
    // The name is MV, the affiliate code filled with underscores to six characters, and the last
    // three digits of the number: AB and 1234 give MVAB____.234.
    const QByteArray file = Leggi(QStringLiteral("MVAB____.234"));
    EXPECT_EQ(file, Registrazione1() + Registrazione2());
    // The first line end falls right after 114 bytes of movement data and the 224 of the party,
    // which confirms the record length apart from the text comparison.
    EXPECT_EQ(file.indexOf("\r\n"), 338);
    EXPECT_EQ(Marcate(), (QStringList{"1", "2"}));

    // Opened again: nothing left to send gives an empty file under the next number.
    form = Apri(app::Command::InvioMovimenti);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(Leggi(QStringLiteral("MVAB____.235")), QByteArray());

    // A day proposed again writes its lines again.
    form = Apri(app::Command::InvioMovimenti);
    // With the box ticked the day decides what leaves, not the sent mark: registration 1 is
    // already marked but is dated 5 March and goes out again, while registration 2, of 6 March,
    // stays out.
    form->CheckBox3->setChecked(true);
    // The selection makes the typed digits replace what the field already holds; the mask supplies
    // the separators.
    form->MaskEdit1->selectAll();
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("05032024"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(Leggi(QStringLiteral("MVAB____.236")), Registrazione1());
}

// Two workstations of the shop send at once: the second one read the unsent lines before the
// first marked them. Each registration must leave in one file only, or the head office
// registers its sales twice.
TEST_F(MovimentiNegozioTest, TwoWorkstationsSendingAtOnceSendEachRegistrationOnce)
{
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioMovimenti);
    exchange::OpzioniMovimenti altra;
    altra.cartella = m_upload.path() + QLatin1Char('/');
    altra.codiceAffiliato = QStringLiteral("AB");
    // A number far from this form's 1234 gives the other workstation its own file, .300, so
    // neither send can overwrite the other's and both can be read at the end.
    altra.numero = 1300;
    QString erroreAltra;
    bool inviato = false;
    // The other workstation sends while this one is writing its file (the form lets events
    // through while it shows its progress).
    QTimer altraPostazione;
    // A zero interval fires at each pass of the event loop, including those the form makes while
    // it sends, and so the other send can start in the middle of this one.
    altraPostazione.setInterval(0);
    QObject::connect(&altraPostazione, &QTimer::timeout, [&] {
        // Waits for the label that shows the file is being prepared, then acts once. The flag is
        // set before the call, so a timer event arriving during the other send cannot start it
        // again.
        if (inviato || !form->Label1->text().startsWith(QLatin1String("Preparazione"))) return;
        inviato = true;
        altraPostazione.stop();
        try {
            exchange::InviaMovimenti(*m_company.system, altra);
        } catch (const std::exception &e) {
            erroreAltra = QString::fromUtf8(e.what());
        }
    });
    // Started before the click, which returns only when this form's send is over.
    altraPostazione.start();
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // If the other send never ran in the middle, the checks below would pass without having tried
    // any conflict.
    ASSERT_TRUE(inviato);
    const QByteArray questa = Leggi(QStringLiteral("MVAB____.234"));
    const QByteArray quella = Leggi(QStringLiteral("MVAB____.300"));
    QByteArray inviate;
    for (const QByteArray &file : {questa, quella})
        if (file != "<nessun file>") inviate += file;
    // Three lines in both files together: two of registration 1 and one of registration 2. If both
    // workstations had sent everything there would be six.
    EXPECT_EQ(inviate.count("\r\n"), 3)
        << "this workstation:\n"
        << questa.toStdString() << "\nthe other one (" << erroreAltra.toStdString() << "):\n"
        << quella.toStdString();
    // Either workstation may have sent either registration, so the joined files may hold them in
    // both orders, but the lines of one registration stay together.
    EXPECT_TRUE(inviate == Registrazione1() + Registrazione2() ||
                inviate == Registrazione2() + Registrazione1());
    EXPECT_EQ(Marcate(), (QStringList{"1", "2"}));
}

// Another workstation is sending a registration of this file right now: the clerk reads which
// document, no file is written and nothing is marked; once the other one is done, the rest leaves.
TEST_F(MovimentiNegozioTest, ARegistrationAnotherWorkstationIsSendingRefusesTheFileNamingIt)
{
    db::Database &altra = *m_company.system;
    altra.StartTransaction();
    // The transaction stays open, so the row of registration 2 is locked while its new mark is
    // invisible to others. The form still reads it as unsent and meets the conflict only when it
    // tries to mark it.
    altra.ExecSQL(QStringLiteral("UPDATE REGISTRO SET DATATX = '2024-03-20' WHERE PROTOCOLLO = 2"));
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioMovimenti);
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                  "Il documento SCO n.7 del 06/03/2024 è già in invio da un'altra "
                                  "postazione: il file non è stato creato. Ripetere l'invio al termine "
                                  "dell'altra postazione.")});
    EXPECT_EQ(Leggi(QStringLiteral("MVAB____.234")), QByteArray("<nessun file>"));
    // Registration 1 was free, yet it is not marked either: the send is all or nothing, otherwise
    // it would count as sent without being in a file.
    EXPECT_EQ(Marcate(), QStringList());

    // From here the mark on registration 2 is visible, so the next send leaves it out and does not
    // wait for it.
    altra.Commit();
    form = Apri(app::Command::InvioMovimenti);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The refused attempt had already used up 1234, so this file is .235. Registration 2 is marked
    // by the other connection, which is why both protocols appear below.
    EXPECT_EQ(Leggi(QStringLiteral("MVAB____.235")), Registrazione1());
    EXPECT_EQ(Marcate(), (QStringList{"1", "2"}));
}

// One field that does not fit stops the whole file, even though the records of registration 1 are
// correct and come first.
TEST_F(MovimentiNegozioTest, AValueTooWideRefusesTheFileAndMarksNothing)
{
    // 1 pack of 100000 is 10000000 in hundredths, eight digits for a field of seven; the largest
    // quantity that fits is 99999.99.
    Main().ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET CONFEZIONE = 100000 WHERE SERIEMAG = 20"));
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioMovimenti);
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Impossibile creare il file: il campo Quantita del documento "
                                         "SCO n.7 del 06/03/2024 supera la lunghezza prevista.")});
    // The whole folder is listed, so a partial file left under another name would be found as
    // well.
    EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Marcate().isEmpty());
}

// The party's name, address and city and the free line are cut to their columns in the file's
// bytes, the rest of every record where it stood; each code one character wider than its field
// refuses the file by its field and document, and nothing is written or marked sent.
TEST_F(MovimentiNegozioTest, TextsAreCutToTheirColumnsAndAWiderCodeRefusesTheFile)
{
    // 80 accented letters, each one byte in Windows-1252 but two in UTF-8. A cut counted on UTF-8
    // bytes would keep half the letters and shift the columns after them.
    const QString lungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);
    const auto tagliato = [&](int larghezza) { return io::ToWindows1252(lungo.left(larghezza)); };
    Main().ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET RIGOLIBERO = ? WHERE SERIEMAG = 11"),
                   {lungo.left(40)});
    Main().ExecSQL(
        QStringLiteral(
            "UPDATE CLIENTI SET NOMINATIVO = ?, AGGIUNTIVA = ?, INDIRIZZO = ?, CITTA = ? WHERE COD_CLI = 40"),
        {lungo, lungo.left(30), lungo.left(50), lungo.left(50)});
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioMovimenti);
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_TRUE(script.Texts().isEmpty()) << qPrintable(script.Texts().join(u' '));
    }
    // The same block as Cliente with its four texts cut; the codes between them must still stand
    // in their columns.
    const QByteArray cliente = T("C12", 10) + tagliato(50) + tagliato(30) + tagliato(50) + "20100" +
                               tagliato(50) + "MI" + "12345678901" + T("", 16);
    EXPECT_EQ(Leggi(QStringLiteral("MVAB____.234")),
              Registrazione1(cliente, tagliato(20)) + Registrazione2());

    // The codes the company's columns can hold wider than the file's fields.
    const struct {
        const char *sql;
        QString valore;
        const char *campo;
    } codici[] = {
        {"UPDATE DEPOSITI SET PDV = ? WHERE NUM_MAG = 1", QStringLiteral("107"), "Magazzino"},
    };
    for (const auto &caso : codici) {
        const QString traccia = QString::fromLatin1(caso.sql) + QLatin1Char(' ') + caso.valore;
        // Each case starts from a clean state: the marks of the previous send are removed so that
        // the lines leave again, the shop code returns to 07, and the files are deleted so that an
        // empty folder proves nothing was written.
        Main().ExecSQL(QStringLiteral("UPDATE REGISTRO SET DATATX = NULL"));
        Main().ExecSQL(QStringLiteral("UPDATE DEPOSITI SET PDV = '07' WHERE NUM_MAG = 1"));
        Main().ExecSQL(QString::fromLatin1(caso.sql), {caso.valore});
        for (const QString &file : QDir(m_upload.path()).entryList(QDir::Files))
            QFile::remove(QDir(m_upload.path()).filePath(file));
        form = Apri(app::Command::InvioMovimenti);
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // Both registrations use warehouse 1, whose code 107 is one character too wide for two
        // columns. The message names the first document met, VEN n.12.
        EXPECT_EQ(
            script.Texts(),
            QStringList{QStringLiteral("Impossibile creare il file: il campo %1 del documento VEN n.12 del "
                                       "05/03/2024 supera la lunghezza prevista.")
                            .arg(QString::fromUtf8(caso.campo))})
            << qPrintable(traccia);
        EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty()) << qPrintable(traccia);
        EXPECT_TRUE(Marcate().isEmpty()) << qPrintable(traccia);
    }
}

// The party's block shared with the order file: its name, address and city cut to their fields,
// each code one character wider than its field marking the record by the field's name.
TEST(CampiParte, TextsAreCutAndEachWiderCodeIsNamed)
{
    const QString lungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);
    // Column names in the order of the file's fields. The positions matter: parte pairs them with
    // the values, and the table of codes below refers to them by index.
    const char *const colonne[] = {"id_cli", "nominativo", "aggiuntiva", "indirizzo", "cap",
                                   "citta",  "prov",       "part_iva",   "cod_fisc"};
    // Builds the query row by hand, so the block is tested without a database. The list must hold
    // a value for each of the nine columns.
    const auto parte = [&](const QStringList &valori) {
        QSqlRecord r;
        for (int i = 0; i < 9; ++i) {
            QSqlField f(QString::fromLatin1(colonne[i]), QMetaType(QMetaType::QString));
            f.setValue(valori.at(i));
            r.append(f);
        }
        return r;
    };
    const QStringList solite{QStringLiteral("C12"),
                             lungo,
                             lungo,
                             lungo,
                             QStringLiteral("20100"),
                             lungo,
                             QStringLiteral("MI"),
                             QStringLiteral("12345678901"),
                             QStringLiteral("RSSNNA70A41I726X")};
    io::FixedRecord record;
    exchange::CampiParte(record, parte(solite));
    const auto t = [&](int n) { return io::ToWindows1252(lungo.left(n)); };
    EXPECT_EQ(record.Bytes(), T("C12", 10) + t(50) + t(30) + t(50) + "20100" + t(50) + "MI" + "12345678901" +
                                  "RSSNNA70A41I726X");
    EXPECT_TRUE(record.Overflow().isEmpty());
    io::FixedRecord vuoto;
    // A row without any of the columns still gives a full blank block, as for a sale with no
    // party.
    exchange::CampiParte(vuoto, QSqlRecord());
    EXPECT_EQ(vuoto.Bytes(), QByteArray(224, ' '));

    const struct {
        int colonna;
        int larghezza;
        const char *campo;
    } codici[] = {{0, 10, "Codice"},
                  {4, 5, "Cap"},
                  {6, 2, "Provincia"},
                  {7, 11, "Partita Iva"},
                  {8, 16, "Codice Fiscale"}};
    for (const auto &c : codici) {
        QStringList valori = solite;
        // One digit more than the field holds, such as six nines for the five columns of the
        // postal code; the other values stay good, so only this field can be reported.
        valori[c.colonna] = QString(c.larghezza + 1, u'9');
        io::FixedRecord largo;
        exchange::CampiParte(largo, parte(valori));
        EXPECT_EQ(largo.Overflow(), QString::fromUtf8(c.campo));
        // An overflowing code does not widen the record: it is reported apart, and the caller
        // decides to refuse the file.
        EXPECT_EQ(largo.Length(), 224) << "the columns stay in place";
    }
}

// The market-research header cuts the firm's name, the address and the city to their fields.
TEST_F(MovimentiNegozioTest, TheMarketResearchHeaderCutsItsTexts)
{
    const QString lungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);
    Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET USER_NAME = ?"), {lungo});
    // The city has 18 characters for a field of 14, so the header ends it at Reggio nell'Em; the
    // address fills its 30 columns exactly.
    Main().ExecSQL(QStringLiteral("UPDATE DEPOSITI SET UBICAZIONE = ?, CITTA = ? WHERE NUM_MAG = 1"),
                   {lungo.left(30), QStringLiteral("Reggio nell'Emilia")});
    m_dati->Puntatori->Refresh();
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioNielsen);
    form->MaskEdit1->selectAll();
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("05032024"));
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(script.Texts().isEmpty()) << qPrintable(script.Texts().join(u' '));
    // The header is 100 bytes and the line end: 3 of fixed text, the day twice as 050324, then 20,
    // 30, 14, 5, 2 and 11 for the texts and codes, and 3 for 007.
    EXPECT_EQ(Leggi(QStringLiteral("N20240305.007")),
              "1V1" + QByteArray("050324") + "050324" + io::ToWindows1252(lungo.left(20)) +
                  io::ToWindows1252(lungo.left(30)) + "Reggio nell'Em" + "10100" + "TO" + T("AB", 11) +
                  "007\r\n");
}

// The same form opened in its other mode: the day typed by the user gives both the file name, as
// 20240305, and the two dates in the header.
TEST_F(MovimentiNegozioTest, TheMarketResearchHeaderOfADay)
{
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioNielsen);
    // Movements files are numbered in sequence, so opening this mode must leave the counter where
    // it was and not make a gap.
    EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 1233)
        << "no number in this mode";
    form->MaskEdit1->selectAll();
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("05032024"));
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(Leggi(QStringLiteral("N20240305.007")),
              "1V1" + QByteArray("050324") + "050324" + T("Ferramenta Rossi", 20) + T("Corso Italia 5", 30) +
                  T("Torino", 14) + "10100" + "TO" + T("AB", 11) + "007\r\n");
}

// The day's file that the till-sales posting wrote holds its sales after the header: the closing
// header alone never replaces it. A file with the header only is written again.
TEST_F(MovimentiNegozioTest, TheMarketResearchHeaderNeverReplacesTheDaysSales)
{
    const QString percorso = m_upload.path() + QStringLiteral("/N20240305.007");
    // A header of the right length, 15 + 82 + 3 bytes, with blanks in place of the firm's texts.
    // The blanks tell it apart from the header that the form writes.
    const QByteArray testata = "1V1050324050324" + QByteArray(82, ' ') + "007\r\n";
    // A second line after the header is what makes the file one that holds sales.
    const QByteArray vendite = testata + "28001234567019" + QByteArray(84, ' ') + "\r\n";
    // Opening for writing empties the file first, so each call sets its whole content. A failed
    // assertion leaves only this lambda, not the test.
    const auto scrivi = [&percorso](const QByteArray &byte) {
        QFile file(percorso);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(byte);
    };
    std::unique_ptr<TFTavosel> form = Apri(app::Command::InvioNielsen);
    // Types the day and presses the button on the same form each time, so a refusal must leave it
    // ready for another attempt.
    const auto continua = [&form] {
        form->MaskEdit1->selectAll();
        QTest::keyClicks(form->MaskEdit1, QStringLiteral("05032024"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    };
    const QString rifiuto =
        QStringLiteral("Il file %1 contiene già le vendite del giorno: la sola testata non lo sostituisce.")
            .arg(percorso);
    scrivi(vendite);
    {
        ui::DialogScript script;
        continua();
        EXPECT_EQ(script.Texts(), QStringList{rifiuto});
    }
    // The refusal must come before the file is opened for writing, since that alone would empty
    // it.
    EXPECT_EQ(Leggi(QStringLiteral("N20240305.007")), vendite);

    scrivi(testata);
    ui::DialogScript script;
    continua();
    EXPECT_TRUE(script.Texts().isEmpty()) << qPrintable(script.Texts().join(u' '));
    // The firm's name now stands where the test had put blanks, which proves the file was
    // rewritten and not merely left alone.
    EXPECT_TRUE(Leggi(QStringLiteral("N20240305.007")).startsWith("1V1050324050324Ferramenta Rossi"));
}

} // namespace
