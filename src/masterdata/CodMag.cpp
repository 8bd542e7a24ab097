/*
 * Edits the CODMAG table one record at a time on the record panel and lists its rows on the list
 * panel. The constructor declares the fields and builds the controls on the panels the base form
 * has already made, then hooks the record editor, and only after that calls FormCreate. The list
 * grid shows either the table itself or Query1, which holds the rows with the current record's
 * TIPO_MOV; AggiornaVista switches between the two. The value of CAUSALE decides which of the
 * update controls can be used.
 */
#include "masterdata/CodMag.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/WarehouseCodes.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

// Points to the form built last. The constructor sets it as its final step and the destructor
// clears it, so other code must expect null when no such form is open.
TFCodMag *FCodMag = nullptr;

using db::FieldType;

namespace {

// All three columns are in Query1's select list as well as in the table, so one list serves the
// grid whichever dataset it shows. A column added here has to be added to that SELECT too.
const QList<masterdata::GridColumn> kColonne = {{QStringLiteral("ID_MAG"), QStringLiteral("Cod.")},
                                                {QStringLiteral("DES_MAG"), QStringLiteral("Causale")},
                                                {QStringLiteral("TIPO_MOV"), QStringLiteral("Tipo Movim.")}};

} // namespace

// Runs before FormCreate, so the field declarations and the table's rules are in place by the time
// the editor opens the table.
void TFCodMag::BuildUi()
{
    CodMag->AddField(QStringLiteral("ID_MAG"), FieldType::String, 3)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Codice"));
    CodMag->AddField(QStringLiteral("DES_MAG"), FieldType::String, 20)
        .SetDisplayLabel(QStringLiteral("Descrizione causale"));
    CodMag->AddField(QStringLiteral("TIPO_MOV"), FieldType::String, 8)
        .SetDisplayLabel(QStringLiteral("Tipo"));
    CodMag->AddField(QStringLiteral("ARK_RIF"), FieldType::String, 10)
        .SetDisplayLabel(QStringLiteral("Soggetto"));
    CodMag->AddField(QStringLiteral("CAUSALE"), FieldType::String, 15);
    CodMag->AddField(QStringLiteral("AGGIORNA"), FieldType::String, 10);
    CodMag->AddField(QStringLiteral("AGGIORNA2"), FieldType::String, 1);
    CodMag->AddField(QStringLiteral("STATISTICHE"), FieldType::String, 1);
    CodMag->AddField(QStringLiteral("VISUALIZZA"), FieldType::String, 1);
    // No control on this form is bound to the multiplier, and the field is hidden from view.
    CodMag->AddField(QStringLiteral("MOLTIPLICATORE"), FieldType::SmallInt).SetVisible(false);
    masterdata::InstallCodMagRules(*CodMag);

    // Stays closed here: AggiornaVista sets Tipo_Mov from the current record before it opens the
    // query.
    Query1 = new db::Query(Dati->Database2,
                           QStringLiteral("SELECT Id_Mag,Des_Mag,Tipo_Mov FROM CodMag\n"
                                          "WHERE Tipo_Mov=:Tipo_Mov\n"
                                          "ORDER BY Id_Mag"),
                           this);

    DBEdit1 = new ui::DBEdit(CodMag, QStringLiteral("ID_MAG"), Panel1);
    DBEdit2 = new ui::DBEdit(CodMag, QStringLiteral("DES_MAG"), Panel1);
    DBComboBox1 = new ui::DBComboBox(Panel1);
    DBComboBox1->SetItems({QStringLiteral("Carico"), QStringLiteral("Scarico")});
    DBComboBox1->SetField(CodMag, QStringLiteral("TIPO_MOV"));
    DBComboBox2 = new ui::DBComboBox(Panel1);
    DBComboBox2->SetItems({QStringLiteral("Clienti"), QStringLiteral("Fornitori")});
    DBComboBox2->SetField(CodMag, QStringLiteral("ARK_RIF"));
    DBRadioGroup1 = new ui::DBRadioGroup(QStringLiteral(" Flag Causale "), Panel1);
    DBRadioGroup1->SetItems({QStringLiteral("Acquisto"), QStringLiteral("Vendita"),
                             QStringLiteral("Trasferimento"), QStringLiteral("Altro")});
    DBRadioGroup1->SetField(CodMag, QStringLiteral("CAUSALE"));
    DBRadioGroup2 = new ui::DBRadioGroup(QStringLiteral(" Aggiornamento listino acquisto "), Panel1);
    // The second list pairs a value with each caption, by position: "Mai" goes with N and "Sempre"
    // with S. Both lists must keep the same length and order.
    DBRadioGroup2->SetItems({QStringLiteral("Mai"), QStringLiteral("Sempre")},
                            {QStringLiteral("N"), QStringLiteral("S")});
    DBRadioGroup2->SetField(CodMag, QStringLiteral("AGGIORNA"));
    DBRadioGroup3 = new ui::DBRadioGroup(QStringLiteral(" Aggiornamento listino vendita "), Panel1);
    DBRadioGroup3->SetItems({QStringLiteral("Mai"), QStringLiteral("Sempre")},
                            {QStringLiteral("N"), QStringLiteral("S")});
    DBRadioGroup3->SetField(CodMag, QStringLiteral("AGGIORNA2"));
    DBCheckBox1 = new ui::DBCheckBox(QStringLiteral("Usa per statistiche e calcolo prezzi"), CodMag,
                                     QStringLiteral("STATISTICHE"), Panel1);
    DBCheckBox2 = new ui::DBCheckBox(QStringLiteral("Visualizza nelle informazioni acquisti articolo"),
                                     CodMag, QStringLiteral("VISUALIZZA"), Panel1);
    // A new choice in CAUSALE has to enable or disable the dependent controls at once, before the
    // record is posted.
    connect(DBRadioGroup1, &ui::DBRadioGroup::Changed, this, &TFCodMag::DBRadioGroup1Change);

    DBEdit1->setMaximumWidth(60);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione causale"), DBEdit2);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Tipo"), DBComboBox1);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Soggetto"), DBComboBox2);
    auto *updates = new QVBoxLayout;
    updates->addWidget(DBRadioGroup2);
    updates->addWidget(DBRadioGroup3);
    auto *groups = new QHBoxLayout;
    groups->addWidget(DBRadioGroup1);
    groups->addLayout(updates);
    grid->addLayout(groups, 4, 0, 1, 2);
    grid->addWidget(DBCheckBox1, 5, 0, 1, 2);
    grid->addWidget(DBCheckBox2, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);

    RadioButton1 = new QRadioButton(QStringLiteral("tutte le causali"), Panel3);
    RadioButton2 = new QRadioButton(QStringLiteral("solo causali stesso tipo"), Panel3);
    // Checked before the signal is connected below, so building the form does not run
    // AggiornaVista while the table is still closed.
    RadioButton1->setChecked(true);
    auto *view = new QHBoxLayout;
    view->addWidget(RadioButton1);
    view->addWidget(RadioButton2);
    view->addStretch();
    ListLayout()->addWidget(ui::Group(QStringLiteral(" Visualizza "), view, Panel3));
    // One connection is enough: the two buttons exclude each other, so either choice toggles
    // RadioButton1. Connecting RadioButton2 as well would rebuild the view twice for each change.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { AggiornaVista(); });
    DBGrid1->SetColumns(kColonne);
}

// The 8 is the report code that the base form passes to StampaReport when the list is printed.
TFCodMag::TFCodMag(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("CODMAG"), QStringLiteral("Causali Magazzino"), 8), CodMag(Tabella())
{
    // Comes first because the lines below use what it creates, such as DBEdit1.
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    Editor()->SetMenuOwner(Panel1);
    Editor()->focusAfterConfirm = false;
    // Dati->CodMag is a dataset of the data module, separate from this form's table, so it needs a
    // refresh of its own to show what was changed here.
    Editor()->RefreshShared = [] { TDati::RefreshQuery(Dati->CodMag); };
    // The filtered view depends on the current record's type, so a navigator click rebuilds it.
    // With the record panel in front nothing needs renewing, since ShowListPanel rebuilds the view
    // when the list opens.
    connect(DBNavigator1, &ui::DBNavigator::Clicked, this, [this] {
        if (ListPanelVisible()) AggiornaVista();
    });
    FormCreate();
    // Called once by hand after FormCreate: until the table is active the method finds nothing to
    // read and leaves the three controls disabled.
    DBRadioGroup1Change();
    FCodMag = this;
}

TFCodMag::~TFCodMag()
{
    // A form built later may have taken the pointer over; its value is then left alone.
    if (FCodMag == this) FCodMag = nullptr;
}

// Changes only whether the controls can be used. The values already held in AGGIORNA, AGGIORNA2
// and VISUALIZZA stay as they are.
void TFCodMag::DBRadioGroup1Change()
{
    // Active() is tested first so that CAUSALE is not read from a closed table; in that case the
    // result is false.
    const bool acquisto = CodMag->Active() && masterdata::CausaleAggiornaListini(
                                                  CodMag->FieldByName(QStringLiteral("CAUSALE")).AsString());
    DBRadioGroup2->setEnabled(acquisto);
    DBRadioGroup3->setEnabled(acquisto);
    DBCheckBox2->setEnabled(acquisto);
}

// Puts the grid on the dataset the radio buttons ask for. With RadioButton2 checked and a current
// record of type "Carico", Query1 is run for "Carico" and lists those rows by Id_Mag; otherwise
// the grid goes back to the whole table.
void TFCodMag::AggiornaVista()
{
    try {
        if (RadioButton2->isChecked()) {
            // Closed first so that Open runs the query again with the new type instead of keeping
            // the earlier rows.
            Query1->Close();
            Query1->ParamByName(QStringLiteral("Tipo_Mov"))
                .SetValue(CodMag->FieldByName(QStringLiteral("TIPO_MOV")).Value());
            Query1->Open();
            DBGrid1->SetDataset(Query1);
        } else {
            DBGrid1->SetDataset(CodMag);
        }
        // Set again after each change of dataset, so both views show the same columns and
        // headings.
        DBGrid1->SetColumns(kColonne);
    } catch (const ui::ScriptError &) {
        // Handlers are tried in order, so this one has to stand before the std::exception one: a
        // ScriptError goes on to the caller, the rest are shown to the user here.
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Each opening starts from the full list. If RadioButton2 was checked, setChecked already rebuilds
// the view through the toggled signal; if RadioButton1 was checked no signal comes, so the
// explicit call is needed. The panel is brought to the front last, with its content ready.
void TFCodMag::ShowListPanel()
{
    RadioButton1->setChecked(true);
    AggiornaVista();
    TFCodeTable::ShowListPanel();
}
