#pragma once

#include "warehouse/StatisticheFornitore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing

// "Statistiche Vendite Fornitore" (Modalita "Rilevato", report 105) and "Statistiche Ordini a
// Fornitore" (Modalita "Ordifor", report 131, with the order list file): the articles of one
// supplier or supplier class over the last N weeks, into the local Ordifor. Modal; run once.
// The reports read it through FRilevato while they print.
class TFRilevato : public QDialog {
    Q_OBJECT
public:
    explicit TFRilevato(QWidget *owner);
    ~TFRilevato() override;

    // Turns the form into the order sheet: caption, Modalita and the order-sheet boxes.
    void PreparaOrdini();

    void Button1Click(); // "&Continua"
    void Button3Click(); // "&Stampa"

    // Read by the reports.
    QString Modalita = QStringLiteral("Rilevato");
    int MagazzinoResi = 0;
    int AnnoCorrente = 0;
    int AnnoPrecedente = 0;
    warehouse::FinestraSettimane Finestra;

    printing::CodeBox *DBLookupComboBox1 = nullptr;   // "Fornitore"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Gruppo"
    QSpinBox *SpinEdit1 = nullptr;                    // "Ultime" N "settimane"
    QCheckBox *CheckBox2 = nullptr;                   // "Compreso ultima"
    QCheckBox *CheckBox1 = nullptr; // "Controlla articoli in transfer" / "Considera solo gli acquisti"
    QCheckBox *CheckBox3 = nullptr; // "Stampa dettagli vendite"
    QCheckBox *CheckBox4 = nullptr; // "Genera file di scambio"
    QComboBox *ComboBox1 = nullptr; // "Mostra risultati ordinati per"
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void BuildUi();
};

extern TFRilevato *FRilevato;

namespace warehouse {
// Registers reports 105 and 131 and the main window's "Vendite Fornitori" and "Ordini Fornitori".
void RegisterRilevatoReports();
void RegisterRilevatoCommands();
} // namespace warehouse
