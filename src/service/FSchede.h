#pragma once

#include "service/CodiciAssistenza.h"
#include "service/Schede.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

// "Schede Assistenza": one service card (acceptance, intervention, delivery, the model's
// picture) with its parts. The card is kept in the form while it is edited; "&Conferma"
// registers it with its parts and documents. Modeless, on top; frees itself when closed.
class TFSchede : public QWidget {
    Q_OBJECT
public:
    explicit TFSchede(QWidget *owner);
    ~TFSchede() override;

    int Serieprima = 0;   // the card to open; 0 = a new card
    bool DalMenu = false; // opened by the main window: prints the receipt after registering
    // Set by the card search that opened the form: moves its result by `passo` rows and returns
    // the Serieprima of the row reached (0 when there is none).
    std::function<int(int passo)> Naviga;
    // Set by the card search: prints the repair report of its current row.
    std::function<void()> StampaReferto;

    service::Scheda Buffer;
    QList<service::Ricambio> Righe;
    service::RegolaRicambi Regola;

    // Header and pages.
    QComboBox *DBLookupComboBox1 = nullptr; // "Assistenza"
    QLineEdit *DBEditNumero = nullptr;      // "Numero"
    QLineEdit *DBEditEntrata = nullptr;     // "Data Entrata"
    QComboBox *DBLookupComboBox2 = nullptr; // "Divisa"
    QComboBox *DBLookupComboBox3 = nullptr; // "Stato Lavorazione"
    QLineEdit *DBEditUltVar = nullptr;      // "Data Variazione"
    QLabel *IconaStato = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *DBEditModello = nullptr;
    QPushButton *SpeedButton5 = nullptr; // "Rubrica" of the model
    QLineEdit *DBEditMarca = nullptr;
    QLineEdit *DBEditCategoria = nullptr;
    QComboBox *DBLookupComboBox5 = nullptr;  // "Tipo Intervento"
    QComboBox *DBLookupComboBox6 = nullptr;  // "Cod. Garanzia"
    QComboBox *DBLookupComboBox7 = nullptr;  // "Tipo Garanzia"
    QComboBox *DBLookupComboBox8 = nullptr;  // "Tipo Cliente"
    QComboBox *DBLookupComboBox9 = nullptr;  // "Codice Intervento"
    QComboBox *DBLookupComboBox10 = nullptr; // "Codice Spesa"
    QLineEdit *DBEditNominativo = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "Rubrica" of the customer
    QCheckBox *CheckFuoriSede = nullptr;
    QCheckBox *CheckPreventivo = nullptr;
    QLineEdit *DBEditDaPagare = nullptr; // "Costo Intervento"
    QLineEdit *DBEdit23 = nullptr;       // "Manodopera"
    QPlainTextEdit *DBMemo1 = nullptr;   // "Relazione"
    QTableWidget *DBGrid1 = nullptr;     // parts
    QWidget *PanelCodici = nullptr;      // the manufacturer code list
    QLabel *TitoloCodici = nullptr;
    QTableWidget *DBGrid2 = nullptr;
    QLabel *Immagine = nullptr;
    QWidget *PaginaImmagine = nullptr;
    QPushButton *SpeedButton2 = nullptr; // "Precedente"
    QPushButton *SpeedButton3 = nullptr; // "Successiva"
    QPushButton *Button2 = nullptr;      // "&Conferma"
    QPushButton *Button3 = nullptr;      // "&Annulla"
    QPushButton *Button4 = nullptr;      // "A&vanti"
    QPushButton *Button5 = nullptr;      // "&Stampa"
    QPushButton *Button1 = nullptr;      // "&Esci"

    // The line edit of a card column ("MATRICOLA", "SPESE_VAL", "ENTRATA", ...).
    QLineEdit *Campo(const QString &colonna) const { return m_campi.value(colonna); }

    void Button2Click();      // "&Conferma", F10
    void Button3Click();      // "&Annulla"
    void Button4Click();      // "A&vanti"
    void Button5Click();      // "&Stampa"
    void SpeedButton1Click(); // "Trova Cliente"
    void SpeedButton5Click(); // "Trova Modello"
    void Naviga1(int passo);  // "Precedente" (-1), "Successiva" (+1)
    void CancellaRigo();      // "Cancella Rigo"
    void NuovaRiga();
    void CercaRicambio(); // the article search for the current line's "Ricambio" text
    void CercaRicambio(const QString &testo);
    void Aggiorna(); // the buffer refresh: posts a changed card, recalculates the amount due
    void RiprendiScheda();
    void VisualizzaFoto();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildAccettazione();
    QWidget *BuildIntervento();
    QWidget *BuildConsegna();
    QLineEdit *Testo(const QString &colonna, int lunghezza, QWidget *parent);
    QLineEdit *DataEdit(const QString &colonna, QWidget *parent);
    QComboBox *Lookup(const QString &colonna, const QList<service::Codice> &codici, QWidget *parent);
    void NuovaScheda();
    void Mostra();
    void MostraRighe();
    void MostraRiga(int riga);
    void Leggi();
    bool Modificato() const { return m_modificato; }
    void Modifica();
    void MostraStato();
    void CellaCambiata(QTableWidgetItem *item);
    void ControllaCodice(int riga, int colonna);
    void ScegliCodice(bool allaGriglia);
    void NumeroCambiato();
    void CompensoDaModello();
    void EntraGriglia();
    int IndiceRiga(int rigaGriglia) const;
    // Takes out the lines left empty; false, with the line's part column refused, when a line
    // typed in has no part.
    bool RigheConRicambio();

    std::unique_ptr<service::Schede> m_schede;
    QString m_cartellaCodici;
    QList<service::Codice> m_tipiIntervento;
    QHash<QString, QLineEdit *> m_campi;
    QHash<QString, QComboBox *> m_codici;
    QHash<QString, QCheckBox *> m_spunte;
    QList<int> m_visibili; // index in Righe of each grid row
    bool m_modificato = false;
    bool m_caricamento = false;
    bool m_mostrata = false;
    int m_rigaCodice = -1;
    int m_colonnaCodice = -1;
};

extern TFSchede *FSchede;
