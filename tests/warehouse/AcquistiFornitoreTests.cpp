// The supplier purchase statistics on a small company: which articles are listed, their two
// years' figures and markups, the stock and last purchase, the purchase-count selection, and the
// form run from the main window up to the printed report.

#include "support/Archivio.h"
#include "support/CodeFields.h"

#include "app/Commands.h"
#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Export.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/RDialog.h"
#include "warehouse/AcquistiFornitore.h"
#include "warehouse/Ordifor.h"
#include "warehouse/Warehouse.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace test {
namespace {

constexpr int kFornitore = 20;

class AcquistiFornitoreTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (21, 'F21', 'Neri Spa')"));
    }
    void Acquisto(int n, const QDate &data, int codArt, double quantita, double prezzo,
                  int fornitore = kFornitore)
    {
        Registra(Doc{.protocollo = n,
                     .serieprima = n,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = fornitore,
                     .numDoc = n,
                     .data = data});
        Registra(Mov{.seriemag = n,
                     .serieprima = n,
                     .codArt = codArt,
                     .idMag = QStringLiteral("ACQ"),
                     .confezione = quantita,
                     .unitario = prezzo});
    }
    void Vendita(int n, const QDate &data, int codArt, double quantita, double prezzo)
    {
        Registra(Doc{.protocollo = n, .serieprima = n, .numDoc = n, .data = data});
        Registra(Mov{
            .seriemag = n, .serieprima = n, .codArt = codArt, .confezione = quantita, .unitario = prezzo});
    }
    // Years 2025 (last) and 2026 (this): 100 bought in 2025 only and sold in 2026; 102 bought and
    // oversold in 2026; 101 bought in 2023 only; 103 bought from the other supplier.
    void Archivio()
    {
        Acquisto(1, QDate(2025, 3, 1), 100, 10, 4);
        Vendita(2, QDate(2026, 2, 10), 100, 4, 10);
        Acquisto(3, QDate(2026, 2, 1), 102, 5, 2);
        Vendita(4, QDate(2026, 2, 20), 102, 7, 1);
        Acquisto(5, QDate(2023, 5, 1), 101, 3, 1);
        Acquisto(6, QDate(2026, 1, 5), 103, 2, 8, 21);
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (1, 100, 20, 'V-100')"));
    }
    int Esegui(warehouse::SceltaAcquistiFornitore scelta = {})
    {
        scelta.fornitore = kFornitore;
        scelta.oggi = QDate(2026, 6, 30);
        return warehouse::StatisticaAcquistiFornitore(*m_dati, scelta);
    }
    std::set<int> Articoli()
    {
        std::set<int> codici;
        QSqlQuery q = m_dati->Database3->Run(QStringLiteral("SELECT Cod_Art FROM Ordifor"));
        while (q.next())
            codici.insert(q.value(0).toInt());
        return codici;
    }
    std::map<QString, QVariant> Riga(int codArt)
    {
        QSqlQuery q =
            m_dati->Database3->Run(QStringLiteral("SELECT * FROM Ordifor WHERE Cod_Art = ?"), {codArt});
        std::map<QString, QVariant> riga;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                riga[q.record().fieldName(i)] = q.value(i);
        return riga;
    }
};

TEST_F(AcquistiFornitoreTest, ListsTheArticlesOfTheTwoYearsWithTheirFiguresStockAndLastPurchase)
{
    Archivio();
    EXPECT_EQ(Esegui(), 2);
    // 101 moved in neither year; 103 comes from another supplier.
    EXPECT_EQ(Articoli(), (std::set<int>{100, 102}));

    auto vite = Riga(100);
    EXPECT_EQ(vite["Id_Art"].toString(), QStringLiteral("V-100")); // the supplier's own code
    EXPECT_TRUE(vite["AcqACQ"].isNull());
    EXPECT_DOUBLE_EQ(vite["AcqAPQ"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(vite["AcqAPV"].toDouble(), 40);
    EXPECT_DOUBLE_EQ(vite["VenACQ"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(vite["VenACV"].toDouble(), 40);
    // Not bought this year: this year's markup stands on last year's cost, 10 over 4.
    EXPECT_DOUBLE_EQ(vite["VenACS"].toDouble(), 150);
    // Not sold last year: no markup for it.
    EXPECT_TRUE(vite["VenAPS"].isNull());
    EXPECT_DOUBLE_EQ(vite["ScorteQnt"].toDouble(), 6);
    EXPECT_DOUBLE_EQ(vite["ScorteVal"].toDouble(), 24);
    EXPECT_EQ(vite["UltFData"].toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(vite["UltFCod"].toString(), QStringLiteral("Verdi Srl"));
    EXPECT_DOUBLE_EQ(vite["UltFVal"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(vite["UltFQnt"].toDouble(), 10);

    // Oversold: a negative stock valued positive, a negative markup.
    auto escluso = Riga(102);
    EXPECT_EQ(escluso["Id_Art"].toString(), QStringLiteral("A102"));
    EXPECT_DOUBLE_EQ(escluso["ScorteQnt"].toDouble(), -2);
    EXPECT_DOUBLE_EQ(escluso["ScorteVal"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(escluso["VenACS"].toDouble(), -50);
}

TEST_F(AcquistiFornitoreTest, PurchaseCountAndDateLimitSelectTheArticles)
{
    Archivio();
    Acquisto(7, QDate(2026, 3, 1), 102, 1, 2); // 102: two purchases, the first on 1 February 2026
    const struct {
        const char *numero, *limite;
        std::set<int> attesi;
    } casi[] = {
        {"0", "", {100, 102}},      // no selection, and the limit is not read
        {"abc", "xx", {100, 102}},  // not a number: no selection
        {"1", "30/06/2026", {100}}, // 102 was bought twice
        {"2", "30/06/2026", {100, 102}},
        {"2", "01/02/2026", {100, 102}}, // the first purchase on the limit counts
        {"2", "31/01/2026", {100}},
        {"2", "28/02/2025", {}},
    };
    for (const auto &caso : casi) {
        warehouse::SceltaAcquistiFornitore scelta;
        scelta.numeroAcquisti = warehouse::NumeroAcquisti(QString::fromLatin1(caso.numero));
        scelta.dataLimite = QString::fromLatin1(caso.limite);
        Esegui(scelta);
        EXPECT_EQ(Articoli(), caso.attesi) << caso.numero << " " << caso.limite;
    }

    // A limit that is not a date stops the run and keeps the rows of the last one.
    Esegui();
    warehouse::SceltaAcquistiFornitore sbagliata;
    sbagliata.numeroAcquisti = 1;
    sbagliata.dataLimite = QStringLiteral("31/02/2026");
    EXPECT_THROW(Esegui(sbagliata), db::Error);
    EXPECT_EQ(Articoli(), (std::set<int>{100, 102}));
}

TEST_F(AcquistiFornitoreTest, DepartmentAndSubDepartmentAreComparedAsValues)
{
    Archivio();
    Exec(QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, SOTTOREPARTO, ESCLUDI, SPESE) VALUES "
                        "(4, 'ORT', 'Dell''Orto', 'Semi d''erba', 'N', 'N')"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_REP = 4 WHERE COD_ART = 102"));
    warehouse::SceltaAcquistiFornitore scelta;
    scelta.reparto = QStringLiteral("Dell'Orto");
    Esegui(scelta);
    EXPECT_EQ(Articoli(), (std::set<int>{102}));
    scelta.sottoreparto = QStringLiteral("Semi d'erba");
    Esegui(scelta);
    EXPECT_EQ(Articoli(), (std::set<int>{102}));
    scelta.reparto = QStringLiteral("Ferramenta");
    Esegui(scelta);
    EXPECT_TRUE(Articoli().empty());
}

QString TestoPdf(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

void StampaSuPdf(TQRDialog &dialog)
{
    const int pdfTarget = dialog.ComboBox1->findText(rep::PdfTargetName());
    ASSERT_GE(pdfTarget, 0);
    dialog.ComboBox1->setFocus();
    while (dialog.ComboBox1->currentIndex() < pdfTarget)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Down);
    while (dialog.ComboBox1->currentIndex() > pdfTarget)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Up);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
}

TFOrdiFor *Apri(QWidget &owner)
{
    // As the main window opens a modeless form: created by the command, owned by the window.
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::AcquistiFornitori);
    if (comando == nullptr || !comando->available()) return nullptr;
    QWidget *form = comando->create(&owner);
    form->setWindowFlag(Qt::Window);
    form->show();
    return qobject_cast<TFOrdiFor *>(form);
}

// Alt+Down opens the suppliers; Verdi Srl is picked with Enter.
void ScegliFornitore(TFOrdiFor &form)
{
    PickFromList(*form.DBLookupComboBox1, QStringLiteral("Verdi Srl"));
}

// The main window's "Acquisti Fornitori": the supplier missing, then chosen from its list, the
// stock-only box ticked, the report printed to PDF; the form closes after the run.
TEST_F(AcquistiFornitoreTest, FormRunsForTheChosenSupplierAndPrintsItsStatistics)
{
    const int anno = QDate::currentDate().year();
    Acquisto(1, QDate(anno - 1, 3, 1), 100, 10, 4);
    Vendita(2, QDate(anno, 1, 1), 100, 4, 10);
    Acquisto(3, QDate(anno - 1, 4, 1), 101, 2, 3);
    Vendita(4, QDate(anno, 1, 1), 101, 2, 5); // sold out: no stock
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    QWidget owner;
    owner.show();

    TFOrdiFor *form = Apri(owner);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QPointer<TFOrdiFor> guardia(form);
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')), QStringLiteral("Fornitore non specificato."));
    }
    ASSERT_FALSE(guardia.isNull());

    // An unknown code is refused and nothing is chosen; the start of a name chooses its supplier,
    // and the Enter that confirms it runs nothing.
    QLineEdit *codice = form->DBLookupComboBox1->CodeEdit();
    {
        ui::DialogScript script;
        codice->setFocus();
        QTest::keyClicks(codice, QStringLiteral("99"));
        QTest::keyClick(codice, Qt::Key_Return);
        EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 0);
        codice->selectAll();
        QTest::keyClicks(codice, QStringLiteral("Ner"));
        QTest::keyClick(codice, Qt::Key_Return);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')), QStringLiteral("Codice non trovato: 99"));
    }
    ASSERT_FALSE(guardia.isNull());
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 21);
    EXPECT_EQ(form->DBLookupComboBox1->Text(), QStringLiteral("Neri Spa"));

    ASSERT_NO_FATAL_FAILURE(ScegliFornitore(*form));
    ASSERT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), kFornitore);
    form->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, form->CheckBox1->height() / 2));
    ASSERT_TRUE(form->CheckBox1->isChecked());

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("100.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guardia.isNull());

    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Ordifor")).toInt(), 2);
    const QString testo = TestoPdf(pdf);
    for (const QString &atteso :
         {QStringLiteral("Statistiche Fornitore"), QStringLiteral("Verdi Srl"), QStringLiteral("Acquisti"),
          QString::number(anno), QString::number(anno - 1), QStringLiteral("A100"), QStringLiteral("Vite"),
          QStringLiteral("150,00"), QStringLiteral("24,00"), QStringLiteral("Totali")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    // The article without stock is left out of the print.
    EXPECT_FALSE(testo.contains(QStringLiteral("Dado"))) << testo.toStdString();
}

// "Prezzo Unitario Vendite e Acquisti": the five value columns print values per unit under
// "Prezzo", while the totals still add the values.
TEST_F(AcquistiFornitoreTest, UnitPriceViewPrintsValuesPerUnitAndTotalsValues)
{
    const int anno = QDate::currentDate().year();
    Acquisto(1, QDate(anno - 1, 3, 1), 100, 10, 4.5);
    Vendita(2, QDate(anno, 1, 1), 100, 4, 12);
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    QWidget owner;
    owner.show();
    TFOrdiFor *form = Apri(owner);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_NO_FATAL_FAILURE(ScegliFornitore(*form));
    form->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(6, form->RadioButton2->height() / 2));
    ASSERT_TRUE(form->RadioButton2->isChecked());

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("100.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString testo = TestoPdf(pdf);
    // Bought 10 at 4,50 (45,00), sold 4 at 12 (48,00), 6 in stock at 4,50 (27,00).
    for (const QString &atteso : {QStringLiteral("Prezzo"), QStringLiteral("4,50"), QStringLiteral("12,00"),
                                  QStringLiteral("45,00"), QStringLiteral("48,00"), QStringLiteral("27,00")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Valore"))) << testo.toStdString();
}

} // namespace
} // namespace test
