#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "Verifica Giacenze Magazzino": compares the stock kept in GIACENZE with the stock calculated
// from the movements, or builds GIACENZE again. Runs once per opening.
class TVMagazzino : public QDialog {
    Q_OBJECT
public:
    explicit TVMagazzino(QWidget *owner);

    QProgressBar *Gauge1 = nullptr;
    QLabel *Articolo = nullptr;     // the article being checked; "Pronto" at rest
    QLabel *Trascorso = nullptr;    // "Tempo trascorso"
    QLabel *Rimanente = nullptr;    // "Tempo rimanente"
    QLabel *Errori = nullptr;       // "Errori riscontrati"
    QGroupBox *GroupBox1 = nullptr; // the details, hidden at first
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Rigenera tabella giacenze"
    QPushButton *BitBtn1 = nullptr; // "&Avvia"
    QPushButton *BitBtn2 = nullptr; // "&Esci"
    QPushButton *BitBtn3 = nullptr; // "&Dettagli" / "&Generale"

    void BitBtn1Click();
    void BitBtn3Click();

private:
    void BuildUi();
};
