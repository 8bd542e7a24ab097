/*
 * Edits the merchandise departments in a tabbed form, with their sub-families as a detail table
 * and the record list on a page of its own. The base class supplies the main table, the grid, the
 * navigator and the record editor; the code here fills them with fields, pages and callbacks. The
 * page shown is the form's state: it decides which table the navigator drives, whether the
 * editor's guard is active and whether the list counts as visible. The shared VAT and sub-account
 * tables are opened before the pages that look values up in them are built.
 */
#include "masterdata/Reparti.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/WarehouseCodes.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The instance built last, or null when that one has been destroyed.
TFReparti *FReparti = nullptr;

namespace {

QGroupBox *LookupGroup(const QString &title, QWidget *box, QWidget *parent)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(box);
    return ui::Group(title, layout, parent);
}

} // namespace

// Runs once, from the constructor, when Reparti already points to the base class's table. Fields
// and rules come first, then the detail table, then the pages bound to both.
void TFReparti::BuildUi()
{
    Reparti->AddField(QStringLiteral("ID_REP")).SetDisplayLabel(QStringLiteral("Codice"));
    Reparti->AddField(QStringLiteral("DES_REP")).SetDisplayLabel(QStringLiteral("Famiglia"));
    Reparti->AddField(QStringLiteral("SOTTOREPARTO")).SetDisplayLabel(QStringLiteral("Reparto"));
    Reparti->AddField(QStringLiteral("FAMIGLIA")).SetDisplayLabel(QStringLiteral("Dettagli"));
    masterdata::InstallRepartiRules(*Reparti, Dati->Iva);

    SubFamiglie = new db::Table(Dati->Database2, QStringLiteral("SUBFAMIGLIE"), this);
    SubFamiglie->SetIndexFieldNames(QStringLiteral("COD_REP;ID_SUB"));
    // Ties the sub-families to the current department, so moving in Reparti changes the rows
    // shown. The index starts with the linking field COD_REP, and within a department the rows
    // follow ID_SUB.
    SubFamiglie->SetMasterFields(Reparti, QStringLiteral("COD_REP"));
    // The link to the department is required but hidden: the grid on the second page shows just
    // the code and the name.
    SubFamiglie->AddField(QStringLiteral("COD_REP")).SetRequired(true).SetVisible(false);
    SubFamiglie->AddField(QStringLiteral("ID_SUB"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Codice"));
    SubFamiglie->AddField(QStringLiteral("SUBFAMIGLIA")).SetDisplayLabel(QStringLiteral("SubFamiglia"));

    // Page "Generale": the department.
    TabGenerale = new QWidget;
    auto *generale = new QGridLayout(TabGenerale);
    generale->setColumnStretch(1, 1);
    DBEdit1 = new ui::DBEdit(Reparti, QStringLiteral("ID_REP"), TabGenerale);
    DBEdit1->setMaximumWidth(100);
    ui::AddLabelled(generale, 0, 0, QStringLiteral("Cod.Rep."), DBEdit1);
    ui::AddLabelled(generale, 1, 0, QStringLiteral("Famiglia"),
                    new ui::DBEdit(Reparti, QStringLiteral("DES_REP"), TabGenerale));
    ui::AddLabelled(generale, 2, 0, QStringLiteral("Reparto"),
                    new ui::DBEdit(Reparti, QStringLiteral("SOTTOREPARTO"), TabGenerale));
    ui::AddLabelled(generale, 3, 0, QStringLiteral("Dettagli"),
                    new ui::DBEdit(Reparti, QStringLiteral("FAMIGLIA"), TabGenerale));
    DBLookupComboBox1 = new ui::DBLookupCombo(TabGenerale);
    DBLookupComboBox1->SetField(Reparti, QStringLiteral("COD_IVA"));
    // The box stores COD_IVA in the department and shows DES_IVA to the user.
    DBLookupComboBox1->SetList(Dati->Iva, QStringLiteral("COD_IVA"), QStringLiteral("DES_IVA"));
    ui::AddLabelled(generale, 4, 0, QStringLiteral("Codice Iva"), DBLookupComboBox1);

    // Addresses of the members, so that the loop below can fill them. The three arrays run in
    // parallel: entry 2 is DBLookupComboBox4, field VEND_NOTA, the taxable sales account.
    ui::DBCodeField **boxes[] = {&DBLookupComboBox2, &DBLookupComboBox3, &DBLookupComboBox4,
                                 &DBLookupComboBox5};
    const char *fields[] = {"ACQ_NOTA", "ACQ_IVA", "VEND_NOTA", "VEND_IVA"};
    const char *titles[] = {"Sottoconto Imponibile Acquisto", "Sottoconto Imposta Acquisto",
                            "Sottoconto Imponibile Vendita", "Sottoconto Imposta Vendita"};
    auto *accounts = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        // A sub-account typed by code or name, or picked from the list (F4, Alt+Down).
        auto *box = new ui::DBCodeField(TabGenerale);
        box->SetField(Reparti, QLatin1String(fields[i]));
        box->SetLookup(Dati->Sottoconti, QStringLiteral("SOTTOCONTI"), QStringLiteral("COD_SUB"),
                       QStringLiteral("SOTTOCONTO"));
        *boxes[i] = box;
        // Delete in a sub-account puts the department in edit and clears the account.
        Editor()->ClearOnDelete(box->CodeEdit(), {QLatin1String(fields[i])});
        // Row i % 2 and column i / 2 put the two purchase accounts in the left column (0 and 1)
        // and the two sales accounts in the right one (2 and 3), with the taxable account above
        // the tax.
        accounts->addWidget(LookupGroup(QString::fromUtf8(titles[i]), box, TabGenerale), i % 2, i / 2);
    }
    generale->addLayout(accounts, 5, 0, 1, 2);
    generale->addWidget(new ui::DBCheckBox(QStringLiteral("Registro cespiti"), Reparti,
                                           QStringLiteral("CESPITI"), TabGenerale),
                        6, 0, 1, 2);
    generale->addWidget(new ui::DBCheckBox(QStringLiteral("Costi e spese accessorie"), Reparti,
                                           QStringLiteral("SPESE"), TabGenerale),
                        7, 0, 1, 2);
    generale->addWidget(
        new ui::DBCheckBox(QStringLiteral("Non inserire nel riepilogo statistico del venduto"), Reparti,
                           QStringLiteral("ESCLUDI"), TabGenerale),
        8, 0, 1, 2);
    generale->setRowStretch(9, 1);

    // Page "SubFamiglie": the department above the grid of its sub-families.
    TabSubFamiglie = new QWidget;
    auto *sub = new QGridLayout(TabSubFamiglie);
    sub->setColumnStretch(1, 1);
    ui::AddLabelled(sub, 0, 0, QStringLiteral("Famiglia"),
                    new ui::DBText(Reparti, QStringLiteral("DES_REP"), TabSubFamiglie));
    ui::AddLabelled(sub, 1, 0, QStringLiteral("Reparto"),
                    new ui::DBText(Reparti, QStringLiteral("SOTTOREPARTO"), TabSubFamiglie));
    DBGrid2 = new ui::DBGrid(TabSubFamiglie);
    DBGrid2->SetDataset(SubFamiglie);
    DBGrid2->SetEditable(true);
    DBGrid2->SetColumns({{QStringLiteral("ID_SUB"), {}}, {QStringLiteral("SUBFAMIGLIA"), {}}});
    sub->addWidget(DBGrid2, 2, 0, 1, 2);
    sub->setRowStretch(2, 1);

    // Page "Elenco": the list, which takes the frame's grid and "&Ritorna".
    TabElenco = new QWidget;
    auto *elenco = new QVBoxLayout(TabElenco);
    // The grid and the button were made by the base class; adding them to this layout moves them
    // onto the page.
    elenco->addWidget(DBGrid1, 1);
    elenco->addLayout(ui::ButtonRow({Button1}));
    DBGrid1->SetColumns({{QStringLiteral("ID_REP"), QStringLiteral("Codice")},
                         {QStringLiteral("DES_REP"), QStringLiteral("Famiglia")},
                         {QStringLiteral("SOTTOREPARTO"), QStringLiteral("Reparto")},
                         {QStringLiteral("FAMIGLIA"), QStringLiteral("Dettagli")}});

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->addTab(TabGenerale, QStringLiteral("Generale"));
    PageControl1->addTab(TabSubFamiglie, QStringLiteral("SubFamiglie"));
    PageControl1->addTab(TabElenco, QStringLiteral("Elenco"));
    RecordLayout()->setContentsMargins(0, 0, 0, 0);
    RecordLayout()->addWidget(PageControl1, 0, 0, 1, 2);
    // Connected after the pages are added, because the first addTab already signals a change of
    // page.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFReparti::PageControl1Change);
}

// Reparti is another name for the base class's table, not a second one. Everything the editor
// needs, from the detail table to the callbacks, is set before FormCreate is called.
TFReparti::TFReparti(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("REPARTI"), QStringLiteral("Reparti Merceologici"), 7),
      Reparti(Tabella())
{
    TDati::OpenShared(Dati->Iva);
    TDati::OpenShared(Dati->Sottoconti);
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    // The sub-families are declared to the editor as a detail of the department it edits.
    editor->AddDetail(SubFamiglie);
    editor->SetFocusField(DBEdit1);
    // True while "Generale" is in front; on the sub-family page and on the list it is false.
    editor->GuardActive = [this] { return PageControl1->currentWidget() == TabGenerale; };
    // Refreshes the shared department query that other windows pick from, which is a different
    // dataset from this form's table.
    editor->RefreshShared = [] { TDati::RefreshQuery(Dati->Reparti); };
    FormCreate();
    FReparti = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFReparti::~TFReparti()
{
    // Another instance may have taken the pointer since; it is cleared only if it still refers to
    // this one.
    if (FReparti == this) FReparti = nullptr;
}

// The navigator works on the sub-families while their page is in front and on the departments
// otherwise, the list page included.
void TFReparti::PageControl1Change()
{
    DBNavigator1->SetDataset(PageControl1->currentWidget() == TabSubFamiglie ? SubFamiglie : Reparti);
}

// Changing page also runs PageControl1Change, which gives the navigator back to Reparti if it was
// on the sub-families.
void TFReparti::ShowListPanel()
{
    PageControl1->setCurrentWidget(TabElenco);
    Button1->setFocus();
}

// Goes back to "Generale" whichever page was open before the list.
void TFReparti::HideListPanel()
{
    PageControl1->setCurrentWidget(TabGenerale);
}

// Read from the current page and not from a flag, so a list opened by clicking its tab counts as
// well.
bool TFReparti::ListPanelVisible() const
{
    return PageControl1->currentWidget() == TabElenco;
}
