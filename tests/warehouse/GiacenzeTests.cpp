// The stock detail of an article on a real company: stock per article and per supplier code,
// batches netting to zero, movements per causale with their averages and markups, periods, and
// the quantity correction.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/MessageBoxes.h"

#include "app/Assistenza.h"
#include "app/DisplayFormats.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "warehouse/Giacenze.h"
#include "warehouse/GiacenzeForm.h"
#include "warehouse/Movimenti.h"
#include "warehouse/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

namespace giacenze = warehouse::giacenze;

// Article 100 bought twice (10 of code row 1, 5 of row 2, at 10 each) and sold twice from row 1
// (2 at 12, 1 free of charge), plus a transfer that never counts as stock. Batches: L1 7 and L3
// 3 bought on row 1, L3 sold out; L2 5 on row 2.
class GiacenzeTest : public ArchivioTest {
protected:
    // The details of a movement add up to its quantity, as 7+3 for the 10 bought on row 1. Stock
    // is 15 bought less 3 sold, 12, and the batches give the same: L1 7, L2 5 and L3 3-2-1 = 0.
    // Changing a quantity here shifts the figures expected in most tests below.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (1, 100, 'V-1', 'EAN')"));
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2, 100, 'V-2', 'EAN')"));
        // The serieprima values are the protocollo values plus 10, so the two keys cannot match
        // each other by accident. Movements refer to serieprima.
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 1});
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .numDoc = 2,
                     .data = QDate(2026, 4, 1)});
        // This document carries the transfer and is dated a month after the purchases, which keeps
        // the transfer out of the one-day period tested later.
        Registra(Doc{.protocollo = 3, .serieprima = 13, .numDoc = 3, .data = QDate(2026, 5, 1)});
        // Registered in the afternoon: a period ending that day still holds it.
        Exec(QStringLiteral("UPDATE REGISTRO SET DATAREG = ? WHERE PROTOCOLLO = 2"),
             {QDateTime(QDate(2026, 4, 1), QTime(15, 30))});
        Registra(Mov{
            .seriemag = 1, .serieprima = 12, .idMag = QStringLiteral("ACQ"), .colli = 10, .unitario = 10});
        Registra(
            Mov{.seriemag = 2, .serieprima = 12, .idMag = QStringLiteral("ACQ"), .colli = 5, .unitario = 10});
        Registra(Mov{.seriemag = 3, .serieprima = 11, .colli = 2, .unitario = 12});
        // The free piece counts in stock and quantities but adds no value. It tells apart the
        // averages with and without unpriced movements: 24/3 = 8 against 24/2 = 12.
        Registra(Mov{.seriemag = 4, .serieprima = 11, .colli = 1, .unitario = 0});
        Registra(Mov{.seriemag = 5, .serieprima = 13, .idMag = QStringLiteral("TRA"), .colli = 4});
        // The general update comes first and the exception for movement 2 after it. In the other
        // order the general one would overwrite the exception. The same holds for COD_ALT on the
        // details below.
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 1"));
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 2 WHERE SERIEMAG = 2"));
        Dettaglio(1, QStringLiteral("L1"), {}, 7);
        Dettaglio(1, QStringLiteral("L3"), {}, 3);
        // Details hold positive quantities for sales as well. The direction comes from the
        // movement they belong to, so these 2 and 1 are taken off the 3 of L3 bought.
        Dettaglio(3, QStringLiteral("L3"), {}, 2);
        Dettaglio(4, QStringLiteral("L3"), {}, 1);
        Dettaglio(2, QStringLiteral("L2"), {}, 5);
        Exec(QStringLiteral("UPDATE DETTAGLI SET COD_ALT = 1"));
        Exec(QStringLiteral("UPDATE DETTAGLI SET COD_ALT = 2 WHERE SERIEMAG = 2"));
    }

    // Rows of a query as "key=value" texts of the named columns.
    QStringList Righe(const QString &sql, const QVariantMap &parametri, const QStringList &colonne)
    {
        db::Query q(m_dati->Database2, sql);
        for (auto it = parametri.begin(); it != parametri.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        // The parameters have to be bound before the query opens. Their names vary between the
        // statements, such as Articolo and prodotto, so callers pass them by name.
        q.Open();
        QStringList righe;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valori;
            for (const QString &c : colonne)
                valori << q.FieldByName(c).AsString();
            // The text holds the values alone, without the column names, in the order of colonne:
            // "A100 12" for ID_ART and QUANTITA.
            righe << valori.join(QLatin1Char(' '));
        }
        return righe;
    }
};

TEST_F(GiacenzeTest, StockAndDetailsPerArticleAndPerSupplierCode)
{
    // The default mode gives one row for the article, avanzata one for each supplier code that has
    // stock.
    const giacenze::Modo articolo{}, codici{.avanzata = true};
    EXPECT_EQ(Righe(giacenze::SqlGiacenza(articolo), {{QStringLiteral("Articolo"), 100}},
                    {QStringLiteral("ID_ART"), QStringLiteral("QUANTITA")}),
              QStringList{QStringLiteral("A100 12")});
    // The sales were made from row 1, so V-1 keeps 10-2-1 = 7 while V-2 still has its 5. The test
    // appends the sort clause to fix the row order, so SqlGiacenza must return a text that can
    // take one at its end.
    EXPECT_EQ(Righe(giacenze::SqlGiacenza(codici) + QStringLiteral(" order by cod_alt"),
                    {{QStringLiteral("Articolo"), 100}},
                    {QStringLiteral("ID_FOR"), QStringLiteral("QUANTITA")}),
              (QStringList{QStringLiteral("V-1 7"), QStringLiteral("V-2 5")}));

    // L3 was sold out: it does not show.
    EXPECT_EQ(Righe(giacenze::SqlDettagli(articolo), {{QStringLiteral("prodotto"), 100}},
                    {QStringLiteral("DETTAGLIO"), QStringLiteral("GIACENZA")}),
              (QStringList{QStringLiteral("L1 7"), QStringLiteral("L2 5")}));
    // In avanzata mode the details also need codalt. With code 2 the batch L1, bought under code
    // 1, disappears.
    EXPECT_EQ(Righe(giacenze::SqlDettagli(codici),
                    {{QStringLiteral("prodotto"), 100}, {QStringLiteral("codalt"), 2}},
                    {QStringLiteral("DETTAGLIO"), QStringLiteral("GIACENZA")}),
              QStringList{QStringLiteral("L2 5")});
}

TEST_F(GiacenzeTest, MovementsPerCausaleFollowModePeriodAndMedia)
{
    // An order and the copy of a delivery note in a deferred invoice move no stock: they are no
    // movements.
    Registra(Doc{.protocollo = 4, .serieprima = 14, .numDoc = 4, .data = QDate(2026, 5, 2)});
    Registra(Mov{.seriemag = 6, .serieprima = 14, .colli = 7, .unitario = 12});
    Registra(Mov{.seriemag = 7, .serieprima = 14, .idMag = QStringLiteral("ACQ"), .colli = 20});
    // CALCOLA 'N' is what leaves the two rows out. If they counted, ACQ would read 35 instead of
    // 15 and VEN -10 instead of -3.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N', CODICEPRODOTTO = 1 WHERE SERIEMAG IN (6, 7)"));
    const QStringList colonne{QStringLiteral("ID_MAG"), QStringLiteral("QUANTITA"), QStringLiteral("VALORE"),
                              QStringLiteral("NUMERO")};
    const QVariantMap articolo{{QStringLiteral("Articolo"), 100}};
    // The map is taken by value, so adding a parameter for one case leaves the shared articolo map
    // as it was for the others.
    auto con = [](QVariantMap m, const QString &k, const QVariant &v) {
        m.insert(k, v);
        return m;
    };
    // The flags and the parameters of a case must agree: Prodotto goes with avanzata, Inizio and
    // Fine with periodo. A row reads causale, signed quantity, signed value and number of
    // movements. "VEN -3 -24 2" is 2 pieces at 12 plus a free one, and media removes the free one,
    // leaving "VEN -2 -24 1".
    const struct {
        const char *caso;
        giacenze::Modo modo;
        bool periodo;
        QVariantMap parametri;
        QStringList righe;
    } casi[] = {
        {"all", {}, false, articolo, {"ACQ 15 150 2", "TRA -4 -40 1", "VEN -3 -24 2"}},
        {"movements without a price left out",
         {.media = true},
         false,
         articolo,
         {"ACQ 15 150 2", "TRA -4 -40 1", "VEN -2 -24 1"}},
        {"one supplier code",
         {.avanzata = true},
         false,
         con(articolo, QStringLiteral("Prodotto"), 2),
         {"ACQ 5 50 1"}},
        {"a period of one day",
         {},
         true,
         con(con(articolo, QStringLiteral("Inizio"), QDate(2026, 4, 1)), QStringLiteral("Fine"),
             giacenze::FineGiornata(QDate(2026, 4, 1))),
         {"ACQ 15 150 2"}},
    };
    // Sorting by causale gives the rows the fixed order that the expected lists are written in.
    for (const auto &c : casi)
        EXPECT_EQ(Righe(giacenze::SqlMovimenti(c.modo, c.periodo) + QStringLiteral(" order by id_mag"),
                        c.parametri, colonne),
                  c.righe)
            << c.caso;

    // The page reads the server's estraimov written out: both give the same sums.
    EXPECT_EQ(
        Righe(QStringLiteral(
                  "select id_mag,sum((colli*confezione+colliomaggio*confezioneomaggio)*moltiplicatore) "
                  "as quantita,sum((colli*confezione*unitarioie-valoreomaggioie)*cambio*moltiplicatore) "
                  "as valore,count(*) as numero from estraimov(:Articolo) group by id_mag order by id_mag"),
              articolo, colonne),
        Righe(giacenze::SqlMovimenti({}, false) + QStringLiteral(" order by id_mag"), articolo, colonne));

    // The single movements of a causale, with the same period.
    EXPECT_EQ(Righe(giacenze::SqlMovimentiCausale(true, false),
                    {{QStringLiteral("Articolo"), 100}, {QStringLiteral("Causale"), QStringLiteral("VEN")}},
                    {QStringLiteral("SERIEMAG"), QStringLiteral("QUANTITA"), QStringLiteral("PREZZO")}),
              QStringList{QStringLiteral("3 2 12")});
}

TEST_F(GiacenzeTest, CostsAndMarkupsOfTheMovementRows)
{
    // Both purchases cost 10, so the cost of the 12 pieces in stock and the last cost coincide.
    // The date is that of the purchase document.
    const giacenze::Costi costi = giacenze::LeggiCosti(*m_dati->Database2, 100, 12, QDate(2026, 12, 31));
    EXPECT_DOUBLE_EQ(costi.scorta, 10);
    EXPECT_DOUBLE_EQ(costi.ultimo, 10);
    EXPECT_EQ(costi.data, QDate(2026, 4, 1));

    // QUA 0 (nothing covers the stock): the stock cost is the last cost.
    const giacenze::Costi senzaScorta = giacenze::CalcolaCosti(0, 0, -8.123456, QDate(2026, 1, 2));
    // The cost passed in is negative with six decimals. It comes back positive and rounded to
    // four, 8.1235.
    EXPECT_DOUBLE_EQ(senzaScorta.scorta, 8.1235);
    EXPECT_DOUBLE_EQ(senzaScorta.ultimo, 8.1235);

    // The two costs differ on purpose, so that a mix-up of stock cost and last cost changes the
    // results below.
    const giacenze::Costi dieci{.ultimo = 8, .scorta = 10, .data = QDate(2026, 4, 1)};
    const giacenze::Prezzi vendita = giacenze::CalcolaPrezzi(QStringLiteral("Vendita"), -24, -2, dieci);
    // The average is -24/-2 = 12, the signs cancelling out. For a sale the other two figures are
    // markups in percent: (12-10)/10 gives 20 on the stock cost and (12-8)/8 gives 50 on the last
    // cost. A sale has no cost date.
    EXPECT_DOUBLE_EQ(*vendita.media, 12);
    EXPECT_DOUBLE_EQ(*vendita.lifo, 20);
    EXPECT_DOUBLE_EQ(*vendita.ultimo, 50);
    EXPECT_FALSE(vendita.data.isValid());
    const giacenze::Prezzi gratis =
        giacenze::CalcolaPrezzi(QStringLiteral("Vendita"), -24, -2, giacenze::Costi{});
    // With both costs at zero there is nothing to divide by, and the markups are 0 rather than
    // empty or infinite.
    EXPECT_DOUBLE_EQ(*gratis.lifo, 0);
    EXPECT_DOUBLE_EQ(*gratis.ultimo, 0);
    const giacenze::Prezzi acquisto = giacenze::CalcolaPrezzi(QStringLiteral("Acquisto"), 150, 15, dieci);
    // For a purchase the same fields hold the costs themselves, not percentages: 150/15 = 10 on
    // average, then the stock cost, the last cost and its date.
    EXPECT_DOUBLE_EQ(*acquisto.media, 10);
    EXPECT_DOUBLE_EQ(*acquisto.lifo, 10);
    EXPECT_DOUBLE_EQ(*acquisto.ultimo, 8);
    EXPECT_EQ(acquisto.data, QDate(2026, 4, 1));
    const giacenze::Prezzi altro = giacenze::CalcolaPrezzi(QStringLiteral("Trasferimento"), 0, 0, dieci);
    // This tests whether the optionals hold a value, not whether the value is zero: a transfer of
    // nothing has no figures at all.
    EXPECT_FALSE(altro.media || altro.lifo || altro.ultimo);
}

TEST_F(GiacenzeTest, QuantityCorrectionKeepsTheTotalAndDropsFreeGoods)
{
    // Input follows the Italian form: a dot groups thousands, a comma starts the decimals, and
    // blanks around the number are ignored. Empty text and words give no value, which callers must
    // keep apart from a quantity of 0.
    const struct {
        const char *testo;
        std::optional<double> valore;
    } casi[] = {{"1.250,50", 1250.5}, {"1250,5", 1250.5},    {" 3 ", 3},
                {"-2,25", -2.25},     {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : casi)
        EXPECT_EQ(giacenze::LeggiQuantita(QString::fromUtf8(c.testo)), c.valore) << c.testo;
    // The output has two decimals and no thousands separator, so 1.250,50 typed in comes back as
    // 1250,50.
    EXPECT_EQ(giacenze::FormatoQuantita(1250.5), QStringLiteral("1250,50"));

    Exec(QStringLiteral(
        "UPDATE MAGAZZINO SET COLLI = 3, CONFEZIONE = 2, COLLIOMAGGIO = 1, CONFEZIONEOMAGGIO = 2 "
        "WHERE SERIEMAG = 3"));
    // The row holds 3 packs of 2 and one free pack of 2, passed here as 6 and 2. The correction
    // stores the new quantity as a single pack of 1250.5 and clears both free goods columns.
    giacenze::RettificaQuantita(*m_dati->Database2, 3, 6, 2, 1250.5);
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    QSqlQuery q = m_observer.varnetica->Run(QStringLiteral(
        "SELECT COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO FROM MAGAZZINO WHERE SERIEMAG = 3"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1250.5);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0);
    q.finish();

    // A movement gone meanwhile: the error, and nothing written.
    try {
        // No movement 99 exists. The call must report this by throwing, and the transaction must
        // be closed on that path too, as the check after the block requires.
        giacenze::RettificaQuantita(*m_dati->Database2, 99, 0, 0, 1);
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Record segnalazione interna non trovato!"));
    }
    EXPECT_FALSE(m_dati->Database2->InTransaction());
}

} // namespace
} // namespace test

// The stock window as the user drives it: stock, details, the movements page from the stock row,
// a causale's movements with a quantity corrected, a period, and the details printed.
namespace test {
namespace {

TEST_F(GiacenzeTest, UserBrowsesTheStockWindowAndCorrectsAMovement)
{
    // The display formats belong to the session and are set before the window is built. The texts
    // checked later, such as "L1 7,00", have two decimals.
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    warehouse::RegisterWarehouseReports();
    Setting(QStringLiteral("TRACCIABILITA"), QStringLiteral("S"));
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, SCADENZA) VALUES ('L1', 100, '2026-09-30')"));
    // The same batch number exists here just for article 101. A lookup by number alone would show
    // 2030-01-01 beside L2.
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, SCADENZA) VALUES ('L2', 101, '2030-01-01')"));
    auto *form = new TFGiacenze(nullptr);
    // The article must be set before the window is shown, since the queries are checked as loaded
    // right after that.
    form->CodArt = 100;
    form->setWindowTitle(QStringLiteral("Vite"));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(form->Query1->FieldByName(QStringLiteral("QUANTITA")).AsFloat(), 12);
    EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabDettagli)));
    EXPECT_TRUE(form->Stampa->isVisibleTo(form));
    QStringList dettagli;
    for (form->Query3->First(); !form->Query3->Eof(); form->Query3->Next())
        dettagli << form->Query3->FieldByName(QStringLiteral("DETTAGLIO")).AsString() + QLatin1Char(' ') +
                        form->Query3->FieldByName(QStringLiteral("Scadenza")).AsDate().toString(Qt::ISODate);
    // L2 is another article's batch number: no expiry from it.
    EXPECT_EQ(dettagli, (QStringList{QStringLiteral("L1 2026-09-30"), QStringLiteral("L2 ")}));

    // The lambda runs at once, and its temporary folder with the PDF goes away when it returns the
    // text. Collapsing the blanks lets "L1 7,00" match whatever the gap between the columns.
    const QString stampa = [&] {
        app::ReportContext context;
        context.owner = form;
        app::ReportJob job = app::OpenReport(86, context);
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath(QStringLiteral("dettagli.pdf"));
        rep::ExportPdf(rep::Prepare(*job.report), pdf);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        pdftotext.waitForFinished(30000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    }();
    for (const char *atteso : {"Dettaglio Giacenze", "A100", "L1 7,00", "L2 5,00", "Totale 12,00"})
        EXPECT_TRUE(stampa.contains(QLatin1String(atteso))) << atteso << "\n" << stampa.toStdString();

    // Enter on the stock row opens the movements page.
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabMovimenti);
    EXPECT_TRUE(form->Periodo->isVisible());
    // Locate moves the query to the row that the field checks after it read, so it comes again
    // before each change of causale.
    ASSERT_TRUE(form->Query2->Locate(QStringLiteral("ID_MAG"), QStringLiteral("VEN")));
    // Sold 3 for 24: 8 on average against a stock and last cost of 10.
    EXPECT_DOUBLE_EQ(form->Query2->FieldByName(QStringLiteral("Media")).AsFloat(), 8);
    // The average of 8 lies below the cost of 10: (8-10)/10 is a markup of -20 percent. Stock cost
    // and last cost are equal here, so both columns agree.
    EXPECT_DOUBLE_EQ(form->Query2->FieldByName(QStringLiteral("Lifo")).AsFloat(), -20);
    EXPECT_DOUBLE_EQ(form->Query2->FieldByName(QStringLiteral("Ultimo")).AsFloat(), -20);
    ASSERT_TRUE(form->Query2->Locate(QStringLiteral("ID_MAG"), QStringLiteral("ACQ")));
    EXPECT_DOUBLE_EQ(form->Query2->FieldByName(QStringLiteral("Lifo")).AsFloat(), 10);
    EXPECT_EQ(form->Query2->FieldByName(QStringLiteral("Data")).AsDate(), QDate(2026, 4, 1));

    // Enter on the sales row: its movements, where the first sale is corrected to 1.250,50.
    ASSERT_TRUE(form->Query2->Locate(QStringLiteral("ID_MAG"), QStringLiteral("VEN")));
    {
        // Enter on the sales row does not return until the movements window closes, so what
        // happens inside is scripted beforehand. The check on Pending then proves that the window
        // opened.
        ui::ModalDriver driver;
        driver.Expect<TFMovimenti>([](TFMovimenti &movimenti) {
            EXPECT_EQ(movimenti.Query1->RecordCount(), 2);
            EXPECT_EQ(movimenti.Query1->FieldByName(QStringLiteral("Nominativo")).AsString(),
                      QStringLiteral("Bianchi Mario"));
            ASSERT_TRUE(movimenti.Query1->Locate(QStringLiteral("SERIEMAG"), 3));
            movimenti.RettificaQuantita1->trigger();
            ASSERT_TRUE(movimenti.Quantita->isVisible());
            // Not a number: the message, and the quantity shown stays.
            movimenti.Quantita->selectAll();
            {
                // The script answers the message box and records its text. Its block ends before
                // the valid quantity is typed.
                ui::DialogScript script;
                QTest::keyClicks(movimenti.Quantita, QStringLiteral("abc"));
                QTest::keyClick(movimenti.Quantita, Qt::Key_Return);
                EXPECT_EQ(script.Texts(),
                          QStringList{QStringLiteral("'abc' non è un valore numerico valido")});
                EXPECT_EQ(movimenti.Quantita->text(), QStringLiteral("2,00"));
            }
            movimenti.Quantita->selectAll();
            QTest::keyClicks(movimenti.Quantita, QStringLiteral("1.250,50"));
            QTest::keyClick(movimenti.Quantita, Qt::Key_Return);
            // Enter only takes over and reformats the typed quantity. The correction is carried
            // out by Accetta, so closing with reject afterwards does not undo it.
            EXPECT_EQ(movimenti.Quantita->text(), QStringLiteral("1250,50"));
            QTest::mouseClick(movimenti.Accetta, Qt::LeftButton);
            EXPECT_FALSE(movimenti.Accetta->isVisible());
            movimenti.reject();
        });
        form->DBGrid2->setFocus();
        QTest::keyClick(form->DBGrid2, Qt::Key_Return);
        EXPECT_EQ(driver.Pending(), 0);
    }
    QSqlQuery q = m_observer.varnetica->Run(
        QStringLiteral("SELECT COLLI, CONFEZIONE, COLLIOMAGGIO FROM MAGAZZINO WHERE SERIEMAG = 3"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1250.5);
    q.finish();
    ASSERT_TRUE(form->Query2->Locate(QStringLiteral("ID_MAG"), QStringLiteral("VEN")));
    // The movements page has been read again after the correction: 1250.5 plus the free piece,
    // negative as a sale, makes -1251.5.
    EXPECT_DOUBLE_EQ(form->Query2->FieldByName(QStringLiteral("QUANTITA")).AsFloat(), -1251.5);
    // The "..." of the row's "Mov." opens its movements as Enter does.
    {
        ui::ModalDriver driver;
        driver.Expect<TFMovimenti>([](TFMovimenti &movimenti) {
            EXPECT_EQ(movimenti.Query1->RecordCount(), 2);
            movimenti.reject();
        });
        form->DBGrid2->setFocus();
        const QModelIndex mov = form->DBGrid2->model()->index(form->Query2->CurrentRow(), 3);
        form->DBGrid2->setCurrentIndex(mov);
        const QRect cella = form->DBGrid2->visualRect(mov);
        // The click lands two pixels inside the right edge of the cell, where the "..." sits. It
        // goes to the viewport because visualRect gives viewport coordinates.
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {},
                          QPoint(cella.right() - 2, cella.center().y()));
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFMovimenti")});
    }

    // "Solo Periodo" on the day of the purchases: only they are left.
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    // Just the digits are typed, for 01/04/2026 in both fields. The selection beforehand makes
    // them replace what was there. The purchases, registered at 15:30 that day, must still fall
    // inside the period.
    for (QLineEdit *e : {form->MaskEdit1, form->MaskEdit2}) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("01042026"));
    }
    QTest::mouseClick(form->Aggiorna, Qt::LeftButton);
    ASSERT_EQ(form->Query2->RecordCount(), 1);
    EXPECT_EQ(form->Query2->FieldByName(QStringLiteral("ID_MAG")).AsString(), QStringLiteral("ACQ"));
    delete form;
}

TEST_F(GiacenzeTest, AnArticleWithoutDetailsHasNoDetailsPage)
{
    auto *form = new TFGiacenze(nullptr);
    form->CodArt = 101;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Article 101 has no batch details, so the page and the print command for them are both
    // hidden. isVisibleTo looks at the button's own state relative to the form.
    EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabDettagli)));
    EXPECT_FALSE(form->Stampa->isVisibleTo(form));
    delete form;
}

} // namespace
} // namespace test

namespace test {
namespace {

TEST_F(GiacenzeTest, MovementsOpenTheirDocumentUnderTheProfilesLocks)
{
    const QString rifiuto =
        QStringLiteral("Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.");
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'T' WHERE SERIEPRIMA = 11"));
    auto *movimenti = new TFMovimenti(nullptr);
    movimenti->Prepara(100, QStringLiteral("VEN"), false, false, {}, {});
    movimenti->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(movimenti));
    movimenti->DBGrid1->setFocus();
    {
        // Locked by the closing: nothing opens, silently.
        app::CurrentSession().flags.bloccoChiusura = true;
        ui::DialogScript script;
        QTest::keyClick(movimenti->DBGrid1, Qt::Key_Return);
        EXPECT_TRUE(script.Texts().isEmpty());
        // A document window would be created as a child of the movements window, so finding none
        // shows that nothing opened, even unseen.
        EXPECT_TRUE(movimenti->findChildren<TFDocumenti *>().isEmpty());
        // The session outlives this block, so each lock is cleared again. Left set, it would
        // affect the next step and other tests.
        app::CurrentSession().flags.bloccoChiusura = false;
    }
    {
        app::CurrentSession().flags.bloccoTx = true;
        ui::DialogScript script;
        QTest::keyClick(movimenti->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{rifiuto});
        app::CurrentSession().flags.bloccoTx = false;
    }
    // A service card's movement opens the card.
    Exec(QStringLiteral("UPDATE FATTURE SET SCHEDA = 'S', RIFERIMENTOFATTURA = 44 WHERE SERIEPRIMA = 11"));
    // The list is loaded again because the document changed after the first Prepara.
    movimenti->Prepara(100, QStringLiteral("VEN"), false, false, {}, {});
    int scheda = 0;
    // The handler is a shared hook that captures a local variable by reference. It is reset right
    // after the key press, before that variable goes out of scope.
    app::Assistenza::ApriScheda = [&scheda](QWidget *, int serieprima) { scheda = serieprima; };
    QTest::keyClick(movimenti->DBGrid1, Qt::Key_Return);
    app::Assistenza::ApriScheda = nullptr;
    // The card is opened by the document's RIFERIMENTOFATTURA, 44, and not by its own SERIEPRIMA,
    // 11.
    EXPECT_EQ(scheda, 44);
    delete movimenti;
}

// "&Accetta " by its key with a quantity that is no number: one warning, not a second one
// raised from inside it when the warning takes the focus from the quantity field.
TEST_F(GiacenzeTest, AQuantityThatIsNoNumberAcceptedByItsKeyIsRefusedOnce)
{
    auto *movimenti = new TFMovimenti(nullptr);
    movimenti->Prepara(100, QStringLiteral("VEN"), false, false, {}, {});
    movimenti->show();
    // A field has the keyboard focus only in an active window, and the focus leaving the quantity
    // field is what this test is about. Being shown is not enough.
    ASSERT_TRUE(test::Activated(movimenti));
    ASSERT_TRUE(movimenti->Query1->Locate(QStringLiteral("SERIEMAG"), 3));
    movimenti->RettificaQuantita1->trigger();
    ASSERT_TRUE(movimenti->Quantita->hasFocus());
    movimenti->Quantita->selectAll();
    QTest::keyClicks(movimenti->Quantita, QStringLiteral("abc"));
    test::ShownBoxes boxes;
    // A button pressed by its Alt key is clicked with the focus left where it was.
    movimenti->Accetta->click();
    // Processing the events gives a second, delayed warning the chance to appear before the boxes
    // are counted.
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 1);
    // After the refusal Accetta is hidden again, so the same correction cannot be confirmed a
    // second time.
    EXPECT_FALSE(movimenti->Accetta->isVisible());
    delete movimenti;
}

} // namespace
} // namespace test
