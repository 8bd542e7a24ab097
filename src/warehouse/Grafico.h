#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
namespace db {
class Dataset;
}
QT_BEGIN_NAMESPACE
class QChartView;
class QLineSeries;
QT_END_NAMESPACE

// "Grafico Vendite": the sales rows of the article information window as one red line, x the
// rows' AsseX labelled with their Etichetta, y their quantity, value or average price as the
// " Riferimento " choice says. The owner captions it and shows it modally.
class TFGrafico : public QDialog {
    Q_OBJECT
public:
    // `vendite` is the owner's sales query (fields AsseX, Etichetta, QNT, IMP, Medio).
    TFGrafico(QWidget *owner, db::Dataset *vendite);
    ~TFGrafico() override;

    // The points drawn, in the rows' order.
    QList<QPointF> Punti() const;
    // The y source: 0 "Quantità", 1 "Valore", 2 "Prezzo Medio".
    void Riferimento(int scelta);

    QComboBox *ComboBox1 = nullptr; // " Riferimento "
    QPushButton *Chiudi = nullptr;  // "&Chiudi"
    QChartView *DBChart1 = nullptr;
    QLineSeries *Series1 = nullptr;

private:
    void BuildUi();

    db::Dataset *m_vendite;
};
