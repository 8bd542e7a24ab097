// The name search over the registries ("Filtro" and "Indice") and the partner lists it and the
// partner forms print (codes 11, 12, 13, 16, 17, 18), against expected page texts.

#include "SubjectFixture.h"

#include "masterdata/Agenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "masterdata/RClienti.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "printing/RDialog.h"

#include "support/LayoutCheck.h"
#include "support/TestPaths.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

using test::SubjectTest;

// The names listed, in the order shown; "closed" when the list did not open.
QString Listed(TRClienti &search)
{
    // "closed" keeps a query that did not open apart from one that opened and found no rows, which
    // gives an empty string.
    if (!search.Query1->Active()) return QStringLiteral("closed");
    QStringList names;
    // The walk moves the search's own query and leaves it past the last row, so a test that cares
    // about the current record must read it before calling this.
    for (search.Query1->First(); !search.Query1->Eof(); search.Query1->Next())
        names << search.Query1->FieldByName(QStringLiteral("NOMINATIVO")).AsString();
    return names.join(QLatin1Char('|'));
}

void Choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    // findText() gives -1 for a text that is not in the box. The ASSERT then leaves this helper
    // alone, and the test goes on with the field chosen before.
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

TEST_F(SubjectTest, FilterFindsByEachFieldWithTheTypedTextAsData)
{
    // A case gives either a typed text or, with chiave above 0, the key of a row picked in the
    // lookup box, as for "Categoria" with key 2. The expected names are joined by "|" in the order
    // listed.
    struct Case {
        const char *archivio;
        const char *campo;
        const char *testo;
        int chiave;
        const char *expected;
    } cases[] = {
        {"Clienti", "Nominativo", "Ro", 0, "Rossi Mario"},
        {"Clienti", "Nominativo", "D'A", 0, "D'Amico Srl"},
        {"Clienti", "Nominativo", "100%", 0, "100% Bio"},
        {"Clienti", "Nominativo", "%Bio", 0, "100% Bio"},   // a typed "%" stays a wildcard
        {"Clienti", "Nominativo", "Alfa_", 0, "Alfa_Beta"}, // so does "_"
        {"Clienti", "Nominativo", "x' or '1'='1", 0, ""},   // quotes are data
        {"Clienti", "Identificativo", "C0", 0, ""},         // the whole code
        {"Clienti", "Identificativo", "C02", 0, "D'Amico Srl"},
        {"Clienti", "Ricerca Estesa", "Rossi", 0, "100% Bio|Rossi Mario"}, // name or additional name
        {"Clienti", "Ricerca Estesa", "0382", 0, "D'Amico Srl"},           // phone
        {"Clienti", "Città", "Mil", 0, "100% Bio|Rossi Mario"},
        {"Clienti", "Provincia", "M", 0, ""},
        {"Clienti", "Provincia", "MB", 0, "Alfa_Beta"},
        {"Clienti", "Codice Fiscale", "RSS", 0, "Rossi Mario"},
        {"Clienti", "Partita Iva", "0123", 0, "Rossi Mario"},
        {"Clienti", "Categoria", "", 2, "D'Amico Srl"},
        {"Clienti", "Listino", "3", 0, "D'Amico Srl"},
        {"Clienti", "Listino", "tre", 0, ""}, // not a number: nothing
        {"Clienti", "Zona", "NO", 0, "Rossi Mario"},
        {"Clienti", "Agente", "", 1, "Rossi Mario"},
        {"Fornitori", "Nominativo", "Sem", 0, "Sementi Nord"},
        {"Fornitori", "Partita Iva", "1", 0, "Sementi Nord|Vernici Sud"},
        {"Fornitori", "Agente", "", 1, "Sementi Nord|Utensili Spa"},
        {"Agenti", "Nominativo", "Ver", 0, "Verdi Anna"},
        {"Agenti", "Listino", "1", 0, "closed"}, // agents have no price list
        {"Agenti", "Zona", "N", 0, "closed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.archivio) + " " + c.campo + " " + c.testo);
        // A new window for each case, so no filter or field is carried over from the case before.
        TRClienti search(nullptr);
        search.Archivio = QLatin1String(c.archivio);
        search.show();
        Choose(search.ComboBox1, QString::fromUtf8(c.campo));
        // The field change can swap the text box for the lookup box and drops the filter in force,
        // so it comes before the value is entered.
        search.ComboBox1Change();
        search.Edit1->setText(QString::fromUtf8(c.testo));
        if (c.chiave > 0) search.SetChiaveLookup(c.chiave);
        ui::DialogScript script;
        search.BitBtn1Click();
        EXPECT_EQ(Listed(search), QString::fromUtf8(c.expected));
        const bool closed = QLatin1String(c.expected) == QLatin1String("closed");
        // The number of messages is checked both ways: one when the query could not open, none
        // when it opened, even with no rows found.
        EXPECT_EQ(script.Shown().size(), closed ? 1u : 0u); // the data layer's message
        // The window unfolds its list after a search whatever the outcome, the "closed" cases
        // included.
        EXPECT_TRUE(search.Espansa());
    }
}

// A text longer than the column it is compared with, typed and searched by Return, finds
// nothing: no message, the window stays for the next search.
TEST_F(SubjectTest, TextLongerThanItsColumnFindsNothing)
{
    // The lengths pass their column by a little or by a lot: 81 letters against 80, 11 characters
    // against 10, "Torino" with 6 against 2. Fourteen digits fit a phone of 15, but would not with
    // a wildcard on both sides, which makes 16.
    struct Case {
        const char *campo;
        QString testo;
    } cases[] = {
        {"Provincia", QStringLiteral("Torino")},              // PROV holds 2
        {"Ricerca Estesa", QStringLiteral("03821234567890")}, // 14: a phone holds 15 with no wildcards
        {"Nominativo", QString(81, QLatin1Char('R'))},        // NOMINATIVO holds 80
        {"Identificativo", QStringLiteral("C0212345678")},    // ID_CLI holds 10
        {"Città", QString(200, QLatin1Char('M'))},
        {"Zona", QString(200, QLatin1Char('N'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.campo);
        TRClienti search(nullptr);
        search.Archivio = QStringLiteral("Clienti");
        search.show();
        Choose(search.ComboBox1, QString::fromUtf8(c.campo));
        search.ComboBox1Change();
        search.Edit1->setFocus();
        ui::DialogScript script;
        // The text is typed key by key, so a limit on the box's length would act here as it does
        // for a user; setText() would not show how Return starts the search.
        QTest::keyClicks(search.Edit1, c.testo);
        QTest::keyClick(search.Edit1, Qt::Key_Return);
        // The box must keep the whole text. Cut to the column's width, "Torino" would become "To"
        // and the search would look for something the user did not type.
        EXPECT_EQ(search.Edit1->text(), c.testo);
        // An empty result here also proves that the query opened, since a closed one would give
        // "closed".
        EXPECT_EQ(Listed(search), QString());
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(search.isVisible());
    }
}

TEST_F(SubjectTest, SearchNeedsAValueAndAFieldChangeDropsTheFilter)
{
    TRClienti search(nullptr);
    search.Archivio = QStringLiteral("Clienti");
    search.show();
    EXPECT_FALSE(search.Espansa());
    Choose(search.ComboBox1, QStringLiteral("Categoria"));
    search.ComboBox1Change();
    // "Categoria" is chosen from a lookup, so the text box gives way to the lookup box.
    EXPECT_TRUE(search.Edit1->isHidden());
    EXPECT_FALSE(search.DBLookupComboBox1->isHidden());
    {
        // The block ends the script with its one message, before the searches that should show
        // none. With no key chosen the search is refused and the list stays folded.
        ui::DialogScript script;
        search.BitBtn1Click();
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, QStringLiteral("Non è stato immesso nessun valore da cercare!"));
        EXPECT_FALSE(search.Espansa());
    }
    search.SetChiaveLookup(1);
    search.BitBtn1Click();
    EXPECT_EQ(Listed(search), QStringLiteral("Rossi Mario"));
    Choose(search.ComboBox1, QStringLiteral("Nominativo"));
    search.ComboBox1Change();
    // The field change alone brings back all four customers, with no new search: the filter on
    // category 1 had left just "Rossi Mario".
    EXPECT_EQ(Listed(search), QStringLiteral("100% Bio|Alfa_Beta|D'Amico Srl|Rossi Mario"));
    search.BitBtn3Click();
    // Leaving without a choice reports code 0.
    EXPECT_EQ(search.CodCliScelto, 0);
}

TEST_F(SubjectTest, IndexModeMovesToTheFirstMatchOrStays)
{
    TRClienti search(nullptr);
    search.Archivio = QStringLiteral("Clienti");
    search.show();
    Choose(search.ComboBox3, QStringLiteral("Indice"));
    search.ComboBox3Change();
    // "Whole value" has a meaning in this mode, so its check box becomes available.
    EXPECT_TRUE(search.CheckBox1->isEnabled());
    // In this mode the search moves the cursor and does not filter, so the result is the current
    // record and not the list.
    auto current = [&search] { return search.Query1->FieldByName(QStringLiteral("NOMINATIVO")).AsString(); };
    struct Step {
        const char *testo;
        bool esatta;
        const char *expected;
    } steps[] = {
        {"D'", false, "D'Amico Srl"},
        {"ro", false, "D'Amico Srl"}, // leading characters are case-sensitive: no match, no move
        {"Ro", false, "Rossi Mario"},
        {"alfa_beta", true, "Alfa_Beta"}, // the whole value, in any case
        {"alfa", true, "Alfa_Beta"},
    };
    // The steps share one window and build on each other: "ro" must find the cursor on "D'Amico
    // Srl" because "D'" left it there, and "alfa" as a whole value matches nothing and stays on
    // "Alfa_Beta".
    for (const Step &step : steps) {
        SCOPED_TRACE(step.testo);
        search.CheckBox1->setChecked(step.esatta);
        search.Edit1->setText(QString::fromUtf8(step.testo));
        search.BitBtn1Click();
        EXPECT_EQ(current(), QString::fromUtf8(step.expected));
        EXPECT_TRUE(search.Espansa());
    }
    // Choosing in the grid takes the current record, "Alfa_Beta", whose code is 4, and closes the
    // window as accepted.
    search.DBGrid1Choose();
    EXPECT_EQ(search.CodCliScelto, 4);
    EXPECT_EQ(search.result(), QDialog::Accepted);

    // "Identificativo" orders by code and searches it.
    Choose(search.ComboBox1, QStringLiteral("Identificativo"));
    search.ComboBox1Change();
    // Choosing the field also changes the order box, so the code typed next is searched in a list
    // sorted by code.
    EXPECT_EQ(search.CampoRicerca, QStringLiteral("Id_Cli"));
    EXPECT_EQ(search.ComboBox2->currentIndex(), 1);
    search.Edit1->setText(QStringLiteral("C03"));
    search.BitBtn1Click();
    EXPECT_EQ(current(), QStringLiteral("100% Bio"));
}

// --- The partner lists --------------------------------------------------------------------------

QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    // Same page headings as in the code table lists: counted from 1, and no text at all for a
    // report without pages.
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text;
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString path = test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt");
    const QString actual = DocumentText(report);
    // Writing the file ends the function, so in update mode nothing is compared and the new text
    // has to be read by a person.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

TEST_F(SubjectTest, PartnerListsPrintTheFormsTablesAndTheSearchResultSkippingExcludedClasses)
{
    // The forms' tables for 11, 12 and 13; 18 is the agents' list again.
    new TFClienti(nullptr);
    new TFFornitori(nullptr);
    for (int code : {11, 12, 13, 18}) {
        SCOPED_TRACE(code);
        TQRDialog manager(nullptr);
        manager.TestoTestata = QStringLiteral("Intestazione di prova");
        manager.TestoCoda = QStringLiteral("Piede di prova");
        const app::ReportJob job = app::OpenReport(code, manager.Contesto());
        ASSERT_NE(job.report, nullptr);
        ExpectText(rep::Prepare(*job.report), QStringLiteral("report_%1").arg(code));
        // The first entry of the description is the title, and it is the same for the four lists.
        EXPECT_EQ(job.report->Description().value(0), QStringLiteral("Elenco Nominativi"));
    }
    // The search's list for 16 and 17, in the order and selection shown.
    for (const auto &[archivio, code] : {std::pair{"Clienti", 16}, std::pair{"Fornitori", 17}}) {
        SCOPED_TRACE(code);
        // The window stays open while the report is prepared, since the report prints the rows of
        // its query.
        TRClienti search(nullptr);
        search.Archivio = QLatin1String(archivio);
        search.show();
        Choose(search.ComboBox1, QStringLiteral("Nominativo"));
        // A typed "%" is a wildcard, so "%i" takes names with an "i" anywhere: "100% Bio",
        // "D'Amico Srl" and "Rossi Mario" qualify, "Alfa_Beta" does not. Customers of an excluded
        // class are then skipped by the print.
        search.Edit1->setText(QStringLiteral("%i"));
        search.BitBtn1Click();
        // No header or footer text is given here, so the expected files 16 and 17 hold none of the
        // trial texts used for the forms' lists.
        TQRDialog manager(nullptr);
        const app::ReportJob job = app::OpenReport(code, manager.Contesto());
        ASSERT_NE(job.report, nullptr);
        ExpectText(rep::Prepare(*job.report), QStringLiteral("report_%1").arg(code));
    }
}

// A credit line in the millions fills its column: it takes a smaller type and keeps every digit.
TEST_F(SubjectTest, ALargeCreditLinePrintsWholeInTheCustomerList)
{
    // The amount is changed before the search opens, so the query reads the new value: 1234567.89
    // prints as "1.234.567,89", twelve characters.
    Exec(QStringLiteral("UPDATE CLIENTI SET DARE = 1234567.89 WHERE COD_CLI = 1"));
    TRClienti search(nullptr);
    search.Archivio = QStringLiteral("Clienti");
    search.show();
    Choose(search.ComboBox1, QStringLiteral("Nominativo"));
    search.Edit1->setText(QStringLiteral("Rossi"));
    search.BitBtn1Click();
    TQRDialog manager(nullptr);
    const app::ReportJob job = app::OpenReport(16, manager.Contesto());
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // faults found.
    EXPECT_EQ(test::LayoutFaults(pagine), QStringList());
    EXPECT_TRUE(rep::PageText(pagine.pages.front()).contains(QStringLiteral("1.234.567,89")));
}

} // namespace
