// The day's sales reception and posting as a user runs it: "Ricezione Dati Vendita" lets the
// driver fetch the sales file, the posting form reads it into one document, the summaries, the
// market-research file and the archive; a file left from an earlier day is completed or archived.

#include "support/Archivio.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/Pdf.h"
#include "support/TestDatabases.h"
#include "support/ValoriLimite.h"
#include "support/Workstations.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/DbfHeader.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/FixedWidth.h"
#include "platform/io/Paradox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Programmi.h"
#include "pos/Rapporto.h"
#include "pos/Ricezione.h"
#include "pos/Vendite.h"
#include "printing/RDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace test {
namespace {

// One row of a sales file as the tests write it. The fields go into the record as given, so a test
// can send codes, kinds and quantities that the posting has to skip, mark or refuse.
struct Vendita {
    const char *tipo;
    const char *codEan; // the whole field, 20 characters at most
    // Zero is a legal value: such a row counts in the day's figures and goes into the research
    // file, but gets no stock line.
    double quantita;
    // The amount of the whole row with VAT included, not a unit price: 24.40 for 2 pieces gives
    // the 12.20 per piece, and 10.00 without the 22% VAT, that the stock line is expected to hold.
    double importo;
};

// The day's sales: two sales of a promotion article, an EAN-8 sent with zeros, a department sale,
// an unknown code, an in-store code with a wrong check digit, a sale of nothing and a promotion
// code whose article is gone.
const QList<Vendita> kGiornata{
    {"V", "       8001234567890", 2, 24.40}, {"V", "       8001234567890", 1, 12.20},
    {"V", "       0000012345670", 3, 3.66},  {"R", "       0000000000001", 1, 5},
    {"V", "       8009999999999", 1, 7},     {"V", "       2000001000010", 1, 1.50},
    {"V", "       8001234567890", 0, 1.22},  {"V", "       8000000000999", 1, 3},
};

// The modification time given to the sales file, and the only place the day comes from, since no
// field of the record holds a date. The expected names and texts depend on it: SC240305 for the
// archive, 20240305 for the research file, 050324 in its header and 05/03/2024 on the form.
const QDateTime kGiorno(QDate(2024, 3, 5), QTime(19, 30));

// The sales file of a till, dated as the driver left it.
void ScriviVendite(const QString &percorso, const QList<Vendita> &vendite, const QDateTime &data = kGiorno,
                   int deposito = 7)
{
    // With the deletion flag in front, a record is 1 + 3 + 1 + 20 + 10 + 12 = 47 bytes, and the
    // fields start at 1, 4, 5, 25 and 35. The tests that overwrite single fields count on these
    // offsets, so a change of width or order here has to be carried over to them.
    auto file = io::DbfWriter::Create(percorso, {{QStringLiteral("MAG_VEND"), 'N', 3, 0},
                                                 {QStringLiteral("TIPO_VEND"), 'C', 1, 0},
                                                 {QStringLiteral("COD_EAN"), 'C', 20, 0},
                                                 {QStringLiteral("QTA_VEND"), 'N', 10, 3},
                                                 {QStringLiteral("IMP_VEND"), 'N', 12, 2}});
    for (const Vendita &v : vendite)
        file->Append({{QStringLiteral("MAG_VEND"), deposito},
                      {QStringLiteral("TIPO_VEND"), QString::fromLatin1(v.tipo)},
                      {QStringLiteral("COD_EAN"), QString::fromLatin1(v.codEan)},
                      {QStringLiteral("QTA_VEND"), v.quantita},
                      {QStringLiteral("IMP_VEND"), v.importo}});
    // The file has to be complete on disk before its time is set, because any later write would
    // replace kGiorno with the present moment.
    file->Commit();
    QFile f(percorso);
    // Qt sets a file time only on an open file. Nothing is written through this handle, so closing
    // it leaves the time just set. A failed ASSERT here returns from this helper only and not from
    // the calling test.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
}

// Set-up shared by the posting tests: a company with the codes that kGiornata sells, a till whose
// driver is a shell script, and a temporary folder for the sales file, the archive and the
// research file. GoogleTest builds a new fixture for each test, so within one test the rows and
// files of earlier loop turns stay until the test clears them.
class VenditeTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        pos::RegisterPosForms();
        ASSERT_TRUE(m_cartella.isValid());
        // Article 100 sells under a promotion EAN and costs 5 less 20%, that is 4 each; 101 sells
        // under an EAN-8 without promotion; 102 under an in-store code whose correct check digit
        // is 4. The last promotion code points to article 999, which gives the sale whose article
        // is gone. The counters start at 1000, so the first stock line takes number 1001, and
        // series A starts at 0, so the first document is number 1.
        for (const char *sql : {
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (4, '22', 'Iva 22%', 22)",
                 "UPDATE REPARTI SET COD_IVA = 4, SOTTOREPARTO = 'Minuteria', FAMIGLIA = 'Viteria' "
                 "WHERE COD_REP = 1",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, PUNTATORE, CAUSALE, TIPO, REGISTRAMAGAZZINO) "
                 "VALUES ('VC', 'Vendite casse', 'Corrispettivi', 'VEN', 'Corrispettivo', 'S')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES "
                 "('Corrispettivi', 0, 0, 0, 0, 0, 0)",
                 "UPDATE PUNTATORI SET PROTOCOLLO = 1000, SERIEPRIMA = 1000, SERIEMAG = 1000",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, UBICAZIONE, CITTA, CAP, PROV, PDV) VALUES "
                 "(7, 'Negozio', 'Via Roma 1', 'Siena', '53100', 'SI', '12')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PROMOZIONE) VALUES "
                 "(600, 100, '8001234567890', 'EAN', 'SI')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE, PREZZOIE, SCONTO1, "
                 "DIVISA) VALUES (500, 100, 'V-100', 20, '<Standard>', 5, 20, 'EUR')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PROMOZIONE) VALUES "
                 "(601, 101, '12345670', 'EAN', 'NO')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES "
                 "(602, 102, '2000001000014', 'EAN')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PROMOZIONE) VALUES "
                 "(603, 999, '8000000000999', 'EAN', 'SI')",
             })
            Exec(QString::fromUtf8(sql));
        // The deposit number is also MAG_VEND in the sales file and the extension .007 of the
        // archive. The research file takes its extension from PDV of the same deposit instead:
        // '12' becomes .012.
        Setting(QStringLiteral("MAGRIF"), 7);
        Setting(QStringLiteral("USER_NAME"), QStringLiteral("Ferramenta Rossi"));
        Setting(QStringLiteral("CODICEAFFILIATO"), QStringLiteral("AFF01"));
        // With 'S' the posting of a till file also writes the research file. Tests that look at
        // the archive or at refusals alone set this to 'N'.
        Setting(QStringLiteral("ACNIELSEN"), QStringLiteral("S"));
        Setting(QStringLiteral("NIELSENACTIVE"), QStringLiteral("S"));
        Setting(QStringLiteral("NIELSENPATH"), Cartella("ricerca"));
        // The sales model was inserted through plain SQL, so the dataset is read again to hold it
        // before a posting looks it up.
        m_dati->Modelli->Refresh();

        // The driver: records its arguments and leaves the day's sales file, dated as it was made.
        m_vendite = m_cartella.filePath(QStringLiteral("vendite.dbf"));
        // What the driver will deliver. It is kept apart from m_vendite so that no sales file is
        // waiting when the reception starts.
        m_preparato = m_cartella.filePath(QStringLiteral("preparato.dbf"));
        const QString driver = m_cartella.filePath(QStringLiteral("ricevi.sh"));
        QFile script(driver);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes one argument per line, so the test can compare the till selection
        // exactly. It finds its folder from its own path and not from the working directory. The
        // -p of cp keeps the modification time; without it the sales would be dated today.
        script.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$@\" > \"$d/argomenti.txt\"\n"
                     "cp -p \"$d/preparato.dbf\" \"$d/vendite.dbf\"\n");
        // Closing writes out the buffered text and releases the file: Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile(QStringLiteral("ModelloCassa"), QStringLiteral("RCH S-2000"));
        Profile(QStringLiteral("PosRxDati"), driver);
        Profile(QStringLiteral("PosBatch"), true);
        // Five tills give the driver five arguments, one flag per till.
        Profile(QStringLiteral("PosNrCasse"), 5);
        // The same path that the script copies to; the reception finds the delivered file here.
        Profile(QStringLiteral("PosOutput"), m_vendite);
        Profile(QStringLiteral("ModelloVendite"), QStringLiteral("VC"));
        Profile(QStringLiteral("PathChiusure"), Cartella("archivio"));
        Profile(QStringLiteral("CostoFIFO"), true);
    }

    // A folder inside the temporary one, as the settings name it: with its separator.
    QString Cartella(const char *nome)
    {
        // mkpath also succeeds when the folder is already there, so the function can be called
        // again after a test has removed the folder or just to get its path.
        QDir(m_cartella.path()).mkpath(QString::fromLatin1(nome));
        return m_cartella.filePath(QString::fromLatin1(nome)) + QLatin1Char('/');
    }

    // A day's posting from a fresh start (no postings, empty folders), stopped as a crash stops
    // it after `fase`: the transaction of a dead workstation is rolled back, nothing after runs.
    void PostaInterrotta(pos::FaseVendite fase, std::initializer_list<const char *> cartelle)
    {
        // A type local to this function, so EXPECT_THROW is met by the exception of the hook below
        // and not by an error of the posting itself.
        struct Interruzione {};
        // The traces of earlier turns are removed, the record of posted files included, or the
        // same day would be refused as already posted. PROGRESSIVI is left alone, so document
        // numbers go on rising from one turn to the next.
        for (const char *tabella : {"VENDUTIREGISTRATI", "MAGAZZINO", "PRIMANOTA", "FATTURE", "REGISTRO"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        for (const char *cartella : cartelle) {
            // Each folder is emptied by removing it and making it again, so an archive left by the
            // turn before cannot take the name SC240305.007 first.
            QDir(m_cartella.filePath(QLatin1String(cartella))).removeRecursively();
            Cartella(cartella);
        }
        ScriviVendite(m_vendite, kGiornata);
        // The hook is global and is called as the posting completes each stage. Throwing from it
        // leaves PostaVendite at that point: after Registrazione the transaction is still open and
        // is rolled back, after Commit and Archivio the rows stay.
        pos::DopoFaseVendite = [fase](pos::FaseVendite f) {
            if (f == fase) throw Interruzione{};
        };
        EXPECT_THROW(
            pos::PostaVendite(*m_dati, pos::LeggiImpostazioniVendite(*m_dati, pos::Periferica::Casse)),
            Interruzione);
        // The hook has to be emptied here: the caller goes on to a reception that may post the
        // same day, and it would be stopped at the same stage again.
        pos::DopoFaseVendite = {};
    }

    // The day's file posted once, with its date, and archived with every sale marked.
    void PostataUnaVolta(const QString &archivio)
    {
        // Both counts are needed: the first shows that the document has the day of the sales and
        // not today's, the second that there is no other document beside it.
        EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("CAST(DATADOC AS DATE) = '2024-03-05'")),
                  1);
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
        // Of the eight sales, rows 1, 2, 3 and 6 give a stock line. The department sale, the
        // unknown code, the quantity of zero and the promotion code without an article give none.
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 4);
        EXPECT_FALSE(QFile::exists(m_vendite));
        // The whole folder is compared, so a second archive such as SC240305.007-1 or a leftover
        // working file fails the check too.
        EXPECT_EQ(QDir(m_cartella.filePath(QStringLiteral("archivio"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("SC240305.007")});
        // Only the fifth row, the unknown code, changes from V to ?. The eighth keeps its V: its
        // code is found and just the article is gone.
        EXPECT_EQ(TipiVendita(archivio), (QStringList{"V", "V", "V", "R", "?", "V", "V", "V"}));
    }

    // The kinds of the records; an archive is read through a copy under a dBase name.
    QStringList TipiVendita(const QString &percorso)
    {
        const QString copia = m_cartella.filePath(QStringLiteral("letto.dbf"));
        // QFile::copy refuses to overwrite, so the copy of an earlier call is removed first. The
        // copy lies outside the archive folder and does not disturb the checks on its content.
        QFile::remove(copia);
        EXPECT_TRUE(QFile::copy(percorso, copia));
        QStringList tipi;
        io::DbfReader file(copia);
        while (file.Next())
            tipi << file.Text(QStringLiteral("TIPO_VEND"));
        return tipi;
    }

    // Runs a query on Database3, where the posting leaves the cassa and plu summaries, and returns
    // the rows as variants, so a test can compare a whole table with one literal. The order of the
    // rows is that of the query, so callers need an ORDER BY.
    QList<QVariantList> Righe(const QString &sql)
    {
        QList<QVariantList> righe;
        QSqlQuery q = m_dati->Database3->Run(sql);
        while (q.next()) {
            QVariantList riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga << q.value(i);
            righe << riga;
        }
        return righe;
    }

    // A file that is absent and one that is empty both read as an empty array. Where the presence
    // of a file matters, the tests ask QFile::exists instead.
    QByteArray Leggi(const QString &percorso)
    {
        QFile file(percorso);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The posting form: "&Continua", then "&Esci"; returns the monitor figures.
    static QStringList Posta(pos::TFRapporto &form, bool stampa = false)
    {
        // The date shown is that of the file, so this helper fits only till files written with
        // kGiorno. It uses EXPECT throughout because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(form.LabelChiusura->text(), QStringLiteral("Chiusura Casse del 05/03/2024"));
        // Button1 prints and stays off until a posting has been tried; Button3 posts and goes off
        // afterwards, so one form cannot post twice.
        EXPECT_FALSE(form.Button1->isEnabled());
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_TRUE(form.Button1->isEnabled());
        // The figures are copied while the form is still open, before Button2 closes it.
        const QStringList figure = form.FigureMonitor();
        // Printing opens a modal TQRDialog, so a caller that passes true must have a handler for
        // it waiting in its ModalDriver.
        if (stampa) QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        return figure;
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir m_cartella;
    // m_vendite is the path that the driver fills and the posting reads and then empties;
    // m_preparato is the source that the driver copies from.
    QString m_vendite, m_preparato;
};

// Builds one expected detail line: 1 + 13 + 50 bytes, 21 bytes of numbers and promotion mark, and
// 15 blanks make 100 bytes before the line end. `numeri` must therefore be exactly 21 characters,
// blanks included, since it is not padded here.
QByteArray RigaRicerca(const char *codice, const char *descrizione, const char *numeri)
{
    return QByteArray("2") + QByteArray(codice).rightJustified(13, ' ') +
           QByteArray(descrizione).leftJustified(50, ' ') + numeri + QByteArray(15, ' ') + "\r\n";
}

// The research file of kGiornata.
QByteArray RicercaGiornata()
{
    // The header is also 100 bytes: 3 of record type, twice the day in 6, then 20 for the name, 30
    // for the address, 14 for the city, 5, 2 and 11 for the codes and 3 for the point of sale.
    // Five sales follow; the department sale, the unknown code and the code without an article are
    // left out. The sale of zero pieces is in, and the in-store code stays as received, ending in
    // 0 and not in the recomputed 4. Amounts are in cents: 24.40 ends in 2440.
    return QByteArray("1V1050324050324Ferramenta Rossi    Via Roma 1                    Siena         "
                      "53100SIAFF01      012\r\n") +
           RigaRicerca("8001234567890", "Vite", "0000002000000002440TP") +
           RigaRicerca("8001234567890", "Vite", "0000001000000001220TP") +
           RigaRicerca("12345670", "Dado", "0000003000000000366  ") +
           RigaRicerca("2000001000010", "Escluso", "0000001000000000150  ") +
           RigaRicerca("8001234567890", "Vite", "0000000000000000122TP");
}

// Runs the whole path from the menu command: till selection, driver, posting form, print dialog.
// Then it checks what each step left behind: the driver's arguments, the figures, the document,
// the stock lines, the summaries, the research file, the archive and the printed report.
TEST_F(VenditeTest, ReceivesThroughTheDriverAndPostsTheDaysSales)
{
    ScriviVendite(m_preparato, kGiornata);
    QStringList figure;
    const QString pdf = m_cartella.filePath(QStringLiteral("chiusura.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf); // "&Stampa": the PDF file's name
        // The handlers are queued in the order in which the forms open, because each one is shown
        // modally and blocks the command until its handler has closed it. The print dialog comes
        // last, as it opens from within the handler of TFRapporto.
        ui::ModalDriver driver;
        driver.Expect<pos::TFRicevi>([](pos::TFRicevi &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Ricezione Dati Vendita"));
            EXPECT_EQ(form.LabelCassa->text(), QStringLiteral("Tipo Cassa RCH S-2000"));
            // Tills 2 to 4 of 5.
            form.SpinDalla->selectAll();
            QTest::keyClicks(form.SpinDalla, QStringLiteral("2"));
            form.SpinAlla->selectAll();
            QTest::keyClicks(form.SpinAlla, QStringLiteral("4"));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Ricezione Venduto Articoli"));
            // Button1 is enabled once the driver process has ended. qWaitFor keeps the event loop
            // running meanwhile, so the form can learn of the end, and gives up after 10 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, 10000));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        driver.Expect<pos::TFRapporto>([&](pos::TFRapporto &form) { figure = Posta(form, true); });
        driver.Expect<TQRDialog>(StampaSuPdf);
        app::CommandRegistry::Instance().Find(app::Command::RicezioneDatiVendita)->run(nullptr);
        EXPECT_TRUE(driver.Errors().empty());
        // A handler that was never used means that an expected form did not open, which the checks
        // inside the handlers could not show.
        EXPECT_EQ(driver.Pending(), 0);
        // The dialog that asks for the PDF name is expected here, a message box is not, so only
        // the kind Message counts as a failure.
        for (const ui::ShownDialog &shown : script.Shown())
            EXPECT_NE(shown.kind, ui::ShownDialog::Kind::Message) << shown.text.toStdString();
    }
    // One flag per configured till: 2 to 4 of 5 gives 0, 1, 1, 1, 0.
    EXPECT_EQ(Leggi(m_cartella.filePath(QStringLiteral("argomenti.txt"))), QByteArray("0\n1\n1\n1\n0\n"));
    // 57,98 is the sum of all eight amounts. 35,50 is the net of the article sales: 20 + 10 + 3 +
    // 1.50, and 1 for the row of zero pieces. 5,00 is the department sale; 18,00 is 30 sold less
    // 12 of cost, which is 150,00% of that cost. There are 8 rows, 1 of them not found. The
    // promotion codes make 40.82 of 57.98, or 70,40%, and 4 rows of 8, or 50,00%. 29,52% is 45.98,
    // the total without the department sale and the unknown code, over 35.50.
    EXPECT_EQ(figure, (QStringList{QStringLiteral("57,98"), QStringLiteral("35,50"), QStringLiteral("5,00"),
                                   QStringLiteral("18,00"), QStringLiteral("8"), QStringLiteral("1"),
                                   QStringLiteral("70,40"), QStringLiteral("50,00"), QStringLiteral("150,00"),
                                   QStringLiteral("29,52")}));

    // One document of the sales date, numbered on the model's key, with a line per posted sale.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Corrispettivi'")).toInt(),
              1);
    EXPECT_EQ(
        Count(QStringLiteral("FATTURE"),
              QStringLiteral("DOCUMENTO = 'VC' AND NUMDOC = 1 AND SERIE = 'A' AND TIPODOC = 'Corrispettivo' "
                             "AND SOGGETTO = 'Clienti' AND CODICE = 0 AND CAST(DATADOC AS DATE) = "
                             "'2024-03-05'")),
        1);
    // The journal entry carries the day of the posting in its text, unlike the document, which is
    // dated the day of the sales.
    EXPECT_EQ(
        Count(QStringLiteral("PRIMANOTA"),
              QStringLiteral("COD_MAS = 1 AND SEGNO = 'D' AND DESCRIZIONE = 'Chiusura Casse nr. 1 del %1'")
                  .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))),
        1);
    // The rows are read through the observer's own connection and not the one that posted them, so
    // they are seen only if the posting was committed. SERIEMAG is handed out in the order of the
    // sales, so sorting by it restores the order of the file.
    QSqlQuery linee = m_observer.varnetica->Run(QStringLiteral(
        "SELECT CODICEARTICOLO, CODICEPRODOTTO, MAGAZZINO, ID_MAG, COD_REP, COD_IVA, COLLI, "
        "CONFEZIONE, UNITARIOIC, UNITARIOIE, RIGOLIBERO, CALCOLA FROM MAGAZZINO ORDER BY SERIEMAG"));
    // The unit price is the amount divided by the quantity, first with and then without VAT: 24.40
    // / 2 = 12.20, and 12.20 / 1.22 = 10. Article 102 has no VAT code, so both its prices are
    // 1.50. The two sales of article 100 stay two lines; only the summaries add them up.
    QList<QVariantList> attese{
        {100, 600, 7, "VEN", 1, 4, 1, 2.0, 12.2, 10.0, "Vite", "S"},
        {100, 600, 7, "VEN", 1, 4, 1, 1.0, 12.2, 10.0, "Vite", "S"},
        {101, 601, 7, "VEN", 1, 4, 1, 3.0, 1.22, 1.0, "Dado", "S"},
        {102, 602, 7, "VEN", 2, 0, 1, 1.0, 1.5, 1.5, "Escluso", "S"},
    };
    for (const QVariantList &attesa : attese) {
        ASSERT_TRUE(linee.next());
        for (int i = 0; i < attesa.size(); ++i) {
            // Prices and quantities come out of divisions and are compared within a tolerance. The
            // other columns are compared as text, trimmed because fixed-width columns come back
            // padded with blanks.
            if (attesa.at(i).typeId() == QMetaType::Double)
                EXPECT_NEAR(linee.value(i).toDouble(), attesa.at(i).toDouble(), 1e-9) << i;
            else
                EXPECT_EQ(linee.value(i).toString().trimmed(), attesa.at(i).toString()) << i;
        }
    }
    // A fifth line would mean that a sale which must be skipped had reached the stock.
    EXPECT_FALSE(linee.next());

    // The summaries: by department and by article, summed.
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT Cod_Rep, Reparto, Famiglia, SubFamiglia, Venduto, Costo, VendutoC, "
                             "Referenze FROM cassa ORDER BY Cod_Rep")),
        (QList<QVariantList>{{1, "Ferramenta", "Minuteria", "Viteria", 33.0, 12.0, 30.0, 3},
                             {2, "Escluso", "", "", 1.5, 0.0, 0.0, 1}}));
    // Article 100 appears once with its two sales summed, 2 + 1 pieces and 20 + 10 sold. The row
    // of zero pieces adds nothing here.
    EXPECT_EQ(Righe(QStringLiteral(
                  "SELECT Codice, Descrizione, Quantita, Venduto, Costo, VendutoC FROM plu ORDER BY Codice")),
              (QList<QVariantList>{{"A100", "Vite", 3.0, 30.0, 12.0, 30.0},
                                   {"A101", "Dado", 3.0, 3.0, 0.0, 0.0},
                                   {"A102", "Escluso", 1.0, 1.5, 0.0, 0.0}}));

    // The market-research file of the point of sale, the sales file archived with its mark.
    EXPECT_EQ(Leggi(m_cartella.filePath(QStringLiteral("ricerca/20240305.012"))), RicercaGiornata());
    EXPECT_FALSE(QFile::exists(m_vendite));
    const QString archivio = m_cartella.filePath(QStringLiteral("archivio/SC240305.007"));
    ASSERT_TRUE(QFile::exists(archivio));
    EXPECT_EQ(TipiVendita(archivio), (QStringList{"V", "V", "V", "R", "?", "V", "V", "V"}));

    // 90: the day's figures, the departments and families, the best sellers, those under cost.
    const QString testo = TestoPdf(pdf);
    // The shares are taken on the net figure of 35.50: 33 gives 92,96%, 1.50 gives 4,23% and 30
    // gives 84,51%. Since that figure includes the 1.00 of the zero-piece row, the departments do
    // not add up to 100%. Articles 101 and 102 are listed as under cost with a margin of zero,
    // having no cost at all.
    for (const char *atteso : {
             "Chiusura Casse del 05/03/2024",
             "Divisa EUR",
             "Importo venduto 57,98",
             "% Aliquota Media 29,52",
             "Riepilogo Reparti",
             "Ferramenta 92,96 33,00 18,00 150,00 3",
             "Escluso 4,23 1,50 0,00 0,00 1",
             "Riepilogo Famiglie",
             "Minuteria 92,96 33,00 18,00 150,00 3",
             "Referenze più vendute",
             "1 A100 3 30,00 84,51 18,00 150,00 Vite",
             "Referenze sotto costo",
             "1 A101 3 3,00 8,45 0,00 0,00 Dado",
             "2 A102 1 1,50 4,23 0,00 0,00 Escluso",
         })
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

TEST_F(VenditeTest, AFileLeftFromAnEarlierDayIsCompletedArchivedOrLeftAlone)
{
    struct Caso {
        int risposta;
        bool posta;      // the posting opens at once
        bool archiviato; // SC240305.007 holds the file
    };
    // The order of the cases matters, because the database is not cleared between them: Yes posts
    // the only document, and the two answers after it must leave the count at 1.
    for (const Caso &caso :
         {Caso{ui::mrYes, true, true}, Caso{ui::mrNo, false, true}, Caso{ui::mrCancel, false, false}}) {
        SCOPED_TRACE(caso.risposta);
        QDir(m_cartella.filePath(QStringLiteral("archivio"))).removeRecursively();
        Cartella("archivio");
        // One sale is enough here, as only the fate of the file is checked. Each turn writes the
        // file again, because Yes and No both take it away.
        ScriviVendite(m_vendite, kGiornata.mid(0, 1));
        ui::DialogScript script;
        script.Answer(caso.risposta);
        ui::ModalDriver driver;
        // For No and Cancel no handler is queued, so a posting form that opened all the same would
        // show up in the driver's errors.
        if (caso.posta) driver.Expect<pos::TFRapporto>([](pos::TFRapporto &form) { Posta(form); });
        if (caso.risposta == ui::mrNo) {
            // The reception runs; this driver leaves nothing.
            Profile(QStringLiteral("PosRxDati"), QString());
            driver.Expect<pos::TFRicevi>(
                [](pos::TFRicevi &form) { QTest::mouseClick(form.Button1, Qt::LeftButton); });
        }
        pos::RicezioneDatiVendita(nullptr);
        EXPECT_TRUE(driver.Errors().empty());
        ASSERT_FALSE(script.Shown().empty());
        // The question has to come first, before the reception or the posting opens anything.
        EXPECT_EQ(script.Shown().front().text,
                  QStringLiteral(
                      "Trovata una chiusura casse non scaricata. Si desidera completare l'operazione ?"));
        if (caso.risposta == ui::mrNo) {
            ASSERT_EQ(script.Shown().size(), 2u);
            EXPECT_EQ(script.Shown().back().text, QStringLiteral("Nessun file di chiusura ricevuto."));
        }
        EXPECT_EQ(QFile::exists(m_cartella.filePath(QStringLiteral("archivio/SC240305.007"))),
                  caso.archiviato);
        // The file is either in the archive or still in its place, never in both and never in
        // neither: No archives it without posting, Cancel does not touch it.
        EXPECT_EQ(QFile::exists(m_vendite), !caso.archiviato);
        // Only the answer Yes posted, once.
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
    }
}

// Forces a database error in the middle of the posting and checks that nothing of it remains: no
// document, no stock line, no research file, no mark in the sales file and no record of the file
// as posted.
TEST_F(VenditeTest, AFailedPostingLeavesTheFileAsItCameAndNoResearchFile)
{
    ScriviVendite(m_vendite, kGiornata);
    const QByteArray ricevuto = Leggi(m_vendite);
    // The first stock line number taken is already used.
    Registra(Mov{.seriemag = 1001, .serieprima = 1});
    pos::TFRapporto form(nullptr, pos::Periferica::Casse);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ui::DialogScript script;
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown().front().text,
              QStringLiteral("Errore durante la registrazione del documento. Operazione Annullata"));
    // The buttons end up as after a good posting: the form can still print but not post. A second
    // attempt needs a new form.
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
    // The one row is the one inserted above.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 1);
    EXPECT_TRUE(QDir(m_cartella.filePath(QStringLiteral("ricerca"))).isEmpty());
    // Unmarked and undated by the attempt: a posting tried again on a later day keeps the day.
    EXPECT_EQ(Leggi(m_vendite), ricevuto);
    EXPECT_EQ(QFileInfo(m_vendite).lastModified(), kGiorno);
    // A row left here would make the next attempt refuse the file as already posted, although
    // nothing of it was.
    EXPECT_EQ(Count(QStringLiteral("VENDUTIREGISTRATI")), 0);
}

// A firm's name and a city wider than the research file's fields are cut to them: the posting
// goes through, the header keeps its width; a code too wide still refuses the posting by its
// field, before anything is posted.
TEST_F(VenditeTest, ALongNameOrCityIsCutInTheResearchFileAndAWideCodeRefusesThePosting)
{
    // Three values are too wide for their fields at once, but only the affiliate code, 12
    // characters for 11, stops the posting. This shows that the name and the city alone are no
    // reason to refuse.
    Setting(QStringLiteral("USER_NAME"), QStringLiteral("Ferramenta Rossi Città di Castello"));
    Exec(QStringLiteral("UPDATE DEPOSITI SET CITTA = 'Reggio nell''Emilia' WHERE NUM_MAG = 7"));
    Setting(QStringLiteral("CODICEAFFILIATO"), QStringLiteral("AFF01234567X"));
    ScriviVendite(m_vendite, kGiornata);
    const QByteArray ricevuto = Leggi(m_vendite);
    {
        pos::TFRapporto form(nullptr, pos::Periferica::Casse);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ui::DialogScript script;
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Il campo Codice Affiliato della testata non entra nel file "
                                             "della ricerca di mercato.")});
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
        // The refusal comes before the first write: neither a document nor a part of the research
        // file is left, and the sales file is the same byte for byte, so the second half of the
        // test can post it as it stands.
        EXPECT_TRUE(QDir(m_cartella.filePath(QStringLiteral("ricerca"))).isEmpty());
        EXPECT_EQ(Leggi(m_vendite), ricevuto);
    }

    Setting(QStringLiteral("CODICEAFFILIATO"), QStringLiteral("AFF01"));
    // A new form is needed, since the first one has used up its posting button.
    pos::TFRapporto form(nullptr, pos::Periferica::Casse);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ui::DialogScript script;
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_TRUE(script.Texts().isEmpty()) << qPrintable(script.Texts().join(u' '));
    QByteArray atteso = RicercaGiornata();
    // Offsets into the 100-byte header: the name starts after 3 + 12 bytes, at 15, and the city
    // after a further 20 + 30, at 65. Each replacement is exactly as long as its field, so the
    // rest of the header and the lines after it stay in place.
    atteso.replace(15, 20, "Ferramenta Rossi Cit");
    atteso.replace(65, 14, "Reggio nell'Em");
    EXPECT_EQ(Leggi(m_cartella.filePath(QStringLiteral("ricerca/20240305.012"))), atteso);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
}

// The research file's names, address, city and description are cut to their fields in the file's
// bytes; its codes are written whole up to their width, an accented letter counted as its one
// byte, and one character more is refused by its field.
TEST(FileRicerca, ATextIsCutAndACodeWrittenWholeOrRefusedByItsField)
{
    // Turns a refusal into its text and success into an empty string, so both results can be
    // compared in one expression. Only db::Error is caught; any other exception still fails the
    // test.
    const auto rifiuto = [](const std::function<void()> &scrivi) {
        try {
            scrivi();
        } catch (const db::Error &errore) {
            return errore.Message();
        }
        return QString();
    };
    // Eighty accented letters, one byte each in Windows-1252 but two in UTF-8. A cut that counted
    // UTF-8 bytes would keep half as many letters, and a conversion left out would widen the
    // record.
    const QString lungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);
    // The three codes are empty, which is allowed: they become 5 + 2 + 11 = 18 blanks. The point
    // of sale "12" is filled with zeros to three digits.
    pos::TestataRicerca t{QDate(2024, 3, 5), lungo, lungo, lungo, {}, {}, {}, QStringLiteral("12")};
    EXPECT_EQ(pos::RecordTestataRicerca(t),
              "1V1050324050324" + io::ToWindows1252(lungo.left(20) + lungo.left(30) + lungo.left(14)) +
                  QByteArray(18, ' ') + "012");
    // Pointers to members let one loop go through the three fields that are refused and not cut,
    // each with its width and the name that the message gives it.
    const struct {
        QString pos::TestataRicerca::*campo;
        int larghezza;
        const char *nome;
    } codici[] = {
        {&pos::TestataRicerca::cap, 5, "Cap"},
        {&pos::TestataRicerca::prov, 2, "Provincia"},
        {&pos::TestataRicerca::affiliato, 11, "Codice Affiliato"},
    };
    for (const auto &c : codici) {
        pos::TestataRicerca t{QDate(2024, 3, 5), {}, {}, {}, {}, {}, {}, QStringLiteral("12")};
        // First exactly as many accented letters as the field has bytes, which must pass and keep
        // the record at 100. Then one more character, which must be refused. A width counted in
        // UTF-8 would already refuse the first.
        t.*c.campo = QStringLiteral("à").repeated(c.larghezza);
        EXPECT_EQ(rifiuto([&] { EXPECT_EQ(pos::RecordTestataRicerca(t).size(), 100); }), QString()) << c.nome;
        t.*c.campo += u'x';
        EXPECT_EQ(rifiuto([&] { pos::RecordTestataRicerca(t); }),
                  QStringLiteral("Il campo %1 della testata non entra nel file della ricerca di mercato.")
                      .arg(QString::fromLatin1(c.nome)))
            << c.nome;
    }
    const QByteArray riga = pos::RecordDettaglioRicerca(QStringLiteral("12345670"), lungo, 1, 1, false);
    EXPECT_EQ(riga.size(), 100);
    // The description begins after the record type and the 13 bytes of the code, so at 14.
    EXPECT_EQ(riga.mid(14, 50), io::ToWindows1252(lungo.left(50)));
    // Fourteen digits for a field of 13. A cut code would be the code of another article, so it is
    // refused, and the message quotes it whole.
    EXPECT_EQ(rifiuto([&] {
                  pos::RecordDettaglioRicerca(QStringLiteral("12345678901234"), QString(), 1, 1, false);
              }),
              QStringLiteral(
                  "Il codice 12345678901234: il campo Codice non entra nel file della ricerca di mercato."));
}

TEST_F(VenditeTest, ArchivesNeverReplaceAndAFailedArchiveRenamesThePostedFile)
{
    Setting(QStringLiteral("ACNIELSEN"), QStringLiteral("N"));
    // Each call opens a form of its own on the file lying there at that moment and destroys it on
    // return. EXPECT is used so that a window that does not appear is reported without leaving the
    // lambda early.
    const auto posta = [&] {
        pos::TFRapporto form(nullptr, pos::Periferica::Casse);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Button3, Qt::LeftButton);
    };
    // Two postings of one day and deposit keep two archives.
    for (int volta = 0; volta < 2; ++volta) {
        // Rows 1 and 2 the first time, rows 2 and 3 the second: two different files with the same
        // date and deposit. Both ask for the name SC240305.007, so the second archive gets -1
        // added and the first stays as it was.
        ScriviVendite(m_vendite, kGiornata.mid(volta, 2));
        ui::DialogScript script;
        posta();
        EXPECT_TRUE(script.Shown().empty());
    }
    EXPECT_EQ(TipiVendita(m_cartella.filePath(QStringLiteral("archivio/SC240305.007"))),
              (QStringList{"V", "V"}));
    EXPECT_EQ(TipiVendita(m_cartella.filePath(QStringLiteral("archivio/SC240305.007-1"))),
              (QStringList{"V", "V"}));
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 2);

    // An archive folder that is not there: the posted file is renamed in place, and the user told.
    Profile(QStringLiteral("PathChiusure"), m_cartella.filePath(QStringLiteral("manca/")));
    ScriviVendite(m_vendite, kGiornata.mid(2, 2));
    ui::DialogScript script;
    posta();
    ASSERT_EQ(script.Shown().size(), 1u);
    // The message has to name the new file, because that is where the user finds the sales that
    // were not archived.
    EXPECT_TRUE(script.Shown().front().text.contains(m_vendite + QStringLiteral(".registrato")))
        << script.Shown().front().text.toStdString();
    EXPECT_FALSE(QFile::exists(m_vendite));
    EXPECT_TRUE(QFile::exists(m_vendite + QStringLiteral(".registrato")));
    // The posting stands although the archive failed. The renamed file no longer has the name that
    // the reception looks for, so it is not offered for posting again.
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 3);
}

// A posting stopped at each stage as a crash stops it (the transaction of a dead workstation is
// rolled back, nothing after the stage runs), then the next reception answered "Sì": the day is
// posted once, dated the day of its sales, and archived once with its marks.
TEST_F(VenditeTest, APostingStoppedAtAnyStageIsNeverPostedTwiceNorMisdated)
{
    Setting(QStringLiteral("ACNIELSEN"), QStringLiteral("N"));
    const QString archivio = m_cartella.filePath(QStringLiteral("archivio/SC240305.007"));
    // Registrazione stops with every row written but not committed, Commit just after the commit,
    // Archivio one stage later. The first must be posted again in full; the other two must only be
    // brought to their end.
    for (pos::FaseVendite fase :
         {pos::FaseVendite::Registrazione, pos::FaseVendite::Commit, pos::FaseVendite::Archivio}) {
        SCOPED_TRACE(int(fase));
        PostaInterrotta(fase, {"archivio"});
        // At each of these stages the sales file is still in its place with its own date. This is
        // what lets the next reception find it and date the document rightly.
        ASSERT_TRUE(QFile::exists(m_vendite));
        EXPECT_EQ(QFileInfo(m_vendite).lastModified(), kGiorno);
        const bool registrato = fase != pos::FaseVendite::Registrazione;
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), registrato ? 1 : 0);

        ui::DialogScript script;
        script.Answer(ui::mrYes);
        ui::ModalDriver driver;
        // A day already committed must not open the posting form again, so its handler is queued
        // only where the transaction was lost.
        if (!registrato) driver.Expect<pos::TFRapporto>([](pos::TFRapporto &form) { Posta(form); });
        pos::RicezioneDatiVendita(nullptr);
        EXPECT_TRUE(driver.Errors().empty());
        EXPECT_EQ(driver.Pending(), 0);
        if (registrato) {
            // The number is read from the document and not taken as 1, because the counter goes on
            // rising over the turns of the loop.
            const int numero = Value(QStringLiteral("SELECT NUMDOC FROM FATTURE")).toInt();
            // The question whether to complete the operation, then the notice that the file was
            // already posted and where it has been archived.
            ASSERT_EQ(script.Shown().size(), 2u);
            EXPECT_EQ(script.Shown().back().text,
                      QStringLiteral("Il file venduto %1 è già stato registrato con il documento nr. %2 del "
                                     "05/03/2024: non viene registrato di nuovo.\nIl file è stato archiviato "
                                     "in %3.")
                          .arg(m_vendite)
                          .arg(numero)
                          .arg(archivio));
        }
        PostataUnaVolta(archivio);
    }
}

// A till posting stopped after its commit, then the next reception answered "Sì" or "No": the
// day's research file is written once (not again when the posting had written it and the upload
// has taken it since), and the archive gets the marks of the codes not found either way.
TEST_F(VenditeTest, APostingStoppedAfterItsCommitGetsItsResearchFileAndMarksWhateverTheAnswer)
{
    const QString archivio = m_cartella.filePath(QStringLiteral("archivio/SC240305.007"));
    const QString ricerca = m_cartella.filePath(QStringLiteral("ricerca/20240305.012"));
    // Two answers by two stages, four runs in all. Answering No declines the posting of the
    // waiting file, but a day that is already committed still has to get its research file and its
    // marks.
    for (int risposta : {ui::mrYes, ui::mrNo}) {
        for (pos::FaseVendite fase : {pos::FaseVendite::Commit, pos::FaseVendite::Archivio}) {
            SCOPED_TRACE(testing::Message() << risposta << " " << int(fase));
            PostaInterrotta(fase, {"archivio", "ricerca"});
            // The research file is written between the stages Commit and Archivio: it is absent
            // when the posting stops at the first and present when it stops at the second.
            const bool scritta = fase == pos::FaseVendite::Archivio;
            EXPECT_EQ(QFile::exists(ricerca), scritta);
            // The upload takes the file it finds.
            QFile::remove(ricerca);

            ui::DialogScript script;
            script.Answer(risposta);
            ui::ModalDriver driver;
            if (risposta == ui::mrNo) {
                // With No the reception form opens as well; the empty driver makes it deliver
                // nothing, so only the recovered day is at work.
                Profile(QStringLiteral("PosRxDati"), QString());
                driver.Expect<pos::TFRicevi>(
                    [](pos::TFRicevi &form) { QTest::mouseClick(form.Button1, Qt::LeftButton); });
            }
            pos::RicezioneDatiVendita(nullptr);
            EXPECT_TRUE(driver.Errors().empty());
            EXPECT_EQ(driver.Pending(), 0);
            EXPECT_EQ(script.Shown().size(), 2u) << script.Texts().join(QLatin1Char('|')).toStdString();
            if (scritta)
                EXPECT_FALSE(QFile::exists(ricerca)) << "written once";
            else
                EXPECT_EQ(Leggi(ricerca), RicercaGiornata());
            PostataUnaVolta(archivio);
        }
    }
}

// A workstation that posts the sales file and dies (SIGKILL) at the stage its parent names.
TEST(VenditeWorkerProcess, Posta)
{
    const QByteArray fase = qgetenv("V2K_VENDITE_WORKER_FASE");
    // An ordinary run of the whole test program reaches this test too. Without the variable from
    // the parent it has to step aside, or it would kill the program.
    if (fase.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    // The parent's data folder: its company, its profile and its settings.
    qputenv("XDG_DATA_HOME", qgetenv("V2K_VENDITE_WORKER_XDG"));
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ConnectDataModule(dati);
    dati.OpenPreferiti();
    pos::DopoFaseVendite = [dove = fase.toInt()](pos::FaseVendite f) {
        // SIGKILL cannot be caught, so no destructor runs and no rollback is sent: the open
        // transaction is left for the database engine to settle. PostaInterrotta throws instead,
        // and there the stack is still unwound.
        if (int(f) == dove) ::kill(::getpid(), SIGKILL);
    };
    pos::PostaVendite(dati, pos::LeggiImpostazioniVendite(dati, pos::Periferica::Casse));
    // Reached only if the posting ran through without coming to the stage asked for. The process
    // then ends normally, and the parent notices because it expects a crash.
    FAIL() << "the worker was not stopped";
}

// The same with a workstation really killed at each stage, its database left to the engine.
class VenditeProcessi : public VenditeTest {};

TEST_F(VenditeProcessi, AWorkstationKilledAtAnyStageOfThePostingLeavesTheDayToBePostedOnce)
{
    Setting(QStringLiteral("ACNIELSEN"), QStringLiteral("N"));
    const QString archivio = m_cartella.filePath(QStringLiteral("archivio/SC240305.007"));
    for (pos::FaseVendite fase :
         {pos::FaseVendite::Registrazione, pos::FaseVendite::Commit, pos::FaseVendite::Archivio}) {
        SCOPED_TRACE(int(fase));
        // The same five tables and the same folder that PostaInterrotta clears; its hook cannot be
        // used here, as the posting runs in another process.
        for (const char *tabella : {"VENDUTIREGISTRATI", "MAGAZZINO", "PRIMANOTA", "FATTURE", "REGISTRO"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        QDir(m_cartella.filePath(QStringLiteral("archivio"))).removeRecursively();
        Cartella("archivio");
        ScriviVendite(m_vendite, kGiornata);

        // The embedded company opens in one process at a time: this one lets go while the other
        // workstation runs.
        m_dati.reset();
        Dati = nullptr;
        m_observer.varnetica->Close();
        m_observer.system->Close();
        // The stage travels as its integer value and is compared as an integer on the other side.
        // The data folder is passed too, so that the worker finds the company, the profile and the
        // sales file of this test.
        auto worker = test::AvviaPostazione(
            QStringLiteral("VenditeWorkerProcess.Posta"),
            {{QStringLiteral("V2K_VENDITE_WORKER_FASE"), QString::number(int(fase))},
             {QStringLiteral("V2K_VENDITE_WORKER_XDG"), qEnvironmentVariable("XDG_DATA_HOME")}});
        ASSERT_TRUE(worker->waitForFinished(120000));
        // Death by a signal is a CrashExit. A worker that failed a check, or was never stopped,
        // would end with a NormalExit and must not pass for a killed one.
        EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit);
        m_observer.varnetica->Open();
        m_observer.system->Open();
        // A new data module is built, connected and opened as a restarted workstation would do it.
        // The global Dati has to point to it before the reception runs, because the old object is
        // gone.
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();

        ASSERT_TRUE(QFile::exists(m_vendite));
        EXPECT_EQ(QFileInfo(m_vendite).lastModified(), kGiorno);
        const bool registrato = fase != pos::FaseVendite::Registrazione;
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), registrato ? 1 : 0);
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        ui::ModalDriver driver;
        if (!registrato) driver.Expect<pos::TFRapporto>([](pos::TFRapporto &form) { Posta(form); });
        pos::RicezioneDatiVendita(nullptr);
        EXPECT_TRUE(driver.Errors().empty());
        EXPECT_EQ(driver.Pending(), 0);
        // An uncommitted day brings only the question; a committed one brings the notice of the
        // earlier posting as well.
        EXPECT_EQ(script.Shown().size(), registrato ? 2u : 1u);
        PostataUnaVolta(archivio);
    }
}

// A workstation on the test server posting the sales file its parent names; with a pause, it
// stops there ("lettura": reading the file, its check for an earlier posting done; "registrazione":
// inside its transaction, every row written) until told to go on. It says how the posting ended.
TEST(VenditeWorkerProcess, PostaSulServer)
{
    const QString server = qEnvironmentVariable("V2K_VENDITE2_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    const QString pausa = qEnvironmentVariable("V2K_VENDITE2_PAUSA");
    // Tells the parent that the stage is reached, then blocks until a line arrives. The line end
    // must be std::endl: output to a pipe is buffered, and without the flush both processes would
    // wait for each other.
    const auto attendi = [] {
        std::cout << "pronto" << std::endl;
        std::string via;
        std::getline(std::cin, via);
    };
    // Gives this process a data folder of its own, so the two workers share just the server
    // database and the files named in the environment.
    TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    ApriPostazioneSuServer(dati, server);
    // The settings are filled in by hand: file, archive folder and document model. The others keep
    // their defaults, and this test expects no research file.
    pos::ImpostazioniVendite impostazioni;
    impostazioni.file = qEnvironmentVariable("V2K_VENDITE2_FILE");
    impostazioni.archivio = qEnvironmentVariable("V2K_VENDITE2_ARCHIVIO");
    impostazioni.modello = QStringLiteral("VC");
    // The progress function can be called more than once while the file is read. The flag lets it
    // stop only the first time; a second stop would wait for a line that the parent never sends.
    bool fermata = false;
    pos::DopoFaseVendite = [&](pos::FaseVendite f) {
        if (f == pos::FaseVendite::Registrazione && pausa == QLatin1String("registrazione")) attendi();
    };
    try {
        const pos::EsitoVendite esito = pos::PostaVendite(
            dati, impostazioni, [&](int, const pos::MonitorChiusura &, const pos::Corrente &) {
                if (fermata || pausa != QLatin1String("lettura")) return;
                fermata = true;
                attendi();
            });
        // The parent looks for the words "registrata" and "rifiutata" at the start of a line to
        // tell this result from the output of the test framework. Both postings are expected to
        // end with exactly one such line, and a refusal still ends the process with code 0.
        std::cout << "registrata " << esito.numero << " " << qPrintable(esito.archivio) << std::endl;
    } catch (const db::Error &errore) {
        std::cout << "rifiutata: " << errore.Message().toStdString() << std::endl;
    }
    // The hook holds references to locals of this test and Dati points to one of them, so both are
    // cleared before the function returns.
    pos::DopoFaseVendite = {};
    Dati = nullptr;
}

// Two workstations post one sales file: the second has read it, and found it not yet posted,
// when the first posts it whole (seconds apart), or while the first is inside its transaction
// (at once). The file is posted and archived once; the second one writes nothing, takes no
// number and reads one message naming the file.
TEST(VenditeDuePostazioni, OneSalesFileIsPostedOnceWhicheverWorkstationComesSecond)
{
    if (!HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    // First the two postings follow one another, then they overlap. Each turn has a database and a
    // folder of its own, so the counts at the end start from nothing.
    for (const bool insieme : {false, true}) {
        SCOPED_TRACE(insieme ? "insieme" : "a distanza");
        TempDataFolder dati;
        QTemporaryDir cartella;
        const db::Alias alias = MakeServerDatabase(insieme ? QStringLiteral("vendite_insieme.fdb")
                                                           : QStringLiteral("vendite_dopo.fdb"),
                                                   CompanySchemaScripts());
        // The parent's own connection, used to fill the company and, after both workers have
        // ended, to count what they left.
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(alias);
        main.Open();
        // The least that a company needs to post two sales of one article. The first statement
        // adds the PUNTATORI row only if the schema scripts have not made one: RDB$DATABASE always
        // has a single row, so the SELECT yields one row or none.
        for (const char *sql : {
                 "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
                 "FROM PUNTATORI)",
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', MAGRIF = 7",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (10, 'Clienti', 'Clienti')",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (4, '22', 'Iva 22%', 22)",
                 "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 4)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (100, 'A100', 'Vite', 1)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (600, 100, "
                 "'8001234567890', 'EAN')",
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', "
                 "'Scarico', -1)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, PUNTATORE, CAUSALE, TIPO, REGISTRAMAGAZZINO) "
                 "VALUES ('VC', 'Vendite casse', 'Corrispettivi', 'VEN', 'Corrispettivo', 'S')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Corrispettivi', 0)",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (7, 'Negozio')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        const QString vendite = cartella.filePath(QStringLiteral("vendite.dbf"));
        ScriviVendite(vendite,
                      {{"V", "       8001234567890", 2, 24.40}, {"V", "       8001234567890", 1, 12.20}});
        const QString archivio = cartella.filePath(QStringLiteral("archivio")) + QLatin1Char('/');
        QDir().mkpath(archivio);

        // Keeps what follows the first colon, so "host:/dir/x.fdb" gives "/dir/x.fdb". Without a
        // colon indexOf returns -1, and the whole text is kept from position 0.
        const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        // Only standard output is read as the conversation with the worker; its error output goes
        // straight to that of this process, where it can be seen when a turn fails.
        const auto avvia = [&](const char *pausa) {
            return AvviaPostazione(QStringLiteral("VenditeWorkerProcess.PostaSulServer"),
                                   {{QStringLiteral("V2K_VENDITE2_SERVER"), file},
                                    {QStringLiteral("V2K_VENDITE2_FILE"), vendite},
                                    {QStringLiteral("V2K_VENDITE2_ARCHIVIO"), archivio},
                                    {QStringLiteral("V2K_VENDITE2_PAUSA"), QString::fromLatin1(pausa)}},
                                   QProcess::ForwardedErrorChannel);
        };
        std::map<QProcess *, QByteArray> letto;
        // Output arrives in pieces that may split a word or hold several lines, so it is gathered
        // per process and searched as a whole. Nothing is thrown away, because the result line is
        // looked for in the same text later. It returns false after 120 seconds without output or
        // when the process ends.
        const auto leggi = [&](QProcess &p, const char *parola) {
            while (!letto[&p].contains(parola)) {
                if (!p.waitForReadyRead(120000)) return false;
                letto[&p] += p.readAllStandardOutput();
            }
            return true;
        };
        // The line end is needed, as the worker waits in getline. Waiting for the bytes to be
        // written makes sure that they leave this process, which runs no event loop here.
        const auto via = [](QProcess &p) {
            p.write("via\n");
            return p.waitForBytesWritten(10000);
        };
        // The names follow the order of posting and not of starting. `seconda` starts first and
        // stops after it has found the file not yet posted, so that its check is already out of
        // date when it goes on.
        std::unique_ptr<QProcess> seconda = avvia("lettura");
        ASSERT_TRUE(leggi(*seconda, "pronto"));
        std::unique_ptr<QProcess> prima = avvia(insieme ? "registrazione" : "");
        if (insieme) {
            ASSERT_TRUE(leggi(*prima, "pronto"));
            // Here `prima` has written its rows but not committed them, and it cannot commit
            // before its own release on the next line. `seconda` is therefore let go while that
            // transaction is open.
            ASSERT_TRUE(via(*seconda));
            ASSERT_TRUE(via(*prima));
        } else {
            // Here `prima` commits, archives and ends before `seconda` may go on, so `seconda`
            // works from what it read of a file that has since been taken away.
            ASSERT_TRUE(prima->waitForFinished(120000));
            ASSERT_TRUE(via(*seconda));
        }
        // How each posting ended: the worker's own lines, without the test program's.
        std::map<QProcess *, QStringList> esiti;
        for (QProcess *p : {prima.get(), seconda.get()}) {
            // waitForFinished is false for a process already waited for.
            if (p->state() != QProcess::NotRunning) {
                ASSERT_TRUE(p->waitForFinished(120000));
            }
            EXPECT_EQ(p->exitCode(), 0);
            // Whatever was written after the last reading is added first, since the result line
            // comes near the end of the worker's life.
            letto[p] += p->readAllStandardOutput();
            for (const QByteArray &riga : letto[p].split('\n'))
                if (riga.startsWith("registrata ") || riga.startsWith("rifiutata: "))
                    esiti[p] << QString::fromUtf8(riga);
        }
        ASSERT_EQ(esiti[prima.get()].size(), 1) << letto[prima.get()].toStdString();
        // The blank after the 1 is part of the check; without it, number 10 or 12 would pass as
        // well.
        EXPECT_TRUE(esiti[prima.get()].first().startsWith(QStringLiteral("registrata 1 ")));
        ASSERT_EQ(esiti[seconda.get()].size(), 1) << letto[seconda.get()].toStdString();
        EXPECT_TRUE(
            esiti[seconda.get()].first().startsWith(QStringLiteral("rifiutata: Il file venduto ") + vendite))
            << esiti[seconda.get()].first().toStdString();

        const auto conta = [&main](const char *sql) {
            return main.SelectValue(QString::fromUtf8(sql)).toInt();
        };
        EXPECT_EQ(conta("SELECT COUNT(*) FROM FATTURE"), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM MAGAZZINO"), 2);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM VENDUTIREGISTRATI"), 1);
        // One number used although two postings were tried, and no number left reserved in
        // NUMERIPRESI: the refused posting gave back what it took or took nothing.
        EXPECT_EQ(conta("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Corrispettivi'"), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NUMERIPRESI"), 0);
        EXPECT_EQ(QDir(archivio).entryList(QDir::Files), QStringList{QStringLiteral("SC240305.007")});
    }
}

// A damaged sales file is refused whole, naming the file, the record and the field, before
// anything is taken or posted.
TEST_F(VenditeTest, ADamagedSalesFileIsRefusedWhole)
{
    Setting(QStringLiteral("ACNIELSEN"), QStringLiteral("N"));
    // Where each field starts in a record (after the deletion flag) and how wide it is.
    struct Campo {
        int inizio, larghezza;
    };
    const Campo mag{1, 3}, qta{25, 10}, imp{35, 12};
    struct Caso {
        // Counted from 0, while the message to the user counts from 1.
        int riga;
        Campo campo;
        // Must be as long as the field, padded on the left like a number. The write below checks
        // the length, as a longer value would run into the next field.
        QByteArray valore;
        const char *nome;    // the field named; empty: the file is cut there
        // Two is the usual number because the form is opened and then asked to post, and both
        // report an unreadable file with the same text. An unknown deposit is reported once.
        size_t messaggi = 2; // a file that reads whole but names no deposit of the company: one
    };
    const Campo ean{5, 20};
    // For 10.3 the largest value is 999999.999 and the smallest -99999.999, so 1000000.00 and
    // -100000.00 are refused although they fit in ten characters; for 12.2 the limit is
    // 999999999.99. The values with a NUL are given with their length, as the array would
    // otherwise end at it, and are split into two literals because \0 followed by a digit would be
    // read as one octal escape.
    for (const Caso &caso : {
             Caso{0, qta, "     2,000", "QTA_VEND"},
             Caso{0, imp, "       24,40", "IMP_VEND"},
             Caso{1, qta, "       abc", "QTA_VEND"},
             Caso{2, imp, "            ", "IMP_VEND"},
             Caso{0, mag, "  x", "MAG_VEND"},
             Caso{0, mag, "   ", "MAG_VEND"},
             Caso{3, mag, "7.5", "MAG_VEND"},
             // What a number reader takes for not-a-number and infinity, in an article sale, a
             // department sale and an unknown code.
             Caso{0, imp, "         nan", "IMP_VEND"},
             Caso{3, imp, "         inf", "IMP_VEND"},
             Caso{4, qta, "      -inf", "QTA_VEND"},
             // Beyond what the field holds with its decimals (10.3, 12.2, 3.0): a driver that
             // ignores them, a huge value, a negative or negative-zero deposit.
             Caso{1, qta, "9999999999", "QTA_VEND"},
             Caso{2, qta, "1000000.00", "QTA_VEND"},
             Caso{3, qta, "-100000.00", "QTA_VEND"},
             Caso{4, qta, "    -1e308", "QTA_VEND"},
             Caso{0, imp, "999999999999", "IMP_VEND"},
             Caso{3, imp, "1000000000.0", "IMP_VEND"},
             Caso{5, imp, "       1e308", "IMP_VEND"},
             Caso{0, mag, " -0", "MAG_VEND"},
             Caso{0, mag, " -7", "MAG_VEND"},
             // A NUL inside a field, once read as its end: 1 piece for "1", NUL, "2", deposit 1 for
             // "1", NUL, "7", and a code cut short.
             Caso{1, qta,
                  QByteArray("     1\0"
                             "2.0",
                             10),
                  "QTA_VEND"},
             Caso{0, mag,
                  QByteArray("1\0"
                             "7",
                             3),
                  "MAG_VEND"},
             Caso{2, ean,
                  QByteArray("       8001\0"
                             "23456789",
                             20),
                  "COD_EAN"},
             // An exponent, a point with no digit on one side, more decimals than the field
             // declares (a thousands dot): once 1.000 pieces, 1.000 euros, deposit 100.
             Caso{0, qta, "       1e3", "QTA_VEND"},
             Caso{0, imp, "         1e3", "IMP_VEND"},
             Caso{0, mag, "1e2", "MAG_VEND"},
             Caso{1, qta, "        .5", "QTA_VEND"},
             Caso{1, imp, "          5.", "IMP_VEND"},
             Caso{2, imp, "       1.000", "IMP_VEND"},
             Caso{0, mag, "1.0", "MAG_VEND"},
             // A deposit this company does not have.
             Caso{0, mag, "  9", "MAG_VEND", 1},
             Caso{5, qta, "", ""},
         }) {
        SCOPED_TRACE(caso.riga);
        ScriviVendite(m_vendite, kGiornata);
        {
            QFile file(m_vendite);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // A dBase header holds its own length in bytes 8 and 9 and the record length in bytes
            // 10 and 11, low byte first.
            const QByteArray testata = file.read(12);
            const int inizio = quint8(testata[8]) | quint8(testata[9]) << 8;
            const int lunghezza = quint8(testata[10]) | quint8(testata[11]) << 8;
            // Example: the deposit of row index 3 lies 3 * 47 + 1 = 142 bytes after the header.
            const qint64 dove = inizio + qint64(caso.riga) * lunghezza + caso.campo.inizio;
            if (*caso.nome == 0) {
                // Cuts the file inside the sixth record, 5 * 47 + 25 = 260 bytes after the header,
                // while the header still announces eight records.
                ASSERT_TRUE(file.resize(dove));
            } else {
                ASSERT_TRUE(file.seek(dove));
                ASSERT_EQ(file.write(caso.valore), caso.campo.larghezza);
            }
        }
        // Read after the damage is done and the file closed, so the comparison below shows what
        // the posting changed and not what the test did.
        const QByteArray ricevuto = Leggi(m_vendite);
        // In place before the form is built, so that a message shown while the form opens is
        // answered and counted too.
        ui::DialogScript script;
        pos::TFRapporto form(nullptr, pos::Periferica::Casse);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        ASSERT_EQ(script.Shown().size(), caso.messaggi);
        // A cut file does not open as a table at all.
        const QString atteso =
            *caso.nome == 0
                ? QStringLiteral(
                      "Errore durante l'apertura del file %1.Controllare i parametri di comunicazione "
                      "e le connessioni quindi riprovare.")
                      .arg(m_vendite)
                : QStringLiteral("Valore non valido nel campo %1, riga %2, del file %3.")
                      .arg(QLatin1String(caso.nome))
                      .arg(caso.riga + 1)
                      .arg(m_vendite);
        for (const ui::ShownDialog &shown : script.Shown())
            EXPECT_EQ(shown.text, atteso);
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
        // The counter is still 0: the refusal comes before a document number is taken, so the
        // numbering gets no gap.
        EXPECT_EQ(
            Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Corrispettivi'")).toInt(), 0);
        EXPECT_EQ(Leggi(m_vendite), ricevuto);
        EXPECT_TRUE(QDir(m_cartella.filePath(QStringLiteral("archivio"))).isEmpty());
    }
}

// Posts a file from the scales, which has its own profile keys, deposit, archive prefix and
// wording. The same reception command finds it, and the rules for waste, kits and codes are
// checked on the stock lines.
TEST_F(VenditeTest, ScaleSalesUseWasteAndKitsAndWriteNoResearchFile)
{
    // Article 100 gets 10% of waste. Article 101 gets the same and becomes a kit of 3 pieces of
    // article 103, so selling it unloads the component. The PLU codes are what the scales send.
    for (const char *sql : {
             "UPDATE ARTICOLI SET SFIDO = 10 WHERE COD_ART = 100",
             "UPDATE ARTICOLI SET SFIDO = 10, MOVIMENTADETTAGLI = 'S', DISTINTA = 'Si' WHERE COD_ART = 101",
             "INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (101, 103, 703, 3)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (700, 100, '00042', 'PLU')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (701, 101, '00043', 'PLU')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (702, 102, '2000001000010', "
             "'PLU')",
             // The scales sell from a deposit of their own.
             "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (3, 'Bilance')",
         })
        Exec(QString::fromUtf8(sql));
    const QString bilance = m_cartella.filePath(QStringLiteral("bilance.dbf"));
    Profile(QStringLiteral("ModelloBilancia"), QStringLiteral("Mettler"));
    // The scales read their own output path. Nothing lies at the path of the tills, so the
    // question must be about the scales.
    Profile(QStringLiteral("BilOutput"), bilance);
    Profile(QStringLiteral("ModelloVenditeBil"), QStringLiteral("VC"));
    Profile(QStringLiteral("PathChiusureBil"), Cartella("bilance"));
    ScriviVendite(bilance,
                  {{"V", "       00042", 2, 2.44},
                   {"V", "       00043", 2, 12.2},
                   // An in-store code from a scale is looked up as it is.
                   {"V", "       2000001000010", 1, 1}},
                  kGiorno, 3);
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        ui::ModalDriver driver;
        // Posta is not used here, as it expects the title of a till closing.
        driver.Expect<pos::TFRapporto>([](pos::TFRapporto &form) {
            EXPECT_EQ(form.LabelChiusura->text(), QStringLiteral("Chiusura Bilance del 05/03/2024"));
            QTest::mouseClick(form.Button3, Qt::LeftButton);
            // A zero shows that all three codes were found, the in-store one with its last digit
            // as sent.
            EXPECT_EQ(form.Monitor().nonTrovate, 0);
        });
        pos::RicezioneDatiVendita(nullptr);
        EXPECT_TRUE(driver.Errors().empty());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown().front().text,
                  QStringLiteral(
                      "Trovata una chiusura bilance non scaricata. Si desidera completare l'operazione ?"));
    }
    QSqlQuery linee =
        m_observer.varnetica->Run(QStringLiteral("SELECT CODICEARTICOLO, CODICEPRODOTTO, COD_REP, "
                                                 "CONFEZIONE, RIGOLIBERO FROM MAGAZZINO ORDER BY SERIEMAG"));
    // Waste 10% on 2 units; the kit unloads 3 pieces of its component per unit sold, with waste.
    ASSERT_TRUE(linee.next());
    EXPECT_EQ(linee.value(0).toInt(), 100);
    // 2 units with 10% of waste: 2 * 1.1 = 2.2.
    EXPECT_NEAR(linee.value(3).toDouble(), 2.2, 1e-9);
    ASSERT_TRUE(linee.next());
    EXPECT_EQ(linee.value(0).toInt(), 103);
    EXPECT_EQ(linee.value(1).toInt(), 703);
    EXPECT_EQ(linee.value(2).toInt(), 1);
    // 2 kits of 3 pieces with the kit's 10%: 2 * 3 * 1.1 = 6.6. The line has the component's
    // article and product code, and its text names the kit it came from.
    EXPECT_NEAR(linee.value(3).toDouble(), 6.6, 1e-9);
    EXPECT_EQ(linee.value(4).toString(), QStringLiteral("Ex.Dado"));
    ASSERT_TRUE(linee.next());
    EXPECT_EQ(linee.value(0).toInt(), 102);
    EXPECT_FALSE(linee.next());
    // The summary counts without waste: 2 for article 100 and 2 * 3 = 6 for the kit, listed under
    // the kit's own code and not the component's.
    EXPECT_EQ(Righe(QStringLiteral("SELECT Codice, Quantita FROM plu ORDER BY Codice")),
              (QList<QVariantList>{{"A100", 2.0}, {"A101", 6.0}, {"A102", 1.0}}));
    EXPECT_TRUE(QFile::exists(m_cartella.filePath(QStringLiteral("bilance/BL240305.003"))));
    // The research settings of SetUp are still on, so the empty folder is due to the file coming
    // from the scales.
    EXPECT_TRUE(QDir(m_cartella.filePath(QStringLiteral("ricerca"))).isEmpty());
}

TEST(FileVendite, AParadoxSalesFileKeepsItsCodesInPlaceAndTakesItsMarks)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("VENDUTO.DB"));
    {
        auto file = io::ParadoxTable::Create(percorso, {{QStringLiteral("MAG_VEND"), 'I', 4},
                                                        {QStringLiteral("TIPO_VEND"), 'A', 1},
                                                        {QStringLiteral("COD_EAN"), 'A', 20},
                                                        {QStringLiteral("QTA_VEND"), 'N', 8},
                                                        {QStringLiteral("IMP_VEND"), 'N', 8}});
        // Seven blanks and 13 digits fill the 20 characters. The position has to survive the round
        // trip, because CodiceVendita takes the code from the whole field.
        for (const char *codice : {"       8001234567890", "       0000012345670"})
            file->Append({{QStringLiteral("MAG_VEND"), 3},
                          {QStringLiteral("TIPO_VEND"), QStringLiteral("V")},
                          {QStringLiteral("COD_EAN"), QString::fromLatin1(codice)},
                          {QStringLiteral("QTA_VEND"), 2.5},
                          {QStringLiteral("IMP_VEND"), 1.22}});
        // The table is committed and then closed at the end of this block, before SegnaNonTrovati
        // opens it for writing.
        file->Commit();
    }
    // The positions count from 0, so {1} marks the second record. The first must keep its V, which
    // shows that the mark lands on the right row.
    pos::SegnaNonTrovati(percorso, {1});
    const QList<pos::RecordVendita> records = pos::LeggiFileVendite(percorso);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(pos::CodiceVendita(records.at(0).codEan), QStringLiteral("8001234567890"));
    // The five leading zeros of an EAN-8 sent as 13 digits are dropped; the 13-digit code above is
    // left whole.
    EXPECT_EQ(pos::CodiceVendita(records.at(1).codEan), QStringLiteral("12345670"));
    EXPECT_EQ(records.at(0).magazzino, 3);
    EXPECT_EQ(records.at(0).quantita, 2.5);
    EXPECT_EQ(records.at(0).tipo, QStringLiteral("V"));
    EXPECT_EQ(records.at(1).tipo, QStringLiteral("?"));
}

// The largest values each field holds with its decimals are read as they stand.
TEST(FileVendite, TheValuesAtTheBoundsOfTheirFieldsAreRead)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vendite.dbf"));
    {
        auto file = io::DbfWriter::Create(percorso, {{QStringLiteral("MAG_VEND"), 'N', 3, 0},
                                                     {QStringLiteral("TIPO_VEND"), 'C', 1, 0},
                                                     {QStringLiteral("COD_EAN"), 'C', 20, 0},
                                                     {QStringLiteral("QTA_VEND"), 'N', 10, 3},
                                                     {QStringLiteral("IMP_VEND"), 'N', 12, 2}});
        // Each value fills its field to the last character: 999999.999 takes 6 + 1 + 3 = 10 and
        // 999999999.99 takes 9 + 1 + 2 = 12. Below zero the sign takes one digit's place, hence
        // -99999.999 and -99999999.99. Kind and code are left out, so this also shows that the
        // reader accepts a row without them.
        file->Append({{QStringLiteral("MAG_VEND"), 999},
                      {QStringLiteral("QTA_VEND"), 999999.999},
                      {QStringLiteral("IMP_VEND"), 999999999.99}});
        file->Append({{QStringLiteral("MAG_VEND"), 0},
                      {QStringLiteral("QTA_VEND"), -99999.999},
                      {QStringLiteral("IMP_VEND"), -99999999.99}});
        file->Commit();
    }
    const QList<pos::RecordVendita> records = pos::LeggiFileVendite(percorso);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).magazzino, 999);
    // Compared without a tolerance: the same decimal text has to give the same double, and a value
    // that had been scaled or rounded on the way could differ in its last bit.
    EXPECT_EQ(records.at(0).quantita, 999999.999);
    EXPECT_EQ(records.at(0).importo, 999999999.99);
    EXPECT_EQ(records.at(1).quantita, -99999.999);
    EXPECT_EQ(records.at(1).importo, -99999999.99);
}

// The shared edge values in the quantity (10.3) and the deposit (3.0) of a dBase sales file: each
// is read as the strict reader reads it, with the point, a deposit as a whole number, or the file
// is refused naming field and row.
TEST(FileVendite, TheEdgeValuesReadAsTheStrictReaderReadsThem)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("vendite.dbf"));
    const struct {
        const char *nome;
        // Start and width within the record, deletion flag included, as in the layout that the
        // file is created with below.
        int inizio, larghezza;
    } campi[] = {{"QTA_VEND", 25, 10}, {"MAG_VEND", 1, 3}};
    for (const auto &campo : campi) {
        for (const test::ValoreLimite &v : test::ValoriLimite()) {
            const QByteArray bytes = io::ToWindows1252(v.testo);
            // A trailing blank is padding to the reader, as the blanks before a right-justified number.
            if (bytes.size() > campo.larghezza) continue;
            SCOPED_TRACE(std::string(campo.nome) + " '" + v.testo.toStdString() + "'");
            {
                auto file = io::DbfWriter::Create(percorso, {{QStringLiteral("MAG_VEND"), 'N', 3, 0},
                                                             {QStringLiteral("TIPO_VEND"), 'C', 1, 0},
                                                             {QStringLiteral("COD_EAN"), 'C', 20, 0},
                                                             {QStringLiteral("QTA_VEND"), 'N', 10, 3},
                                                             {QStringLiteral("IMP_VEND"), 'N', 12, 2}});
                // A valid record is written first and one field then overwritten, because the
                // writer takes numbers and could not be made to put down a malformed text. The
                // other fields stay valid, so a refusal can only be due to the field under test.
                file->Append({{QStringLiteral("MAG_VEND"), 1},
                              {QStringLiteral("QTA_VEND"), 1},
                              {QStringLiteral("IMP_VEND"), 1}});
                file->Commit();
                const io::DbfIntestazione h = io::ControllaDbf(percorso);
                QFile f(percorso);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // The file has a single record, which starts right after the header, so the header
                // length plus the field's start is the place to write.
                ASSERT_TRUE(f.seek(h.lunghezzaIntestazione + campo.inizio));
                f.write(bytes.rightJustified(campo.larghezza, ' '));
            }
            const bool deposito = QLatin1String(campo.nome) == QLatin1String("MAG_VEND");
            // A deposit is never negative, not even "-0"; both fields are required here.
            const std::optional<double> atteso =
                deposito ? (v.intero && !v.testo.trimmed().startsWith(u'-') ? v.intero : std::nullopt)
                         : v.punto;
            try {
                const QList<pos::RecordVendita> records = pos::LeggiFileVendite(percorso);
                // Both ways are checked: a file that reads needs an expected value, and one that
                // is refused, below, must have none. Without this a reader that refused everything
                // would pass.
                ASSERT_TRUE(atteso.has_value());
                ASSERT_EQ(records.size(), 1);
                EXPECT_EQ(deposito ? double(records.at(0).magazzino) : records.at(0).quantita, *atteso);
            } catch (const db::Error &e) {
                EXPECT_FALSE(atteso.has_value());
                EXPECT_EQ(e.Message(), QStringLiteral("Valore non valido nel campo %1, riga 1, del file %2.")
                                           .arg(QLatin1String(campo.nome), percorso));
            }
        }
    }
}

// Follows a code through its two steps: CodiceVendita takes it out of the 20-character field as
// the till sent it, and CodiceInterno turns that into the form under which an in-store code is
// registered.
TEST(CodiciVendita, TheCodeOfARecordAndItsCheckDigit)
{
    struct Caso {
        const char *campo, *codice, *interno;
    };
    // For 200000100001 the weights 1 and 3 in turn give 2 + 1 + 3 = 6, so the check digit is 4,
    // whether the thirteenth digit is wrong or absent. The rule does not touch every 13-digit
    // code: 8001234567890 sums to 103, which would give 7, yet it stays as it is. Short codes,
    // codes with letters and the empty field pass through unchanged.
    for (const Caso &c : {
             Caso{"       8001234567890", "8001234567890", "8001234567890"},
             Caso{"       0000012345670", "12345670", "12345670"},
             // A wrong thirteenth digit is recomputed; twelve digits get the EAN-13 digit.
             Caso{"       2000001000010", "2000001000010", "2000001000014"},
             Caso{"       200000100001", "200000100001", "2000001000014"},
             Caso{"       2A00", "2A00", "2A00"},
             Caso{"", "", ""},
         }) {
        SCOPED_TRACE(c.campo);
        const QString codice = pos::CodiceVendita(QString::fromLatin1(c.campo));
        EXPECT_EQ(codice, QString::fromLatin1(c.codice));
        EXPECT_EQ(pos::CodiceInterno(codice), QString::fromLatin1(c.interno));
    }
}

} // namespace
} // namespace test
