#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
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

// "Selezione Movimenti Vendita": the net sales of a period, or of one registered document, per
// article and per department, valued at cost, into the local cassa and plu, with the running
// totals on "Totali"; "&Stampa" prints them as report 95, whose forms read this form's choices
// and figures while it is open (FSelezione). Modal; run once, printed any number of times.
class TFSelezione : public QDialog {
    Q_OBJECT
public:
    explicit TFSelezione(QWidget *owner);
    ~TFSelezione() override;

    // The document search's run: costs at the document's date, "Impostazioni" hidden, the lines of
    // the document FATTURE.SERIEPRIMA instead of the period's sales; the form runs when shown.
    void PreparaDocumento(int seriePrima, const QDate &dataDoc);

    void Button1Click();       // "&Continua"
    void Button2Click();       // "&Stampa"
    void EsportaLista1Click(); // "Esporta"

    // The day costs are taken at: today, the end of the period, or the document's date.
    QDate DataCosto;

    // Read by report 95.
    bool SoloPeriodo() const;
    QDate Inizio() const;
    QDate Fine() const;
    QString Causale() const; // the chosen causale's description, empty when none
    int Deposito() const;    // the chosen point of sale, 0 when none
    QString NomeDeposito() const;
    int Articoli() const; // "Articoli": how many articles report 95 lists

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabImpostazioni = nullptr;
    QWidget *TabTotali = nullptr;
    QRadioButton *RadioButton1 = nullptr;             // "Tutti i movimenti"
    QRadioButton *RadioButton2 = nullptr;             // "Solo periodo"
    QLineEdit *MaskEdit1 = nullptr;                   // "dal"
    QLineEdit *MaskEdit2 = nullptr;                   // "al"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Causale Magazzino"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "P.D.V."
    QSpinBox *SpinEdit1 = nullptr;                    // "Articoli"
    QCheckBox *CheckBox1 = nullptr; // "Valorizza solamente gli articoli con movimenti acquisto"
    QLabel *Label8 = nullptr;       // "Referenze lette"
    QLabel *Label9 = nullptr;       // "Referenze non trovate"
    QLabel *Label10 = nullptr;      // "Imponibile venduto"
    QLabel *Label11 = nullptr;      // costed articles (hidden)
    QLabel *Label12 = nullptr;      // the article in hand
    QLabel *Label20 = nullptr;      // "Totale ricavi"
    QLabel *Label21 = nullptr;      // "% Ricarica"
    QLabel *Label22 = nullptr;      // the markup
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    bool DateValide();

    db::Query *m_causali = nullptr;
    int m_documento = 0; // FATTURE.SERIEPRIMA of a document run, 0 for a period run
};

// The open form, read by the forms of report 95; null while none is open.
extern TFSelezione *FSelezione;

namespace warehouse {
// Registers the main window's "Rapporto Periodico Vendite".
void RegisterSelezioneCommands();
} // namespace warehouse
