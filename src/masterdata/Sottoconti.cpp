/*
 * Edits the sub-accounts of the ledger groups and keeps their journal lines under the same group
 * as the sub-account. The constructor opens the shared tables, builds fields and controls on the
 * table supplied by the TFCodeTable base, then gives the record editor its posting routine.
 * Confirming a record runs SpostaPrimanota and then the post inside one transaction. The list
 * shows either the whole table or Query1, the sub-accounts of one group, and Sorgente moves grid
 * and navigator between them. Leaving the list carries the row picked in Query1 back to the table.
 */
#include "masterdata/Sottoconti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/BookkeepingCodes.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

TFSottoconti *FSottoconti = nullptr;

using db::FieldType;

void TFSottoconti::BuildUi()
{
    Sottoconti->SetIndexFieldNames(QStringLiteral("COD_MAS;SOTTOCONTO"));
    Sottoconti->AddField(QStringLiteral("COD_MAS"), FieldType::Integer)
        .SetDisplayLabel(QStringLiteral("Mastro"));
    Sottoconti->AddField(QStringLiteral("SOTTOCONTO"), FieldType::String, 30)
        .SetDisplayLabel(QStringLiteral("Descrizione sottoconto"));
    Sottoconti->AddField(QStringLiteral("ID_SUB"), FieldType::FixedString, 10)
        .SetDisplayLabel(QStringLiteral("Cod. Contabile"));
    Sottoconti->AddField(QStringLiteral("DIVISA"), FieldType::String, 4).SetVisible(false);
    Sottoconti->AddField(QStringLiteral("DARE"), FieldType::Float).SetVisible(false);
    Sottoconti->AddField(QStringLiteral("AVERE"), FieldType::Float).SetVisible(false);
    Sottoconti->AddField(QStringLiteral("COD_SUB"), FieldType::AutoInc);
    // The group's name for the printed chart of accounts.
    Sottoconti->AddLookupField(QStringLiteral("MASTRO"), FieldType::String, 30, Dati->Mastri,
                               QStringLiteral("COD_MAS"), QStringLiteral("COD_MAS"),
                               QStringLiteral("DES_MAS"));
    // The currency is passed as a function, so the setting is read when the rules ask for it and
    // not once while the form is built.
    masterdata::InstallSottocontiRules(*Sottoconti, [] { return app::Setting(QStringLiteral("DIVISA")); });

    // A table of its own beside the shared Dati->Mastri: it can be ordered by description for the
    // two look-ups without touching the order or position of the shared dataset.
    Mastri = new db::Table(Dati->Database2, QStringLiteral("MASTRI"), this);
    Mastri->SetIndexFieldNames(QStringLiteral("DES_MAS"));
    Query1 = new db::Query(Dati->Database2,
                           QStringLiteral("SELECT Sottoconto, Cod_Mas, Cod_Sub FROM Sottoconti\n"
                                          "WHERE Cod_Mas=:Cod_Mas\n"
                                          "ORDER BY Sottoconto"),
                           this);

    DBLookupComboBox1 = new ui::DBLookupCombo(Panel1);
    DBLookupComboBox1->SetField(Sottoconti, QStringLiteral("COD_MAS"));
    DBLookupComboBox1->SetList(Mastri, QStringLiteral("COD_MAS"), QStringLiteral("DES_MAS"));
    DBEdit1 = new ui::DBEdit(Sottoconti, QStringLiteral("SOTTOCONTO"), Panel1);
    auto *codice = new ui::DBEdit(Sottoconti, QStringLiteral("ID_SUB"), Panel1);
    codice->setMaximumWidth(120);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Mastro "), DBLookupComboBox1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione sottoconto"), DBEdit1);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Cod. Contabile"), codice);
    grid->setRowStretch(3, 1);

    RadioButton1 = new QRadioButton(QStringLiteral("tutti i sottoconti"), Panel3);
    RadioButton2 = new QRadioButton(QStringLiteral("solo sottoconti stesso mastro "), Panel3);
    RadioButton1->setChecked(true);
    DBLookupComboBox2 = new ui::DBLookupCombo(Panel3);
    // Bound to the same field as DBLookupComboBox1, so it follows the current record; being
    // disabled, it can't change the group from the list.
    DBLookupComboBox2->SetField(Sottoconti, QStringLiteral("COD_MAS"));
    DBLookupComboBox2->SetList(Mastri, QStringLiteral("COD_MAS"), QStringLiteral("DES_MAS"));
    DBLookupComboBox2->setEnabled(false);
    auto *view = new QGridLayout;
    view->addWidget(RadioButton1, 0, 0);
    view->addWidget(RadioButton2, 1, 0);
    view->addWidget(DBLookupComboBox2, 1, 1);
    view->setColumnStretch(1, 1);
    ListLayout()->addWidget(ui::Group(QStringLiteral(" Visualizza "), view, Panel3));
    // One connection is enough: toggled fires both when this button is switched on and when
    // RadioButton2 takes over and switches it off.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { AggiornaVista(); });
    DBGrid1->SetColumns({{QStringLiteral("SOTTOCONTO"), QStringLiteral("Sottoconto")}});
}

TFSottoconti::TFSottoconti(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("SOTTOCONTI"), QStringLiteral("Sottoconti"), 10),
      Sottoconti(Tabella())
{
    // Opened before BuildUi and the editor's routines, which use these shared datasets for the
    // group names and for the group on record.
    TDati::OpenShared(Dati->Mastri);
    TDati::OpenShared(Dati->Sottoconti);
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    editor->SetFocusField(DBLookupComboBox1);
    editor->finishFailedConfirm = true;
    editor->PostRecord = [this] {
        ui::BusyCursor busy;
        // The journal lines move in the transaction that posts the sub-account (the editor's,
        // joined here), so both stay or both go.
        db::Transaction transaction(*Dati->Database2);
        // Must come before the post: it compares the edited COD_MAS with the group still on
        // record. If it throws, neither Post nor Commit is reached.
        SpostaPrimanota();
        Sottoconti->Post();
        transaction.Commit();
    };
    editor->RefreshShared = [] { TDati::RefreshQuery(Dati->Sottoconti); };
    Mastri->Open();
    FormCreate();
    FSottoconti = this;
}

TFSottoconti::~TFSottoconti()
{
    // A form created later has already put itself in the pointer, so only the form it still names
    // may clear it.
    if (FSottoconti == this) FSottoconti = nullptr;
}

void TFSottoconti::SpostaPrimanota()
{
    if (!masterdata::RecordEditor::Editing(*Sottoconti)) return;
    const int codSub = Sottoconti->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    if (codSub <= 0) return; // a new sub-account has no journal lines
    const QVariant registrato = masterdata::GruppoRegistrato(*Dati->Sottoconti, codSub);
    const QVariant nuovo = Sottoconti->FieldByName(QStringLiteral("COD_MAS")).Value();
    // Only a real change of group moves lines. With 3 on record and 5 in the edited row, the lines
    // of codSub go from 3 to 5; with 3 and 3, or when either value is null, nothing happens.
    if (registrato.isNull() || nuovo.isNull() || registrato.toInt() == nuovo.toInt()) return;
    masterdata::SpostaRighePrimanota(*Dati->Database2, codSub, registrato.toInt(), nuovo.toInt());
}

void TFSottoconti::Sorgente(db::Dataset *dataset)
{
    DBGrid1->SetDataset(dataset);
    DBGrid1->SetColumns({{QStringLiteral("SOTTOCONTO"), QStringLiteral("Sottoconto")}});
    DBNavigator1->SetDataset(dataset);
}

void TFSottoconti::AggiornaVista()
{
    try {
        if (RadioButton2->isChecked()) {
            // The parameter is taken from the table's current record at this moment, so the query
            // is closed and opened again to show that record's group.
            Query1->Close();
            Query1->ParamByName(QStringLiteral("Cod_Mas"))
                .SetValue(Sottoconti->FieldByName(QStringLiteral("COD_MAS")).Value());
            Query1->Open();
            Sorgente(Query1);
        } else {
            Sorgente(Sottoconti);
        }
    } catch (const ui::ScriptError &) {
        // This handler stands first because handlers are tried in order; script errors go on to
        // the caller instead of ending in the message box below.
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFSottoconti::ShowListPanel()
{
    RadioButton1->setChecked(true);
    // Called explicitly because setChecked emits nothing when the button is already on, and the
    // grid must be set in that case too.
    AggiornaVista();
    TFCodeTable::ShowListPanel();
}

void TFSottoconti::HideListPanel()
{
    try {
        // Has to run before RadioButton1 is checked below: that switches the grid back to the
        // table, and the row picked in Query1 would no longer be recognised. An empty or closed
        // query leaves the table where it is.
        if (DBGrid1->DataSet() == Query1 && Query1->Active() && !Query1->IsEmpty())
            Sottoconti->Locate(QStringLiteral("COD_SUB"),
                               Query1->FieldByName(QStringLiteral("COD_SUB")).Value());
    } catch (const ui::ScriptError &) {
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    RadioButton1->setChecked(true); // the table again, for the grid and the navigator
    TFCodeTable::HideListPanel();
}
