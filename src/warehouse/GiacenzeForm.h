#pragma once

#include "warehouse/Giacenze.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Giacenza Articolo": the stock of one article (per article, or per supplier code under advanced
// code management), its stock per batch or serial number with the batch's expiry, and its
// movements per causale with average prices against the purchase costs. The caller sets the
// caption and CodArt and shows it modally; the article information window opens it.
class TFGiacenze : public QDialog {
    Q_OBJECT
public:
    explicit TFGiacenze(QWidget *owner);
    ~TFGiacenze() override;

    int CodArt = 0;

    db::Query *Query1 = nullptr; // stock
    db::Query *Query2 = nullptr; // movements per causale
    db::Query *Query3 = nullptr; // stock per detail
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabGiacenze = nullptr;
    QWidget *TabDettagli = nullptr;
    QWidget *TabMovimenti = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // stock
    ui::DBGrid *DBGrid2 = nullptr; // movements
    ui::DBGrid *DBGrid3 = nullptr; // details
    QGroupBox *Periodo = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Tutti i movimenti"
    QRadioButton *RadioButton2 = nullptr; // "Solo Periodo"
    QLineEdit *MaskEdit1 = nullptr;       // "dal"
    QLineEdit *MaskEdit2 = nullptr;       // "al"
    QPushButton *Aggiorna = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Esci = nullptr;

    void AggiornaClick();
    void StampaClick();
    // The movements of the current causale row ("Movimentazione Articolo").
    void ApriMovimenti();
    // A stock row chosen: the movements and details follow it, and the movements page opens.
    void ScegliGiacenza();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void ApriMovimentiCausali();
    void SeguiCodice();
    bool PeriodoScelto(QDate &dal, QDate &al) const;
    warehouse::giacenze::Modo m_modo;
    warehouse::giacenze::Costi m_costi;
    bool m_shown = false;
};

namespace warehouse {
// "&Avanzate" of the article information: the stock window of the article, captioned `titolo`,
// shown modally and freed.
void ApriGiacenze(QWidget *owner, int codArt, const QString &titolo);
} // namespace warehouse
