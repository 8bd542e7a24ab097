#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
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
class LookupBox;
}
namespace warehouse {
struct SceltaRedditivita;
}

// "Redditività Vendite": the margin that the sales of a period earned, per article (report 145)
// or per department and sub-family (146), narrowed by customer, supplier, agent, department,
// point of sale and causale. Modal; every "&Continua" runs again and prints. The reports read
// its choices through FVClienti while they print.
class TVClienti : public QDialog {
    Q_OBJECT
public:
    explicit TVClienti(QWidget *owner);
    ~TVClienti() override;

    void Button1Click(); // "&Continua"
    warehouse::SceltaRedditivita Scelta() const;

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *MaskEdit1 = nullptr;                   // "Rilevazione dal"
    QLineEdit *MaskEdit2 = nullptr;                   // "al"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Cliente"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Fornitore"
    printing::LookupBox *DBLookupComboBox4 = nullptr; // "Agente"
    printing::LookupBox *DBLookupComboBox5 = nullptr; // "Reparto "
    printing::LookupBox *DBLookupComboBox3 = nullptr; // "Punto Vendita"
    printing::LookupBox *DBLookupComboBox6 = nullptr; // "Causale"
    QGroupBox *Ordinamento = nullptr;                 // " Ordina risultati per "
    QRadioButton *RadioButton3 = nullptr;             // "Codice Articolo"
    QRadioButton *RadioButton4 = nullptr;             // "Descrizione"
    QRadioButton *RadioButton5 = nullptr;             // "Reparto, Descrizione"
    QRadioButton *RadioButton6 = nullptr;             // "Valore"
    QCheckBox *CheckBox1 = nullptr;                   // "Visualizza solamente articoli sottocosto"
    QCheckBox *CheckBox2 = nullptr;                   // "Prospetto sintetico per reparto e subfamiglia"
    QCheckBox *CheckBox5 = nullptr; // "Non visualizzare i dati della redditività in stampa"
    QCheckBox *CheckBox6 = nullptr; // "Articoli in transfer solo per Fornitore specificato"
    QCheckBox *CheckBox7 = nullptr; // "Inverti priorità ricerca venduto per Fornitore"
    QCheckBox *CheckBox3 = nullptr; // "Calcolo accurato prezzi di costo"
    QCheckBox *CheckBox4 = nullptr; // "Calcola oneri diversi"
    QProgressBar *Gauge1 = nullptr;
    QLabel *Label8 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void BuildUi();

    db::Query *m_clienti = nullptr, *m_fornitori = nullptr, *m_agenti = nullptr, *m_reparti = nullptr,
              *m_depositi = nullptr, *m_causali = nullptr;
};

extern TVClienti *FVClienti;

namespace warehouse {
// Registers reports 145 and 146 and the main window's "Redditività Vendite".
void RegisterRedditivitaVenditeReports();
void RegisterRedditivitaVenditeCommands();
} // namespace warehouse
