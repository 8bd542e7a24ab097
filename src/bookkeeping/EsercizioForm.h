#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace bookkeeping {
struct AvanzamentoChiusura;
}
namespace printing {
class CodeBox;
}

// "Chiusura Esercizio": closes a business year at a closing date, in the accounts, in the
// warehouse or both.
class TFEsercizio : public QDialog {
    Q_OBJECT
public:
    explicit TFEsercizio(QWidget *owner);
    ~TFEsercizio() override;

    QLineEdit *MaskEdit1 = nullptr;                 // "Data Chiusura"
    printing::CodeBox *DBLookupComboBox3 = nullptr; // "Utile Esercizio"
    printing::CodeBox *DBLookupComboBox4 = nullptr; // "Perdita Esercizio"
    QRadioButton *RadioButton1 = nullptr;           // "Solo movimenti primanota"
    QRadioButton *RadioButton2 = nullptr;           // "Solo movimenti magazzino"
    QRadioButton *RadioButton3 = nullptr;           // "Chiusura completa"
    QPushButton *Button1 = nullptr;                 // "&Continua"
    QPushButton *Button2 = nullptr;                 // "&Esci"
    QLabel *Label6 = nullptr;                       // status
    QProgressBar *Gauge1 = nullptr;
    QLabel *Label1 = nullptr;  // done "/" total
    QLabel *Label8 = nullptr;  // start time
    QLabel *Label7 = nullptr;  // phase
    QLabel *Label9 = nullptr;  // remaining time
    QLabel *Label11 = nullptr; // end time

    void Button1Click();
    // Each returns whether the closing was done; a refusal or a failure has been reported.
    bool ChiusuraContabile(const QDate &data);
    bool ChiusuraMagazzino(const QDate &data);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    bookkeeping::AvanzamentoChiusura Progresso();
    void Stato(const QString &testo);
};
