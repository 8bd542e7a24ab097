#pragma once

#include "outside/Aggiornamento.h"

#include <QDialog>
#include <QElapsedTimer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "Aggiornamento Database Articoli": a supplier's catalogue, EAN table or METEL list into the
// catalogue and the article master. The user browses for the file, chooses the track and its
// options and presses "&Inizia"; the work is done by the tracks of Aggiornamento.h.
class TFImporta : public QDialog {
    Q_OBJECT
public:
    explicit TFImporta(QWidget *owner = nullptr);

    int ListinoPubblico = 1;
    int ListinoTecnico = 2;

    QTabWidget *PageControl1 = nullptr;
    QWidget *PaginaAggiornamento = nullptr;
    QWidget *PaginaImpostazioni = nullptr;
    QGroupBox *GroupBox1 = nullptr;      // " File Sorgente "
    QLineEdit *Edit1 = nullptr;          // the chosen path
    QPushButton *SpeedButton1 = nullptr; // "&Sfoglia..."
    QLabel *Label16 = nullptr;           // "Record analizzati"
    QLabel *Label17 = nullptr;           // "Articoli nuovi"
    QLabel *Label18 = nullptr;           // "% Variazione acquisto"
    QLabel *Label3 = nullptr;            // "Referenze aggiornate"
    QLabel *Label5 = nullptr;            // the supplier's name
    QProgressBar *Gauge1 = nullptr;
    QLabel *Label20 = nullptr;              // the current code, then the outcome
    QComboBox *ComboBox1 = nullptr;         // "Tipo tracciato"
    QComboBox *DBLookupComboBox1 = nullptr; // "Divisa"
    QComboBox *DBLookupComboBox2 = nullptr; // "Promozione Vendita"
    QLineEdit *Edit2 = nullptr;             // "Listino (0=default)"
    QCheckBox *CheckBox2 = nullptr;         // offer end date
    QLineEdit *MaskEdit1 = nullptr;         // the end date
    QLineEdit *MaskEdit2 = nullptr;         // "Ricarica % Tecnico"
    QLineEdit *MaskEdit3 = nullptr;         // "Ricarica % Pubblico"
    QCheckBox *CheckBox1 = nullptr; // "Registra data ultima variazione listino in anagrafica Fornitori"
    QPushButton *Button2 = nullptr; // "&Esci"
    QPushButton *Button3 = nullptr; // "&Inizia"

    void ComboBox1Click();
    void SpeedButton1Click();
    void CheckBox2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void FormCreate();
    void FormShow();
    void TitoloSorgente();
    void Mostra(const outside::Avanzamento &stato);
    // The markup typed, written back as "##0.00"; false (after the message) when it does not read.
    // A number option as the number rule reads it; a refusal is shown when `mostra`, and then
    // brings the user back into the field.
    bool LeggiRicarica(QLineEdit *campo, double &valore, bool mostra);
    bool LeggiListino(int &listino, bool mostra);
    void Edit2Exit();
    void TornaAlCampo(QLineEdit *campo);
    // "Gruppo": the group catalogue track, then the Ean track on the table's EAN sibling.
    outside::Esito FormatoGruppo(outside::OpzioniImporta opzioni, const outside::Interazione &interazione);

    QList<QWidget *> m_opzioniStandard;
    QList<QWidget *> m_opzioniGruppo;
    bool m_mostrata = false;
    int m_listino = 0;         // the list read from "Listino (0=default)" as the track starts
    QElapsedTimer m_ridisegno; // since the counters were last repainted
};

namespace outside {
// Sets the supplier form's "&Importa" hook; part of RegisterOutsideForms.
void RegistraImporta();
} // namespace outside
