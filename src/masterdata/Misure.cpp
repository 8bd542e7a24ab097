/*
 * Sets up the form that maintains the MISURE table on top of the generic code table form. The
 * constructor gives the base the table name and title, takes the table back through Tabella(), and
 * has BuildUi declare the fields and place the editors. The record editor then gets its focus
 * field and its refresh callback, and FormCreate runs after all of that. FMisure is set last and
 * cleared again by the destructor.
 */
#include "masterdata/Misure.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>

TFMisure *FMisure = nullptr;

using db::FieldType;

void TFMisure::BuildUi()
{
    Misure->AddField(QStringLiteral("ID_MIS"), FieldType::String, 2)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Unità"));
    Misure->AddField(QStringLiteral("DES_MIS"), FieldType::String, 20)
        .SetDisplayLabel(QStringLiteral("Descrizione"));
    Misure->AddField(QStringLiteral("RIF_MIS"), FieldType::String, 2).SetDisplayLabel(QStringLiteral("Rif."));
    Misure->AddField(QStringLiteral("RAP_MIS"), FieldType::Float)
        .SetDisplayLabel(QStringLiteral("Rapporto 1:x"));
    // COD_MIS gets neither an editor nor a grid column, so the user doesn't see it here.
    Misure->AddField(QStringLiteral("COD_MIS"), FieldType::AutoInc);

    DBEdit1 = new ui::DBEdit(Misure, QStringLiteral("ID_MIS"), Panel1);
    DBEdit2 = new ui::DBEdit(Misure, QStringLiteral("DES_MIS"), Panel1);
    DBEdit3 = new ui::DBEdit(Misure, QStringLiteral("RIF_MIS"), Panel1);
    DBEdit4 = new ui::DBEdit(Misure, QStringLiteral("RAP_MIS"), Panel1);
    DBEdit1->setMaximumWidth(60);
    DBEdit3->setMaximumWidth(60);
    DBEdit4->setMaximumWidth(120);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Unità"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), DBEdit2);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Mis.Rif."), DBEdit3);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Rapporto 1:x"), DBEdit4);
    // Row 4 is empty and takes the spare height, which keeps the four rows above together at the
    // top.
    grid->setRowStretch(4, 1);

    DBGrid1->SetColumns({{QStringLiteral("ID_MIS"), {}},
                         {QStringLiteral("DES_MIS"), {}},
                         {QStringLiteral("RIF_MIS"), QStringLiteral("Rif.")},
                         {QStringLiteral("RAP_MIS"), {}}});
}

TFMisure::TFMisure(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("MISURE"), QStringLiteral("Unità di Misura"), 3), Misure(Tabella())
{
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    // The callback captures nothing and reads Dati when it is called, so it doesn't depend on this
    // form.
    Editor()->RefreshShared = [] { masterdata::RileggiTabella(Dati->Misure); };
    FormCreate();
    FMisure = this;
}

TFMisure::~TFMisure()
{
    // A form that is no longer the one in the global leaves the pointer alone.
    if (FMisure == this) FMisure = nullptr;
}
