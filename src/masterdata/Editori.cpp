#include "masterdata/Editori.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>

TFEditori *FEditori = nullptr;

TFEditori::TFEditori(QWidget *owner)
    : TFGrigliaLibri(owner, QStringLiteral("Case Editrici"), QStringLiteral("EDITORI"), 154)
{
    Fornitori =
        new db::Query(Dati->Database2,
                      QStringLiteral("select cod_cli,nominativo from fornitori order by nominativo"), this);
    Fornitori->Open();
    Table1->SetIndexFieldNames(QStringLiteral("EDITORE"));
    Table1->AddField(QStringLiteral("COD_EDI")).SetDisplayLabel(QStringLiteral("Codice"));
    Table1->AddField(QStringLiteral("EDITORE")).SetDisplayLabel(QStringLiteral("Denominazione"));
    Table1
        ->AddLookupField(QStringLiteral("Fornitore"), db::FieldType::String, 40, Fornitori,
                         QStringLiteral("COD_FOR"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"))
        .SetDisplayLabel(QStringLiteral("Distributore"));
    Table1->Open();

    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Table1, QStringLiteral("COD_EDI"), QStringLiteral("EDITORE"));
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, [this] {
        ui::Guarded([this] { Table1->Locate(QStringLiteral("COD_EDI"), DBLookupComboBox1->KeyValue()); });
    });
    DBLookupComboBox1->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Visualizza case editrici stesso distributore"), this);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });

    auto *sopra = new QGridLayout;
    ui::AddLabelled(sopra, 0, 0, QStringLiteral("Ricerca"), DBLookupComboBox1);
    sopra->addWidget(CheckBox1, 1, 0, 1, 2);
    BuildUi(sopra);
    DBGrid1->SetColumns({{QStringLiteral("COD_EDI"), QStringLiteral("Codice")},
                         {QStringLiteral("EDITORE"), QStringLiteral("Denominazione")},
                         {QStringLiteral("Fornitore"), QStringLiteral("Distributore")}});
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { CheckBox1->setChecked(true); });
    FEditori = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFEditori::~TFEditori()
{
    if (FEditori == this) FEditori = nullptr;
}

void TFEditori::CheckBox1Click()
{
    ui::Guarded([this] {
        if (CheckBox1->isChecked()) {
            const QVariant distributore = Table1->FieldByName(QStringLiteral("COD_FOR")).Value();
            Table1->Filter = [distributore](db::Dataset &ds) {
                return ds.FieldByName(QStringLiteral("COD_FOR")).Value() == distributore;
            };
            Table1->SetFiltered(true);
        } else {
            Table1->SetFiltered(false);
            Table1->Filter = nullptr;
        }
    });
}

bool TFEditori::eventFilter(QObject *watched, QEvent *event)
{
    // "Ricerca" only moves the grid: leaving it empties it again.
    if (watched == DBLookupComboBox1 && event->type() == QEvent::FocusOut)
        DBLookupComboBox1->SetKeyValue(QVariant());
    return TFGrigliaLibri::eventFilter(watched, event);
}
