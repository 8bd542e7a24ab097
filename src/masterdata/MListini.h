#pragma once

#include "masterdata/MListiniCalcolo.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}

// "Manutenzione Listini Vendita": recomputes one sale price list for the articles chosen in the
// article selection, from a cost or another sale list, in one transaction; one run per opening.
class TMListini : public QDialog {
    Q_OBJECT
public:
    explicit TMListini(QWidget *owner);
    ~TMListini() override;

    db::Query *Query1 = nullptr; // the selected articles (lines written by the selection)

    QTabWidget *PageControl1 = nullptr;
    QComboBox *ComboBox1 = nullptr;                   // "Base calcolo"
    QLineEdit *Edit1 = nullptr;                       // "Listino"
    QComboBox *ComboBox2 = nullptr;                   // "Tipo Operazione"
    QLineEdit *Edit2 = nullptr;                       // "Val.%"
    QLineEdit *Edit3 = nullptr;                       // "Scrivi su Listino"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // promotion
    QLineEdit *Edit5 = nullptr;                       // "% Ricarica minima"
    QLineEdit *Edit6 = nullptr;                       // "% Ricarica massima"
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QSpinBox *SpinEdit2 = nullptr;  // "Cifre Intere"
    QSpinBox *SpinEdit1 = nullptr;  // "Cifre Decimali"
    QCheckBox *CheckBox1 = nullptr; // "Arrotonda sempre in eccesso"
    QLabel *LabelSelezionati = nullptr, *LabelEffettuate = nullptr, *LabelMinimo = nullptr,
           *LabelMassimo = nullptr, *LabelNulle = nullptr, *LabelStato = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Conferma"
    QPushButton *Button2 = nullptr; // "&Esci"

    // The settings the controls hold.
    masterdata::ParametriListino Parametri() const;
    // Opens the article selection (modal) and reads the articles it chose.
    void Selezione();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void Defaults();
    void ApriArticoli();
    void Mostra(const masterdata::RiepilogoListino &riepilogo);
    bool m_shown = false;
};

extern TMListini *MListini;
