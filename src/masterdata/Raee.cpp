/*
 * Edits the table of eco-contributions on top of the generic code-table form, which supplies the
 * dataset, the panel and the record editor. Each record holds one contribution twice, without and
 * with VAT, and the exit handlers keep the two amounts in step. Leaving either field while the
 * record is being edited recomputes the other, so the amount left last decides. The rate is looked
 * up again at every computation from the VAT table and a setting.
 */
#include "masterdata/Raee.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/WarehouseCodes.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>

TFRaee *FRaee = nullptr;

using db::FieldType;

void TFRaee::BuildUi()
{
    const QString display = QStringLiteral("###,###,##0.00");
    const QString edit = QStringLiteral("#######0.00");
    Raee->AddField(QStringLiteral("COD_ECR"), FieldType::FixedString, 5)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Cod.ECR"));
    Raee->AddField(QStringLiteral("CATEGORIA"), FieldType::FixedString, 30)
        .SetDisplayLabel(QStringLiteral("Categoria"));
    Raee->AddField(QStringLiteral("DIVISA"), FieldType::FixedString, 4)
        .SetDisplayLabel(QStringLiteral("Divisa"));
    Raee->AddField(QStringLiteral("IMPORTOIE"), FieldType::Float)
        .SetDisplayFormat(display)
        .SetEditFormat(edit)
        .SetDisplayLabel(QStringLiteral("Contributo Iva E."));
    Raee->AddField(QStringLiteral("IMPORTOIC"), FieldType::Float)
        .SetDisplayFormat(display)
        .SetEditFormat(edit)
        .SetDisplayLabel(QStringLiteral("Contributo Iva C."));

    DBEdit1 = new ui::DBEdit(Raee, QStringLiteral("COD_ECR"), Panel1);
    DBEdit2 = new ui::DBEdit(Raee, QStringLiteral("CATEGORIA"), Panel1);
    DBLookupComboBox1 = new ui::DBLookupCombo(Panel1);
    DBLookupComboBox1->SetField(Raee, QStringLiteral("DIVISA"));
    DBLookupComboBox1->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DIV"));
    DBEdit3 = new ui::DBEdit(Raee, QStringLiteral("IMPORTOIE"), Panel1);
    DBEdit4 = new ui::DBEdit(Raee, QStringLiteral("IMPORTOIC"), Panel1);
    // Connected after the edits' own handlers, so the typed amount is stored first.
    connect(DBEdit3, &QLineEdit::editingFinished, this, &TFRaee::DBEdit3Exit);
    // editingFinished comes from the user's Enter or from leaving the field, not from a value set
    // in code, so the two handlers do not set each other off.
    connect(DBEdit4, &QLineEdit::editingFinished, this, &TFRaee::DBEdit4Exit);
    DBEdit1->setMaximumWidth(80);
    DBLookupComboBox1->setMaximumWidth(100);
    DBEdit3->setMaximumWidth(140);
    DBEdit4->setMaximumWidth(140);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), DBEdit2);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Divisa"), DBLookupComboBox1);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Contributo Iva E."), DBEdit3);
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Contributo Iva C."), DBEdit4);
    grid->setRowStretch(5, 1);

    DBGrid1->SetColumns({{QStringLiteral("COD_ECR"), {}}, {QStringLiteral("CATEGORIA"), {}}});
}

TFRaee::TFRaee(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("RAEE"), QStringLiteral("Eco Contributi RAEE"), 160), Raee(Tabella())
{
    // The currency combo lists Divise and Aliquota reads Iva, so both shared tables are opened
    // before the controls are built and used.
    TDati::OpenShared(Dati->Divise);
    TDati::OpenShared(Dati->Iva);
    BuildUi();
    // The focus field is named before FormCreate runs, and it can be named only after BuildUi has
    // created the edit.
    Editor()->SetFocusField(DBEdit1);
    FormCreate();
    FRaee = this;
}

TFRaee::~TFRaee()
{
    // A newer instance may have taken over the global pointer, and that one must stay reachable.
    if (FRaee == this) FRaee = nullptr;
}

double TFRaee::Aliquota() const
{
    return masterdata::AliquotaRaee(*Dati->Iva, app::SettingValue(QStringLiteral("ALIQUOTAIVARAEE")));
}

void TFRaee::DBEdit4Exit()
{
    // Tabbing through a record that is only being looked at must not write to it.
    if (!masterdata::RecordEditor::Editing(*Raee)) return;
    try {
        // At a rate of 22 percent, 12.20 with VAT gives 10.00 without.
        const Money ivaCompresa = Raee->FieldByName(QStringLiteral("IMPORTOIC")).AsMoney();
        Raee->FieldByName(QStringLiteral("IMPORTOIE"))
            .SetAsMoney(masterdata::ImportoIvaEsclusa(ivaCompresa, Aliquota()));
    } catch (const ui::ScriptError &) {
        // Passed on to the caller instead of being shown here; it stands first so that the general
        // handler below cannot take it.
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFRaee::DBEdit3Exit()
{
    if (!masterdata::RecordEditor::Editing(*Raee)) return;
    try {
        const Money ivaEsclusa = Raee->FieldByName(QStringLiteral("IMPORTOIE")).AsMoney();
        // The opposite computation: at 22 percent, 10.00 without VAT gives 12.20 with it.
        Raee->FieldByName(QStringLiteral("IMPORTOIC"))
            .SetAsMoney(masterdata::ImportoIvaCompresa(ivaEsclusa, Aliquota()));
    } catch (const ui::ScriptError &) {
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
