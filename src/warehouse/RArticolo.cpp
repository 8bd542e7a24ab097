/*
 * Shows one article's stock account, indices and sales by causale for a chosen year and the year
 * before. Each computation closes the four grid queries, calculates the result from the main
 * database, writes it to the local ReddArt table and reopens the queries on it, while the index
 * labels are filled straight from the result in memory. The first show starts the first
 * computation, and a change of year repeats it. The calculated grid columns also read the result
 * in memory, so it must be assigned before the queries open.
 */
#include "warehouse/RArticolo.h"

#include "app/Dati.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The captions follow the order of the values array in Indice(); the two must change together,
// along with the loops that run to 6.
const char *const kRighe[] = {"Costo medio acquisto",
                              "Prezzo medio di vendita",
                              "Valore aggiunto operativo % al lordo delle rettifiche",
                              "Valore aggiunto operativo % al netto delle rettifiche",
                              "Indice di rotazione del magazzino",
                              "Disponibilità scorte in giorni"};

} // namespace

// Query1 and Query6 serve the previous year, Query2 and Query7 the chosen one; each pair shares
// its SQL and differs only in :Rif. Nothing is opened here, since the caller has yet to set
// CodArt.
TReddArt::TReddArt(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ReddArt"));
    // Leaves out the causale rows (tipo 'R') and sorts the quantities, 'Q', before the values,
    // 'V'.
    const QString conti =
        QStringLiteral("select * from reddart\nwhere anno=:Rif and tipo<>'R'\norder by tipo");
    // In 'R' rows RimIniz holds the quantity sold. Sales are negative, so the ascending order puts
    // the largest first: -30 comes before -5.
    const QString causali =
        QStringLiteral("select *\nfrom reddart\nwhere anno=:Rif and tipo='R'\norder by riminiz");
    Query1 = new db::Query(Dati->Database3, conti, this);
    Query2 = new db::Query(Dati->Database3, conti, this);
    Query6 = new db::Query(Dati->Database3, causali, this);
    Query7 = new db::Query(Dati->Database3, causali, this);
    DeclareFields(Query1);
    DeclareFields(Query2);
    DeclareCausali(Query6, false);
    DeclareCausali(Query7, true);
    BuildUi();
}

TReddArt::~TReddArt() = default;

// Declares the fields of an account row. The five amounts share one format, so quantities and
// values both show two decimals.
void TReddArt::DeclareFields(db::Query *query)
{
    query->AddField(QStringLiteral("Anno")).SetDisplayLabel(QStringLiteral("Anno"));
    query->AddField(QStringLiteral("Tipo")).SetDisplayLabel(QStringLiteral("Tv"));
    for (const char *campo : {"RimIniz", "Acquisti", "Vendite", "Altro", "RimFinal"})
        query->AddField(QLatin1String(campo), db::FieldType::Float)
            .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

// Declares the sales-by-causale fields for one of the two years; anno true selects the chosen
// year, false the one before. The choice is fixed here, but the totals are read when a row is
// calculated, so a new computation is picked up without declaring the fields again.
void TReddArt::DeclareCausali(db::Query *query, bool anno)
{
    query->AddField(QStringLiteral("RimIniz"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    query->AddField(QStringLiteral("Vendite"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    query->AddCalcField(QStringLiteral("Incidenza"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("##0.00"));
    query->AddCalcField(QStringLiteral("Mol"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    query->OnCalcFields = [this, anno](db::Dataset &ds) {
        const warehouse::AnnoRedditivita &a = anno ? m_risultato.anno : m_risultato.precedente;
        // The quantity comes from RimIniz and the value from Vendite, as ScriviReddArt() stores
        // them. Both percentages are relative to the year's own total quantity and average cost.
        const double quantita = ds[QStringLiteral("RimIniz")].AsFloat();
        ds[QStringLiteral("Incidenza")].SetAsFloat(warehouse::Incidenza(quantita, a.venduto));
        ds[QStringLiteral("Mol")].SetAsFloat(
            warehouse::Mol(quantita, ds[QStringLiteral("Vendite")].AsFloat(), a.indici.costoMedio));
    };
}

void TReddArt::BuildUi()
{
    setWindowTitle(QStringLiteral("Redditività Articolo"));
    SpinEdit1 = new QSpinBox(this);
    // The current year is the upper limit, so the period of the chosen year has begun and its
    // count of days is at least 1.
    SpinEdit1->setRange(1990, QDate::currentDate().year());
    SpinEdit1->setValue(QDate::currentDate().year());
    Label28 = new QLabel(this);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int anno) {
        // Ignores changes made before the first show, when CodArt may still be unset; showEvent()
        // then computes with whatever year is selected.
        if (m_mostrata) Calcola(anno);
    });

    const QList<ui::GridColumn> colonne{{QStringLiteral("Anno"), QStringLiteral("Anno")},
                                        {QStringLiteral("Tipo"), QStringLiteral("Tv")},
                                        {QStringLiteral("RimIniz"), QStringLiteral("Rim.Iniz.")},
                                        {QStringLiteral("Acquisti"), QStringLiteral("Acquisti")},
                                        {QStringLiteral("Vendite"), QStringLiteral("Vendite")},
                                        {QStringLiteral("Altro"), QStringLiteral("Rett./Altro")},
                                        {QStringLiteral("RimFinal"), QStringLiteral("Rim. Fin.")}};
    const QList<ui::GridColumn> colonneCausali{{QStringLiteral("Anno"), QStringLiteral("Anno")},
                                               {QStringLiteral("Causale"), QStringLiteral("Causale")},
                                               {QStringLiteral("RimIniz"), QStringLiteral("Quantità")},
                                               {QStringLiteral("Vendite"), QStringLiteral("Valore")},
                                               {QStringLiteral("Incidenza"), QStringLiteral("Inc.%")},
                                               {QStringLiteral("Mol"), QStringLiteral("MOL %")}};
    const auto griglia = [this](db::Query *query, const QList<ui::GridColumn> &c) {
        auto *g = new ui::DBGrid(this);
        g->SetDataset(query);
        g->SetColumns(c);
        return g;
    };
    DBGrid1 = griglia(Query1, colonne);
    DBGrid2 = griglia(Query2, colonne);
    DBGrid3 = griglia(Query6, colonneCausali);
    DBGrid4 = griglia(Query7, colonneCausali);

    auto *indici = new QWidget(this);
    auto *g = new QGridLayout(indici);
    // Column 0 of the grid holds the captions, so the year labels go to columns 1 and 2. They stay
    // empty until Calcola() writes the years.
    for (int c = 0; c < 2; ++c) {
        m_anni << new QLabel(indici);
        g->addWidget(m_anni.last(), 0, c + 1, Qt::AlignRight);
    }
    g->addWidget(new QLabel(QStringLiteral("+/- %"), indici), 0, 3, Qt::AlignRight);
    // Keeps the cells in m_indici as [row][column], the same indices Indice() takes, while the
    // grid positions are shifted by one for the captions.
    for (int r = 0; r < 6; ++r) {
        g->addWidget(new QLabel(QString::fromUtf8(kRighe[r]), indici), r + 1, 0);
        QList<QLabel *> celle;
        for (int c = 0; c < 3; ++c) {
            celle << new QLabel(indici);
            celle.last()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->addWidget(celle.last(), r + 1, c + 1);
        }
        m_indici << celle;
    }
    auto *causali = new QWidget(this);
    auto *v = new QVBoxLayout(causali);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(DBGrid3);
    v->addWidget(DBGrid4);
    Pannelli = new QStackedWidget(this);
    // The order of insertion fixes the page numbers used by the two buttons: 0 for the indices, 1
    // for the sales by causale.
    Pannelli->addWidget(indici);
    Pannelli->addWidget(causali);

    Dettaglio = new QPushButton(QStringLiteral("Dettaglio Vendite"), this);
    Quadro = new QPushButton(QStringLiteral("Quadro Generale"), this);
    Uscita = new QPushButton(QStringLiteral("Uscita"), this);
    // In a dialog, push buttons are auto-default, so Enter typed in the year box would press one
    // of them.
    for (QPushButton *b : {Dettaglio, Quadro, Uscita})
        b->setAutoDefault(false);
    connect(Dettaglio, &QPushButton::clicked, this, [this] { DettaglioClick(); });
    connect(Quadro, &QPushButton::clicked, this, [this] { QuadroClick(); });
    connect(Uscita, &QPushButton::clicked, this, &QDialog::reject);

    auto *testa = new QHBoxLayout;
    testa->addWidget(new QLabel(QStringLiteral("Riferimento"), this));
    testa->addWidget(SpinEdit1);
    testa->addSpacing(16);
    testa->addWidget(new QLabel(QStringLiteral("Prodotto"), this));
    testa->addWidget(Label28, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1);
    layout->addWidget(DBGrid2);
    layout->addWidget(Pannelli, 1);
    layout->addLayout(ui::ButtonRow({Dettaglio, Quadro, Uscita}));
    resize(760, 560);
}

// Computes on the first show only; showing the dialog again keeps the figures already there. The
// flag is set before the call, which also enables recalculation from the year box.
void TReddArt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrata) return;
    m_mostrata = true;
    Calcola(SpinEdit1->value());
}

// Recomputes both years and refreshes the whole dialog. If the calculation or the writing fails,
// the four queries remain closed, so the grids do not present the old rows under the new year.
void TReddArt::Calcola(int anno)
{
    ui::Guarded([&] {
        // Closed first because the table behind them is about to be emptied and rewritten.
        for (db::Query *q : {Query1, Query2, Query6, Query7})
            q->Close();
        // Must precede the Open() calls below: the calculated fields of Query6 and Query7 take
        // total quantity and average cost from m_risultato.
        m_risultato = warehouse::CalcolaRedditivita(*Dati->Database2, CodArt, anno, QDate::currentDate());
        warehouse::ScriviReddArt(*Dati->Database3, m_risultato);
        m_anni.at(0)->setText(QString::number(anno - 1));
        m_anni.at(1)->setText(QString::number(anno));
        for (db::Query *q : {Query1, Query6}) {
            q->ParamByName(QStringLiteral("Rif")).SetAsInteger(anno - 1);
            q->Open();
        }
        for (db::Query *q : {Query2, Query7}) {
            q->ParamByName(QStringLiteral("Rif")).SetAsInteger(anno);
            q->Open();
        }
        MostraIndici();
    });
}

void TReddArt::MostraIndici()
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            m_indici[r][c]->setText(Indice(r, c));
}

// Returns the text of one cell; riga must be 0 to 5, as it indexes the array directly. Columns 0
// and 1 format the figure of the year, column 2 the change between them.
QString TReddArt::Indice(int riga, int colonna) const
{
    const auto valore = [riga](const warehouse::IndiciRedditivita &i) {
        const double valori[] = {i.costoMedio, i.prezzoMedio, i.lordo, i.netto, i.rotazione, i.giorni};
        return valori[riga];
    };
    const double p = valore(m_risultato.precedente.indici);
    const double y = valore(m_risultato.anno.indici);
    // Stock days have no change figure. From row 2 on the change is measured against the absolute
    // value, because margins can be negative: from -20 to -10 gives 10/20 = 50.00, where a signed
    // base would report -50.00 for an improvement.
    if (colonna == 2) return riga == 5 ? QString() : warehouse::Variazione(y, p, riga >= 2);
    const double v = colonna == 0 ? p : y;
    // Unit prices and rotation show four decimals, margins two, and days none.
    switch (riga) {
    case 0:
    case 1:
        return FormatFloat(QStringLiteral("###,###,##0.0000"), v);
    case 2:
    case 3:
        return FormatFloat(QStringLiteral("###,###,##0.00"), v);
    case 4:
        return FormatFloat(colonna == 0 ? QStringLiteral("#####0.0000") : QStringLiteral("########0.0000"),
                           v);
    default:
        return FormatFloat(QStringLiteral("#####0"), v);
    }
}

void TReddArt::DettaglioClick()
{
    Pannelli->setCurrentIndex(1);
}

void TReddArt::QuadroClick()
{
    Pannelli->setCurrentIndex(0);
}
