#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
namespace db {
class Query;
}
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing

// "Statistica Acquisti Fornitore": for every article bought from one supplier, this year's and
// last year's purchases from it and sales, the markups, the stock with its value and the last
// purchase, into the local Ordifor and printed as report 100. Shown modeless; it closes and
// frees itself after each run.
class TFOrdiFor : public QDialog {
    Q_OBJECT
public:
    explicit TFOrdiFor(QWidget *owner);
    ~TFOrdiFor() override;

    void Button1Click(); // "&Continua"

    // Read by report 100 for its column captions.
    int AnnoCorrente = 0;
    int AnnoPrecedente = 0;

    QTabWidget *PageControl1 = nullptr;
    printing::CodeBox *DBLookupComboBox1 = nullptr;   // "Fornitore"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Reparto"
    printing::LookupBox *DBLookupComboBox3 = nullptr; // "Sottoreparto"
    QProgressBar *Gauge1 = nullptr;
    QLabel *Label2 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Valore Vendite e Acquisti"
    QRadioButton *RadioButton2 = nullptr; // "Prezzo Unitario Vendite e Acquisti"
    QCheckBox *CheckBox1 = nullptr;       // "Visualizza solo articoli con giacenza"
    QLineEdit *Edit1 = nullptr;           // "Nr.Acq."
    QLineEdit *MaskEdit1 = nullptr;       // "Data Limite"
    QComboBox *ComboBox1 = nullptr;       // " Ordinamento "
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();

    db::Query *m_reparti = nullptr;
    db::Query *m_sottoreparti = nullptr;
};

// The form of the run being printed (report 100 reads its choices), null otherwise.
extern TFOrdiFor *FOrdiFor;

namespace warehouse {
// Registers report 100 and the main window's "Acquisti Fornitori".
void RegisterAcquistiFornitoriReports();
void RegisterAcquistiFornitoriCommands();
} // namespace warehouse
