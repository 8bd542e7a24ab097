// The report commands of the main window: how each one sets up the report-parameter dialog,
// what reaches the print manager after "&Conferma", nothing after a cancel, the carrier check,
// the export after the sales register, failures, and the dialog sequence of other commands.

#include "DatiFixture.h"

#include "app/Commands.h"
#include "app/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "shell/ReportLaunch.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <set>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace shell {
// Lives in namespace shell because googletest finds PrintTo through the namespace of the
// argument's type. A mismatch in the recorded prints then reads as {144, 1, "Trasporti Veloci"}
// instead of a dump of raw bytes.
void PrintTo(const ReportPrint &print, std::ostream *os)
{
    *os << "{" << print.code << ", " << print.copies << ", \"" << print.carrier.toStdString() << "\"}";
}
} // namespace shell

namespace {

using app::Command;
using shell::ReportPrint;

// Handed to the launches as the window's date, so that what the dialog derives from it does not
// depend on the clock: the customer and supplier register must propose 2008, the year before, and
// the list of inserted articles must show 15/03/2009.
const QDate Today(2009, 3, 15);

// --- What a set-up changed in the dialog ----------------------------------------------------------

QString ListName(const TFImposta &d, const db::Dataset *list)
{
    // Built afresh on each call, because half of the pointers belong to the dialog passed in and
    // the others to the current data module. A list source added to a set-up needs its entry here
    // to be told apart in the expectations.
    const std::pair<const db::Dataset *, const char *> known[] = {
        {d.Table1, "Table1"},           {d.Table2, "Table2"},         {d.Query1, "Query1"},
        {d.Query2, "Query2"},           {Dati->Mastri, "Mastri"},     {Dati->Clienti, "Clienti"},
        {Dati->Fornitori, "Fornitori"}, {Dati->Agenti, "Agenti"},     {Dati->Reparti, "Reparti"},
        {Dati->Posizioni, "Posizioni"}, {Dati->Depositi, "Depositi"}, {Dati->Divise, "Divise"},
    };
    for (const auto &[dataset, name] : known) {
        // Identity of the dataset object decides, not its contents: two datasets over the same
        // table keep different names.
        if (dataset == list) return QString::fromLatin1(name);
    }
    // "-" stands for a box without a list, "?" for a dataset that the table above does not know.
    return list == nullptr ? QStringLiteral("-") : QStringLiteral("?");
}

// Puts the type in front of the value, so that keys which look alike stay distinct: the integer
// zero gives "int:0", an empty string gives "QString:", and a variant never set gives "none".
QString KeyText(const QVariant &key)
{
    if (!key.isValid()) return QStringLiteral("none");
    return QString::fromLatin1(key.typeName()) + QLatin1Char(':') + key.toString();
}

// The dialog's state that callers set, one "component.property=value" line each.
QStringList Describe(const TFImposta &d)
{
    QStringList lines;
    QStringList pages;
    // Only visible tabs are listed, and the current one gets a star: "pages=Data*,Selezione" means
    // two tabs shown with the first one open. A set-up that changes either the tabs or the
    // selection therefore changes this single line.
    for (int i = 0; i < d.PageControl1->count(); ++i) {
        if (!d.PageControl1->isTabVisible(i)) continue;
        pages << d.PageControl1->tabText(i) +
                     (d.PageControl1->currentIndex() == i ? QStringLiteral("*") : QString());
    }
    lines << QStringLiteral("pages=") + pages.join(QLatin1Char(','));
    const auto add = [&lines](const char *name, const char *property, const QString &value) {
        // The three values are passed in one arg call, which replaces the placeholders in a single
        // pass; a percent sign inside a caption or an SQL text is not taken for another
        // placeholder.
        lines << QStringLiteral("%1.%2=%3").arg(QLatin1String(name), QLatin1String(property), value);
    };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto widget = [&](const char *name, const QWidget *w) {
        // isHidden tells whether the widget itself was hidden. isVisible would also depend on its
        // parents: it would be false throughout the designed dialog, which is never shown, and for
        // the widgets on a tab that is not current.
        add(name, "visible", flag(!w->isHidden()));
        // The widget's own state, not the one it takes from a disabled group.
        add(name, "enabled", flag(!w->testAttribute(Qt::WA_ForceDisabled)));
    };
    for (const auto &[name, box] : {std::pair{"GroupBox1", d.GroupBox1}, std::pair{"GroupBox2", d.GroupBox2},
                                    std::pair{"GroupBox3", d.GroupBox3}, std::pair{"GroupBox5", d.GroupBox5},
                                    std::pair{"GroupBox6", d.GroupBox6}}) {
        widget(name, box);
        add(name, "title", box->title());
    }
    // Only this group has its height recorded: the profit and loss commands raise it to 97 when
    // they show Label8 and DBLookupComboBox4.
    add("GroupBox1", "minHeight", QString::number(d.GroupBox1->minimumHeight()));
    for (const auto &[name, box] :
         {std::pair{"CheckBox1", d.CheckBox1}, std::pair{"CheckBox2", d.CheckBox2},
          std::pair{"CheckBox3", d.CheckBox3}, std::pair{"CheckBox4", d.CheckBox4}}) {
        widget(name, box);
        add(name, "text", box->text());
        add(name, "checked", flag(box->isChecked()));
    }
    for (const auto &[name, radio] :
         {std::pair{"RadioButton1", d.RadioButton1}, std::pair{"RadioButton2", d.RadioButton2},
          std::pair{"RadioButton3", d.RadioButton3}, std::pair{"RadioButton4", d.RadioButton4},
          std::pair{"RadioButton5", d.RadioButton5}, std::pair{"RadioButton6", d.RadioButton6},
          std::pair{"RadioButton9", d.RadioButton9}, std::pair{"RadioButton10", d.RadioButton10}}) {
        widget(name, radio);
        add(name, "text", radio->text());
    }
    for (const auto &[name, label] :
         {std::pair{"Label1", d.Label1}, std::pair{"Label2", d.Label2}, std::pair{"Label5", d.Label5},
          std::pair{"Label7", d.Label7}, std::pair{"Label8", d.Label8}}) {
        widget(name, label);
        add(name, "text", label->text());
    }
    for (const auto &[name, edit] :
         {std::pair{"MaskEdit1", d.MaskEdit1}, std::pair{"MaskEdit2", d.MaskEdit2}}) {
        widget(name, edit);
        add(name, "text", edit->text());
    }
    widget("SpinEdit1", d.SpinEdit1);
    add("SpinEdit1", "value", QString::number(d.SpinEdit1->value()));
    widget("DBLookupComboBox2", d.DBLookupComboBox2);
    // This box gives its list and its key without field names, so its lines are written here and
    // not through the lookup helper below.
    add("DBLookupComboBox2", "list", ListName(d, d.DBLookupComboBox2->ListSource()));
    add("DBLookupComboBox2", "key", KeyText(d.DBLookupComboBox2->Value()));
    add("DBLookupComboBox2", "minWidth", QString::number(d.DBLookupComboBox2->minimumWidth()));
    // The box is an auto parameter, so one helper serves every box class that offers these
    // accessors. The list line joins source, key field and shown field, as in
    // "DBLookupComboBox1.list=Table2(Cod_Sub,Sottoconto)"; a change in any of the three shows up
    // as one changed line.
    const auto lookup = [&](const char *name, const auto *box) {
        widget(name, box);
        add(name, "list",
            QStringLiteral("%1(%2,%3)")
                .arg(ListName(d, box->ListSource()), box->KeyField(), box->ListField()));
        add(name, "key", KeyText(box->KeyValue()));
        add(name, "minWidth", QString::number(box->minimumWidth()));
    };
    lookup("DBLookupComboBox1", d.DBLookupComboBox1);
    lookup("DBLookupComboBox3", d.DBLookupComboBox3);
    lookup("DBLookupComboBox4", d.DBLookupComboBox4);
    add("Table1", "active", flag(d.Table1->Active()));
    // The field is read only when there is a current row. The line is therefore missing from the
    // designed dialog and appears as a change once a set-up opens the table, carrying the ledger
    // group the table stands on, for example "Table1.Cod_Mas=902".
    if (d.Table1->Active() && !d.Table1->IsEmpty())
        add("Table1", "Cod_Mas", d.Table1->FieldByName(QStringLiteral("Cod_Mas")).AsString());
    add("Table2", "active", flag(d.Table2->Active()));
    add("Query1", "sql", d.Query1->SQL().join(QLatin1Char(' ')));
    add("Query1", "active", flag(d.Query1->Active()));
    return lines;
}

// The lines of the prepared dialog that differ from the dialog as designed.
QStringList Changes(const QStringList &designed, const QStringList &prepared)
{
    QStringList changed;
    for (const QString &line : prepared) {
        // Whole lines are compared, and each starts with its component and property, so equal
        // values of two components cannot hide a change. The result holds the new values only: a
        // box that gets ticked yields "CheckBox3.checked=1", with no line for the former state.
        if (!designed.contains(line)) changed << line;
    }
    // The order in which Describe visits the components must not matter. The expected lists are
    // sorted the same way by L and Join, and the two are then compared as they are.
    changed.sort();
    return changed;
}

// Holds what a launch needs and what it leaves behind: the owner window that gets minimised, the
// description of an untouched dialog to compare with, and the prints collected by the queued
// managers. The ledger groups, the sub-account and the supplier inserted by SetUp are the codes
// that the expectations below refer to.
class ReportLaunchTest : public test::DatiTest {
protected:
    // The base set-up comes first because it provides the data module used by all the steps after
    // it. The settings table has to be open before SetSetting can edit its row.
    void SetUp() override
    {
        DatiTest::SetUp();
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
        m_dati->OpenAllShared();
        for (int code : {901, 902, 903})
            Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS) VALUES (?, ?)"),
                 {code, QStringLiteral("Mastro %1").arg(code)});
        // FONTE marks the group that holds the customers. The sales register depends on it: a case
        // below sets it to null and gets a warning instead of a print.
        Exec(QStringLiteral(
            "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (904, 'Clienti', 'Clienti')"));
        Exec(QStringLiteral(
            "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (905, 'Fornitori', 'Fornitori')"));
        // The only sub-account inserted here, placed under the current-account group, so that a
        // list limited to group 902 has exactly one entry.
        Exec(QStringLiteral(
            "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (7001, 902, 'Banca')"));
        // Carriers are picked from the suppliers: choosing key 77 must bring this name to the
        // print manager as the carrier.
        Exec(QStringLiteral(
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (77, 'V1', 'Trasporti Veloci')"));
        // Three different groups for three settings, so that the group found in the dialog tells
        // which setting the set-up used: 902 for the entries in transit, 901 for the summary of
        // presentations, 903 for the availability register.
        SetSetting("Conto_Corrente", 902);
        SetSetting("MastroEffetti", 901);
        SetSetting("Conto_Disp", 903);
        // The owner starts shown and in its normal state, which is the state ExpectRestored
        // demands after each launch.
        m_owner.show();
        // Taken after the data and settings above are in place and without any command's set-up.
        // The dialog is a local, so it is gone before a test launches its own; only its
        // description is kept.
        TFImposta designed(nullptr);
        m_designed = Describe(designed);
    }

    void TearDown() override
    {
        // The registries are restored before the base fixture is torn down, so the stub export
        // commands, which capture local counters of a finished test, cannot be called by a later
        // one.
        m_before.Restore();
        DatiTest::TearDown();
    }

public:
    // Public because the preparation steps in the case table are free lambdas, which cannot reach
    // protected members. The value goes through the open dataset as edit, assign and post, and
    // stays in force for the following launches of the same test until it is set again. An invalid
    // variant, as used for CopieBordero, stands for a setting with no value.
    void SetSetting(const char *column, const QVariant &value)
    {
        m_dati->Puntatori->Edit();
        m_dati->Puntatori->FieldByName(QLatin1String(column)).SetValue(value);
        m_dati->Puntatori->Post();
    }

protected:
    // Queues a print manager that records what it received and prints with "&OK" (the codes of
    // this suite have no report: nothing reaches a printer).
    void ExpectManager(ui::ModalDriver &driver, bool withDialog)
    {
        // The handler runs later, inside the launch, when the manager opens; withDialog is
        // therefore captured by value, since the parameter is gone by then. Queue one handler for
        // each expected print, in print order.
        driver.Expect<TQRDialog>([this, withDialog](TQRDialog &manager) {
            EXPECT_TRUE(m_owner.windowState() & Qt::WindowMinimized);
            // The report forms read the parameter dialog: it lives until the manager has closed.
            EXPECT_EQ(FImposta != nullptr, withDialog);
            // Copies are read from the manager's spin box and the carrier from its own field,
            // before the click closes it. A delivery list in three copies is recorded as {66, 3,
            // ""}.
            m_received.push_back({manager.CodiceReport, manager.SpinEdit1->value(), manager.NomeVettore});
            // Leaving through this button counts as printed, which is what allows a command with
            // two codes to go on to the second.
            manager.BitBtn1->click();
        });
    }

    // The state every launch must end in, whether printed, cancelled, refused or failed: window
    // normal, no wait cursor left on the application's stack, and both global form pointers null,
    // so that no later code can reach a closed dialog.
    void ExpectRestored()
    {
        EXPECT_EQ(m_owner.windowState(), Qt::WindowNoState);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(FImposta, nullptr);
        EXPECT_EQ(QRDialog, nullptr);
    }

    // Returns a reference, so an unknown command has to throw: the exception fails the running
    // test at once, where a null would have to be checked by each caller.
    const shell::ReportCommand &Find(Command command)
    {
        const shell::ReportCommand *found = shell::FindReportCommand(command);
        if (found == nullptr) throw std::runtime_error("comando di stampa sconosciuto");
        return *found;
    }

    test::Registrations m_before; // the export command a test registers goes with it
    QWidget m_owner;
    QStringList m_designed;
    std::vector<ReportPrint> m_received;
};

// One launch with its expected outcome. The fields from before onwards have defaults, so a plain
// case stops after its prints. Empty prints together with a refusal text describe a command that
// warns and opens no manager.
struct LaunchCase {
    const char *name;
    Command command;
    QStringList setUp; // what the set-up changes in the dialog; ignored without a dialog
    // Also decides how many managers are queued: one entry, one manager, in this order.
    std::vector<ReportPrint> prints;
    std::function<void(ReportLaunchTest &)> before = {};
    std::function<void(TFImposta &)> choose = {}; // the user's choices before "&Conferma"
    // The exact text of the warning; left empty, the case demands that no message at all appears.
    QString refusal = {};
};

// Decodes as UTF-8 because some captions carry accented letters, such as "Disponibilità". Sorting
// here lets the cases list their lines in any readable order.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    list.sort();
    return list;
}

// The exclusion box starts ticked only when the settings say "N" (not when they are empty).
const QStringList Exclusion = {
    QStringLiteral("CheckBox3.text=Escludi scadenze Riba, Rid etc. e partite regolate"),
    QStringLiteral("CheckBox3.visible=1")};

// Two sorted lists put end to end are not sorted, so the result is sorted again; without that, a
// correct dialog would fail the comparison on order alone.
QStringList Join(QStringList a, const QStringList &b)
{
    a.append(b);
    a.sort();
    return a;
}

// The rows run from top to bottom on one database, and what a row's before step changes stays
// changed. PartiteChiuse goes from untouched to "S", "N" and empty in the schedule rows, and the
// row that removes the customers' group must come after the one in which the sales register
// prints. Mind this when moving or inserting rows.
std::vector<LaunchCase> Cases()
{
    using C = Command;
    // Shared by the commands that ask for a sub-account: Table1 stands on the group and Table2
    // supplies the entries of the box. Each command adds its own group code and title.
    const QStringList subAccounts = L({"pages=Data*,Selezione", "Table1.active=1", "Table2.active=1",
                                       "DBLookupComboBox1.list=Table2(Cod_Sub,Sottoconto)"});
    const QStringList partner =
        L({"pages=Avanzate*", "RadioButton3.visible=0", "RadioButton4.visible=0", "RadioButton5.visible=0",
           "RadioButton6.visible=0", "DBLookupComboBox2.minWidth=255", "CheckBox2.visible=1",
           "GroupBox3.enabled=1"});
    const QStringList costCentre =
        L({"GroupBox1.minHeight=97", "Label8.visible=1", "DBLookupComboBox4.visible=1"});
    // The box is offered but not ticked, hence no "checked" line. Left so, the closing statistics
    // print 126 alone; with the tick step below they print 126 and then 127.
    const QStringList statistics =
        L({"CheckBox3.text=Stampa rapporto statistico presenze", "CheckBox3.visible=1"});
    const auto tick = [](TFImposta &d) { d.CheckBox3->setChecked(true); };
    // The second radio button selects another report code for the same command: the customers'
    // schedule prints 31 as it opens and 80 with this choice.
    const auto byName = [](TFImposta &d) { d.RadioButton10->setChecked(true); };
    return {
        {"ScadenzeClienti",
         C::ScadenzeClienti,
         Join(Exclusion, L({"CheckBox4.text=Visualizza solamente partite a debito", "CheckBox4.visible=1",
                            "GroupBox5.visible=1"})),
         {{31, 1, {}}}},
        {"ScadenzeClientiNominativo",
         C::ScadenzeClienti,
         L({"CheckBox3.text=Escludi scadenze Riba, Rid etc. e partite regolate", "CheckBox3.visible=1",
            "CheckBox4.text=Visualizza solamente partite a debito", "CheckBox4.visible=1",
            "GroupBox5.visible=1"}),
         {{80, 1, {}}},
         [](ReportLaunchTest &t) { t.SetSetting("PartiteChiuse", QStringLiteral("S")); },
         byName},
        {"ScadenzeFornitori",
         C::ScadenzeFornitori,
         Join(Exclusion, L({"GroupBox5.visible=1", "CheckBox3.checked=1"})),
         {{81, 1, {}}},
         [](ReportLaunchTest &t) { t.SetSetting("PartiteChiuse", QStringLiteral("N")); },
         byName},
        {"ScadenzeAgenti",
         C::ScadenzeAgenti,
         Join(Exclusion, L({"GroupBox5.visible=1", "pages=Data*,Selezione", "GroupBox2.title= Agente ",
                            "Query1.sql=select cod_cli,nominativo from agenti order by nominativo",
                            "Query1.active=1", "DBLookupComboBox1.list=Query1(Cod_Cli,Nominativo)"})),
         {{44, 1, {}}},
         [](ReportLaunchTest &t) { t.SetSetting("PartiteChiuse", QString()); }},
        {"PartiteViaggianti",
         C::PartiteViaggianti,
         Join(subAccounts, L({"GroupBox2.title= Sottoconto ", "Table1.Cod_Mas=902", "GroupBox6.visible=1"})),
         {{43, 1, {}}}},
        {"SituazioneFidi", C::SituazioneFidi, {}, {{85, 1, {}}}},
        {"RiepilogoPresentazioni",
         C::RiepilogoPresentazioni,
         Join(subAccounts, L({"GroupBox2.title= Sottoconto ", "Table1.Cod_Mas=901"})),
         {{141, 1, {}}}},
        {"GiornalePrimanota", C::GiornalePrimanota, {}, {{30, 1, {}}}},
        {"RegistroDisponibilita",
         C::RegistroDisponibilita,
         Join(subAccounts,
              L({"GroupBox2.title= Sottoconto Disponibilità ", "Table1.Cod_Mas=903",
                 "GroupBox6.title= Movimenti del Mastro ", "GroupBox6.visible=1",
                 "DBLookupComboBox3.list=Mastri(Cod_Mas,Des_Mas)", "DBLookupComboBox3.key=int:0"})),
         {{29, 1, {}}}},
        {"RegistroVendite", C::RegistroVendite, {}, {{111, 1, {}}}},
        {"RegistroAcquisti", C::RegistroAcquisti, {}, {{112, 1, {}}}},
        {"RegistroCorrispettivi", C::RegistroCorrispettivi, {}, {{110, 1, {}}}},
        // Without the customers' group the sales register says so, and prints nothing.
        {"RegistroVenditeSenzaMastro",
         C::RegistroVendite,
         {},
         {},
         [](ReportLaunchTest &) {
             // Takes the customers' mark off group 904. The parameter dialog is still expected and
             // confirmed; what must not follow is the print manager.
             Dati->Database2->ExecSQL(QStringLiteral("UPDATE MASTRI SET FONTE = NULL WHERE COD_MAS = 904"));
         },
         {},
         QStringLiteral("Il mastro clienti non è stato definito!")},
        {"ContoEconomicoRegistrazione", C::ContoEconomicoRegistrazione, costCentre, {{45, 1, {}}}},
        {"ContoEconomicoRiferimento", C::ContoEconomicoRiferimento, costCentre, {{54, 1, {}}}},
        {"StatisticheDocumenti",
         C::StatisticheDocumenti,
         L({"RadioButton9.text=Clienti", "RadioButton10.text=Fornitori", "GroupBox5.visible=1"}),
         {{84, 1, {}}}},
        {"StatisticheChiusure", C::StatisticheChiusure, statistics, {{126, 1, {}}}},
        {"StatisticheChiusurePresenze",
         C::StatisticheChiusure,
         statistics,
         {{126, 1, {}}, {127, 1, {}}},
         {},
         tick},
        {"StatisticheOperatori", C::StatisticheOperatori, statistics, {{148, 1, {}}, {149, 1, {}}}, {}, tick},
        {"RegistroClientiFornitori",
         C::RegistroClientiFornitori,
         L({"pages=Avanzate*", "RadioButton3.visible=0", "RadioButton4.visible=0", "Label7.visible=1",
            "SpinEdit1.visible=1", "SpinEdit1.value=2008", "Label5.visible=0", "DBLookupComboBox2.visible=0",
            "GroupBox3.enabled=1"}),
         {{158, 1, {}}}},
        {"ListaArticoliInseriti",
         C::ListaArticoliInseriti,
         L({"RadioButton1.visible=0", "RadioButton2.visible=0", "Label2.enabled=1", "MaskEdit1.enabled=1",
            "MaskEdit1.text=15/03/2009", "Label1.visible=0", "MaskEdit2.visible=0"}),
         {{52, 1, {}}}},
        {"DisponibilitaImpegnativi", C::DisponibilitaImpegnativi, {}, {{67, 1, {}}}},
        {"GiacenzeContoDeposito",
         C::GiacenzeContoDeposito,
         Join(partner, L({"Label5.text=Depositario"})),
         {{101, 1, {}}}},
        {"SituazioneCauzioni",
         C::SituazioneCauzioni,
         Join(partner, L({"Label5.text=Cliente"})),
         {{102, 1, {}}}},
        {"VenditeAgenti",
         C::VenditeAgenti,
         L({"pages=Data*,Selezione", "Table1.active=1", "Table1.Cod_Mas=901", "GroupBox6.title= Reparto ",
            "GroupBox6.visible=1", "DBLookupComboBox3.list=Reparti(Cod_Rep,Des_Rep)",
            "DBLookupComboBox3.key=int:0", "GroupBox2.title= Agente ",
            "DBLookupComboBox1.list=Agenti(Cod_Cli,Nominativo)",
            "CheckBox3.text=Visualizza riepilogo documenti", "CheckBox3.checked=1", "CheckBox3.visible=1",
            "CheckBox4.visible=1"}),
         {{136, 1, {}}}},
        {"VenditeOperatori", C::VenditeOperatori, L({"CheckBox4.visible=1"}), {{155, 1, {}}}},
        {"RiepilogoLotti", C::RiepilogoLotti, {}, {{143, 1, {}}}},
        {"DocumentiDaFatturare", C::DocumentiDaFatturare, L({"GroupBox5.visible=1"}), {{88, 1, {}}}},
        {"BorderoVettore",
         C::BorderoVettore,
         L({"pages=Data e Ora*,Selezione", "GroupBox2.title= Vettore ",
            "DBLookupComboBox1.list=Fornitori(Cod_Cli,Nominativo)"}),
         {{66, 3, {}}, {144, 1, QStringLiteral("Trasporti Veloci")}},
         [](ReportLaunchTest &t) { t.SetSetting("CopieBordero", 3); },
         [](TFImposta &d) { d.DBLookupComboBox1->SetKeyValue(77); }},
        {"BorderoVettoreCopieNonImpostate",
         C::BorderoVettore,
         L({"pages=Data e Ora*,Selezione", "GroupBox2.title= Vettore ",
            "DBLookupComboBox1.list=Fornitori(Cod_Cli,Nominativo)"}),
         {{66, 1, {}}, {144, 1, QStringLiteral("Trasporti Veloci")}},
         [](ReportLaunchTest &t) { t.SetSetting("CopieBordero", QVariant()); },
         [](TFImposta &d) { d.DBLookupComboBox1->SetKeyValue(77); }},
        {"BorderoSenzaVettore",
         C::BorderoVettore,
         L({"pages=Data e Ora*,Selezione", "GroupBox2.title= Vettore ",
            "DBLookupComboBox1.list=Fornitori(Cod_Cli,Nominativo)"}),
         {},
         {},
         {},
         QStringLiteral("Non è stato selezionato il vettore !")},
        {"ArriviMagazzino", C::ArriviMagazzino, {}, {{107, 1, {}}}},
        {"CartaIntestata", C::CartaIntestata, {}, {{56, 1, {}}}},
        {"Busta",
         C::Busta,
         L({"pages=Avanzate*", "CheckBox2.text=Stampa intestazione e logo azienda", "CheckBox2.checked=1",
            "CheckBox2.visible=1"}),
         {{58, 1, {}}}},
        {"FrontespizioFax", C::FrontespizioFax, L({"pages=Avanzate*"}), {{57, 1, {}}}},
        {"LayoutDocumenti", C::LayoutDocumenti, {}, {{51, 1, {}}}},
        {"RiepilogoLibriAdottati",
         C::RiepilogoLibriAdottati,
         L({"pages=Selezione*", "GroupBox2.title= Casa Editrice ",
            "DBLookupComboBox1.list=Query1(Cod_Edi,Editore)",
            "DBLookupComboBox1.key=QString:", "Query1.active=1"}),
         {{116, 1, {}}}},
        {"RiepilogoCreditiClienti",
         C::RiepilogoCreditiClienti,
         L({"pages=Selezione*", "GroupBox2.title=Categoria Cliente",
            "DBLookupComboBox1.list=Posizioni(Cod_Pos,Posizione)"}),
         {{129, 1, {}}}},
    };
}

// Every report command: the dialog after its set-up, and what the print manager receives after
// "&Conferma".
TEST_F(ReportLaunchTest, EachCommandSetsUpItsDialogAndPrintsItsCodes)
{
    // A set, because several rows may exercise the same command in different states, and each
    // command must count once.
    std::set<Command> covered;
    for (const LaunchCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        const shell::ReportCommand &command = Find(c.command);
        covered.insert(c.command);
        // Has to precede the launch, since the settings it writes are read while the dialog is
        // being prepared.
        if (c.before) c.before(*this);
        // Earlier rows have left their prints here; without clearing, the comparison below would
        // see them too.
        m_received.clear();
        // Script and driver are new for each row, so messages and unanswered expectations cannot
        // leak into the next one.
        ui::DialogScript script;
        ui::ModalDriver driver;
        // Expecting a dialog from a command that has none would leave an entry in the queue and
        // fail the Pending check.
        if (command.withDialog) {
            driver.Expect<TFImposta>([&](TFImposta &d) {
                EXPECT_EQ(d.parentWidget(), &m_owner);
                // The comparison comes before the user's choices, so that it sees the set-up
                // alone; a box ticked by the case would otherwise count as a change made by the
                // command.
                EXPECT_EQ(Changes(m_designed, Describe(d)), c.setUp);
                if (c.choose) c.choose(d);
                d.Button1->click();
            });
        }
        for (size_t i = 0; i < c.prints.size(); ++i)
            ExpectManager(driver, command.withDialog);
        // Returns only when all the modal forms are closed, so the queued handlers have run and
        // may refer to the locals of this pass.
        shell::LaunchReport(&m_owner, command, Today);
        EXPECT_EQ(m_received, c.prints);
        // Zero proves that each queued form really opened. Without it, a command that printed too
        // little could pass wherever the recorded prints are not compared.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(script.Texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        }
        ExpectRestored();
    }
    // Find accepts only commands of the real table, so equal sizes mean that none is left without
    // a case. A command added to the table fails here until it gets its row.
    EXPECT_EQ(covered.size(), shell::ReportCommands().size());
    // The fixed number also catches a command that disappears from the table together with its
    // row, which the comparison above would let through.
    EXPECT_EQ(shell::ReportCommands().size(), 33u);
}

// The account or subject of a report is a code field in the shown dialog: a name typed and
// Enter (which confirms the dialog) gives the carrier to the delivery notes, and a sub-account
// chosen from the F4 list, among those of the group the command set up, reaches the report forms.
TEST_F(ReportLaunchTest, TheSubjectIsTypedOrChosenFromTheListInTheShownDialog)
{
    // A sub-account of another group, there to be left out: if the list ignored the group chosen
    // by the set-up, it would show two entries.
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (7002, 901, 'Effetti')"));
    SetSetting("CopieBordero", 1);
    {
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([](TFImposta &d) {
            QLineEdit *code = d.DBLookupComboBox1->CodeEdit();
            code->setFocus();
            // A part of the name is enough: "Trasp" resolves to supplier 77. No button is clicked
            // in this handler, so the Return that follows must both settle the code and confirm
            // the dialog.
            QTest::keyClicks(code, QStringLiteral("Trasp"));
            QTest::keyClick(code, Qt::Key_Return);
        });
        // Two managers, one for the delivery list and one for the parcel labels; only the second
        // is given the carrier's name.
        ExpectManager(driver, true);
        ExpectManager(driver, true);
        shell::LaunchReport(&m_owner, Find(Command::BorderoVettore), Today);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(m_received,
                  (std::vector<ReportPrint>{{66, 1, {}}, {144, 1, QStringLiteral("Trasporti Veloci")}}));
    }
    m_received.clear();
    {
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([](TFImposta &d) {
            QLineEdit *code = d.DBLookupComboBox1->CodeEdit();
            code->setFocus();
            QTest::keyClick(code, Qt::Key_F4);
            QListWidget *list = d.DBLookupComboBox1->List();
            ASSERT_NE(list, nullptr);
            // Only the sub-accounts of the current-account group (902), not 7002 of group 901.
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("Banca  (7001)"));
            // Return in the list takes the highlighted entry and fills the field but leaves the
            // dialog open, which is why the confirm button is still clicked afterwards.
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_EQ(d.DBLookupComboBox1->Text(), QStringLiteral("Banca"));
            d.Button1->click();
        });
        int conto = 0;
        driver.Expect<TQRDialog>([&conto](TQRDialog &manager) {
            // Read through the global pointer while the manager is open, the same way the report
            // forms get their parameters. Key 7001 here shows that the choice survived the
            // confirmation.
            conto = FImposta->DBLookupComboBox1->KeyValue().toInt();
            // Leaving without printing is enough, as this command has a single code and the key
            // has already been taken.
            manager.BitBtn3->click();
        });
        shell::LaunchReport(&m_owner, Find(Command::PartiteViaggianti), Today);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(conto, 7001);
    }
    ExpectRestored();
}

// The availability register and the agents' sales point the currency box at the ledger groups or
// the departments: a company whose currency is "EUR" (every new one) opens them and prints, with
// no group chosen. Before, the currency code was read as a code of those lists: "'EUR' non è un
// numero intero valido", and no dialog.
TEST_F(ReportLaunchTest, ReportsThatRepointTheCurrencyBoxOpenWithTheCompanyCurrencySet)
{
    SetSetting("Divisa", QStringLiteral("EUR"));
    // The two commands point the box at different lists, the ledger groups and the departments, so
    // each needs its own launch.
    for (const auto &[command, code] :
         {std::pair{Command::RegistroDisponibilita, 29}, {Command::VenditeAgenti, 136}}) {
        SCOPED_TRACE(code);
        m_received.clear();
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([](TFImposta &d) {
            EXPECT_EQ(d.DBLookupComboBox3->KeyValue().toInt(), 0);
            d.Button1->click();
        });
        ExpectManager(driver, true);
        shell::LaunchReport(&m_owner, Find(command), Today);
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(driver.Pending(), 0);
        // Stops here when nothing was printed, because front on an empty vector is undefined.
        ASSERT_FALSE(m_received.empty());
        EXPECT_EQ(m_received.front().code, code);
        ExpectRestored();
    }
}

// Cancelling the dialog prints nothing and leaves the window as it was.
TEST_F(ReportLaunchTest, CancelPrintsNothing)
{
    for (const shell::ReportCommand &command : shell::ReportCommands()) {
        if (!command.withDialog) continue;
        SCOPED_TRACE(command.handler);
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([&](TFImposta &d) {
            // With LaunchReport the window stays as it is while the parameters are asked for; it
            // is minimised only for the print manager.
            EXPECT_EQ(m_owner.windowState(), Qt::WindowNoState);
            d.Button2->click();
        });
        shell::LaunchReport(&m_owner, command, Today);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFImposta")});
        EXPECT_TRUE(script.Shown().empty());
        ExpectRestored();
    }
}

// The sales register is followed by the accounting export when the settings ask for it, and
// only after a confirmed dialog; the export still finds the dialog.
TEST_F(ReportLaunchTest, SalesRegisterExportFollowsAConfirmedPrint)
{
    int exports = 0;
    // Replaces the real export with one that counts its calls and returns a plain dialog, which
    // the launch then shows as a modal form owned by the window.
    app::CommandRegistry::Instance().Register(Command::EsportazioneRegistroVendite,
                                              {[&exports](QWidget *owner) {
                                                   EXPECT_NE(FImposta, nullptr);
                                                   ++exports;
                                                   auto *form = new QDialog(owner);
                                                   // The driver lists shown forms by class, and this
                                                   // stub is a bare QDialog; the object name is what
                                                   // lets the handler below recognise it as the
                                                   // export's form.
                                                   form->setObjectName(QStringLiteral("TFSispac"));
                                                   return form;
                                               },
                                               {},
                                               {},
                                               {},
                                               {}});
    const shell::ReportCommand &registro = Find(Command::RegistroVendite);
    struct Run {
        const char *creaFileRv;
        bool confirm;
        QStringList shown;
    };
    // Both conditions are needed, the setting and the confirmation: each of the last two runs
    // takes one of them away and must end without the export.
    const Run runs[] = {
        {"S", true, {"TFImposta", "TQRDialog", "QDialog"}},
        {"S", false, {"TFImposta"}},
        {"N", true, {"TFImposta", "TQRDialog"}},
    };
    // A running total, like the counter it is compared with: it becomes 1 in the first run and has
    // to stay 1 in the other two.
    int expectedExports = 0;
    for (const Run &run : runs) {
        SCOPED_TRACE(std::string(run.creaFileRv) + (run.confirm ? " conferma" : " annulla"));
        SetSetting("CreaFileRv", QString::fromLatin1(run.creaFileRv));
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([&](TFImposta &d) { (run.confirm ? d.Button1 : d.Button2)->click(); });
        if (run.confirm) ExpectManager(driver, true);
        // Three forms means that the export is due. Its handler is queued last, after the dialog
        // and the manager, because the driver serves the forms in order.
        if (run.shown.size() == 3) {
            ++expectedExports;
            driver.Then([this](QDialog &form) {
                EXPECT_EQ(form.objectName(), QStringLiteral("TFSispac"));
                EXPECT_EQ(form.parentWidget(), &m_owner);
            });
        }
        shell::LaunchReport(&m_owner, registro, Today);
        EXPECT_EQ(driver.ShownForms(), run.shown);
        EXPECT_EQ(exports, expectedExports);
        ExpectRestored();
    }
}

// A print that did not happen ends the command: after the delivery list's manager is left by
// "&Annulla", Esc or its close box, or the list could not be made (a pick-up date that is no
// date), the parcel labels of whatever run came before are not printed, and the sales register
// left unprinted is not followed by its export.
TEST_F(ReportLaunchTest, APrintThatDidNotHappenEndsTheCommand)
{
    int exports = 0;
    app::CommandRegistry::Instance().Register(Command::EsportazioneRegistroVendite,
                                              {[&exports](QWidget *owner) {
                                                   ++exports;
                                                   return new QDialog(owner);
                                               },
                                               {},
                                               {},
                                               {},
                                               {}});
    // The export is switched on deliberately; otherwise its absence would prove nothing about the
    // unfinished print.
    SetSetting("CreaFileRv", QStringLiteral("S"));
    SetSetting("CopieBordero", 1);
    // Three ways out of the manager that must have the same effect. Each is tried with both
    // commands, giving six launches.
    const std::pair<const char *, std::function<void(TQRDialog &)>> leaves[] = {
        {"Annulla", [](TQRDialog &manager) { manager.BitBtn3->click(); }},
        {"Esc", [](TQRDialog &manager) { QTest::keyClick(&manager, Qt::Key_Escape); }},
        {"close box", [](TQRDialog &manager) { test::PressCloseBox(manager); }},
    };
    for (const auto &[name, leave] : leaves) {
        SCOPED_TRACE(name);
        for (Command command : {Command::BorderoVettore, Command::RegistroVendite}) {
            ui::DialogScript script;
            ui::ModalDriver driver;
            driver.Expect<TFImposta>([command](TFImposta &d) {
                // The delivery notes need a carrier: without one the command would stop at its
                // warning and never reach the manager under test.
                if (command == Command::BorderoVettore) d.DBLookupComboBox1->SetKeyValue(77);
                d.Button1->click();
            });
            QList<int> shown;
            // Only one manager is queued. When the print is confirmed, the delivery notes open a
            // second one and the sales register goes on to the export, so a single form after the
            // dialog shows that the command ended there.
            driver.Expect<TQRDialog>([&](TQRDialog &manager) {
                shown << manager.CodiceReport;
                leave(manager);
            });
            shell::LaunchReport(&m_owner, Find(command), Today);
            EXPECT_EQ(shown.size(), 1);
            EXPECT_EQ(driver.ShownForms().size(), 2) << driver.ShownForms().join(u' ').toStdString();
            ExpectRestored();
        }
    }
    EXPECT_EQ(exports, 0);

    // The delivery list that cannot be made: its reason, and no manager at all.
    test::ScopedRegistrations registrations;
    // Replaces the delivery list with one that fails while its job is being built, before there is
    // anything for a manager to show. The scoped registrations above take it out again when the
    // test ends.
    app::RegisterReport(66, [](const app::ReportContext &) -> app::ReportJob {
        throw db::Error(QStringLiteral("'32/13/2026' non è una data valida"));
    });
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &d) {
        d.DBLookupComboBox1->SetKeyValue(77);
        d.Button1->click();
    });
    shell::LaunchReport(&m_owner, Find(Command::BorderoVettore), Today);
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFImposta")});
    // Exactly one message, and an assertion that stops the test, since the next line reads the
    // first element.
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_TRUE(script.Texts().front().contains(QStringLiteral("'32/13/2026' non è una data valida")));
    ExpectRestored();
}

// A print that fails stops the command: its error is shown once the window, the cursor and the
// dialog are back, and the second code is not printed.
TEST_F(ReportLaunchTest, AFailingPrintStopsTheCommand)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &d) {
        // Ticking the box makes this a command of two codes, 126 and 127. Only one manager is
        // queued, so a second one would show up in the list of forms.
        d.CheckBox3->setChecked(true);
        d.Button1->click();
    });
    // The exception leaves the manager's handler during the launch and must be turned into a
    // message there, not reach the test.
    driver.Expect<TQRDialog>([](TQRDialog &) { throw std::runtime_error("Stampante non disponibile"); });
    shell::LaunchReport(&m_owner, Find(Command::StatisticheChiusure), Today);
    EXPECT_EQ(driver.ShownForms(), (QStringList{QStringLiteral("TFImposta"), QStringLiteral("TQRDialog")}));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Last().text.contains(QStringLiteral("Stampante non disponibile")));
    ExpectRestored();
}

// The dialog sequence of a command that does not print ("Ordini Evasi"): the window minimised
// from the start, the action only after "&Conferma", everything back in every case.
TEST_F(ReportLaunchTest, ParameterSequenceRunsItsActionOnlyWhenConfirmed)
{
    // Cancel and confirm go through the same sequence and the same final check; only the number of
    // actions differs, 0 and then 1.
    for (bool confirm : {false, true}) {
        int actions = 0;
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([&](TFImposta &d) {
            EXPECT_TRUE(m_owner.windowState() & Qt::WindowMinimized);
            (confirm ? d.Button1 : d.Button2)->click();
        });
        shell::RunWithParameters(&m_owner, {}, [&](TFImposta &d) {
            // The action gets the very dialog the global points to, still alive, so code that uses
            // either sees the same choices.
            EXPECT_EQ(FImposta, &d);
            ++actions;
        });
        EXPECT_EQ(actions, confirm ? 1 : 0);
        ExpectRestored();
    }
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &d) { d.Button1->click(); });
    // The action throws after the confirmation. The call must still return normally, with one
    // message shown and the window, cursor and global pointers back as before.
    shell::RunWithParameters(&m_owner, {},
                             [](TFImposta &) { throw std::runtime_error("Sito non raggiungibile"); });
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Last().text.contains(QStringLiteral("Sito non raggiungibile")));
    ExpectRestored();
}

} // namespace
