/*
 * Builds the editor for the VAT codes: a record panel of bound controls beside a grid over the
 * same IVA table. The base class TFCodeTable supplies the table, the panel and the record editor,
 * while this class adds fields, controls and columns. The constructor relies on its order: BuildUi
 * creates the controls that the visibility, focus and tab-order steps then use.
 */
#include "masterdata/Iva.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QGridLayout>
#include <QLabel>

TFIva *FIva = nullptr;

void TFIva::BuildUi()
{
    Iva->AddField(QStringLiteral("ID_IVA")).SetRequired(true).SetDisplayLabel(QStringLiteral("Id.Iva"));
    Iva->AddField(QStringLiteral("DES_IVA")).SetDisplayLabel(QStringLiteral("Descrizione"));
    Iva->AddField(QStringLiteral("ALI_IVA")).SetDisplayLabel(QStringLiteral("Aliquota"));
    Iva->AddField(QStringLiteral("CONTABILE")).SetDisplayLabel(QStringLiteral("Codice Contabile"));
    Iva->AddField(QStringLiteral("REPARTO")).SetDisplayLabel(QStringLiteral("Rep."));

    DBEdit1 = new ui::DBEdit(Iva, QStringLiteral("ID_IVA"), Panel1);
    auto *descrizione = new ui::DBEdit(Iva, QStringLiteral("DES_IVA"), Panel1);
    auto *aliquota = new ui::DBEdit(Iva, QStringLiteral("ALI_IVA"), Panel1);
    auto *contabile = new ui::DBEdit(Iva, QStringLiteral("CONTABILE"), Panel1);
    // Kept as a member, like its label, because the constructor decides whether the pair is
    // visible.
    DBEdit5 = new ui::DBEdit(Iva, QStringLiteral("REPARTO"), Panel1);
    auto *commento = new ui::DBMemo(Iva, QStringLiteral("COMMENTO"), Panel1);
    commento->setMaximumHeight(90);
    DBEdit1->setMaximumWidth(60);
    aliquota->setMaximumWidth(80);
    contabile->setMaximumWidth(120);
    DBEdit5->setMaximumWidth(60);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), descrizione);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Aliquota"), aliquota);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Codice Contabile"), contabile);
    Label5 = ui::AddLabelled(grid, 4, 0, QStringLiteral("Rep."), DBEdit5);
    grid->addWidget(
        new ui::DBCheckBox(QStringLiteral("Conteggia solo imposta"), Iva, QStringLiteral("OMAGGIO"), Panel1),
        5, 1);
    grid->addWidget(new ui::DBCheckBox(QStringLiteral("Omaggio"), Iva, QStringLiteral("FLAGOMAGGIO"), Panel1),
                    6, 1);
    grid->addWidget(new ui::DBCheckBox(QStringLiteral("Includi i movimenti nei riepiloghi transfer"), Iva,
                                       QStringLiteral("RIEPILOGO"), Panel1),
                    7, 1);
    grid->setAlignment(ui::AddLabelled(grid, 8, 0, QStringLiteral("Commenti"), commento), Qt::AlignTop);
    // The empty row under the last control takes the spare height, so the rows above stay together
    // at the top.
    grid->setRowStretch(9, 1);

    DBGrid1->SetColumns({{QStringLiteral("ID_IVA"), QStringLiteral("Id.Iva")},
                         {QStringLiteral("DES_IVA"), {}},
                         {QStringLiteral("ALI_IVA"), QStringLiteral("Aliquota")}});
}

// Tabella() can be used in the initialiser list because the base class is fully constructed before
// the member Iva.
TFIva::TFIva(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("IVA"), QStringLiteral("Codici Iva"), 2), Iva(Tabella())
{
    BuildUi();
    // The till department of a rate matters only where tills are driven.
    const bool periferiche = app::SettingYes(QStringLiteral("GESTIONEPERIFERICHE"));
    // The control is hidden and not left out: REPARTO stays a field of the table, and the grid
    // rows below keep their numbers.
    DBEdit5->setVisible(periferiche);
    Label5->setVisible(periferiche);
    Editor()->SetFocusField(DBEdit1);
    // Dati->Iva is a query apart from the table edited here, so it needs its own refresh to pick
    // up changed codes. The callback captures nothing and does not depend on this form's lifetime.
    Editor()->RefreshShared = [] { TDati::RefreshQuery(Dati->Iva); };
    FormCreate();
    FIva = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFIva::~TFIva()
{
    // A newer form may have taken over the pointer; then it must stay set.
    if (FIva == this) FIva = nullptr;
}
