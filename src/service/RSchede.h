#pragma once

#include "service/RicercaSchede.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Ricerca Schede": finds the service cards by number, year, centre, type, state, model,
// customer, phone, serial number, technician, return number, period and report status; opens
// a card (which then moves through this result) and deletes one with its documents. Modeless,
// on top; frees itself when closed.
class TRicSche : public QWidget {
    Q_OBJECT
public:
    explicit TRicSche(QWidget *owner);
    ~TRicSche() override;

    int CodiceCliente = 0;
    QList<QVariantMap> Risultato;        // the rows shown, in the grid's order
    service::FiltriSchede UltimaRicerca; // the filters of the rows shown (the list reports read them)

    QLineEdit *Edit1 = nullptr;             // "Numero"
    QLineEdit *Edit2 = nullptr;             // "Anno"
    QComboBox *DBLookupComboBox1 = nullptr; // "Assistenza"
    QComboBox *DBLookupComboBox2 = nullptr; // "Tipo Intervento"
    QComboBox *DBLookupComboBox3 = nullptr; // "Stato Lavorazione"
    QLineEdit *Edit3 = nullptr;             // "Modello"
    QLineEdit *Edit4 = nullptr;             // "Telefono/Cellulare"
    QLineEdit *Edit5 = nullptr;             // "Matricola"
    QLineEdit *Edit6 = nullptr;             // "Tecnico"
    QLineEdit *Edit7 = nullptr;             // "Nr. RMA"
    QLineEdit *Edit8 = nullptr;             // "Nominativo"
    QPushButton *SpeedButton5 = nullptr;    // "Rubrica"
    QRadioButton *RadioButton1 = nullptr;   // "Tutti i movimenti"
    QRadioButton *RadioButton2 = nullptr;   // "Solo periodo selezionato"
    QLineEdit *MaskEdit1 = nullptr;         // "dal"
    QLineEdit *MaskEdit2 = nullptr;         // "al"
    QComboBox *ComboBox1 = nullptr;         // "Data Riferimento"
    QCheckBox *CheckBox1 = nullptr;         // "Fuori Sede"
    QCheckBox *CheckBox2 = nullptr;         // "Schede da refertare"
    QCheckBox *CheckBox3 = nullptr;         // "Schede refertate"
    QPushButton *Button1 = nullptr;         // "&Trova"
    QPushButton *Button3 = nullptr;         // "&Stampa"
    QPushButton *Button4 = nullptr;         // "&Dettagli"
    QPushButton *Button2 = nullptr;         // "&Esci"
    QTableWidget *DBGrid1 = nullptr;
    QAction *CreaFile = nullptr;

    void Button1Click(); // search
    void Button4Click(); // open the card of the current row
    void CancellaScheda1Click();
    void SpeedButton5Click();
    void CreaFile1Click(); // "Crea File": the centre's warranty-claim file of the marked cards
    // The current row (-1 when none) and the rows marked, in the result's order.
    int RigaCorrente() const;
    // The row whose repair report is printed: the one "Stampa Referti" is at, else the current row.
    int RigaReferto() const { return m_rigaReferto >= 0 ? m_rigaReferto : RigaCorrente(); }
    void StampaReferti1Click(); // "Stampa Referti" (F12): the repair reports of the marked cards
    QList<int> RigheMarcate() const;
    // Moves the current row by `passo` and returns its Serieprima (0 when there is none).
    int Sposta(int passo);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void ChiudiRisultato();
    void Mostra();
    service::FiltriSchede Filtri(bool &valide);
    int m_rigaReferto = -1;
};

extern TRicSche *RicSche;
