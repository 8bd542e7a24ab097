#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "Disallineamento Partitari e Scadenzario": finds the accounts whose ledger and due dates
// disagree (bookkeeping::Allineamento) once per opening, and prints them; modal.
class TFAllinea : public QDialog {
    Q_OBJECT
public:
    explicit TFAllinea(QWidget *owner);

    QLabel *Stato = nullptr;
    QLabel *Label1 = nullptr;             // "Partite sbilanciate:  " + count
    QProgressBar *ProgressBar1 = nullptr; // passes
    QProgressBar *ProgressBar2 = nullptr; // rows of a pass
    QPushButton *Avvia = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Esci = nullptr;

    // "&Avvia": returns the number of misaligned accounts (-1 after a failure).
    int AvviaClick();

private:
    void BuildUi();
};
