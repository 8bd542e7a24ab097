/*
 * Builds the editor form for the DEPOSITI code table on top of a shared code-table base class. The
 * constructor takes the table from the base, lets BuildUi declare its fields and bind the record
 * panel and the list to them, then gives the base's editor its focus field and refresh hook before
 * calling FormCreate. The form publishes itself in the global FDepositi while it is alive.
 */
#include "masterdata/Depositi.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>

TFDepositi *FDepositi = nullptr;

using db::FieldType;

// Declares the fields first, then the controls, which refer to them by name. A field name
// therefore has to be changed in the declaration, its control and the grid list together.
void TFDepositi::BuildUi()
{
    // NUM_MAG and MAGAZZINO are the two required fields; the others may stay empty.
    Depositi->AddField(QStringLiteral("NUM_MAG"), FieldType::Integer)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nr.Id."));
    Depositi->AddField(QStringLiteral("MAGAZZINO"), FieldType::String, 10)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrizione"));
    Depositi->AddField(QStringLiteral("UBICAZIONE"), FieldType::String, 30)
        .SetDisplayLabel(QStringLiteral("Ubicazione"));
    Depositi->AddField(QStringLiteral("CAP"), FieldType::String, 5).SetDisplayLabel(QStringLiteral("Cap"));
    Depositi->AddField(QStringLiteral("CITTA"), FieldType::String, 30)
        .SetDisplayLabel(QStringLiteral("Città"));
    Depositi->AddField(QStringLiteral("PROV"), FieldType::String, 2).SetDisplayLabel(QStringLiteral("Prov"));
    Depositi->AddField(QStringLiteral("PDV"), FieldType::FixedString, 6)
        .SetDisplayLabel(QStringLiteral("Codice Pdv"));
    // The two flags carry no display label because their check boxes bring their own captions.
    Depositi->AddField(QStringLiteral("RESI"), FieldType::String, 1);
    Depositi->AddField(QStringLiteral("AMMINISTRATIVO"), FieldType::String, 1);

    DBEdit1 = new ui::DBEdit(Depositi, QStringLiteral("NUM_MAG"), Panel1);
    DBEdit2 = new ui::DBEdit(Depositi, QStringLiteral("MAGAZZINO"), Panel1);
    auto *ubicazione = new ui::DBEdit(Depositi, QStringLiteral("UBICAZIONE"), Panel1);
    auto *cap = new ui::DBEdit(Depositi, QStringLiteral("CAP"), Panel1);
    auto *citta = new ui::DBEdit(Depositi, QStringLiteral("CITTA"), Panel1);
    auto *prov = new ui::DBEdit(Depositi, QStringLiteral("PROV"), Panel1);
    auto *pdv = new ui::DBEdit(Depositi, QStringLiteral("PDV"), Panel1);
    DBCheckBox1 =
        new ui::DBCheckBox(QStringLiteral("Magazzino Resi"), Depositi, QStringLiteral("RESI"), Panel1);
    DBCheckBox2 = new ui::DBCheckBox(QStringLiteral("Sede Amministrativa"), Depositi,
                                     QStringLiteral("AMMINISTRATIVO"), Panel1);
    DBEdit1->setMaximumWidth(80);
    cap->setMaximumWidth(70);
    prov->setMaximumWidth(40);
    pdv->setMaximumWidth(80);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Nr.Id."), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), DBEdit2);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Ubicazione"), ubicazione);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Cap"), cap);
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Città"), citta);
    ui::AddLabelled(grid, 5, 0, QStringLiteral("Prov"), prov);
    ui::AddLabelled(grid, 6, 0, QStringLiteral("Codice Pdv"), pdv);
    grid->addWidget(DBCheckBox1, 7, 1);
    grid->addWidget(DBCheckBox2, 8, 1);
    // The last check box sits in row 8, so the empty row 9 takes the spare height and keeps the
    // fields together at the top.
    grid->setRowStretch(9, 1);

    // Six of the nine fields are listed; PDV, RESI and AMMINISTRATIVO appear in the record panel
    // alone.
    DBGrid1->SetColumns({{QStringLiteral("NUM_MAG"), {}},
                         {QStringLiteral("MAGAZZINO"), {}},
                         {QStringLiteral("UBICAZIONE"), {}},
                         {QStringLiteral("CAP"), {}},
                         {QStringLiteral("CITTA"), {}},
                         {QStringLiteral("PROV"), {}}});
}

TFDepositi::TFDepositi(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("DEPOSITI"), QStringLiteral("Depositi"), 6), Depositi(Tabella())
{
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    // The lambda captures nothing and reads the global Dati when it runs, so it refreshes the
    // shared query of that moment.
    Editor()->RefreshShared = [] { TDati::RefreshQuery(Dati->Depositi); };
    FormCreate();
    FDepositi = this;
}

TFDepositi::~TFDepositi()
{
    // A form opened later may have taken over the pointer; closing the older one must not clear
    // it.
    if (FDepositi == this) FDepositi = nullptr;
}
