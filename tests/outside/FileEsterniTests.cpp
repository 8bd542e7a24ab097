// Supplier order files and document text files through the hooks the document search calls,
// over a real company: the outside layouts written, the others left to the exchange folder, and
// a refused file leaving nothing behind.

#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "outside/Outside.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs order and document exports through app::Esportazioni against a freshly made company, then
// compares the bytes on disk, the dialogs shown and the document's row. SetUp builds the company,
// the data module behind the global Dati and three suppliers, each with its own order type, plus
// one customer. Each test adds documents with Documento, calls an export and reads the result with
// Leggi. The company, the module and the registered hooks must all be in place before an export is
// called.
class FileEsterniTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        // The session is reset here and again in TearDown, so nothing set by one test reaches the
        // next.
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // The global must point at the module before anything that reaches the company through
        // Dati runs.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();
        // Fixed before the inserts, because the path goes into the Sony supplier's PATHORDINE just
        // below.
        m_sony = m_dir.filePath(QStringLiteral("ordine.sny"));
        for (const QString &sql : {
                 QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CREAORDINE, TIPOORDINE, "
                                "PATHORDINE, POSTAELETTRONICA) VALUES (60, 'AB1', 'Sony', 'S', 'Sony', '%1', "
                                "'s@x.it')")
                     .arg(m_sony),
                 QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CREAORDINE, TIPOORDINE, "
                                "PATHORDINE, POSTAELETTRONICA) VALUES (61, '77', 'Ramu', 'S', 'Ramu', '%1', "
                                "'r@x.it')")
                     .arg(m_dir.filePath(QStringLiteral("ordine.ramu"))),
                 QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, CREAORDINE, TIPOORDINE, "
                                "POSTAELETTRONICA) VALUES (62, 'L1', 'Lettore', 'S', 'Lettore', 'l@x.it')"),
                 QStringLiteral(
                     "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, ESTREMI) VALUES (70, 'C1', "
                     "'Mobilificio', 'MF')"),
                 QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')"),
                 QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES "
                                "(11, 1, 60, '123456789012', 'FOR')"),
                 QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES "
                                "(12, 1, 60, '8001234567890', 'EAN')"),
             })
            Main().ExecSQL(sql);
        // The reader's line follows these two lengths: a code of 13, a comma, then the quantity
        // left-aligned in 4, so 5 pieces give "8001234567890,5   ". The outbox path carries its
        // final slash.
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET PATHSMTP = ?, PENNALUNGHEZZACODICE = 13, "
                                      "PENNALUNGHEZZAQUANTITA = 4"),
                       {QString(m_outbox.path() + u'/')});
        // The row was changed by plain SQL, past the dataset, so the dataset is refreshed to show
        // the new path and lengths.
        m_dati->Puntatori->Refresh();
        m_dati->Preferiti->Edit();
        m_dati->Preferiti->FieldByName(QStringLiteral("LettoreOttico"))
            .SetValue(QStringLiteral("Formula73x"));
        m_dati->Preferiti->Post();
        // Both sets of hooks are registered, since the tests call only app::Esportazioni and never
        // a writer directly.
        exchange::RegisterExchangeForms();
        outside::RegisterOutsideForms();
    }
    void TearDown() override
    {
        // The module goes first, while the company it is connected to still exists; the global is
        // then cleared so that it doesn't point at a destroyed object.
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    db::Database &Main() { return *m_company.varnetica; }
    // A document of the partner with one line of article A1 (3 pieces, product 11) and a free line.
    void Documento(int serieprima, int numDoc, int partner, double colli = 3)
    {
        Main().ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (?, 'EUR')"),
                       {serieprima});
        Main().ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, NUMDOC, DOCUMENTO, "
                           "DATADOC) VALUES (?, ?, ?, ?, 'ORD', '2024-03-05')"),
            {serieprima, serieprima, partner, numDoc});
        Main().ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, "
                           "COLLI, CONFEZIONE, UNITARIOIE, MAGAZZINO, CALCOLA) VALUES (?, ?, 1, 11, ?, 1, "
                           "2.5, 1, 'N')"),
            {serieprima * 10, serieprima, colli});
        Main().ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, "
                           "CONFEZIONE, RIGOLIBERO, CALCOLA) VALUES (?, ?, 0, 1, 1, 'Riga libera', 'N')"),
            {serieprima * 10 + 1, serieprima});
    }
    static QByteArray Leggi(const QString &percorso)
    {
        // A file that can't be opened reads as empty, so a missing export shows up as a failed
        // comparison with the expected bytes.
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before m_dati and so destroyed after it: the company outlives the module that is
    // connected to it.
    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    // One folder takes the files named by PATHORDINE, the other is the outbox; both are removed
    // with the fixture.
    QTemporaryDir m_dir, m_outbox;
    QString m_sony;
};

TEST_F(FileEsterniTest, ForwardedOrdersWriteTheSupplierLayoutsAndTheReaderOutboxFile)
{
    Documento(1, 57, 60);
    Documento(2, 12, 61);
    Documento(3, 1234567, 62, 5);
    // The Sony layout takes nine characters of product: its document sells the product whose code fits.
    Main().ExecSQL(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES "
                       "(13, 1, 60, '123456789', 'FOR')"));
    Main().ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 13 WHERE SERIEMAG = 10"));
    ui::DialogScript script;
    EXPECT_TRUE(app::Esportazioni::CreaOrdineSuFile(nullptr, QStringLiteral("Fornitori"), 1));
    EXPECT_TRUE(app::Esportazioni::CreaOrdineSuFile(nullptr, QStringLiteral("Fornitori"), 2));
    EXPECT_TRUE(app::Esportazioni::CreaOrdineSuFile(nullptr, QStringLiteral("Fornitori"), 3));
    // No dialog may appear on the way: a successful order is silent.
    EXPECT_EQ(script.Texts(), QStringList());
    // The customer code is padded to six, "AB1   ", and the free line adds no record, so one
    // header and one detail line are the whole file.
    EXPECT_EQ(Leggi(m_sony), "AB1   157    RIC " + QByteArray(200, ' ') + "\r\n" +
                                 "10010123456789    3      0                \r\n");
    // Reads as customer 77, the date 05/03/24, document 12 as 00012, the twelve-character product,
    // a blank, then 3 pieces as 0003 and the closing R.
    EXPECT_EQ(Leggi(m_dir.filePath(QStringLiteral("ordine.ramu"))), "7705/03/2400012123456789012 0003R\r\n");
    // The file name keeps the last five digits of the document number, 1234567 giving 34567, and
    // the line carries the article's EAN instead of its supplier code.
    EXPECT_EQ(Leggi(m_outbox.filePath(QStringLiteral("l@x.it#F#Ord34567Pdv01.txt"))),
              "8001234567890,5   \r\n"); // the free line has neither code
}

TEST_F(FileEsterniTest, AnOverflowOrAMissingAddressRefusesTheOrderLeavingNoFile)
{
    // This document also has the twelve-character product, yet the message expected below names
    // NumDoc: the number is checked before the lines. Document 3 has a short number so that the
    // check gets as far as the product.
    Documento(1, 1234567, 60);
    Main().ExecSQL(QStringLiteral("UPDATE FORNITORI SET POSTAELETTRONICA = NULL WHERE COD_CLI = 61"));
    Documento(2, 12, 61);
    // A product code of twelve characters was cut to the Sony layout's nine.
    Documento(3, 5, 60);
    ui::DialogScript script;
    // A refusal comes back as false with one dialog, not as an exception, so the three calls can
    // follow each other and their texts are compared in order.
    EXPECT_FALSE(app::Esportazioni::CreaOrdineSuFile(nullptr, QStringLiteral("Fornitori"), 1));
    EXPECT_FALSE(app::Esportazioni::CreaOrdineSuFile(nullptr, QStringLiteral("Fornitori"), 2));
    EXPECT_FALSE(app::Esportazioni::CreaOrdineSuFile(nullptr, QStringLiteral("Fornitori"), 3));
    EXPECT_EQ(
        script.Texts(),
        QStringList(
            {QStringLiteral("Impossibile creare il file: il campo NumDoc del documento ORD n.1234567 del "
                            "05/03/2024 supera la lunghezza prevista."),
             QStringLiteral("Indirizzo email non trovato sul nominativo selezionato!"),
             QStringLiteral("Impossibile creare il file: il campo Prodotto del documento ORD n.5 del "
                            "05/03/2024 supera la lunghezza prevista.")}));
    // Hidden files are listed too, so a temporary file left under a dotted name would also fail
    // the test.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(FileEsterniTest, ExportingAnMfDocumentWritesItsTextFileThroughTheDriveMapAndMarksIt)
{
    Documento(1, 42, 70);
    // The folder that stands for drive C is made before the export, which writes C:\FA000042.DOC
    // inside it.
    QDir().mkpath(io::CartellaUnitaC());
    ui::DialogScript script;
    app::Esportazioni::EsportaDocumento(nullptr, QStringLiteral("Clienti"), 1);
    EXPECT_EQ(script.Texts(), QStringList({QStringLiteral("Esportazione su file testo C:\\FA000042.DOC")}));
    // Document 42 names the file with six digits. The line holds the article code, its EAN, 3
    // pieces as 000003 and the price 2.5 in hundredths as 00000250; the free line writes nothing.
    EXPECT_EQ(Leggi(QDir(io::CartellaUnitaC()).filePath(QStringLiteral("FA000042.DOC"))),
              "B       A1             8001234567890" + QByteArray(21, ' ') + "000003   00000250\r\n");
    // Read back from the database, since the export must also mark the document as forwarded.
    EXPECT_EQ(
        Main().SelectValue(QStringLiteral("SELECT INOLTRATO FROM FATTURE WHERE SERIEPRIMA = 1")).toString(),
        QStringLiteral("T"));
}

} // namespace
