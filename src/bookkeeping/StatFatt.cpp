/*
 * Shows the invoicing of one ledger account by document kind. The constructor takes account and
 * period from the ledger window and lets Elenco prepare and load Query1, which the grid displays.
 * The global StatFatt gives report 60 access to the open window.
 */
#include "bookkeeping/StatFatt.h"

#include "app/Dati.h"
#include "bookkeeping/Partitari.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/Scadenze.h"
#include "bookkeeping/StatVendDati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "printing/CodeBox.h"
#include "printing/Stampa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TStatFatt *StatFatt = nullptr;

TStatFatt::TStatFatt(TFPartitari &partitari)
    : QDialog(&partitari, Qt::Dialog | Qt::WindowStaysOnTopHint), Partitari(partitari)
{
    setObjectName(QStringLiteral("StatFatt"));
    Query1 = new db::Query(Dati->Database2, this);
    // Sets the SQL and adds the calculated fields, so it has to precede the lookup of Media below.
    // Query1 keeps a callback into this object, which must therefore stay in place as long as the
    // query is used.
    Elenco = std::make_unique<bookkeeping::Fatturato>(*Query1);
    Dati->Display(Query1->FieldByName(QStringLiteral("Media")));
    BuildUi();
    Elenco->Carica(partitari.DBLookupComboBox3->KeyValue().toInt(),
                   partitari.DBLookupComboBox1->Value().toInt(),
                   bookkeeping::LeggiData(partitari.MaskEdit1->text()),
                   bookkeeping::LeggiData(partitari.MaskEdit2->text()));
    // IMPORTO is a column of the result, not a calculated field added beforehand, so its format is
    // set only after loading.
    if (db::Field *importo = Query1->FindField(QStringLiteral("IMPORTO"))) Dati->Display(*importo);
    // Set last, so a period that cannot be read ends the constructor without leaving the global on
    // a half-built window.
    StatFatt = this;
}

TStatFatt::~TStatFatt()
{
    // Clears the global only if it still points here, so a window opened later is not cut off from
    // its report.
    if (StatFatt == this) StatFatt = nullptr;
}

void TStatFatt::BuildUi()
{
    setWindowTitle(QStringLiteral("Statistiche Fatturato"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                         {QStringLiteral("IMPORTO"), QStringLiteral("Importo")},
                         {QStringLiteral("NUMERO"), QStringLiteral("Nr.")},
                         {QStringLiteral("Media"), QStringLiteral("Media")},
                         {QStringLiteral("Incidenza"), QStringLiteral("Inc. %")}});
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    ButtonStampa->setDefault(true);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({ButtonStampa, Esci}));
    resize(560, 360);
    connect(ButtonStampa, &QPushButton::clicked, this, &TStatFatt::Stampa);
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
}

double TStatFatt::TotaleImporti() const
{
    return Elenco->TotaleImporti();
}

void TStatFatt::Stampa()
{
    ui::Guarded([this] { printing::StampaReport(this, 60); });
    ButtonStampa->setFocus();
}
