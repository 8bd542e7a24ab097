// The period sales analysis on a small company: what a period, a causale and a deposit select,
// how articles are costed, what lands in the local cassa and plu, and the form run as a user
// runs it from the main window.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Commands.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "printing/LookupBox.h"
#include "warehouse/AnalisiVendite.h"
#include "warehouse/Selezione.h"
#include "warehouse/Warehouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace test {
namespace {

class SelezioneTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // A second sales causale whose lines come back into stock: a return.
        Exec(QStringLiteral("INSERT INTO CODMAG (ID_MAG, DES_MAG, CAUSALE, MOLTIPLICATORE) VALUES "
                            "('RES', 'Reso cliente', 'Vendita', 1)"));
    }
    void Riga(int n, const QDate &data, int codArt, double quantita, double prezzo,
              const QString &causale = QStringLiteral("VEN"), int deposito = 1)
    {
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = n,
                     .serieprima = n,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? 20 : 10,
                     .numDoc = n,
                     .data = data});
        Registra(Mov{.seriemag = n,
                     .serieprima = n,
                     .codArt = codArt,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = prezzo,
                     .magazzino = deposito});
    }
    // March 2026: 100 sold 2 at 10 (bought 10 at 4 in February), 101 sold 3 at 5 in deposit 2
    // (a list cost of 3 less 10 %), 102 of the excluded department sold 1 at 7, and an article
    // code no longer in the archive sold 1 at 4. April: 100 sold again.
    void Archivio()
    {
        Riga(1, QDate(2026, 2, 1), 100, 10, 4, QStringLiteral("ACQ"));
        Riga(2, QDate(2026, 3, 1), 100, 2, 10);
        Riga(3, QDate(2026, 3, 31), 101, 3, 5, QStringLiteral("VEN"), 2);
        Riga(4, QDate(2026, 3, 15), 102, 1, 7);
        // A line stored before the schema refused an article that does not exist.
        Exec(QStringLiteral("ALTER TRIGGER V2K_REGOLE_MAGAZZINO INACTIVE"));
        Riga(5, QDate(2026, 3, 20), 999, 1, 4);
        Exec(QStringLiteral("ALTER TRIGGER V2K_REGOLE_MAGAZZINO ACTIVE"));
        Riga(6, QDate(2026, 4, 1), 100, 1, 10);
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, "
                            "SCONTO1) VALUES (5, 101, 20, 'F-101', '<Standard>', 3, 10)"));
    }
    warehouse::TotaliVendite Analizza(const warehouse::SceltaVendite &scelta, bool fifo, bool soloAcquisti)
    {
        warehouse::CostoVendite costo;
        costo.dataCosto = scelta.fine;
        costo.costoFifo = fifo;
        costo.soloAcquisti = soloAcquisti;
        return warehouse::AnalizzaVendite(*m_dati, warehouse::VenditePeriodo(*m_dati->Database2, scelta),
                                          costo);
    }
    static warehouse::SceltaVendite Periodo(const QDate &inizio, const QDate &fine,
                                            const QString &causale = QString(), int deposito = 0)
    {
        warehouse::SceltaVendite scelta;
        scelta.inizio = inizio;
        scelta.fine = fine;
        scelta.causale = causale;
        scelta.deposito = deposito;
        return scelta;
    }
    static warehouse::SceltaVendite Marzo() { return Periodo(QDate(2026, 3, 1), QDate(2026, 3, 31)); }
    QStringList Righe(const QString &sql)
    {
        QStringList righe;
        QSqlQuery q = m_dati->Database3->Run(sql);
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << q.value(i).toString();
            righe << campi.join(QLatin1Char(' '));
        }
        return righe;
    }
};

TEST_F(SelezioneTest, PeriodCausaleAndDepositSelectTheSalesBoundAsValues)
{
    Archivio();
    Riga(7, QDate(2026, 3, 5), 100, 1, 10, QStringLiteral("RES"));
    const auto codici = [this](const warehouse::SceltaVendite &scelta) {
        std::map<int, double> venduto;
        for (const auto &v : warehouse::VenditePeriodo(*m_dati->Database2, scelta))
            venduto[v.codice] = v.valore;
        return venduto;
    };
    const struct {
        const char *nome;
        warehouse::SceltaVendite scelta;
        std::map<int, double> attesi;
    } casi[] = {
        // Both end days count; the return nets against the sale; the purchase is no sale.
        {"marzo", Marzo(), {{100, -10}, {101, -15}, {102, -7}, {999, -4}}},
        {"tutti",
         Periodo(QDate(1, 1, 1), QDate(2026, 12, 31)),
         {{100, -20}, {101, -15}, {102, -7}, {999, -4}}},
        {"deposito 2", Periodo(QDate(2026, 3, 1), QDate(2026, 3, 31), QString(), 2), {{101, -15}}},
        {"causale resi", Periodo(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("RES")), {{100, 10}}},
        // A quote in a causale is a value, not a piece of the statement.
        {"causale con apice", Periodo(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V'N")), {}},
        {"un giorno", Periodo(QDate(2026, 3, 31), QDate(2026, 3, 31)), {{101, -15}}},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(codici(caso.scelta), caso.attesi) << caso.nome;
}

TEST_F(SelezioneTest, SalesThatCannotBeReadWholeAreAnErrorNotFewerSales)
{
    Archivio();
    Exec(QStringLiteral("CREATE EXCEPTION VENDITE_ROTTE 'vendite illeggibili'"));
    Exec(QStringLiteral(
        "CREATE OR ALTER PROCEDURE VENDITEPER (INIZIO DATE, FINE DATE) RETURNS (CODICE INTEGER, "
        "QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION, CAUSALE VARCHAR(3), PDV INTEGER) AS "
        "BEGIN CODICE = 100; QUANTITA = -1; VALORE = -5; CAUSALE = 'VEN'; PDV = 1; SUSPEND; "
        "EXCEPTION VENDITE_ROTTE; END"));
    try {
        const QList<warehouse::VenditaArticolo> vendite =
            warehouse::VenditePeriodo(*m_dati->Database2, Marzo());
        FAIL() << vendite.size() << " sales taken for the whole period";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("vendite illeggibili"))) << e.what();
    }
}

TEST_F(SelezioneTest, FillsDepartmentsAndArticlesAndLeavesExcludedAndUnknownArticlesToTheCounters)
{
    Archivio();
    const warehouse::TotaliVendite totali = Analizza(Marzo(), true, false);
    EXPECT_EQ(totali.lette, 4);
    EXPECT_EQ(totali.nonTrovate, 1);
    // Every article read counts in the net sales, the excluded and the unknown ones too.
    EXPECT_DOUBLE_EQ(totali.imponibile, 46);
    EXPECT_EQ(totali.costati, 2);
    EXPECT_DOUBLE_EQ(totali.ricavi, 35);
    EXPECT_NEAR(totali.costo, 2 * 4 + 3 * 2.7, 1e-9);
    EXPECT_NEAR(totali.TotaleRicavi(), 18.9, 1e-9);
    EXPECT_NEAR(totali.Ricarica(), 18.9 / 16.1 * 100, 1e-9);

    // One row for department 1, both articles summed in it; nothing for the excluded one.
    EXPECT_EQ(Righe(QStringLiteral("SELECT Cod_Rep, Reparto, Venduto, round(Costo, 4), VendutoC, Referenze "
                                   "FROM cassa")),
              (QStringList{QStringLiteral("1 Ferramenta 35 16.1 35 2")}));
    EXPECT_EQ(Righe(QStringLiteral("SELECT Codice, Descrizione, Quantita, Venduto, round(Costo, 4), VendutoC "
                                   "FROM plu ORDER BY Codice")),
              (QStringList{QStringLiteral("A100 Vite 2 20 8 20"), QStringLiteral("A101 Dado 3 15 8.1 15")}));

    // A second run starts from empty tables.
    Analizza(Periodo(QDate(2026, 4, 1), QDate(2026, 4, 30)), true, false);
    EXPECT_EQ(Righe(QStringLiteral("SELECT Codice, Quantita FROM plu")),
              (QStringList{QStringLiteral("A100 1")}));
    EXPECT_EQ(Righe(QStringLiteral("SELECT Referenze FROM cassa")), (QStringList{QStringLiteral("1")}));
}

TEST_F(SelezioneTest, CostRuleTakesPurchasesListOrNothing)
{
    Archivio();
    const struct {
        bool fifo, soloAcquisti;
        int costati;
        double costo100, costo101;
    } casi[] = {
        {true, false, 2, 8, 8.1},  // purchases for 100, the list for 101 that has none
        {false, false, 1, 0, 8.1}, // the list only: 100 has no list row
        {true, true, 1, 8, 0},     // purchases only
        {false, true, 0, 0, 0},    // nothing costed: no margin, no markup
    };
    for (const auto &caso : casi) {
        const warehouse::TotaliVendite totali = Analizza(Marzo(), caso.fifo, caso.soloAcquisti);
        EXPECT_EQ(totali.costati, caso.costati) << caso.fifo << caso.soloAcquisti;
        EXPECT_EQ(Righe(QStringLiteral("SELECT round(Costo, 4) FROM plu ORDER BY Codice")),
                  (QStringList{QString::number(caso.costo100), QString::number(caso.costo101)}))
            << caso.fifo << caso.soloAcquisti;
        if (caso.costati == 0) {
            EXPECT_EQ(totali.TotaleRicavi(), 0);
            EXPECT_EQ(totali.Ricarica(), 0);
        }
    }
}

TEST_F(SelezioneTest, ReturnsBeyondSalesGiveNegativeQuantityValueAndCost)
{
    Archivio();
    Riga(7, QDate(2026, 3, 10), 100, 5, 10, QStringLiteral("RES"));
    Analizza(Marzo(), true, false);
    // 2 sold, 5 returned: 3 back at the cost of 3 units' purchases.
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT Quantita, Venduto, Costo, VendutoC FROM plu WHERE Codice = 'A100'")),
        (QStringList{QStringLiteral("-3 -30 -12 -30")}));
}

TEST_F(SelezioneTest, DocumentLinesAreAnalysedAsTheyCountInStock)
{
    Archivio();
    Registra(Mov{.seriemag = 8, .serieprima = 2, .codArt = 101, .confezione = 4, .unitario = 5});
    const auto vendite = warehouse::VenditeDocumento(*m_dati->Database2, 2);
    std::map<int, std::pair<double, double>> righe;
    for (const auto &v : vendite)
        righe[v.codice] = {v.quantita, v.valore};
    EXPECT_EQ(righe, (std::map<int, std::pair<double, double>>{{100, {-2, -20}}, {101, {-4, -20}}}));
}

TFSelezione *Apri(QWidget &owner)
{
    const app::FormCommand *comando =
        app::CommandRegistry::Instance().Find(app::Command::RapportoPeriodicoVendite);
    if (comando == nullptr || (comando->available && !comando->available())) return nullptr;
    auto *form = qobject_cast<TFSelezione *>(comando->create(&owner));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

void Clicca(QAbstractButton *bottone)
{
    QTest::mouseClick(bottone, Qt::LeftButton, {}, QPoint(6, bottone->height() / 2));
}

void ScriviData(QLineEdit *campo, const QString &data)
{
    campo->setFocus();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Home);
    QTest::keyClicks(campo, data);
}

// "Rapporto Periodico Vendite" from the main window: "Solo periodo", a bad date refused with
// nothing run, then March typed, the deposit chosen from its list, "&Continua": the totals show
// and the tables hold the deposit's sales.
TEST_F(SelezioneTest, FormRunsThePeriodTypedAndShowsItsTotals)
{
    Archivio();
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    Profile(QStringLiteral("CostoFIFO"), true);
    warehouse::RegisterWarehouseForms();
    // "Esporta" hands the article list to the exchange folder's writer.
    const auto esportazione = app::Esportazioni::EsportaListaArticoli;
    QList<app::RigaListaArticoli> esportate;
    app::Esportazioni::EsportaListaArticoli = [&](QWidget *, const QList<app::RigaListaArticoli> &righe) {
        esportate = righe;
    };
    ui::DialogScript nessunMessaggio; // a message would fail the test, not wait for a click
    QWidget owner;
    owner.show();
    TFSelezione *form = Apri(owner);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(FSelezione, form);
    EXPECT_FALSE(form->Button2->isEnabled());

    // The user starts in the first choice; "Solo periodo" chosen with the arrow keys leaves the
    // user in the start date, as the mouse does.
    ASSERT_TRUE(test::Activated(form));
    EXPECT_EQ(QApplication::focusWidget(), form->RadioButton1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabImpostazioni);
    QApplication::processEvents();
    ASSERT_TRUE(form->RadioButton2->isChecked());
    EXPECT_TRUE(form->MaskEdit1->hasFocus());
    Clicca(form->RadioButton1);
    Clicca(form->RadioButton2);
    ASSERT_TRUE(form->MaskEdit1->isEnabled());
    EXPECT_TRUE(form->MaskEdit1->hasFocus());
    ScriviData(form->MaskEdit1, QStringLiteral("01032026"));
    ScriviData(form->MaskEdit2, QStringLiteral("31022026"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        Clicca(form->Button1);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("'31/02/2026' non è una data valida"));
    }
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM plu")).toInt(), 0);

    ScriviData(form->MaskEdit2, QStringLiteral("31032026"));
    printing::LookupBox *deposito = form->DBLookupComboBox2;
    deposito->setFocus();
    QTest::keyClick(deposito, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *lista = deposito->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista->window()));
    lista->setCurrentIndex(lista->model()->index(deposito->findText(QStringLiteral("Filiale")), 0));
    QTest::keyClick(lista, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(form->Deposito(), 2);

    Clicca(form->Button1);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabTotali);
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(form->DataCosto, QDate(2026, 3, 31));
    EXPECT_EQ(form->Label8->text(), QStringLiteral("1"));
    EXPECT_EQ(form->Label9->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Label10->text(), QStringLiteral("15,00"));
    EXPECT_EQ(form->Label20->text(), QStringLiteral("6,90"));
    EXPECT_EQ(form->Label22->text(), QStringLiteral("85,19"));
    EXPECT_EQ(form->Label21->text(), QStringLiteral("% Ricarica (1 articoli)"));
    EXPECT_EQ(Righe(QStringLiteral("SELECT Codice, Quantita, Venduto FROM plu")),
              (QStringList{QStringLiteral("A101 3 15")}));

    QTest::keyClick(form, Qt::Key_E, Qt::ControlModifier);
    app::Esportazioni::EsportaListaArticoli = esportazione;
    ASSERT_EQ(esportate.size(), 1);
    EXPECT_EQ(esportate[0].idArt, QStringLiteral("A101"));
    EXPECT_EQ(esportate[0].descrizione, QStringLiteral("Dado"));
    EXPECT_EQ(esportate[0].quantita, 3);
    // A focused "&Annulla" takes Return.
    form->Button3->setFocus();
    QTest::keyClick(form->Button3, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
}

// The document search's run: no "Impostazioni", the document's lines, run once shown.
TEST_F(SelezioneTest, DocumentRunStartsWhenShown)
{
    Archivio();
    ui::DialogScript nessunMessaggio; // a message would fail the test, not wait for a click
    QWidget owner;
    auto *form = new TFSelezione(&owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->PreparaDocumento(2, QDate(2026, 3, 1));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QApplication::processEvents();
    EXPECT_EQ(form->PageControl1->indexOf(form->TabImpostazioni), -1);
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_EQ(form->Label10->text().isEmpty(), false);
    EXPECT_EQ(Righe(QStringLiteral("SELECT Codice, Quantita FROM plu")),
              (QStringList{QStringLiteral("A100 2")}));
    form->close();
}

} // namespace
} // namespace test
