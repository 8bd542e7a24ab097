/*
 * Sets up the form for the payment terms and checks a record before it is confirmed. The
 * constructor opens the shared sub-accounts, has BuildUi declare the fields and create the
 * widgets, and then hooks the record editor to them: the focus field, the check, the refresh and
 * the Delete key. FormCreate follows once the hooks are in place, and the tab order is set last,
 * when the layout is complete. ControllaRecord is reached through the editor's CheckRecord and
 * answers whether the record may go on.
 */
#include "masterdata/Pagamenti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/BookkeepingCodes.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TFPagamenti *FPagamenti = nullptr;

void TFPagamenti::BuildUi()
{
    Pagamenti->AddField(QStringLiteral("PAGAMENTO")).SetDisplayLabel(QStringLiteral("Descrizione Pagamento"));
    Pagamenti->AddField(QStringLiteral("DISP_NOTA")).SetDisplayLabel(QStringLiteral("Sottoconto"));
    Pagamenti->AddField(QStringLiteral("TIPOSCADENZA")).SetDisplayLabel(QStringLiteral("Tipo"));
    Pagamenti->AddField(QStringLiteral("SCONTO"))
        .SetDisplayFormat(QStringLiteral("##0.00"))
        .SetDisplayLabel(QStringLiteral("Sconto %"));
    Pagamenti->AddField(QStringLiteral("COD_PAG")).SetDisplayLabel(QStringLiteral("Codice"));
    // The rules are installed on the table itself, after the fields above are declared, and not on
    // the widgets.
    masterdata::InstallPagamentiRules(*Pagamenti);

    DBEdit1 = new ui::DBEdit(Pagamenti, QStringLiteral("PAGAMENTO"), Panel1);
    auto *giorni = new QGridLayout;
    auto *rate = new QGridLayout;
    // The index counts from 0 and the columns of the table from 1: i = 2 gives SCAD3 and PERC3
    // with the caption "3.". Both sit at grid column 4, as a label and its field take two columns.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        Scad[i] = new ui::DBEdit(Pagamenti, QStringLiteral("SCAD") + n, Panel1);
        Perc[i] = new ui::DBEdit(Pagamenti, QStringLiteral("PERC") + n, Panel1);
        Scad[i]->setMaximumWidth(70);
        Perc[i]->setMaximumWidth(70);
        ui::AddLabelled(giorni, 0, 2 * i, n + QLatin1Char('.'), Scad[i]);
        ui::AddLabelled(rate, 0, 2 * i, n + QLatin1Char('.'), Perc[i]);
    }
    // Widgets held only in local variables, like this one, live on as children of Panel1.
    auto *fineMese =
        new ui::DBCheckBox(QStringLiteral("Fine Mese"), Pagamenti, QStringLiteral("FINE_MESE"), Panel1);
    DBCheckBox2 = new ui::DBCheckBox(QStringLiteral("Pagamento immediato"), Pagamenti,
                                     QStringLiteral("IMMEDIATO"), Panel1);
    DBLookupComboBox1 = new ui::DBCodeField(Panel1);
    DBLookupComboBox1->SetField(Pagamenti, QStringLiteral("DISP_NOTA"));
    // DISP_NOTA holds the COD_SUB of a sub-account, and SOTTOCONTO is the text that goes with it.
    DBLookupComboBox1->SetLookup(Dati->Sottoconti, QStringLiteral("SOTTOCONTI"), QStringLiteral("COD_SUB"),
                                 QStringLiteral("SOTTOCONTO"));
    // The sub-accounts of the default payments group only; without one, none. The group is read
    // at each look-up, as the settings may have changed it.
    DBLookupComboBox1->SetFilter(QStringLiteral("COD_MAS = ?"), [] {
        // One value in the list for the one placeholder in the filter; a further placeholder would
        // need its value here, in the same order.
        return QVariantList{app::SettingValue(QStringLiteral("CONTO_DEFAULT"))};
    });
    auto *contrassegno = new ui::DBCheckBox(QStringLiteral("Pagamento in contrassegno"), Pagamenti,
                                            QStringLiteral("CONTRASSEGNO"), Panel1);
    DBComboBox1 = new ui::DBComboBox(Panel1);
    DBComboBox1->SetItems({QStringLiteral("Riba"), QStringLiteral("Rid"), QStringLiteral("Tratta"),
                           QStringLiteral("Cambiale")});
    DBComboBox1->SetField(Pagamenti, QStringLiteral("TIPOSCADENZA"));
    auto *sconto = new ui::DBEdit(Pagamenti, QStringLiteral("SCONTO"), Panel1);
    sconto->setMaximumWidth(90);
    auto *indicazioni = new ui::DBMemo(Pagamenti, QStringLiteral("INDICAZIONI"), Panel1);
    indicazioni->setMaximumHeight(80);

    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Descrizione Pagamento"), DBEdit1);
    grid->addWidget(ui::Group(QStringLiteral("Programmazione Giorni"), giorni, Panel1), 1, 0, 1, 2);
    grid->addWidget(ui::Group(QStringLiteral("Programmazione Rate %"), rate, Panel1), 2, 0, 1, 2);
    grid->addWidget(fineMese, 3, 1);
    grid->addWidget(DBCheckBox2, 4, 1);
    ui::AddLabelled(grid, 5, 0, QStringLiteral("Sottoconto"), DBLookupComboBox1);
    grid->addWidget(contrassegno, 6, 1);
    ui::AddLabelled(grid, 7, 0, QStringLiteral("Tipo "), DBComboBox1);
    ui::AddLabelled(grid, 8, 0, QStringLiteral("Sconto %"), sconto);
    // The memo can be 80 pixels high, so the widget AddLabelled returns is put at the top of the
    // row instead of halfway down.
    grid->setAlignment(ui::AddLabelled(grid, 9, 0, QStringLiteral("Indicazioni Particolari"), indicazioni),
                       Qt::AlignTop);
    // Row 10 is the first one after the fields. A field added at the end has to take this row and
    // move the stretch down by one.
    grid->setRowStretch(10, 1);

    QList<ui::GridColumn> columns{{QStringLiteral("PAGAMENTO"), {}}};
    // n = 3 appends SCAD3 under the title "3^". The per cents are left to the record panel.
    for (int n = 1; n <= 4; ++n)
        columns.append({QStringLiteral("SCAD%1").arg(n), QStringLiteral("%1^").arg(n)});
    DBGrid1->SetColumns(columns);
}

TFPagamenti::TFPagamenti(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("PAGAMENTI"), QStringLiteral("Causali Pagamento"), 1),
      Pagamenti(Tabella())
{
    // Opened before BuildUi, which hands this dataset to the sub-account look-up.
    TDati::OpenShared(Dati->Sottoconti);
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    editor->SetFocusField(DBEdit1);
    // The hooks use widgets made in BuildUi, so they can't be set before it has run.
    editor->CheckRecord = [this] { return ControllaRecord(); };
    editor->RefreshShared = [] { TDati::RefreshQuery(Dati->Pagamenti); };
    // Delete in the sub-account gives up the immediate payment with its account.
    editor->ClearOnDelete(DBLookupComboBox1->CodeEdit(), {QStringLiteral("DISP_NOTA")},
                          [](db::Dataset &ds) { ds.FieldByName(QStringLiteral("IMMEDIATO")).SetYes(false); });
    // This clears the type alone; no other field depends on it here.
    editor->ClearOnDeleteWhileEditing(DBComboBox1, {QStringLiteral("TIPOSCADENZA")});
    FormCreate();
    FPagamenti = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFPagamenti::~TFPagamenti()
{
    if (FPagamenti == this) FPagamenti = nullptr;
}

// One outcome comes back for each call, so the user sees one message at a time. A record with both
// faults takes a second attempt to show the other.
bool TFPagamenti::ControllaRecord()
{
    switch (masterdata::ControllaPagamento(*Pagamenti)) {
    case masterdata::EsitoPagamento::SommaPercentuali:
        ui::MessageDlg(masterdata::kSommaPercentuali, ui::DialogType::Warning, ui::mbOk);
        // Per cents of 30, 30 and 30 add up to 90 and end here. The sum doesn't tell which of the
        // four is wrong, so the focus goes to the first.
        Perc[0]->setFocus();
        return false;
    case masterdata::EsitoPagamento::SottocontoMancante:
        ui::MessageDlg(masterdata::kSottocontoImmediato, ui::DialogType::Warning, ui::mbOk);
        DBLookupComboBox1->setFocus();
        return false;
    // There is no default case: an outcome added to the enum without a case here would be let
    // through as correct.
    case masterdata::EsitoPagamento::Corretto:
        break;
    }
    return true;
}
