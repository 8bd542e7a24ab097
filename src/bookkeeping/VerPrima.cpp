/*
 * Window over VerificaPrimanota: it shows the query's rows in a grid with their count, and opens
 * the journal on the current one. RefreshQuery is the single path to fresh data, called by the
 * constructor, by the precision box and by the destruction of a journal opened from here.
 */
#include "bookkeeping/VerPrima.h"

#include "app/Dati.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/VerPrimaDati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The window constructed last; null before the first one and after that one is destroyed.
TVerPrima *VerPrima = nullptr;

void TVerPrima::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica Movimenti Primanota"));
    setObjectName(QStringLiteral("VerPrima"));
    DBGrid1 = new ui::DBGrid(this);
    // The grid is bound to Query1, so Verifica has to exist before BuildUi is called.
    DBGrid1->SetDataset(Verifica->Query1);
    DBGrid1->SetColumns({{QStringLiteral("DATAREG"), QStringLiteral("Data")},
                         {QStringLiteral("GENERALE"), QStringLiteral("Protocollo")},
                         {QStringLiteral("SALDO"), QStringLiteral("Sbilancio")}});
    CheckBox1 = new QCheckBox(QStringLiteral("Massima precisione"), this);
    // Checked before toggled is connected, so building the window runs no query; the constructor
    // runs the first one itself.
    CheckBox1->setChecked(true);
    Label2 = new QLabel(QStringLiteral("0"), this);
    Dettagli = new QPushButton(QStringLiteral("&Dettagli"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Dettagli->setDefault(true);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Movimenti sbilanciati"), this));
    count->addWidget(Label2);
    count->addStretch(1);
    count->addWidget(CheckBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(count);
    layout->addLayout(ui::ButtonRow({Dettagli, Esci}));
    connect(CheckBox1, &QCheckBox::toggled, this, &TVerPrima::RefreshQuery);
    connect(Dettagli, &QPushButton::clicked, this, &TVerPrima::ApriDettagli);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TVerPrima::ApriDettagli);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    resize(480, 420);
}

TVerPrima::TVerPrima(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing destroys the window, and with it Verifica and its query, which are its children.
    setAttribute(Qt::WA_DeleteOnClose);
    Verifica = new bookkeeping::VerificaPrimanota(*Dati->Database2, this);
    BuildUi();
    VerPrima = this;
    RefreshQuery();
}

TVerPrima::~TVerPrima()
{
    // Journals still open go with this window, and have nothing to refresh then.
    for (TFPrimanota *journal : findChildren<TFPrimanota *>(Qt::FindDirectChildrenOnly))
        disconnect(journal, nullptr, this, nullptr);
    // Another window may have taken over the pointer since; only the one it still names clears it.
    if (VerPrima == this) VerPrima = nullptr;
}

void TVerPrima::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DBGrid1->setFocus();
}

void TVerPrima::RefreshQuery()
{
    ui::Guarded([this] {
        // The box is copied at each run, because the query text is chosen from this flag.
        Verifica->MassimaPrecisione = CheckBox1->isChecked();
        Label2->setText(QString::number(Verifica->RefreshQuery()));
    });
}

void TVerPrima::ApriDettagli()
{
    db::Query &rows = *Verifica->Query1;
    // With the list closed or empty there is no current row to take GENERALE from.
    if (!rows.Active() || rows.IsEmpty()) return;
    ui::BusyCursor busy;
    ui::Guarded([this, &rows] {
        TFPrimanota *journal =
            bookkeeping::ApriRegistrazione(this, rows.FieldByName(QStringLiteral("GENERALE")).AsInteger());
        // The journal frees itself when it closes: the list then shows what it changed.
        connect(journal, &QObject::destroyed, this, &TVerPrima::RefreshQuery);
    });
}
