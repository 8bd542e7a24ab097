// "Assistenze" driven as a user would: a new centre with its supplier account and one
// intervention type, its detail defaults and the refused deposit.

#include "SchedeFixture.h"

#include "app/ReportRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "service/Assistenze.h"
#include "service/Prodotti.h"
#include "service/Service.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Sends one key to the widget that has the focus when the call is made, or to the active window
// when none has it. The target is looked up on each call, so a key lands wherever the previous one
// moved the focus. One of the two must exist, which is why the tests assert that a form is
// activated before using it.
void Tasto(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// The focused widget is read again for each character, because the first may hand the focus to a
// cell editor that must get the rest. Unlike Tasto there is no fallback to the window, so
// something must already have the focus.
void Scrivi(const QString &testo)
{
    // One key at a time to whatever has the focus: a grid opens its cell editor on the first.
    for (const QChar c : testo)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

TEST_F(SchedeTest, UserAddsACentreWithAnInterventionType)
{
    // Set before the form is built: this 3 comes back below as the MAGAZZINO proposed on a new
    // detail row.
    Setting(QStringLiteral("MAGRIF"), 3);
    ui::DialogScript avvisi; // no code tables in this installation
    auto *form = new TFAssistenze(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));

    Tasto(Qt::Key_Insert);
    ASSERT_EQ(form->Assistenze->State(), db::DataSetState::Insert);
    form->DBEdit1->setFocus();
    Scrivi(QStringLiteral("KEN"));
    Tasto(Qt::Key_Tab);
    Scrivi(QStringLiteral("Centro Kenwood"));
    // The supplier account: an unknown code is refused, the start of a name is taken.
    Tasto(Qt::Key_Tab);
    // Pins the tab order code, name, supplier; the texts are typed blind, so another order would
    // put them in the wrong fields.
    ASSERT_EQ(QApplication::focusWidget(), form->Fornitore->CodeEdit());
    {
        // A script of its own for this block, so that the comparison covers just the message
        // raised by the refused code.
        ui::DialogScript script;
        Scrivi(QStringLiteral("99"));
        Tasto(Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 99")});
    }
    // The refused 99 must not reach the record, not even as a pending value.
    EXPECT_TRUE(form->Assistenze->FieldByName(QStringLiteral("FORNITORE")).IsNull());
    // Selects whatever the refused entry left, so that "Ver" replaces it instead of being appended
    // to it.
    form->Fornitore->CodeEdit()->selectAll();
    Scrivi(QStringLiteral("Ver"));
    Tasto(Qt::Key_Return);
    EXPECT_EQ(form->Fornitore->currentText(), QStringLiteral("Verdi Srl"));

    // Confirms the centre. The count then looks for FORNITORE = 20, the account behind "Verdi
    // Srl", which shows that the typed start of the name was resolved to a code.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(Count(QStringLiteral("ASSISTENZE"),
                    QStringLiteral("CODICE = 'KEN' AND NOME = 'Centro Kenwood' AND FORNITORE = 20")),
              1);
    ASSERT_TRUE(form->DBGrid2->isVisible());

    form->DBGrid2->setFocus();
    // With the focus on the grid the same key now inserts in DettAss, where at the start of the
    // test it inserted in Assistenze.
    Tasto(Qt::Key_Insert);
    ASSERT_EQ(form->DettAss->State(), db::DataSetState::Insert);
    EXPECT_EQ(form->DettAss->FieldByName(QStringLiteral("PREZZO")).AsString(), QStringLiteral("Acquisto"));
    EXPECT_EQ(form->DettAss->FieldByName(QStringLiteral("VARPERC")).AsFloat(), 0.0);
    EXPECT_EQ(form->DettAss->FieldByName(QStringLiteral("MAGAZZINO")).AsInteger(), 3);
    // Starts from the first cell: "G" goes to TIPO, the two Tabs pass over PREZZO and leave its
    // default "Acquisto", 12,5 goes to VARPERC and the next Tab reaches MAGAZZINO. The final count
    // checks each of these values.
    form->DBGrid2->setCurrentIndex(form->DBGrid2->model()->index(0, 0));
    Scrivi(QStringLiteral("G"));
    Tasto(Qt::Key_Tab);
    Tasto(Qt::Key_Tab);
    // Typed with a decimal comma; the row is later looked up as 12.5.
    Scrivi(QStringLiteral("12,5"));
    Tasto(Qt::Key_Tab);
    {
        ui::DialogScript script;
        Scrivi(QStringLiteral("0"));
        Tasto(Qt::Key_Tab);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice magazzino non valido")});
    }
    EXPECT_EQ(form->DettAss->FieldByName(QStringLiteral("MAGAZZINO")).AsInteger(), 3)
        << "the deposit refused";
    // Removes the refused 0 before the valid deposit is typed.
    Tasto(Qt::Key_Backspace);
    Scrivi(QStringLiteral("4"));
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(form->DettAss->FieldByName(QStringLiteral("MAGAZZINO")).AsInteger(), 4);
    // The detail row is checked in the table only after this second confirmation; until here the
    // assertions read the dataset.
    QTest::mouseClick(form->Button2, Qt::LeftButton);

    EXPECT_EQ(Count(QStringLiteral("DETTASS"),
                    QStringLiteral("CODICE = 'KEN' AND TIPO = 'G' AND PREZZO = 'Acquisto' "
                                   "AND VARPERC = 12.5 AND MAGAZZINO = 4")),
              1);
    form->close();
}

TEST_F(SchedeTest, TheFirstCentreAndModelOfAnEmptyListShowTheirDetailAtOnce)
{
    // A new company: no centre and no model yet, so the editors open on an empty row.
    for (const char *tabella : {"DETTASS", "ASSISTENZE", "DETTPROD", "PRODFINITI"})
        Exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
    ui::DialogScript avvisi; // no code tables in this installation

    auto *centri = new TFAssistenze(nullptr);
    centri->show();
    ASSERT_TRUE(test::Activated(centri));
    // With no centre to attach them to, the intervention types stay hidden until a row is being
    // inserted.
    EXPECT_FALSE(centri->DBGrid2->isVisible());
    Tasto(Qt::Key_Insert);
    EXPECT_TRUE(centri->DBGrid2->isVisible()) << "while the new centre is typed";
    centri->DBEdit1->setFocus();
    Scrivi(QStringLiteral("KEN"));
    Tasto(Qt::Key_Tab);
    Scrivi(QStringLiteral("Centro Kenwood"));
    QTest::mouseClick(centri->Button2, Qt::LeftButton);
    ASSERT_EQ(Count(QStringLiteral("ASSISTENZE"), QStringLiteral("CODICE = 'KEN'")), 1);
    EXPECT_TRUE(centri->DBGrid2->isVisible()) << "the confirmed centre takes its intervention types";
    // Closed before the models open, so that the keys that follow cannot reach this form.
    centri->close();

    auto *modelli = new TFProdotti(nullptr);
    modelli->show();
    ASSERT_TRUE(test::Activated(modelli));
    EXPECT_FALSE(modelli->DBGrid2->isVisible());
    Tasto(Qt::Key_Insert);
    EXPECT_TRUE(modelli->DBGrid2->isVisible()) << "while the new model is typed";
    modelli->DBEdit1->setFocus();
    Scrivi(QStringLiteral("XR1000"));
    QTest::mouseClick(modelli->Button2, Qt::LeftButton);
    ASSERT_EQ(Count(QStringLiteral("PRODFINITI"), QStringLiteral("MODELLO = 'XR1000'")), 1);
    EXPECT_TRUE(modelli->DBGrid2->isVisible()) << "the confirmed model takes its labour fees";
    modelli->close();
}

} // namespace
} // namespace test

namespace test {
namespace {

// Opens the report with the given code, lays it out and returns the text of its pages joined in
// order. A code that gives no report yields an empty string, so the caller's searches fail instead
// of a null report being used.
QString Pagine(int codice)
{
    // Declared first and so destroyed last: the context keeps a pointer to it, and it must outlive
    // the job.
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    const app::ReportJob job = app::OpenReport(codice, context);
    if (!job.report) return QString();
    QString testo;
    for (const auto &pagina : rep::Prepare(*job.report).pages)
        testo += rep::PageText(pagina);
    return testo;
}

TEST_F(SchedeTest, ListsOfCentresAndModelsShowTheirInterventionTypes)
{
    // Must come before Pagine, which opens the reports by number.
    service::RegisterServiceReports();
    // A centre without detail rows: it has to be listed too, which would fail if the report took
    // only centres that have intervention types.
    Exec(QStringLiteral("INSERT INTO ASSISTENZE (CODICE, NOME) VALUES ('VUOTO', 'Centro senza tipi')"));
    const QString centri = Pagine(91);
    for (const char *atteso :
         {"Elenco Assistenze", "Centro Sony", "SONY", "Acquisto", "10,00", "Centro senza tipi"})
        EXPECT_TRUE(centri.contains(QString::fromUtf8(atteso))) << atteso << "\n" << centri.toStdString();
    const QString modelli = Pagine(92);
    for (const char *atteso : {"Elenco Prodotti Finiti", "TV100", "Sony", "Ferramenta", "EUR", "30,00"})
        EXPECT_TRUE(modelli.contains(QString::fromUtf8(atteso))) << atteso << "\n" << modelli.toStdString();
}

} // namespace
} // namespace test
