/*
 * Builds the margin dialog of one sales line and fills its value boxes. The constructor only lays
 * out empty labels; the figures come from the public members, which the caller must set before the
 * first show. That show runs Calcola, which reads the accessory expenses from the company
 * database, has the four markups worked out and writes everything as text. LabelCodice and
 * LabelDescrizione are created here but Calcola does not touch them.
 */
#include "documents/RedMov.h"

#include "app/Dati.h"
#include "documents/Pannello.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPercentuale = QStringLiteral("#####0.00");

// Returns the inner value label, not the titled group around it, so that Calcola can later set its
// text directly.
QLabel *Casella(QGridLayout *grid, int row, int column, const QString &titolo, QWidget *parent)
{
    auto *value = new QLabel(parent);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(110);
    auto *box = new QVBoxLayout;
    box->addWidget(value);
    grid->addWidget(ui::Group(titolo, box, parent), row, column);
    return value;
}

} // namespace

TRedMov::TRedMov(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Calcolo Redditività Movimento"));
    LabelCodice = new QLabel(this);
    LabelDescrizione = new QLabel(this);
    auto *grid = new QGridLayout;
    Vendita = Casella(grid, 0, 0, QStringLiteral(" Vendita Finito "), this);
    Spese = Casella(grid, 0, 1, QStringLiteral(" % Sp. Acc. "), this);
    Ultimo = Casella(grid, 1, 0, QStringLiteral(" Costo Ultimo "), this);
    RicaricoUltimo = Casella(grid, 1, 1, QStringLiteral(" % Ric. "), this);
    RicaricoSpeseUltimo = Casella(grid, 1, 2, QStringLiteral(" % Ric. Sp. "), this);
    Scorte = Casella(grid, 2, 0, QStringLiteral(" Costo Scorte "), this);
    RicaricoScorte = Casella(grid, 2, 1, QStringLiteral(" % Ric. "), this);
    RicaricoSpeseScorte = Casella(grid, 2, 2, QStringLiteral(" % Ric. Sp. "), this);
    auto *chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    chiudi->setDefault(true);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    // Esc closes.
    ui::SetCancelButton(this, chiudi);
    // The grid was created without a parent; adding it to this layout gives it its owner.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelCodice);
    layout->addWidget(LabelDescrizione);
    layout->addLayout(grid);
    layout->addLayout(ui::ButtonRow({chiudi}));
}

TRedMov::~TRedMov() = default;

void TRedMov::Calcola()
{
    // Replaces whatever SpeseAccessorie held, and must come before the markups, which take it as
    // an input.
    SpeseAccessorie = documents::Scala(documents::SpeseAccessorie(*Dati->Database2, CodArt));
    documents::Redditivita r;
    r.prezzoVendita = PrezzoVendita;
    r.costoUltimo = CostoUltimo;
    r.costoScorte = CostoScorte;
    r.speseAccessorie = SpeseAccessorie;
    documents::CalcolaRicarichi(r);
    // Amounts and percentages share the scale of 10000 and are divided only for display: 125000
    // stands for 12.5 in either.
    const auto prezzo = [this](qint64 v) { return FormatFloat(FormatoPrezzo, double(v) / 10000); };
    const auto percentuale = [](qint64 v) { return FormatFloat(kPercentuale, double(v) / 10000); };
    Vendita->setText(prezzo(PrezzoVendita));
    Ultimo->setText(prezzo(CostoUltimo));
    Scorte->setText(prezzo(CostoScorte));
    Spese->setText(percentuale(SpeseAccessorie));
    RicaricoUltimo->setText(percentuale(r.ricaricoUltimo));
    RicaricoScorte->setText(percentuale(r.ricaricoScorte));
    RicaricoSpeseUltimo->setText(percentuale(r.ricaricoSpeseUltimo));
    RicaricoSpeseScorte->setText(percentuale(r.ricaricoSpeseScorte));
}

void TRedMov::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the dialog again keeps the first figures; after changing the inputs, call Calcola
    // directly. The flag is set before the calculation, so one that fails is not repeated at the
    // next show.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([this] { Calcola(); });
}
