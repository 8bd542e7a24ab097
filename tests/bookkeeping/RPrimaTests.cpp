// Journal search: the typed value as a parameter of its own type, refusals, the handing over
// to the journal window, and report 55.

#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RPrima.h"
#include "bookkeeping/RPrimaCerca.h"
#include "bookkeeping/RProvvigioniRegistra.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

#include <gtest/gtest.h>

namespace {

using bookkeeping::CampoRicerca;
using bookkeeping::CondizioneRicerca;

// Checks how a typed value becomes a search of the journal, and how the search window shows,
// prints and hands over what it finds. The fixture stores three registrations of two lines each,
// with close dates and nearly equal amounts, so that each comparison has something to include and
// something to leave out. Cerca joins CostruisciRicerca and SqlRicercaPrimanota without a window;
// the last test goes through TRPrima itself, up to the registration set in the journal window.
class RPrimaTest : public test::PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        // Registrations 90, 100, 110 on 31/01, 01/02 and 02/02/2007, two lines each.
        const struct {
            int generale;
            QDate data;
            double importo;
        } registrazioni[] = {{90, {2007, 1, 31}, 12.5}, {100, {2007, 2, 1}, 12.504}, {110, {2007, 2, 2}, 40}};
        int serie = 1;
        for (const auto &r : registrazioni) {
            // PROTOCOLLO and GENERALE get the same number, so the GENERALE read back identifies
            // the registration.
            Exec(QStringLiteral(
                     "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DIVISA, TIPOREG, DATAREG) VALUES (?, ?, "
                     "'EUR', 'Generico', ?)"),
                 {r.generale, r.generale, QDateTime(r.data, QTime(0, 0))});
            for (const char *segno : {"D", "A"})
                Exec(QStringLiteral(
                         "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                         "DESCRIZIONE) VALUES (?, ?, ?, ?, ?, ?, 'L''incasso')"),
                     {serie++, r.generale, segno[0] == 'D' ? 1 : 3, segno[0] == 'D' ? 10 : 301,
                      QLatin1String(segno), r.importo});
        }
    }

    // The GENERALE of every line found, in order.
    QList<int> Cerca(CampoRicerca campo, CondizioneRicerca condizione, CampoRicerca ordine,
                     const QString &valore)
    {
        const bookkeeping::RicercaPrimanota ricerca =
            bookkeeping::CostruisciRicerca(campo, condizione, ordine, valore);
        QStringList sql = bookkeeping::SqlRicercaPrimanota();
        // The condition is joined to the third line of the statement, so the position of the lines
        // returned by SqlRicercaPrimanota matters. Nothing else takes `ordine` to the query, so
        // any ordering must be part of this text as well.
        sql[2] += ricerca.condizione;
        db::Query query(m_dati->Database2);
        query.SetSQL(sql);
        // An empty search value gives a null `valore` and no condition, so there is no parameter
        // to bind in that case.
        if (!ricerca.valore.isNull()) query.ParamByName(QStringLiteral("valore")).SetValue(ricerca.valore);
        query.Open();
        QList<int> found;
        for (; !query.Eof(); query.Next())
            found << query.FieldByName(QStringLiteral("generale")).AsInteger();
        return found;
    }
};

TEST_F(RPrimaTest, OneBoundComparisonPerFieldAndCondition)
{
    struct Case {
        CampoRicerca campo;
        CondizioneRicerca condizione;
        CampoRicerca ordine;
        const char *valore;
        QList<int> attesi;
    };
    // Each registration appears twice because both its lines match. Spaces around a number are
    // ignored, the comma is the decimal sign, and the year 07 is read as 2007. The amount "12,50"
    // also finds 12.504, since amounts are compared to the cent, while "less than 40" leaves out
    // the 40 itself.
    const Case cases[] = {
        {CampoRicerca::Protocollo,
         CondizioneRicerca::Maggiore,
         CampoRicerca::DataRegistrazione,
         "90",
         {100, 100, 110, 110}},
        {CampoRicerca::Protocollo,
         CondizioneRicerca::Uguale,
         CampoRicerca::DataRegistrazione,
         " 110 ",
         {110, 110}},
        {CampoRicerca::Importo,
         CondizioneRicerca::Uguale,
         CampoRicerca::Protocollo,
         "12,50",
         {90, 90, 100, 100}},
        {CampoRicerca::Importo,
         CondizioneRicerca::Minore,
         CampoRicerca::Protocollo,
         "40",
         {90, 90, 100, 100}},
        {CampoRicerca::DataRegistrazione,
         CondizioneRicerca::Diverso,
         CampoRicerca::DataRegistrazione,
         "01/02/07",
         {90, 90, 110, 110}},
        {CampoRicerca::DataRegistrazione,
         CondizioneRicerca::Uguale,
         CampoRicerca::Protocollo,
         "02/02/2007",
         {110, 110}},
    };
    for (const Case &c : cases) {
        QList<int> found = Cerca(c.campo, c.condizione, c.ordine, QString::fromUtf8(c.valore));
        EXPECT_EQ(found, c.attesi) << c.valore;
    }
    // No value: every line, no condition.
    EXPECT_EQ(Cerca(CampoRicerca::Protocollo, CondizioneRicerca::Uguale, CampoRicerca::Protocollo, QString())
                  .size(),
              6);
}

TEST_F(RPrimaTest, ValuesThatDoNotConvertAreRefused)
{
    // The whole text has to convert to the field's type: a leading 1 followed by other characters
    // is no number, and 31/02 has the form of a date but does not exist.
    const std::pair<CampoRicerca, const char *> refused[] = {{CampoRicerca::Protocollo, "ABC"},
                                                             {CampoRicerca::Protocollo, "1' OR '1'='1"},
                                                             {CampoRicerca::Importo, "DODICI"},
                                                             {CampoRicerca::DataRegistrazione, "31/02/07"}};
    for (const auto &[campo, valore] : refused)
        EXPECT_THROW(bookkeeping::CostruisciRicerca(campo, CondizioneRicerca::Uguale, campo,
                                                    QString::fromUtf8(valore)),
                     bookkeeping::ValoreRicercaError)
            << valore;
}

TEST_F(RPrimaTest, WindowRefusesABadValueAndHandsTheChoiceToTheJournal)
{
    auto *journal = new TFPrimanota(nullptr);
    TRPrima ricerca(journal);
    ricerca.show();
    ricerca.Edit1->setText(QStringLiteral("100"));
    ricerca.IniziaRicerca();
    // The two lines of registration 100, found with the boxes as the window first sets them.
    ASSERT_EQ(ricerca.Query1->RecordCount(), 2);
    {
        // The block limits the script to this one search, whose only message must be the refusal.
        ui::DialogScript script;
        ricerca.ComboBox1->setCurrentIndex(int(CampoRicerca::Importo));
        ricerca.Edit1->setText(QStringLiteral("A'B"));
        ricerca.IniziaRicerca();
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Valore da cercare non valido!")});
    }
    // A refused value leaves the earlier rows in place, and the report and the choice below use
    // them.
    EXPECT_EQ(ricerca.Query1->RecordCount(), 2) << "the grid as it was";

    // Report 55 prints the rows found.
    if (!app::IsRegistered(55)) bookkeeping::RegisterProvvigioniForms();
    app::ReportContext context;
    // The report takes its rows from the search window given as owner.
    context.owner = &ricerca;
    const app::ReportJob job = app::OpenReport(55, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pages = rep::Prepare(*job.report);
    ASSERT_EQ(pages.PageCount(), 1);
    const QString text = rep::PageText(pages.pages[0]);
    // Both lines must be there: the debit one with the customer's account and name, the credit one
    // with the revenue account. The stored 12.504 is printed as 12,50.
    for (const char *expected : {"Estratto Movimenti Primanota", "Prot.", "01/02/2007", "Crediti v/clienti",
                                 "Bianchi Mario", "Merci c/vendite", "L'incasso", "12,50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Back from a print (the window manager maps the minimised window again and it shows again):
    // the choices and the rows found stay.
    QShowEvent again;
    // The event is sent directly, which runs the window's show handling again at once without a
    // window manager.
    QApplication::sendEvent(&ricerca, &again);
    EXPECT_FALSE(ricerca.DBGrid1->isHidden());
    EXPECT_EQ(ricerca.ComboBox1->currentIndex(), int(CampoRicerca::Importo));
    EXPECT_EQ(ricerca.Query1->RecordCount(), 2);

    // Takes the registration of the current row; both rows found belong to 100, so either one
    // leads to the same result.
    ricerca.Scegli();
    EXPECT_EQ(journal->Movimento->MovimentoCorrente, 100);
    EXPECT_EQ(ricerca.result(), QDialog::Accepted);
}

} // namespace
