// The commissions enquiry on a real company: the three modes, the currency, the totals, the
// window's behaviour and the commissions report.

#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "bookkeeping/RProvvigioni.h"
#include "bookkeeping/RProvvigioniDati.h"
#include "bookkeeping/RProvvigioniRegistra.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using bookkeeping::ModoProvvigioni;
using bookkeeping::RicercaProvvigioni;

// Checks the commissions search twice: directly through RicercaProvvigioni, and through the window
// TRProvvigioni that puts it on screen and in report 26. The first fixture stores registrations
// whose sides, models and dates decide which mode lists them and with what sign; the second adds a
// window set to the same agent, period and currency. A test prepares a search with Ricerca, runs
// EseguiQuery, and only then reads the rows with Righe or the sums with CalcScad. The shared
// currency table is opened before a search is run.
struct Riga {
    QString data;
    double importo, base, provv, extra;
    QString nome;
    bool operator==(const Riga &) const = default;
};

// gtest picks this up by argument-dependent lookup, so a mismatch between two lists of Riga is
// shown as readable rows.
void PrintTo(const Riga &r, std::ostream *os)
{
    *os << r.data.toStdString() << ' ' << r.importo << ' ' << r.base << ' ' << r.provv << ' ' << r.extra
        << " \"" << r.nome.toStdString() << '"';
}

class ProvvigioniTest : public test::PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        // Two decimals for both formats; the labels and the report are later compared as text such
        // as "86,00".
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        // REGISTRACONTABILI separates the documents: those of model FT are listed by default,
        // those of BC when NonContabili is set.
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, REGISTRACONTABILI) VALUES ('FT', "
                            "'Fattura', 'S')"));
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, REGISTRACONTABILI) VALUES ('BC', "
                            "'Buono', 'N')"));
        // The base fixture has customer 10 only; a second name shows that each row gets its own
        // customer.
        Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (11, 'Gialli Anna')"));
        // An invoice of 1000 (commission 100, extra 6) to customer 10 on 01/03/2026.
        Registrazione(1, QDate(2026, 3, 1), {{1, 10, 10, "D", 1000, 1000, 100, 6}}, "FT", 10);
        // A credit note of 200 (commission 20): the customer's line is on the credit side.
        Registrazione(2, QDate(2026, 3, 5), {{11, 10, 10, "A", 200, 200, 20, 0}}, "FT", 10);
        // A document of a model that posts nothing: 500, commission 25.
        Registrazione(3, QDate(2026, 3, 7), {{21, 10, 11, "D", 500, 500, 25, 0}}, "BC", 11);
        // A registration without a document: a credit line of 300 (15) and a debit one of 100 (4).
        Registrazione(4, QDate(2026, 3, 9),
                      {{31, 3, 301, "A", 300, 300, 15, 0}, {32, 3, 301, "D", 100, 100, 4, 0}});
        // Outside the period.
        Registrazione(5, QDate(2026, 6, 1), {{41, 1, 10, "D", 70, 70, 7, 0}}, "FT", 10);
    }

    // One journal line together with its commission. `serieprima` is used as the key of both
    // records, so it has to differ across all calls in a test; hence 1, 11, 21 and so on. `segno`
    // is "D" for debit or "A" for credit.
    struct Linea {
        int serieprima, codMas, codSub;
        const char *segno;
        double importo, base, provv, extra;
    };

    // A registration with its lines, each with one commission of agent 30, and a document on
    // its first line when `documento` is given.
    void Registrazione(int protocollo, QDate data, const QList<Linea> &linee, const char *documento = nullptr,
                       int codice = 0)
    {
        Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (?, 'EUR', "
                            "'Documento', ?)"),
             {protocollo, QDateTime(data, QTime(0, 0))});
        for (const Linea &l : linee) {
            Exec(QStringLiteral(
                     "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                     "DESCRIZIONE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {l.serieprima, protocollo, l.codMas, l.codSub, QLatin1String(l.segno), l.importo,
                  QStringLiteral("Riga %1").arg(l.serieprima)});
            // The percentage is fixed at 10 while the commission is passed in, and the two need
            // not agree: registration 3 stores 25 on 500, where 10% would be 50. The expected
            // lists hold the stored amount.
            Exec(QStringLiteral(
                     "INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, COD_SUB, BASE_PROVV, "
                     "PERC_PROVV, PROVVIG, EXTRA) VALUES (?, ?, ?, 30, ?, 10, ?, ?)"),
                 {l.serieprima, protocollo, l.serieprima, l.base, l.provv, l.extra});
        }
        if (documento != nullptr)
            Exec(QStringLiteral(
                     "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, CODICE) VALUES (?, ?, ?, ?)"),
                 {linee.first().serieprima, protocollo, QLatin1String(documento), codice});
    }

    // RATA and IMPORTO receive the same amount. `seriescad` is the key and must be unused, while
    // `serieprima` must name a line already stored.
    void Scadenza(int seriescad, int serieprima, QDate data, double rata)
    {
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, SCADENZA, RATA, IMPORTO) VALUES (?, ?, ?, "
                 "?, ?)"),
             {seriescad, serieprima, QDateTime(data, QTime(0, 0)), rata, rata});
    }

    // Builds the search for agent 30 from 01/03 to 31/05/2026 in euro but does not run it, so a
    // test can still change its settings before EseguiQuery.
    std::unique_ptr<RicercaProvvigioni> Ricerca(ModoProvvigioni modo, bool nonContabili = false)
    {
        auto ricerca = std::make_unique<RicercaProvvigioni>(*m_dati);
        ricerca->Modo = modo;
        ricerca->NonContabili = nonContabili;
        ricerca->Agente = 30;
        ricerca->Dal = QDate(2026, 3, 1);
        ricerca->Al = QDate(2026, 5, 31);
        ricerca->Divisa = QStringLiteral("EUR");
        return ricerca;
    }

    // Walks Query1 to its end and leaves the cursor there. Nimporto, NBase, NProvv and NExtra are
    // the amounts already signed and expressed in the search's currency, not the stored columns.
    static QList<Riga> Righe(RicercaProvvigioni &r)
    {
        QList<Riga> righe;
        db::Query &q = *r.Query1;
        for (q.First(); !q.Eof(); q.Next()) {
            auto v = [&](const char *name) { return q.FieldByName(QLatin1String(name)).AsFloat(); };
            righe << Riga{q.FieldByName(QStringLiteral("datareg")).AsDate().toString(QStringLiteral("dd/MM")),
                          v("Nimporto"),
                          v("NBase"),
                          v("NProvv"),
                          v("NExtra"),
                          q.FieldByName(QStringLiteral("RagioneSociale")).AsString()};
        }
        return righe;
    }
};

TEST_F(ProvvigioniTest, ModesListTheirLinesSignedAndTotalled)
{
    TDati::OpenShared(m_dati->Divise);
    struct Case {
        const char *name;
        ModoProvvigioni modo;
        bool nonContabili;
        QList<Riga> righe;
        double base, provv, extra;
    };
    // The sign depends on the mode. With a document the customer's debit counts as positive, so
    // the credit note lowers 1000 to 800 and 100 to 80. Without one it is the credit that is
    // positive: 300 - 100 = 200 and 15 - 4 = 11. Registration 5 appears in none of the cases.
    const Case cases[] = {
        {"invoice and credit note",
         ModoProvvigioni::Venduto,
         false,
         {{"01/03", 1000, 1000, 100, 6, "Bianchi Mario"}, {"05/03", -200, -200, -20, 0, "Bianchi Mario"}},
         800,
         80,
         6},
        {"models that post nothing",
         ModoProvvigioni::Venduto,
         true,
         {{"07/03", 500, 500, 25, 0, "Gialli Anna"}},
         500,
         25,
         0},
        {"registrations without a document",
         ModoProvvigioni::Maturato,
         false,
         {{"09/03", 300, 300, 15, 0, ""}, {"09/03", -100, -100, -4, 0, ""}},
         200,
         11,
         0},
    };
    for (const Case &c : cases) {
        // Each case gets a new search, so no rows or settings carry over from the one before.
        auto ricerca = Ricerca(c.modo, c.nonContabili);
        ricerca->EseguiQuery();
        EXPECT_EQ(Righe(*ricerca), c.righe) << c.name;
        // Righe has left the cursor at the end, yet the totals must still cover the whole list.
        const bookkeeping::TotaliProvvigioni totali = ricerca->CalcScad();
        EXPECT_DOUBLE_EQ(totali.base.ToDouble(), c.base) << c.name;
        EXPECT_DOUBLE_EQ(totali.provvigioni.ToDouble(), c.provv) << c.name;
        EXPECT_DOUBLE_EQ(totali.extra.ToDouble(), c.extra) << c.name;
    }
}

TEST_F(ProvvigioniTest, SuspendedCommissionsFollowTheOpenInstalmentsInThePeriod)
{
    TDati::OpenShared(m_dati->Divise);
    // A line of 1000 with commission 50: one instalment of 400 in the period, one after it.
    Registrazione(6, QDate(2026, 2, 1), {{51, 1, 10, "D", 1000, 1000, 50, 10}}, "FT", 10);
    Scadenza(1, 51, QDate(2026, 4, 30), 400);
    Scadenza(2, 51, QDate(2026, 7, 31), 600);
    // A line of 0 with a due date: its shares are 0, and it stays listed.
    Registrazione(7, QDate(2026, 2, 2), {{61, 1, 11, "D", 0, 100, 10, 0}}, "FT", 11);
    Scadenza(3, 61, QDate(2026, 5, 2), 30);

    auto ricerca = Ricerca(ModoProvvigioni::Sospeso);
    ricerca->EseguiQuery();
    // The instalment's share of the line scales the other amounts: 400 / 1000 = 0.4, so commission
    // 50 gives 20 and extra 10 gives 4. For the line of 0 no share can be worked out, so base,
    // commission and extra are 0 while the instalment of 30 is still shown. The date column holds
    // the due date.
    EXPECT_EQ(Righe(*ricerca), (QList<Riga>{{"30/04", 400, 400, 20, 4, "Bianchi Mario"},
                                            {"02/05", 30, 0, 0, 0, "Gialli Anna"}}));
}

TEST_F(ProvvigioniTest, CurrencyChangeConvertsTheOpenListWithoutSearchingAgain)
{
    TDati::OpenShared(m_dati->Divise);
    auto ricerca = Ricerca(ModoProvvigioni::Venduto);
    ricerca->EseguiQuery();
    // The new currency has to be set before Riconverti, which works on the rows already found.
    ricerca->Divisa = QStringLiteral("USD");
    ricerca->Riconverti();
    const QList<Riga> righe = Righe(*ricerca);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_DOUBLE_EQ(righe.at(0).provv, 125) << "100 EUR at 0.8 EUR a dollar";
    // 125 for the invoice less 25 for the credit note, the same as 80 EUR / 0.8.
    EXPECT_DOUBLE_EQ(ricerca->CalcScad().provvigioni.ToDouble(), 100);
}

class ProvvigioniFormTest : public ProvvigioniTest {
protected:
    void SetUp() override
    {
        ProvvigioniTest::SetUp();
        // Opened before the window is made, because the currency box is searched for EUR just
        // below; findData would give -1 for a missing entry and leave nothing selected.
        TDati::OpenShared(m_dati->Divise);
        m_form = new TRProvvigioni(nullptr);
        m_form->ImpostaAgente(30);
        m_form->MaskEdit1->setText(QStringLiteral("01/03/2026"));
        m_form->MaskEdit2->setText(QStringLiteral("31/05/2026"));
        m_form->DBLookupComboBox2->setCurrentIndex(
            m_form->DBLookupComboBox2->findData(QStringLiteral("EUR")));
    }
    TRProvvigioni *m_form = nullptr;
};

TEST_F(ProvvigioniFormTest, TotalsAverageAndModeSwitches)
{
    m_form->EseguiQuery();
    // Commission and extra together: 80 + 6.
    EXPECT_EQ(m_form->Label7->text(), QStringLiteral("86,00"));
    EXPECT_EQ(m_form->Label8->text(), QStringLiteral("10,75")) << "(80 + 6) / 800";
    EXPECT_EQ(m_form->Label5->text(), QStringLiteral("800,00"));

    m_form->RadioButton2->click();
    EXPECT_EQ(m_form->Query1->RecordCount(), 2) << "a click searches again";
    // CheckBox1 goes with the first mode: choosing RadioButton2 disables it, and going back to
    // RadioButton1 enables it again.
    EXPECT_FALSE(m_form->CheckBox1->isEnabled());
    m_form->RadioButton1->click();
    EXPECT_TRUE(m_form->CheckBox1->isEnabled());

    // Entering a selection field closes the list.
    m_form->show();
    // The click must really move the focus, which needs an active window. The list is open at this
    // point because the click on RadioButton1 has searched again.
    ASSERT_TRUE(test::Activated(m_form));
    QTest::mouseClick(m_form->MaskEdit1, Qt::LeftButton);
    ASSERT_TRUE(m_form->MaskEdit1->hasFocus());
    EXPECT_FALSE(m_form->Query1->Active());
    EXPECT_EQ(m_form->Label7->text(), QStringLiteral("0,00"));
}

// Esc is "&Esci"'s key: from a selection field it closes the window.
TEST_F(ProvvigioniFormTest, EscClosesTheWindow)
{
    // Closing may also destroy the window. QPointer then turns null, where m_form would be left
    // dangling, and the check below accepts either outcome.
    const QPointer<TRProvvigioni> form(m_form);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->MaskEdit1->setFocus();
    QTest::keyClick(form->MaskEdit1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible()) << "Esc left the window open";
}

TEST_F(ProvvigioniFormTest, ZeroBaseAndBadDate)
{
    // With every base at 0 the average has no divisor, and the window must show 0,00 for it.
    Exec(QStringLiteral("UPDATE PROVVIGIONI SET BASE_PROVV = 0"));
    m_form->EseguiQuery();
    EXPECT_EQ(m_form->Label8->text(), QStringLiteral("0,00"));

    ui::DialogScript script;
    m_form->MaskEdit2->setText(QStringLiteral("31/02/2026"));
    m_form->EseguiQuery();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2026' non è una data valida")});
    // The search above had filled the list; a refused date leaves it closed rather than showing
    // the old rows.
    EXPECT_FALSE(m_form->Query1->Active());
}

TEST_F(ProvvigioniFormTest, ReportPrintsTheListWithTotalsAndThePayableShare)
{
    // The share printed as payable: 50% of 86 gives the 43,00 expected below.
    Setting(QStringLiteral("PROVVSUVEND"), 50);
    if (!app::IsRegistered(26)) bookkeeping::RegisterProvvigioniForms();
    // The report prints the list held by its owner window, so the search must have been run first.
    m_form->EseguiQuery();
    app::ReportContext context;
    context.owner = m_form;
    const app::ReportJob job = app::OpenReport(26, context);
    ASSERT_NE(job.report, nullptr);
    // The second entry of the description carries the name of the mode.
    EXPECT_EQ(job.report->Description().value(1), QStringLiteral("Venduto"));
    const rep::PreparedReport pages = rep::Prepare(*job.report);
    ASSERT_EQ(pages.PageCount(), 1);
    const QString text = rep::PageText(pages.pages[0]);
    for (const char *expected :
         {"Provvigioni Agente", "Venduto", "Neri Luca", "Dal 01/03/2026 Al 31/05/2026 - Divisa Euro",
          "Causale Movimento", "Bianchi Mario", "-200,00", "Totali Periodo", "800,00", "10,75",
          "Provvigioni da liquidare sul venduto (50%)", "43,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
