/*
 * Sets up the packaging code table: the base form supplies the table, panel, grid and editor, and
 * this class adds the field rules, two edit boxes and the columns. The constructor builds the
 * controls before it gives the editor its focus field.
 */
#include "masterdata/Imballi.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>

TFImballi *FImballi = nullptr;

using db::FieldType;

void TFImballi::BuildUi()
{
    Imballi->AddField(QStringLiteral("ID_IMB"), FieldType::String, 2)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Codice"));
    Imballi->AddField(QStringLiteral("DES_IMB"), FieldType::String, 20)
        .SetDisplayLabel(QStringLiteral("Descrizione"));
    // Declared without an edit box or a grid column: the number is generated, and the user works
    // with the two-character ID_IMB instead.
    Imballi->AddField(QStringLiteral("COD_IMB"), FieldType::AutoInc);

    DBEdit1 = new ui::DBEdit(Imballi, QStringLiteral("ID_IMB"), Panel1);
    DBEdit2 = new ui::DBEdit(Imballi, QStringLiteral("DES_IMB"), Panel1);
    DBEdit1->setMaximumWidth(60);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione"), DBEdit2);
    grid->setRowStretch(2, 1);

    DBGrid1->SetColumns({{QStringLiteral("ID_IMB"), {}}, {QStringLiteral("DES_IMB"), {}}});
}

TFImballi::TFImballi(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("IMBALLI"), QStringLiteral("Codici Imballi"), 4), Imballi(Tabella())
{
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    // Dati holds its own packaging dataset, separate from this form's table, so it has to be read
    // again to show changes made here.
    Editor()->RefreshShared = [] { masterdata::RileggiTabella(Dati->Imballi); };
    FormCreate();
    FImballi = this;
}

TFImballi::~TFImballi()
{
    if (FImballi == this) FImballi = nullptr;
}
