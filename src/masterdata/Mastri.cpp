/*
 * Edits the MASTRI table through the record and list panels inherited from TFCodeTable, adding the
 * fields, the controls and a second list view. The constructor builds the controls before it sets
 * up the editor and runs FormCreate. The list grid shows either the MASTRI rows or the Sottoconti
 * of the current one, and AggiornaVista makes that choice from the radio buttons. Printing
 * switches the index order of the same dataset that the panels use.
 */
#include "masterdata/Mastri.h"

#include "app/Dati.h"
#include "masterdata/BookkeepingCodes.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

// The form built last, or null once that one is destroyed.
TFMastri *FMastri = nullptr;

using db::FieldType;

namespace {

// Groups the rows by type, with the code deciding the order inside each type.
const QString kOrdineTipo = QStringLiteral("TIPO;COD_MAS");
const QString kOrdineCodice = QStringLiteral("COD_MAS");

} // namespace

void TFMastri::BuildUi()
{
    Mastri->SetIndexFieldNames(kOrdineTipo);
    Mastri->AddField(QStringLiteral("DES_MAS"), FieldType::String, 30)
        .SetDisplayLabel(QStringLiteral("Descrizione Mastro"));
    Mastri->AddField(QStringLiteral("TIPO"), FieldType::String, 20).SetDisplayLabel(QStringLiteral("Tipo"));
    Mastri->AddField(QStringLiteral("FONTE"), FieldType::String, 10)
        .SetDisplayLabel(QStringLiteral("Fonte Dati"));
    Mastri->AddField(QStringLiteral("STATISTICHE"), FieldType::String, 10)
        .SetDisplayLabel(QStringLiteral("Tipo Statistica"));
    Mastri->AddField(QStringLiteral("ID_MAS"), FieldType::FixedString, 10)
        .SetDisplayLabel(QStringLiteral("Codice Contabile"));
    Mastri->AddField(QStringLiteral("COD_MAS"), FieldType::AutoInc);
    masterdata::InstallMastriRules(*Mastri);

    // Left closed here: AggiornaVista supplies Cod_Mas and opens it when the subaccounts are asked
    // for.
    Query1 = new db::Query(Dati->Database2,
                           QStringLiteral("SELECT Sottoconto FROM Sottoconti\n"
                                          "WHERE Cod_Mas=:Cod_Mas\n"
                                          "ORDER BY Sottoconto"),
                           this);

    DBEdit1 = new ui::DBEdit(Mastri, QStringLiteral("DES_MAS"), Panel1);
    DBComboBox1 = new ui::DBComboBox(Panel1);
    DBComboBox1->SetItems({QStringLiteral("Economico"), QStringLiteral("Patrimoniale")});
    DBComboBox1->SetField(Mastri, QStringLiteral("TIPO"));
    DBComboBox2 = new ui::DBComboBox(Panel1);
    DBComboBox2->SetItems({QStringLiteral("Agenti"), QStringLiteral("Clienti"), QStringLiteral("Fornitori"),
                           QStringLiteral("Sottoconti")});
    DBComboBox2->SetField(Mastri, QStringLiteral("FONTE"));
    DBComboBox3 = new ui::DBComboBox(Panel1);
    DBComboBox3->SetItems(
        {QStringLiteral("Nessuna"), QStringLiteral("Venduto"), QStringLiteral("Fatturato")});
    DBComboBox3->SetField(Mastri, QStringLiteral("STATISTICHE"));
    auto *codice = new ui::DBEdit(Mastri, QStringLiteral("ID_MAS"), Panel1);
    codice->setMaximumWidth(120);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Descrizione Mastro"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Tipo"), DBComboBox1);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Fonte Dati"), DBComboBox2);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Tipo Statistica"), DBComboBox3);
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Codice Contabile"), codice);
    // The empty row below the fields takes the spare height, so they stay together at the top.
    grid->setRowStretch(5, 1);

    // Keeps the current mastro's description in view while the grid lists its subaccounts, whose
    // query returns no mastro name.
    auto *mastro = new ui::DBText(Mastri, QStringLiteral("DES_MAS"), Panel3);
    mastro->setFrameShape(QFrame::StyledPanel);
    RadioButton1 = new QRadioButton(QStringLiteral("tutti i mastri"), Panel3);
    RadioButton2 = new QRadioButton(QStringLiteral("sottoconti mastro corrente"), Panel3);
    // Checked before the signal is connected, so AggiornaVista does not run while the form is
    // still being built.
    RadioButton1->setChecked(true);
    auto *head = new QGridLayout;
    head->setColumnStretch(1, 1);
    ui::AddLabelled(head, 0, 0, QStringLiteral("Mastro"), mastro);
    auto *view = new QHBoxLayout;
    view->addWidget(RadioButton1);
    view->addWidget(RadioButton2);
    view->addStretch();
    head->addWidget(ui::Group(QStringLiteral(" Visualizza "), view, Panel3), 1, 0, 1, 2);
    ListLayout()->addLayout(head);
    // The two buttons exclude each other, so this one toggles on a change in either direction and
    // a single connection covers both.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { AggiornaVista(); });
    DBGrid1->SetColumns({{QStringLiteral("DES_MAS"), QStringLiteral("Mastro")}});
}

TFMastri::TFMastri(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("MASTRI"), QStringLiteral("Mastri"), 9), Mastri(Tabella())
{
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    Editor()->finishFailedConfirm = true;
    Editor()->RefreshShared = [] { TDati::RefreshQuery(Dati->Mastri); };
    // The subaccount query holds the code it was opened with, so moving to another mastro needs a
    // new run to follow it.
    connect(DBNavigator1, &ui::DBNavigator::Clicked, this, [this] {
        if (ListPanelVisible()) AggiornaVista();
    });
    FormCreate();
    FMastri = this;
}

TFMastri::~TFMastri()
{
    // A form opened later may have taken the pointer, and destroying the older one must not clear
    // it.
    if (FMastri == this) FMastri = nullptr;
}

// If the query fails to open, the grid is not switched and the error is shown; only ScriptError
// reaches the caller.
void TFMastri::AggiornaVista()
{
    try {
        if (RadioButton2->isChecked()) {
            Query1->Close();
            Query1->ParamByName(QStringLiteral("Cod_Mas"))
                .SetValue(Mastri->FieldByName(QStringLiteral("COD_MAS")).Value());
            Query1->Open();
            DBGrid1->SetDataset(Query1);
            DBGrid1->SetColumns({{QStringLiteral("SOTTOCONTO"), QStringLiteral("Sottoconto")}});
        } else {
            DBGrid1->SetDataset(Mastri);
            DBGrid1->SetColumns({{QStringLiteral("DES_MAS"), QStringLiteral("Mastro")}});
        }
    } catch (const ui::ScriptError &) {
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFMastri::ShowListPanel()
{
    // An already checked button emits no toggled signal, hence the explicit refresh on the next
    // line.
    RadioButton1->setChecked(true);
    AggiornaVista();
    TFCodeTable::ShowListPanel();
}

void TFMastri::BeforePrint()
{
    Mastri->SetIndexFieldNames(kOrdineTipo);
}

void TFMastri::AfterPrint()
{
    // Sets the order by code alone, whichever order was in use before printing.
    Mastri->SetIndexFieldNames(kOrdineCodice);
}
