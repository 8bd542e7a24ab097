#pragma once

#include <QDialog>

class QLabel;

// "Calcolo Redditività Movimento": the margins of one sales line on the last purchase cost and
// on the stock cost, with and without the article's accessory expenses. The caller sets the
// article, the net sale price and the two costs (scaled by 10000); the expenses are read and
// the percentages worked out when it is shown.
class TRedMov : public QDialog {
    Q_OBJECT
public:
    explicit TRedMov(QWidget *owner);
    ~TRedMov() override;

    int CodArt = 0;
    qint64 PrezzoVendita = 0;
    qint64 CostoUltimo = 0;
    qint64 CostoScorte = 0;
    qint64 SpeseAccessorie = 0; // ARTICOLI.Spese, read at show
    QString FormatoPrezzo = QStringLiteral("###,###,##0.0000");

    QLabel *LabelCodice = nullptr;
    QLabel *LabelDescrizione = nullptr;
    QLabel *Vendita = nullptr;        // " Vendita Finito "
    QLabel *Ultimo = nullptr;         // " Costo Ultimo "
    QLabel *Scorte = nullptr;         // " Costo Scorte "
    QLabel *Spese = nullptr;          // " % Sp. Acc. "
    QLabel *RicaricoUltimo = nullptr; // " % Ric. " on the last cost
    QLabel *RicaricoScorte = nullptr; // " % Ric. " on the stock cost
    QLabel *RicaricoSpeseUltimo = nullptr;
    QLabel *RicaricoSpeseScorte = nullptr;

    // Reads the expenses and fills the boxes (what showing the form does).
    void Calcola();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
