// The period movements job and the purchase-price variations, on a small company.

#include "support/Archivio.h"
#include "support/Pdf.h"

#include "app/Commands.h"
#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/Unita.h"
#include "platform/report/Export.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"
#include "warehouse/StatistichePeriodo.h"
#include "warehouse/Warehouse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Checks the text file, the dBase table and the printed reports drawn from a period's stock
// movements, and the search for changed purchase prices. The fixture completes a small archive
// with VAT, a unit of measure and a sale price, and its two helpers register purchases and sales
// in it. Some tests call the warehouse functions directly with a fixed period. Others run the
// registered command, with the dialog answers queued beforehand because the dialogs open while
// run() is still working. Results are read back from where the job left them: files, PDF text or
// database rows.
class StatistichePeriodoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base goes first: the UPDATE statements below change rows of depots, departments and
        // articles that have to exist already.
        ArchivioTest::SetUp();
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        Setting(QStringLiteral("USER_NAME"), QStringLiteral("Ferramenta Rossi"));
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
        Setting(QStringLiteral("MAGRIF"), 1);
        Setting(QStringLiteral("AFFILIATOVENDITA"), 1);
        // This address comes back in the header line of the period file, which carries "Via Roma
        // 1" right after the two dates.
        Exec(QStringLiteral("UPDATE DEPOSITI SET UBICAZIONE = 'Via Roma 1', CAP = '53100', CITTA = 'Siena', "
                            "PROV = 'SI' WHERE NUM_MAG = 1"));
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22%')"));
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
        // Without a WHERE clause the 22% rate reaches all departments, so article 101 has it as
        // well as article 100.
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1"));
        // The two prices agree at 22% VAT: 10 * 1.22 = 12.2. The period file and STATMOV use the
        // 10, the printed variations show the 12,20.
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE, DIVISA) VALUES (100, "
                            "1, 12.2, 10, 'EUR')"));
    }

    // A supplier's delivery of article `codArt` at `prezzo` on `data`.
    void Acquisto(int n, const QDate &data, double prezzo, int codArt = 100, int riferimento = 0)
    {
        // The one number n serves as protocol, document number and key of both document and
        // movement. It has to be unique within a test, sales included, or the two updates below
        // would touch another document's rows.
        Registra(Doc{.protocollo = n,
                     .serieprima = n,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Documento Trasporto"),
                     .numDoc = n,
                     .data = data,
                     .riferimentoFattura = riferimento});
        // The quantity is fixed at 10 pieces, which is where the 10 loaded and the stock of 10 - 3
        // - 2 in the first test come from.
        Registra(Mov{.seriemag = n,
                     .serieprima = n,
                     .codArt = codArt,
                     .idMag = QStringLiteral("ACQ"),
                     .colli = 10,
                     .unitario = prezzo});
        // The delivery date is set equal to the document date, so a purchase falls in the same
        // period whichever of the two is compared.
        Exec(QStringLiteral("UPDATE FATTURE SET DATACONS = DATADOC WHERE SERIEPRIMA = ?"), {n});
        Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = 1 WHERE SERIEMAG = ?"), {n});
    }
    void Vendita(int n, const QDate &data, int colli, double prezzo)
    {
        // Customer, article and movement type are left to the defaults of Doc and Mov; the first
        // test shows the result as an unload of A100.
        Registra(Doc{.protocollo = n, .serieprima = n, .numDoc = n, .data = data});
        Registra(Mov{.seriemag = n, .serieprima = n, .colli = colli, .unitario = prezzo});
    }
};

// Types a period in the parameter dialog, "Solo periodo", and confirms it.
void Periodo(TFImposta &dialog, const QString &dal, const QString &al)
{
    // On its indicator: a radio button takes clicks on its indicator and caption only.
    QTest::mouseClick(dialog.RadioButton2, Qt::LeftButton, {}, QPoint(6, dialog.RadioButton2->height() / 2));
    // Selecting the whole content first makes the typed date replace the one the dialog proposes
    // instead of being mixed with it.
    dialog.MaskEdit1->selectAll();
    QTest::keyClicks(dialog.MaskEdit1, dal);
    dialog.MaskEdit2->selectAll();
    QTest::keyClicks(dialog.MaskEdit2, al);
}

// One purchase and one sale fall in March and a second sale in April. The movement totals must
// stop at the end of the period, while the stock must not.
TEST_F(StatistichePeriodoTest, PeriodFileAndStatmovTableHoldTheArticlesMoved)
{
    Acquisto(1, QDate(2026, 3, 2), 5);
    Vendita(2, QDate(2026, 3, 5), 3, 10.05);
    Vendita(3, QDate(2026, 4, 5), 2, 10); // after the period
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("meseout.txt"));
    const QString statmov = cartella.filePath(QStringLiteral("STATMOV.dbf"));

    // Neither output exists yet, so this call also creates the STATMOV table. The next test but
    // one passes a table that is already there.
    warehouse::ScriviStatisticaPeriodo(*m_dati, {QDate(2026, 3, 1), QDate(2026, 3, 31)}, file, statmov);

    QFile letto(file);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    // Lines end in CR LF and the split is on LF alone, so the CR stays at the end of the pieces
    // and counts in their size.
    const QList<QByteArray> righe = letto.readAll().split('\n');
    ASSERT_EQ(righe.size(), 3); // header, A100, and the empty rest after the last CR LF
    EXPECT_TRUE(righe[0].startsWith("0GBFerramenta Rossi    0103202631032026Via Roma 1"))
        << righe[0].toStdString();
    // The first character tells the kind of line: 0 for the header, 2 for an article. The code
    // follows, padded with blanks.
    const QByteArray articolo = righe[1];
    EXPECT_EQ(articolo.size(), 151); // 150 and the CR
    EXPECT_EQ(articolo.left(7), "2A100  ");
    EXPECT_EQ(articolo.mid(78, 22).trimmed(), "Verdi Srl");
    // 10 loaded, 3 unloaded, 30,15 sold in cents, list price 10,00 without VAT, VAT 22.
    EXPECT_EQ(articolo.mid(100, 30), "      10     3    3015  100022");

    io::DbfReader tabella(statmov);
    ASSERT_TRUE(tabella.Next());
    EXPECT_EQ(tabella.Text(QStringLiteral("CODICE")), QStringLiteral("A100"));
    EXPECT_EQ(tabella.Text(QStringLiteral("PDV")), QStringLiteral("1"));
    EXPECT_EQ(tabella.Text(QStringLiteral("MARCA")), QStringLiteral("Verdi Srl"));
    EXPECT_DOUBLE_EQ(tabella.Value(QStringLiteral("ACQUISTI")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(tabella.Value(QStringLiteral("VENDITE")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(tabella.Value(QStringLiteral("LISTINOIE")).toDouble(), 10);
    // The stock is not tied to the period: the April sale is taken off too, giving 5, where the
    // stock at the end of March was 7.
    EXPECT_DOUBLE_EQ(tabella.Value(QStringLiteral("GIACENZA")).toDouble(), 5); // 10 - 3 - 2
    EXPECT_FALSE(tabella.Next());
}

// A missing unit must not drop the article from the file, as would happen if the unit were
// required to match when the rows are collected.
TEST_F(StatistichePeriodoTest, AnArticleWithoutUnitOfMeasureIsInThePeriodFile)
{
    // The unit is optional on an article, as on one typed before any unit existed.
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = NULL"));
    Vendita(2, QDate(2026, 3, 5), 3, 10.05);
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("meseout.txt"));
    warehouse::ScriviStatisticaPeriodo(*m_dati, {QDate(2026, 3, 1), QDate(2026, 3, 31)}, file,
                                       cartella.filePath(QStringLiteral("STATMOV.dbf")));
    QFile letto(file);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = letto.readAll().split('\n');
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[1].left(7), "2A100  ");
}

// Both failures are raised as db::Error and must leave no partial output behind. The first comes
// from a table the user already has, the second from a value that does not fit.
TEST_F(StatistichePeriodoTest, AStatmovTableWithoutAColumnOrAWideValueLeavesNoFile)
{
    Acquisto(1, QDate(2026, 3, 2), 5);
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("meseout.txt"));
    const QString statmov = cartella.filePath(QStringLiteral("STATMOV.dbf"));
    // An existing table is filled as it stands and not rebuilt, so one holding just PDV and CODICE
    // fails at DESCRIZ, the column named in the message.
    io::DbfWriter::Create(statmov,
                          {{QStringLiteral("PDV"), 'C', 4, 0}, {QStringLiteral("CODICE"), 'C', 20, 0}})
        ->Commit();
    try {
        warehouse::ScriviStatisticaPeriodo(*m_dati, {QDate(2026, 3, 1), QDate(2026, 3, 31)}, file, statmov);
        // FAIL() returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "a table without DESCRIZ was filled";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DESCRIZ"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));

    // A quantity wider than its field: neither the file nor the new table.
    QFile::remove(statmov);
    // The table was removed above, so this run has to create it again before failing on the ten
    // digits. That is why the absence of statmov is checked here and not after the first failure.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COLLI = 1000000000"));
    EXPECT_THROW(
        warehouse::ScriviStatisticaPeriodo(*m_dati, {QDate(2026, 3, 1), QDate(2026, 3, 31)}, file, statmov),
        db::Error);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(statmov));
}

// The search groups purchases by article and lists the newest first, down to the price that held
// before the first change.
TEST_F(StatistichePeriodoTest, VariationsListEachChangedPriceAndTheOneBeforeThePeriod)
{
    // 100: 5 in January, 5 again, then 6 and 5,5 in March; 101 bought once.
    Acquisto(1, QDate(2026, 1, 10), 5);
    Acquisto(2, QDate(2026, 3, 2), 5);
    Acquisto(3, QDate(2026, 3, 10), 6);
    Acquisto(4, QDate(2026, 3, 20), 5.5);
    Acquisto(5, QDate(2026, 3, 12), 7, 101);
    // An invoiced delivery does not count.
    Acquisto(6, QDate(2026, 3, 15), 9, 100, 99);

    // Article 101 has a single price and yields nothing, so one article is counted. If the
    // invoiced delivery counted, its 9 of 15 March would stand between 5.5 and 6.
    const warehouse::Variazioni v =
        warehouse::CercaVariazioni(*m_dati->Database2, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_TRUE(v.errore.isEmpty()) << v.errore.toStdString();
    EXPECT_EQ(v.variati, 1);
    ASSERT_EQ(v.righe.size(), 3);
    // Price 5 was paid on 10 January and again on 2 March; the row kept for it is the later one,
    // the last before the rise to 6.
    const QList<std::pair<double, QDate>> attese{
        {5.5, QDate(2026, 3, 20)}, {6, QDate(2026, 3, 10)}, {5, QDate(2026, 3, 2)}};
    for (int i = 0; i < attese.size(); ++i) {
        EXPECT_DOUBLE_EQ(v.righe[i].prezzo, attese[i].first) << i;
        EXPECT_EQ(v.righe[i].dataDoc, attese[i].second) << i;
        EXPECT_EQ(v.righe[i].fornitore, QStringLiteral("Verdi Srl"));
        EXPECT_DOUBLE_EQ(v.righe[i].aliquota, 22);
    }

    // A period without a purchase of a changed price lists nothing.
    const warehouse::Variazioni nessuna =
        warehouse::CercaVariazioni(*m_dati->Database2, QDate(2026, 1, 1), QDate(2026, 1, 31));
    // January holds a single purchase at 5. The later changes to 6 and 5.5 lie after the period
    // and are not looked at.
    EXPECT_EQ(nessuna.variati, 0);
    EXPECT_TRUE(nessuna.righe.isEmpty());
}

// The two commands as the user runs them from the main window: the period typed in the
// parameter dialog, the print manager set to a PDF file, and the printed text.
TEST_F(StatistichePeriodoTest, CommandsPrintTheirReportsThroughThePrintManager)
{
    Acquisto(1, QDate(2026, 3, 2), 5);
    Acquisto(2, QDate(2026, 3, 10), 6);
    Vendita(3, QDate(2026, 3, 5), 3, 10);
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    QWidget owner;
    owner.show();
    QTemporaryDir cartella;

    // Runs one command to its PDF and returns the text. The script holds the file name for the
    // print step, and the driver answers the parameter dialog first and the print manager second.
    // An empty queue afterwards proves that both windows opened. simplified() turns line breaks
    // into single blanks, so a phrase is found even when the layout splits it.
    const auto esegui = [&](app::Command comando, const QString &pdf) {
        ui::DialogScript script;
        script.Type(pdf);
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([](TFImposta &dialog) {
            Periodo(dialog, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        driver.Expect<TQRDialog>(StampaSuPdf);
        app::CommandRegistry::Instance().Find(comando)->run(&owner);
        EXPECT_EQ(driver.Pending(), 0);
        return TestoPdf(pdf).simplified();
    };

    const QString venduto =
        esegui(app::Command::MovimentiPeriodo, cartella.filePath(QStringLiteral("106.pdf")));
    for (const char *atteso : {"Articoli Movimentati Periodo", "Dal 01/03/2026 al 31/03/2026", "Quantità",
                               "A100", "Verdi Srl", "Totali"})
        EXPECT_TRUE(venduto.contains(QString::fromUtf8(atteso))) << atteso << "\n" << venduto.toStdString();

    // "Stampa su file testo" ticked: the file typed and STATMOV.dbf beside the local tables.
    const QString file = cartella.filePath(QStringLiteral("meseout.txt"));
    {
        ui::ModalDriver driver;
        // The period is left as the dialog proposes it, and no print manager is expected: with the
        // box ticked the job writes its files instead.
        driver.Expect<TFImposta>([&](TFImposta &dialog) {
            QTest::mouseClick(dialog.CheckBox3, Qt::LeftButton, {},
                              QPoint(6, dialog.CheckBox3->height() / 2));
            dialog.Edit1->selectAll();
            QTest::keyClicks(dialog.Edit1, file);
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        app::CommandRegistry::Instance().Find(app::Command::MovimentiPeriodo)->run(&owner);
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_TRUE(QFile::exists(file));
    // One record stands for A100, the sole article moved in this test.
    EXPECT_EQ(io::DbfReader(warehouse::PercorsoStatMov(*m_dati)).RecordCount(), 1);

    const QString variazioni =
        esegui(app::Command::VariazioniPrezziAcquisto, cartella.filePath(QStringLiteral("130.pdf")));
    // Sale price 12,20 with VAT: 10,00 without, a markup of 100% over 5 and 66,67% over 6.
    for (const char *atteso : {"Variazione Prezzi Acquisto", "Dal 01/03/2026 Al 31/03/2026 - Divisa", "A100",
                               "12,20", "6,0000", "5,0000", "100,00", "66,67"})
        EXPECT_TRUE(variazioni.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                    << variazioni.toStdString();
    // The variations leave their printed rows in Carrello: the prices 6 and 5 of A100.
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("select count(*) from Carrello")).toInt(), 2);
}

// A fresh installation has no folder for C: yet: the proposed "c:\meseout.txt" makes it.
TEST_F(StatistichePeriodoTest, TheProposedFileOnCIsWrittenOnAFreshWorkstation)
{
    Acquisto(1, QDate(2026, 3, 2), 5);
    warehouse::RegisterWarehouseForms();
    // The folder has to be missing at the start, otherwise the test would not show that the job
    // creates it.
    ASSERT_FALSE(QDir(io::CartellaUnitaC()).exists());
    QWidget owner;
    owner.show();
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([&](TFImposta &dialog) {
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("c:\\meseout.txt"));
        QTest::mouseClick(dialog.CheckBox3, Qt::LeftButton, {}, QPoint(6, dialog.CheckBox3->height() / 2));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    // No answer is queued. The script is there to record messages, and the check on Shown() below
    // proves that the job ended without one.
    ui::DialogScript script;
    app::CommandRegistry::Instance().Find(app::Command::MovimentiPeriodo)->run(&owner);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
    // The path typed with "c:" is redirected, so the file is looked for under CartellaUnitaC().
    QFile scritto(QDir(io::CartellaUnitaC()).filePath(QStringLiteral("meseout.txt")));
    ASSERT_TRUE(scritto.open(QIODevice::ReadOnly));
    EXPECT_TRUE(scritto.readAll().startsWith("0"));
}

// With a single purchase there is no price to compare. The user gets one message that repeats the
// typed period, and the print manager is not among the expected windows.
TEST_F(StatistichePeriodoTest, NoVariationShowsItsMessageAndPrintsNothing)
{
    Acquisto(1, QDate(2026, 3, 2), 5);
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    QWidget owner;
    ui::DialogScript script;
    script.Answer(ui::mrOk);
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &dialog) {
        Periodo(dialog, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    app::CommandRegistry::Instance().Find(app::Command::VariazioniPrezziAcquisto)->run(&owner);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(script.Texts().join(QLatin1Char('|')).toStdString(),
              "Non sono state rilevate variazioni di prezzo di acquisto dal 01/03/2026 al 31/03/2026");
}

} // namespace
} // namespace test
