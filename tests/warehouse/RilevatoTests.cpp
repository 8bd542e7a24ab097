// The supplier sales statistics and the order sheet on a small company: the week window across
// the new year, which articles each mode lists, the last purchases, the order list file byte for
// byte, and both forms run as a user runs them.

#include "support/Archivio.h"
#include "support/CodeFields.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"

#include "app/Commands.h"
#include "platform/db/Database.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "warehouse/Rilevato.h"
#include "warehouse/StatisticheFornitore.h"
#include "warehouse/Warehouse.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace test {
namespace {

// Runs the supplier statistics and the order sheet against a small company database and checks the
// rows, the list file and the printed text. Each test first seeds price list codes and movements
// through the fixture helpers, then calls the warehouse functions or drives the form. Those
// functions leave their rows in Ordifor, in Database3, and the assertions read them back from
// there. The seeding has to come before the call, because a result reflects only what was stored
// by then. The tests that write the order list also point unit C at a temporary folder and give it
// back at the end.
class RilevatoTest : public ArchivioTest {
protected:
    // The base SetUp runs first because the rows below go into the database it prepares. Supplier
    // 21 has a slash in its name for the file name test, and suppliers 20 and 21 both get position
    // 5, so that a choice by class 5 covers two suppliers.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, COD_POS) VALUES "
                            "(21, 'F21', 'Neri/Bianchi Spa', 5)"));
        Exec(QStringLiteral("UPDATE FORNITORI SET COD_POS = 5 WHERE COD_CLI = 20"));
        Exec(QStringLiteral("INSERT INTO POSIZIONI (COD_POS, POSIZIONE) VALUES (5, 'Ferramenta')"));
    }
    // Stores one document with one movement, and uses n as the key of both, so n has to differ
    // between calls in a test. An ACQ movement goes on a document of the given supplier; with
    // another causale the document belongs to customer 10 and fornitore is ignored.
    void Riga(int n, const QDate &data, int codArt, double quantita, double prezzo,
              const QString &causale = QStringLiteral("VEN"), int fornitore = 20)
    {
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = n,
                     .serieprima = n,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? fornitore : 10,
                     .numDoc = n,
                     .data = data});
        Registra(Mov{.seriemag = n,
                     .serieprima = n,
                     .codArt = codArt,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = prezzo});
    }
    // Puts an article under a supplier's code. codAlt differs on each row of a test, since one
    // article can be listed under several suppliers; "S" in eliminato marks the code as deleted.
    void Listino(int codAlt, int codArt, int fornitore, const QString &codice, const QString &eliminato = "N",
                 const QString &transfer = "N")
    {
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, ELIMINATO, "
                            "TRANSFER) VALUES (?, ?, ?, ?, '<Standard>', ?, ?)"),
             {codAlt, codArt, fornitore, codice, eliminato, transfer});
    }
    // Returns a set, so the order of the rows does not matter and an article listed twice shows
    // once. Repeated rows therefore have to be checked through the count that Rilevato or Classe
    // returns.
    std::set<int> Articoli()
    {
        std::set<int> codici;
        QSqlQuery q = m_dati->Database3->Run(QStringLiteral("SELECT Cod_Art FROM Ordifor"));
        while (q.next())
            codici.insert(q.value(0).toInt());
        return codici;
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text, while the article
    // code is bound. It reads one value, which suits articles that have a single row in Ordifor.
    QVariant Colonna(int codArt, const QString &colonna)
    {
        return m_dati->Database3->SelectValue(
            QStringLiteral("SELECT %1 FROM Ordifor WHERE Cod_Art = ?").arg(colonna), {codArt});
    }
};

// Wednesday 8 January 2025: weeks run from Monday, and 1 January is week 0 of 2025 while
// 30 December is week 52 of 2024.
TEST_F(RilevatoTest, WeekWindowAcrossTheNewYear)
{
    // The quantities 1, 2, 4 and 8 are powers of two, so each total tells exactly which movements
    // were counted: 7 can only be 1 + 2 + 4, the first three dates.
    Riga(1, QDate(2024, 12, 23), 100, 1, 10);
    Riga(2, QDate(2024, 12, 30), 100, 2, 10);
    Riga(3, QDate(2025, 1, 1), 100, 4, 10);
    Riga(4, QDate(2025, 1, 7), 100, 8, 10);
    // The day is passed in and not read from the clock, so the window stays on the same side of
    // the new year whenever the test runs.
    const QDate oggi(2025, 1, 8);
    const struct {
        int settimane;
        bool compresa;
        double quantita;
    } casi[] = {
        {1, false, 4}, // the previous week, of which only 1 January is numbered 2025
        {1, true, 8},  // the current week only
        {2, true, 12}, // this week and the one before it
        {2, false, 7}, // the two weeks before this one, across both years
    };
    // With two weeks including the current one the total is 4 + 8 = 12. The 2 sold on 30 December
    // stays out although it lies in the same Monday-to-Sunday week as 1 January, because the
    // window follows the week number within the year.
    for (const auto &caso : casi) {
        const auto finestra =
            warehouse::CalcolaFinestra(*m_dati->Database2, oggi, caso.settimane, caso.compresa);
        const auto [quantita, valore] = warehouse::VenditeFinestra(*m_dati->Database2, 100, finestra);
        EXPECT_DOUBLE_EQ(quantita, caso.quantita) << caso.settimane << caso.compresa;
        // Each movement has a unit price of 10, so the value must be ten times the quantity; a
        // movement counted in one total and not in the other would show here.
        EXPECT_DOUBLE_EQ(valore, caso.quantita * 10) << caso.settimane << caso.compresa;
    }
}

TEST_F(RilevatoTest, SalesStatisticsListTheSupplierArticlesThatSold)
{
    // Seven days back is the same weekday of the week before, so the sales fall in the previous
    // week on whatever weekday the test runs.
    const QDate oggi = QDate::currentDate();
    Listino(1, 100, 20, QStringLiteral("V-100"));
    Listino(2, 101, 20, QStringLiteral("V-101"));
    Listino(3, 101, 21, QStringLiteral("N-101"));
    Riga(1, oggi.addDays(-7), 100, 3, 10);
    Riga(2, oggi.addDays(-7), 101, 2, 5);
    Riga(3, oggi.addDays(-7), 101, 2, 5, QStringLiteral("TRA")); // not a sale
    warehouse::SceltaStatistiche scelta;
    scelta.fornitore = 20;
    scelta.settimane = 1;
    warehouse::FinestraSettimane finestra;
    EXPECT_EQ(warehouse::Rilevato(*m_dati, scelta, finestra), 2);
    // Article 101 moved 2 as VEN and 2 as TRA. The result is 2 and not 4, so only the sale was
    // added.
    EXPECT_DOUBLE_EQ(Colonna(101, QStringLiteral("VenACQ")).toDouble(), 2);
    EXPECT_EQ(Colonna(100, QStringLiteral("UltFCod")).toString(), QStringLiteral("Verdi Srl"));
    // The department's code and the article's sub-family.
    EXPECT_EQ(Colonna(100, QStringLiteral("Reparto")).toString(),
              QStringLiteral("FER") +
                  Value(QStringLiteral("SELECT ID_SUB FROM ARTICOLI WHERE COD_ART = 100")).toString());

    // A class lists an article once per supplier it is listed under.
    scelta.fornitore = 0;
    // Supplier 0 means no supplier chosen, so the class alone decides. Article 100 is listed under
    // 20, and 101 under both 20 and 21, which gives three rows for two articles.
    scelta.classe = 5;
    EXPECT_EQ(warehouse::Rilevato(*m_dati, scelta, finestra), 3);
    // Returns netting the week to zero: not listed.
    Riga(4, oggi.addDays(-7), 100, 3, 10, QStringLiteral("ACQ"));
    // Movement 4 was stored as a purchase, so its document belongs to the supplier. Turned into a
    // sale of -3 it cancels the 3 sold in movement 1, and article 100 nets to zero while 101 keeps
    // its 2.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET ID_MAG = 'VEN', CONFEZIONE = -3 WHERE SERIEMAG = 4"));
    scelta.classe = 0;
    scelta.fornitore = 20;
    // The rows of the earlier calls must be gone after this one, otherwise article 100 would still
    // be found in Ordifor.
    warehouse::Rilevato(*m_dati, scelta, finestra);
    EXPECT_EQ(Articoli(), (std::set<int>{101}));
}

TEST_F(RilevatoTest, OrderSheetListsEachArticleOnceAndNeverADeletedOne)
{
    // Purchases are summed per calendar year, so the dates are built from the current year and the
    // one before it.
    const int anno = QDate::currentDate().year();
    Listino(1, 100, 20, QStringLiteral("V-100"));
    Listino(2, 101, 20, QStringLiteral("V-101"));
    Listino(3, 102, 20, QStringLiteral("V-102"), QStringLiteral("S")); // deleted code
    Riga(1, QDate(anno, 1, 2), 100, 10, 4, QStringLiteral("ACQ"));
    Riga(2, QDate(anno - 1, 6, 1), 100, 5, 3, QStringLiteral("ACQ"));
    Riga(3, QDate(anno, 1, 3), 100, 6, 5, QStringLiteral("ACQ"), 21); // from another supplier
    // Article 102 has a purchase of its own, so its absence from the sheet can only come from the
    // deleted code. Article 101 has no purchase and is listed all the same.
    Riga(4, QDate(anno, 1, 4), 102, 1, 1, QStringLiteral("ACQ"));
    warehouse::SceltaStatistiche scelta;
    scelta.fornitore = 20;
    warehouse::FinestraSettimane finestra;
    EXPECT_EQ(warehouse::Classe(*m_dati, scelta, finestra), 2);
    EXPECT_EQ(Articoli(), (std::set<int>{100, 101}));
    // This year's quantity is 10: the 6 bought from supplier 21 are left out. The value is 10 x 4
    // = 40, and the 5 of last year go to a column of their own.
    EXPECT_DOUBLE_EQ(Colonna(100, QStringLiteral("AcqACQ")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(Colonna(100, QStringLiteral("AcqACV")).toDouble(), 40);
    EXPECT_DOUBLE_EQ(Colonna(100, QStringLiteral("AcqAPQ")).toDouble(), 5);
    EXPECT_EQ(Colonna(100, QStringLiteral("UltFData")).toDate(), QDate(anno, 1, 2));
    EXPECT_DOUBLE_EQ(Colonna(100, QStringLiteral("UltFVal")).toDouble(), 4);
    EXPECT_EQ(Colonna(100, QStringLiteral("UltFFor")).toInt(), 20);
    // The UltD columns hold the last purchase from a different supplier, here 21 at price 5. It is
    // the later of the two, yet it does not replace the UltF values of supplier 20.
    EXPECT_EQ(Colonna(100, QStringLiteral("UltDFor")).toInt(), 21);
    EXPECT_DOUBLE_EQ(Colonna(100, QStringLiteral("UltDVal")).toDouble(), 5);
    // Never bought: no last purchase at all.
    for (const char *colonna : {"UltFData", "UltFQnt", "UltFVal", "UltFFor", "UltDData", "UltDFor"})
        EXPECT_TRUE(Colonna(101, QLatin1String(colonna)).isNull()) << colonna;

    // Only what was bought.
    scelta.opzione = true;
    // With opzione set, article 101 drops out because nothing was bought of it, and 100 stays.
    warehouse::Classe(*m_dati, scelta, finestra);
    EXPECT_EQ(Articoli(), (std::set<int>{100}));
}

TEST_F(RilevatoTest, OrderListFileIsWrittenByteForByteUnderACleanName)
{
    QTemporaryDir unita;
    // Sends what is written to unit C into a temporary folder, so the test can read the file and
    // list the whole folder.
    io::ImpostaCartellaUnitaC(unita.path());
    // Rows left in the table would add lines to the file, so the table is emptied before the two
    // known rows go in.
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
    m_dati->Database3->ExecSQL(
        QStringLiteral("INSERT INTO Ordifor (Cod_Art, Id_Art, Descriz) VALUES "
                       "(101, 'ABCDEFGHIJKLMNOPQRSTUVWXY', 'Dado'), (100, 'A100', 'Vite')"));
    const QString percorso = warehouse::ScriviListaOrdine(
        *m_dati->Database3, QStringLiteral("Neri/Bianchi Spa"), warehouse::OrdineOrdifor(0));
    // The slash of the supplier's name becomes an underscore; left as it is, it would be read as a
    // folder separator.
    EXPECT_EQ(percorso, unita.filePath(QStringLiteral("Lista Neri_Bianchi Spa.DOC")));
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The code takes exactly 20 characters: the 25 letters are cut after T, and A100 is followed
    // by 16 blanks. Ten zeros and a CR LF end each line, so a change of width or line ending
    // breaks the comparison.
    EXPECT_EQ(file.readAll(), QByteArray("ABCDEFGHIJKLMNOPQRST0000000000\r\n"
                                         "A100                0000000000\r\n"));
    // Nothing else is left beside it.
    EXPECT_EQ(QDir(unita.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("Lista Neri_Bianchi Spa.DOC")});
    // The temporary folder disappears with unita, so the setting is put back before later tests
    // could write to a path that is gone.
    io::ImpostaCartellaUnitaC(QString());
}

// "Vendite Fornitori" from the main window: no selection refused, then the supplier chosen and
// report 105 printed to PDF.
TEST_F(RilevatoTest, SalesStatisticsFormRefusesNoSelectionThenPrints)
{
    Listino(1, 100, 20, QStringLiteral("V-100"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES "
                        "(900, 100, '8001234567890', 'EAN')"));
    Riga(1, QDate::currentDate().addDays(-7), 100, 3, 10);
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    // The registration has to come before the lookup below, which finds the form's command in the
    // registry.
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    // This script holds no answers. The blocks that expect a message or ask for a file name
    // declare their own.
    ui::DialogScript nessunMessaggio;
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::VenditeFornitori);
    ASSERT_NE(comando, nullptr);
    ASSERT_TRUE(comando->available());
    QWidget owner;
    owner.show();
    auto *form = qobject_cast<TFRilevato *>(comando->create(&owner));
    // Closing the form also deletes it, so form must not be used after the close() at the end.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // The texts are joined into one string, so a second, unexpected message would fail the
        // comparison as well as a wrong one.
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Non è stata fatta alcuna selezione."));
    }
    EXPECT_TRUE(form->Button1->isEnabled());
    // The class chosen first gives way to the supplier; an unknown code is refused.
    form->DBLookupComboBox2->SetKeyValue(5);
    printing::CodeBox *fornitore = form->DBLookupComboBox1;
    QLineEdit *codice = fornitore->CodeEdit();
    {
        ui::DialogScript script;
        codice->setFocus();
        QTest::keyClicks(codice, QStringLiteral("99"));
        QTest::keyClick(codice, Qt::Key_Return);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')), QStringLiteral("Codice non trovato: 99"));
        // A refused code leaves both choices as they were: the supplier stays 0 and the class
        // keeps its 5. Only a supplier that is really chosen resets the class, as checked below.
        EXPECT_EQ(fornitore->KeyValue().toInt(), 0);
        EXPECT_EQ(form->DBLookupComboBox2->KeyValue().toInt(), 5);
    }
    // A fatal assertion inside the helper only leaves the helper. This wrapper makes the test stop
    // too, instead of going on without a supplier.
    ASSERT_NO_FATAL_FAILURE(test::PickFromList(*fornitore, QStringLiteral("Verdi Srl")));
    ASSERT_EQ(fornitore->KeyValue().toInt(), 20);
    EXPECT_EQ(form->DBLookupComboBox2->KeyValue().toInt(), 0);
    form->SpinEdit1->setFocus();
    // The old number is selected so that the typed 1 replaces it and is not added to its digits.
    form->SpinEdit1->selectAll();
    QTest::keyClicks(form->SpinEdit1, QStringLiteral("1"));

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("105.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        // The dialog is modal and the click does not return until it is closed, so what to do with
        // it must be set up before the click.
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepRil")});
    }
    // After a print the start button is disabled and Button3 is available, unlike after the
    // refused attempt above, which left Button1 enabled.
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    const QString testo = TestoPdf(pdf);
    for (const QString &atteso : {QStringLiteral("Rilevazione Vendite Fornitori"),
                                  QStringLiteral("Ultima settimana"), QStringLiteral("Verdi Srl"),
                                  QStringLiteral("V-100 Vite 3,00 30,00"), QStringLiteral("Reparto EAN\n"),
                                  QStringLiteral(" 8001234567890\n"), QStringLiteral("Totale periodo 30,00")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    form->close();
}

// "Ordini Fornitori": the order sheet with the order list file, and report 131.
TEST_F(RilevatoTest, OrderSheetFormWritesTheListAndPrints)
{
    QTemporaryDir unita;
    io::ImpostaCartellaUnitaC(unita.path());
    const int anno = QDate::currentDate().year();
    Listino(1, 100, 20, QStringLiteral("V-100"));
    Riga(1, QDate(anno, 1, 2), 100, 10, 4, QStringLiteral("ACQ"));
    // Ten bought and two sold leave a stock of 8, the figure expected at the end of the printed
    // line.
    Riga(2, QDate::currentDate().addDays(-7), 100, 2, 10);
    // Sold at 12,20 with 22% VAT: 10 net against the last cost of 4.
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (1, '22', 22)"));
    // The VAT is tied to the department, and the price of 12,20 includes it: 12.20 / 1.22 = 10
    // net. Against the cost of 4 the markup is (10 - 4) / 4 = 150%, as printed under "Ric%".
    Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1 WHERE COD_REP = 1"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC) VALUES "
                        "(100, 1, 'A100', 0, 'EUR', 12.2)"));
    Setting(QStringLiteral("AffiliatoVendita"), 1);
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    // A deposit of returned goods that holds none of the article.
    Exec(QStringLiteral("UPDATE DEPOSITI SET RESI = 'S' WHERE NUM_MAG = 2"));
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    ui::DialogScript nessunMessaggio;
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::OrdiniFornitori);
    ASSERT_NE(comando, nullptr);
    QWidget owner;
    owner.show();
    auto *form = qobject_cast<TFRilevato *>(comando->create(&owner));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Statistiche Ordini a Fornitore"));
    ASSERT_TRUE(form->CheckBox4->isVisible());
    // Clicks near the left edge, on the box itself. A check box reacts only on its box and label,
    // so the middle of a wide one could miss both.
    QTest::mouseClick(form->CheckBox4, Qt::LeftButton, {}, QPoint(6, form->CheckBox4->height() / 2));
    QTest::mouseClick(form->CheckBox3, Qt::LeftButton, {}, QPoint(6, form->CheckBox3->height() / 2));
    form->DBLookupComboBox1->SetKeyValue(20);
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("131.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepOrdC")});
    }
    // The file takes the chosen supplier's name. It is looked for in the folder set for unit C,
    // while the PDF goes to another one, so the two outputs do not mix.
    QFile file(unita.filePath(QStringLiteral("Lista Verdi Srl.DOC")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("A100                0000000000\r\n"));
    const QString testo = TestoPdf(pdf);
    // The number of weeks is not touched in this test, so the caption shows the form's own default
    // of 2. The supplier's name is cut to "Verdi S" in the narrow column of the last purchase.
    for (const QString &atteso :
         {QStringLiteral("Statistiche Fornitore"), QStringLiteral("Verdi Srl"),
          QStringLiteral("Periodo: Ultime 2 settimane"),
          // each column group under its own caption
          QStringLiteral("Acquisti Vendite Ultimo Acquisto Acquisto Alternativo"),
          // every column on the page, the returns last
          QStringLiteral("Fornit. Giac. Resi\n"),
          // the last purchase and the stock, at the right end of the line
          QStringLiteral("V-100 Vite 10,00 4,00"), QStringLiteral("10,00 4,00 Verdi S 8,00"),
          QStringLiteral("Sede 2,00 10,00 8,00"), QStringLiteral("Iva 22 Vend. 12,20"),
          QStringLiteral("Iniz. Fine Ric% 150,00")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    // Nothing bought last year, no alternative purchase and no returns: blank, not "0,00".
    EXPECT_TRUE(testo.contains(
        QStringLiteral("V-100 Vite 10,00 4,00 2,00 10,00 02/01/2026 10,00 4,00 Verdi S 8,00\n")))
        << testo.toStdString();
    form->close();
    io::ImpostaCartellaUnitaC(QString());
}

} // namespace
} // namespace test
