#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace db {
class Query;
}

// "Aggiornamenti Ricevuti": the price changes received from the shop network (local table
// Variazioni), printed as report 83.
class TFVuq : public QDialog {
    Q_OBJECT
public:
    explicit TFVuq(QWidget *owner);
    ~TFVuq() override;

    db::Query *Query1 = nullptr;          // opened only to print
    QRadioButton *RadioButton1 = nullptr; // "Mostra tutti gli aggiornamenti"
    QRadioButton *RadioButton2 = nullptr; // "Mostra solo variazioni prezzi acquisto"
    QRadioButton *RadioButton3 = nullptr; // "Mostra solo variazioni prezzi di vendita"
    QComboBox *ComboBox1 = nullptr;       // "Mostra risultati ordinati per"
    QCheckBox *CheckBox1 = nullptr;       // "Discendente"
    QPushButton *Button1 = nullptr;       // "&Stampa"
    QPushButton *Button2 = nullptr;       // "&Battenti": waits for the label form
    QPushButton *Button3 = nullptr;       // "&Esci"

    // Builds the list from the options and opens it.
    void ApriLista();
    void Button1Click();
    void Button2Click(); // "&Battenti": the listed articles to the label window
};

extern TFVuq *FVuq;
