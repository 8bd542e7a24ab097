#pragma once

#include "bookkeeping/Presentazioni.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}
namespace ui {
class DBGrid;
}

// "Presentazioni Appunti": due dates waiting for presentation are put into numbered batches for
// a bank account; the batches presented are listed, taken back and printed (99).
class TFPresentazioni : public QWidget {
    Q_OBJECT
public:
    explicit TFPresentazioni(QWidget *owner);
    ~TFPresentazioni() override;

    int MastroClienti = 0;

    db::Query *Query1 = nullptr; // the portfolio accounts
    db::Query *Appunti = nullptr;
    db::Query *Distinte = nullptr;

    printing::LookupBox *Portafoglio = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Appunti da lavorare"
    QRadioButton *RadioButton2 = nullptr; // "Distinte presentate"
    QLineEdit *Distinta = nullptr;
    QLineEdit *Data = nullptr;
    QComboBox *Tipo = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // open due dates
    ui::DBGrid *DBGrid2 = nullptr; // presented batches
    QLabel *TotaleSelezione = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Registra = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Esci = nullptr;

    // The portfolio account chosen, 0 for none.
    int Banca() const;
    void Prepara();
    void Button3Click();           // "&Registra"
    void Escludi1Click();          // "Escludi dalla Lista"
    void CancellaDistinta1Click(); // "Cancella Estremi Distinta"
    void Button1Click();           // "&Stampa"
    // The batch of the current row of the presented list; throws db::Error when there is none.
    bookkeeping::Distinta DistintaSelezionata() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void Modalita();
    // Runs a write, then shows its outcome and refreshes the list.
    void Scrivi(const std::function<void()> &scrittura, bool conferma);
    bool m_shown = false;
    QString m_tipoInLista; // the kind the list of due dates was read for
};

extern TFPresentazioni *FPresentazioni;

namespace bookkeeping {
// The batch selected in the open "Presentazioni Appunti" window, for its printed list.
Distinta DistintaCorrente();
} // namespace bookkeeping
