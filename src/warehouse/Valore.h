#pragma once

#include "warehouse/ValoreMagazzino.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
struct TypedNumber;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}

// "Valore Magazzino": the value of the selected articles' stock at today or at a past date, by
// LIFO, last purchase or list cost, into the local Carrello; "&Stampa" prints it as report 82.
// One job per opening.
class TFValore : public QDialog {
    Q_OBJECT
public:
    explicit TFValore(QWidget *owner);
    ~TFValore() override;

    void Button1Click(); // "&Calcola"
    void Button2Click(); // "&Stampa"

    db::Query *Query2 = nullptr; // the selected articles

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabGenerale = nullptr;
    QRadioButton *RadioButton6 = nullptr; // "Giacenza corrente"
    QRadioButton *RadioButton7 = nullptr; // "Giacenza storica"
    QRadioButton *RadioButton8 = nullptr; // "Ultimo Calcolo"
    QLabel *LabelData = nullptr;
    QLineEdit *MaskEdit1 = nullptr;                   // "Data Calcolo"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Magazzino"
    QCheckBox *CheckBox5 = nullptr;                   // "Memorizza rettifiche"
    QRadioButton *RadioButton1 = nullptr;             // "Lifo"
    QRadioButton *RadioButton2 = nullptr;             // "Ultimo"
    QRadioButton *RadioButton3 = nullptr;             // "Listino"
    QLineEdit *Edit2 = nullptr;                       // discount on the sale price
    QCheckBox *CheckBox1 = nullptr;                   // only articles in stock (hidden)
    QCheckBox *CheckBox2 = nullptr;                   // "Visualizza importi nulli o negativi"
    QCheckBox *CheckBox3 = nullptr;                   // "Applica tabella sconti fornitori"
    QCheckBox *CheckBox4 = nullptr;                   // "Arrotonda giacenze articoli"
    QLineEdit *Edit1 = nullptr;                       // "% Rettifica valori"
    QRadioButton *RadioButton4 = nullptr;             // "Quantità"
    QRadioButton *RadioButton5 = nullptr;             // "Valore"
    QLabel *Label4 = nullptr;                         // kind of code printed (hidden)
    QLabel *Label3 = nullptr;                         // currency name
    QLabel *Label2 = nullptr;                         // total
    QLabel *Label1 = nullptr;                         // "n/N"
    QLabel *LabelCodice = nullptr;                    // the article being valued
    QProgressBar *Gauge1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Calcola"
    QPushButton *Button2 = nullptr; // "&Stampa"
    QPushButton *Button3 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The article selection and what follows it, after the first showing.
    void Prepara();
    void BuildUi();
    void ModoCambiato();
    void AbilitaCalcola();
    void Percentuale(QLineEdit *edit, const QString &maschera);
    static TypedNumber LeggiPercentuale(const QLineEdit &edit);
    void Avanza(int posizione, const QString &codice, double totale);
    warehouse::ParametriValore Parametri() const;

    QList<warehouse::ArticoloValore> m_articoli;
    int m_totaleRighe = 0;
    bool m_mostrata = false;
    bool m_calcolato = false; // a job ran to its end
};

// The stock-value window open now (report 82 reads it); null when there is none.
extern TFValore *FValore;
