#pragma once

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace db {
class Query;
class Table;
} // namespace db
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing
namespace ui {
class DBCodeField;
}

// The report-parameter dialog "Impostazioni ": generic period, hours, partner, ordering and
// lookup slots on four pages. A caller creates it (MostraImpostazioni in printing/Stampa.h),
// shows, hides, re-captions and re-points its slots for its report, shows it modally and goes
// on only when Confermato; report forms read it through FImposta until the print manager has
// finished, and the caller frees it last.
class TFImposta : public QDialog {
    Q_OBJECT
public:
    explicit TFImposta(QWidget *owner);
    ~TFImposta() override;

    // --- Results -------------------------------------------------------------------------------
    bool Confermato = false;
    QDateTime DataInizio; // set on a confirmed close
    QDateTime DataFine;   // set on a confirmed close

    // --- Pages and slots -------------------------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // "Data"
    QWidget *TabSheet4 = nullptr; // "Data e Ora", tab hidden
    QWidget *TabSheet2 = nullptr; // "Avanzate", tab hidden
    QWidget *TabSheet3 = nullptr; // "Selezione", tab hidden

    // "Data"
    QGroupBox *GroupBox1 = nullptr;       // the period
    QRadioButton *RadioButton1 = nullptr; // "Tutti i movimenti"
    QRadioButton *RadioButton2 = nullptr; // "Solo periodo"
    QLabel *Label2 = nullptr;             // "dal"
    QLineEdit *MaskEdit1 = nullptr;
    QLabel *Label1 = nullptr; // "al"
    QLineEdit *MaskEdit2 = nullptr;
    QLabel *Label8 = nullptr; // "Centro  di  Costo "
    printing::LookupBox *DBLookupComboBox4 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QRadioButton *RadioButton9 = nullptr;  // "Cronologico"
    QRadioButton *RadioButton10 = nullptr; // "Nominativo"
    QCheckBox *CheckBox3 = nullptr;        // "Stampa su file testo"
    QLineEdit *Edit1 = nullptr;
    QCheckBox *CheckBox4 = nullptr; // "Riepilogo venduto sintetico"

    // "Data e Ora"
    QLabel *Label6 = nullptr; // "Trasporto del"
    QLineEdit *MaskEdit5 = nullptr;
    QGroupBox *GroupBox4 = nullptr;       // " Orario "
    QRadioButton *RadioButton7 = nullptr; // "Tutti"
    QRadioButton *RadioButton8 = nullptr; // "Parziale"
    QLabel *Label4 = nullptr;             // "dalle ore"
    QLineEdit *MaskEdit3 = nullptr;
    QLabel *Label3 = nullptr; // "alle ore"
    QLineEdit *MaskEdit4 = nullptr;

    // "Avanzate"
    QRadioButton *RadioButton3 = nullptr; // "Non stampare indirizzo"
    QRadioButton *RadioButton4 = nullptr; // "Stampa indirizzo"
    QGroupBox *GroupBox3 = nullptr;       // the partner
    QRadioButton *RadioButton5 = nullptr; // "Clienti"
    QRadioButton *RadioButton6 = nullptr; // "Fornitori"
    QLabel *Label5 = nullptr;             // "Nominativo"
    ui::DBCodeField *DBLookupComboBox2 = nullptr;
    QLabel *Label7 = nullptr; // "Anno"
    QSpinBox *SpinEdit1 = nullptr;
    QCheckBox *CheckBox2 = nullptr; // "Visualizza dettagli movimenti"

    // "Selezione"
    QGroupBox *GroupBox2 = nullptr; // " Mastro "
    printing::CodeBox *DBLookupComboBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Saldi diversi da 0"
    QGroupBox *GroupBox6 = nullptr; // " Divisa "
    printing::LookupBox *DBLookupComboBox3 = nullptr;

    QPushButton *Button1 = nullptr; // "&Conferma"
    QPushButton *Button2 = nullptr; // "&Annulla"

    // Lists offered to callers for re-pointing the lookups; the dialog opens none of them.
    db::Table *Table1 = nullptr; // MASTRI
    db::Table *Table2 = nullptr; // SOTTOCONTI of Table1's group
    db::Query *Query1 = nullptr; // "select * from editori" / "order by editore"
    db::Query *Query2 = nullptr; // customers other than code 0, by name

    void SetTabVisible(QWidget *sheet, bool visible);
    bool TabVisible(QWidget *sheet) const;

    // --- Handlers --------------------------------------------------------------------------------
    // "&Conferma": Confermato and the period. With "Solo periodo" the two dates are checked here,
    // not when a field is left: a date that does not read, or a start after the end, shows its
    // message and leaves the dialog open, unconfirmed, with the focus on that date.
    void Button1Click();
    void Button2Click();

    void reject() override; // "&Annulla", Esc and the close box

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The pick-up date and, when a part of the day was chosen, its times, where the caller shows
    // them: one that is none is named and the focus goes into it, text selected.
    bool DataEOraLeggibili();
    void BuildUi();
    void FormCreate();
    void PeriodoClicked(bool soloPeriodo);
    void OrarioClicked(bool tutti);
    void IndirizzoClicked(bool stampa);
    void SoggettoClicked(bool clienti);
    void CheckBox3Click(bool checked);
    void ClearMastro();
};

extern TFImposta *FImposta;
