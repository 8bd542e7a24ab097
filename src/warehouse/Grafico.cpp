/*
 * Plots a dataset it borrows as a single red line, reading the rows again for each choice of y
 * value. The constructor builds the widgets and then calls Riferimento, which the combo box calls
 * again on each user choice; it walks the dataset, sorts what it read, swaps the points of the
 * series and builds both axes anew. Only the pointer to the dataset is kept, so the dataset must
 * outlive the dialog, and it must be open for anything to be drawn.
 */
#include "warehouse/Grafico.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

TFGrafico::TFGrafico(QWidget *owner, db::Dataset *vendite) : QDialog(owner), m_vendite(vendite)
{
    setObjectName(QStringLiteral("FGrafico"));
    BuildUi();
    Riferimento(0);
}

TFGrafico::~TFGrafico() = default;

void TFGrafico::BuildUi()
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(
        {QStringLiteral("Quantità"), QStringLiteral("Valore"), QStringLiteral("Prezzo Medio")});
    Chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    // The activated signal comes from a user's choice only, so the setCurrentIndex inside
    // Riferimento does not call it a second time.
    connect(ComboBox1, &QComboBox::activated, this, [this](int scelta) { Riferimento(scelta); });

    auto *chart = new QChart;
    chart->legend()->hide();
    Series1 = new QLineSeries(chart);
    Series1->setColor(Qt::red);
    chart->addSeries(Series1);
    DBChart1 = new QChartView(chart, this);
    DBChart1->setRenderHint(QPainter::Antialiasing);

    auto *scelta = new QHBoxLayout;
    scelta->addWidget(ComboBox1);
    scelta->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBChart1, 1);
    layout->addWidget(ui::Group(QStringLiteral(" Riferimento "), scelta, this));
    layout->addLayout(ui::ButtonRow({Chiudi}));
    resize(760, 480);
}

void TFGrafico::Riferimento(int scelta)
{
    if (ComboBox1->currentIndex() != scelta) ComboBox1->setCurrentIndex(scelta);
    // Any choice other than 1 or 2 falls back to the quantity.
    const QString campo = scelta == 1   ? QStringLiteral("IMP")
                          : scelta == 2 ? QStringLiteral("Medio")
                                        : QStringLiteral("QNT");
    QList<QPointF> punti;
    QList<QPair<double, QString>> etichette;
    ui::Guarded([&] {
        if (m_vendite == nullptr || !m_vendite->Active()) return;
        // The owner's grid may show this same dataset, so its row is remembered and its controls
        // are held still while the loop runs to the end.
        const db::Bookmark dove = m_vendite->GetBookmark();
        m_vendite->DisableControls();
        for (m_vendite->First(); !m_vendite->Eof(); m_vendite->Next()) {
            const double x = m_vendite->FieldByName(QStringLiteral("AsseX")).AsFloat();
            punti << QPointF(x, m_vendite->FieldByName(campo).AsFloat());
            etichette << qMakePair(x, m_vendite->FieldByName(QStringLiteral("Etichetta")).AsString());
        }
        m_vendite->GotoBookmark(dove);
        m_vendite->EnableControls();
    });
    // The rows come latest first; the line runs left to right.
    std::sort(punti.begin(), punti.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    std::sort(etichette.begin(), etichette.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    Series1->replace(punti);

    QChart *chart = DBChart1->chart();
    // removeAxis hands ownership back to the caller, hence the delete; without it, each new choice
    // would leak two axes.
    for (QAbstractAxis *asse : chart->axes()) {
        chart->removeAxis(asse);
        delete asse;
    }
    auto *asseX = new QCategoryAxis;
    asseX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // QCategoryAxis wants unique labels and rising end values, which is why the labels were sorted
    // by x first.
    for (const auto &e : etichette)
        if (!asseX->categoriesLabels().contains(e.second)) asseX->append(e.second, e.first);
    if (!etichette.isEmpty()) asseX->setRange(etichette.first().first, etichette.last().first);
    auto *asseY = new QValueAxis;
    if (!punti.isEmpty()) {
        const auto [min, max] = std::minmax_element(
            punti.begin(), punti.end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
        // Zero stays in view and the height is never nil: values 2 and 10 give 0 to 10, while a
        // flat line at 5 gives 0 to 6.
        asseY->setRange(std::min(0.0, min->y()), std::max(max->y(), min->y() + 1));
    }
    chart->addAxis(asseX, Qt::AlignBottom);
    chart->addAxis(asseY, Qt::AlignLeft);
    Series1->attachAxis(asseX);
    Series1->attachAxis(asseY);
}

// Gives the points by rising x, as Riferimento last sorted them.
QList<QPointF> TFGrafico::Punti() const
{
    return Series1->points();
}
