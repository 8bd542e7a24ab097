/*
 * Sets up the form that maintains the POSIZIONI table: a code, a description and two check boxes
 * for each class. The base form supplies the table, the panel and the grid, and BuildUi fills
 * them. The record editor is hooked up next, before FormCreate, and rereads the shared copy of the
 * table through its callback. FPosizioni gives other code access to the form while it exists.
 */
#include "masterdata/Posizioni.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>

TFPosizioni *FPosizioni = nullptr;

using db::FieldType;

void TFPosizioni::BuildUi()
{
    Posizioni->AddField(QStringLiteral("ID_POS"), FieldType::String, 4)
        .SetDisplayLabel(QStringLiteral("Codice"));
    Posizioni->AddField(QStringLiteral("POSIZIONE"), FieldType::String, 20)
        .SetDisplayLabel(QStringLiteral("Descrizione"));
    // STAMPA and ELIMINA are one-character columns and are edited through the check boxes below.
    Posizioni->AddField(QStringLiteral("STAMPA"), FieldType::String, 1);
    Posizioni->AddField(QStringLiteral("ELIMINA"), FieldType::String, 1);
    // COD_POS has no editor and no grid column; the code the user types is ID_POS.
    Posizioni->AddField(QStringLiteral("COD_POS"), FieldType::AutoInc);

    DBEdit1 = new ui::DBEdit(Posizioni, QStringLiteral("ID_POS"), Panel1);
    auto *descrizione = new ui::DBEdit(Posizioni, QStringLiteral("POSIZIONE"), Panel1);
    // The caption turns the column's name round: a tick on STAMPA keeps the partners out of the
    // prints.
    auto *stampa = new ui::DBCheckBox(QStringLiteral("Escludi associati dalle stampe"), Posizioni,
                                      QStringLiteral("STAMPA"), Panel1);
    auto *elimina = new ui::DBCheckBox(QStringLiteral("Associati da eliminare"), Posizioni,
                                       QStringLiteral("ELIMINA"), Panel1);
    DBEdit1->setMaximumWidth(70);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), descrizione);
    grid->addWidget(stampa, 2, 1);
    grid->addWidget(elimina, 3, 1);
    grid->setRowStretch(4, 1);

    // The two check box columns are left out of the list and show in the record panel only.
    DBGrid1->SetColumns({{QStringLiteral("ID_POS"), QStringLiteral("Codice")},
                         {QStringLiteral("POSIZIONE"), QStringLiteral("Descrizione")}});
}

TFPosizioni::TFPosizioni(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("POSIZIONI"), QStringLiteral("Classi Nominativi"), 5),
      Posizioni(Tabella())
{
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    Editor()->RefreshShared = [] { masterdata::RileggiTabella(Dati->Posizioni); };
    FormCreate();
    FPosizioni = this;
}

TFPosizioni::~TFPosizioni()
{
    // Cleared only by the form it points to, so a newer form's pointer survives the end of an
    // older one.
    if (FPosizioni == this) FPosizioni = nullptr;
}
