#pragma once

#include "masterdata/SListiniQuery.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace db {
class Query;
class Table;
} // namespace db

namespace printing {
class LookupBox;
}

// "Selezione Articoli": the filters, order and printing options through which the price-list
// maintenance and the price-list view choose their articles, and the main window prints its
// article lists. "&Conferma" builds the four lines of the article query (bound parameters for
// every typed text and key) and writes them over the owner's query, or, for the main window,
// prints the report the choices name. The report forms read its controls through SListini.
class TSListini : public QDialog {
    Q_OBJECT
public:
    enum class Proprietario { Main, MListini, LFornitori };
    // `destinazione`: the owner's query that receives the four lines (none for the main window
    // and the price-list view).
    TSListini(QWidget *owner, Proprietario proprietario, db::Query *destinazione = nullptr);
    ~TSListini() override;

    Proprietario GetProprietario() const { return m_proprietario; }
    // The choices the controls hold.
    masterdata::SelezioneArticoli Scelta() const;
    // Rebuilds the four lines (and their parameters) of Query1 from the controls.
    void PreparaQuery();
    // The report the main window prints for the choices.
    int CodiceReport() const;

    db::Query *Query1 = nullptr; // holds the four lines; never opened here
    db::Query *Query2 = nullptr; // sub-families of the chosen department
    db::Table *CaseEd = nullptr; // publishers

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabGenerale = nullptr;
    QWidget *TabAvanzate = nullptr;
    QWidget *TabSelezione = nullptr;
    // "Generale": kind of printout and order.
    QRadioButton *RadioButton8 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
                 *RadioButton1 = nullptr, *RadioButton22 = nullptr;
    QRadioButton *RadioButton7 = nullptr, *RadioButton6 = nullptr, *RadioButton11 = nullptr,
                 *RadioButton9 = nullptr, *RadioButton20 = nullptr, *RadioButton19 = nullptr,
                 *RadioButton23 = nullptr;
    // "Avanzate": options, price list, code shown.
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr, *CheckBox7 = nullptr, *CheckBox8 = nullptr,
              *CheckBox9 = nullptr, *CheckBox10 = nullptr, *CheckBox11 = nullptr, *CheckBox12 = nullptr,
              *CheckBox13 = nullptr, *CheckBox14 = nullptr, *CheckBox15 = nullptr, *CheckBox16 = nullptr,
              *CheckBox17 = nullptr, *CheckBox18 = nullptr, *CheckBox19 = nullptr;
    QRadioButton *RadioButton4 = nullptr, *RadioButton5 = nullptr, *RadioButton16 = nullptr,
                 *RadioButton17 = nullptr, *RadioButton18 = nullptr, *RadioButton21 = nullptr;
    QLineEdit *MaskEdit1 = nullptr, *MaskEdit2 = nullptr, *MaskEdit3 = nullptr, *MaskEdit4 = nullptr;
    QLabel *LabelListino = nullptr, *LabelListini = nullptr, *LabelNormale = nullptr, *LabelColonne = nullptr;
    QWidget *GroupListino = nullptr;
    QRadioButton *RadioButton10 = nullptr, *RadioButton12 = nullptr, *RadioButton13 = nullptr,
                 *RadioButton14 = nullptr, *RadioButton15 = nullptr;
    // "Selezione": filters.
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr;
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Fornitore"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Sub-Famiglia"
    printing::LookupBox *DBLookupComboBox3 = nullptr; // "Promozione"
    printing::LookupBox *DBLookupComboBox4 = nullptr; // "Reparto"
    printing::LookupBox *DBLookupComboBox5 = nullptr; // "Casa Editrice"
    QPushButton *Button1 = nullptr;                   // "&Conferma"
    QPushButton *Button2 = nullptr;                   // "&Annulla"

    void Button1Click();
    void SceltaListino(); // a click on one of the six price-list choices
    void SceltaReparto(); // a department picked

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildGenerale();
    QWidget *BuildAvanzate();
    QWidget *BuildSelezione();

    Proprietario m_proprietario;
    db::Query *m_destinazione;
    bool m_shown = false;
};

// The dialog alive now (the report forms read it while they print); null when there is none.
extern TSListini *SListini;
