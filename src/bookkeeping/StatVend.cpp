/*
 * Shows the sales of the ledger's lines by weekday or by month in a fixed grid of labels. The
 * constructor sums the lines once into Valori and also writes them to the local tables; switching
 * the view only rereads Valori. Index 0 holds the totals in both views. The global StatVend gives
 * report 59 access to the open window.
 */
#include "bookkeeping/StatVend.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "bookkeeping/PartitariForm.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "printing/Stampa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TStatVend *StatVend = nullptr;

namespace {

// Uses the session's number format and falls back to a fixed one with two decimals when none is
// set.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

} // namespace

TStatVend::TStatVend(TFPartitari &partitari)
    : QDialog(&partitari, Qt::Dialog | Qt::WindowStaysOnTopHint), Partitari(partitari)
{
    setObjectName(QStringLiteral("StatVend"));
    StatVend = this;
    // The labels must exist before AggiornaValori writes to them. CalcolaTotali fills Valori
    // before it touches the database, so an error in the local tables does not cost the figures on
    // screen.
    BuildUi();
    ui::Guarded([this] { CalcolaTotali(); });
    AggiornaValori(bookkeeping::StatisticheVenduto::Giornaliero);
}

TStatVend::~TStatVend()
{
    if (StatVend == this) StatVend = nullptr;
}

void TStatVend::BuildUi()
{
    setWindowTitle(QStringLiteral("Statistiche Venduto"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    auto *griglia = new QGridLayout;
    const char *const titoli[] = {"", "Importi", "Nr.", "Media", "Inc.%"};
    for (int c = 0; c < 5; ++c) {
        auto *titolo = new QLabel(QString::fromUtf8(titoli[c]), this);
        titolo->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        griglia->addWidget(titolo, 0, c);
    }
    // Index 0 goes to grid row 14 and indexes 1 to 12 to rows 1 to 12, below the titles in row 0.
    // Row 13 stays empty.
    for (int i = 0; i < 13; ++i) {
        Etichetta[i] = new QLabel(this);
        Importo[i] = new QLabel(this);
        Numero[i] = new QLabel(this);
        Media[i] = new QLabel(this);
        Inc[i] = new QLabel(this);
        QLabel *riga[] = {Etichetta[i], Importo[i], Numero[i], Media[i], Inc[i]};
        for (int c = 0; c < 5; ++c) {
            if (c > 0) riga[c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The totals come last, under the items.
            griglia->addWidget(riga[c], i == 0 ? 14 : i, c);
        }
    }
    RadioButton1 = new QRadioButton(QStringLiteral("Giornaliero"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Mensile"), this);
    // Checked before the signals are connected, so it triggers no refresh while the window is
    // being built; the constructor fills the labels itself.
    RadioButton1->setChecked(true);
    auto *tipo = new QVBoxLayout;
    tipo->addWidget(RadioButton1);
    tipo->addWidget(RadioButton2);
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    ButtonStampa->setDefault(true);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);

    auto *lato = new QVBoxLayout;
    lato->addWidget(ui::Group(QStringLiteral(" Tipo Aggregato "), tipo, this));
    lato->addStretch(1);
    lato->addWidget(ButtonStampa);
    lato->addWidget(Esci);
    auto *corpo = new QHBoxLayout;
    corpo->addLayout(griglia, 1);
    corpo->addLayout(lato);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addLayout(corpo, 1);

    // Switching toggles both buttons, one off and one on. Testing for on gives a single refresh,
    // with the view just chosen.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) AggiornaValori(bookkeeping::StatisticheVenduto::Giornaliero);
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) AggiornaValori(bookkeeping::StatisticheVenduto::Mensile);
    });
    connect(ButtonStampa, &QPushButton::clicked, this, &TStatVend::Stampa);
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
}

void TStatVend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RadioButton1->setFocus();
}

// The order counts: the local tables are written from the sums just made. Lines changed in the
// ledger afterwards do not show until this runs again.
void TStatVend::CalcolaTotali()
{
    Valori.Somma(*Partitari.Query1);
    bookkeeping::AggiornaCopieLocali(*Dati->Database3, Valori);
}

void TStatVend::AggiornaValori(int vista)
{
    const QString formato = FormatoDisplay();
    const bool mensile = vista == bookkeeping::StatisticheVenduto::Mensile;
    // Passes through 13 cells in either view, so the tables in Valori need indexes 0 to 12 for
    // weekdays too.
    for (int i = 0; i < 13; ++i) {
        Etichetta[i]->setText(bookkeeping::StatisticheVenduto::Etichetta(vista, i));
        Importo[i]->setText(Valori.TestoImporto(vista, i, formato));
        Numero[i]->setText(Valori.TestoNumero(vista, i));
        Media[i]->setText(Valori.TestoMedia(vista, i, formato));
        Inc[i]->setText(Valori.TestoIncidenza(vista, i));
        // A week fills cells 1 to 7, so 8 to 12 are hidden in the weekday view and shown again for
        // the months. Cell 0, the totals, stays visible.
        if (i >= 8)
            for (QLabel *label : {Etichetta[i], Importo[i], Numero[i], Media[i], Inc[i]})
                label->setVisible(mensile);
    }
}

void TStatVend::Stampa()
{
    ui::Guarded([this] { printing::StampaReport(this, 59); });
    RadioButton1->setFocus();
}
