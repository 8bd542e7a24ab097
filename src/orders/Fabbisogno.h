#pragma once

#include "orders/FabbisognoDati.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace db {
class Dataset;
class Table;
} // namespace db
namespace printing {
class CodeBox;
} // namespace printing
namespace ui {
class DBGrid;
} // namespace ui

namespace orders {

// "Fabbisogno aziendale": what to buy, from open commitments, late orders, reorder levels and
// adoption forecasts, in the local Fabbisogno. Modeless, on top; freed when closed.
class TFFabbisogno : public QWidget {
    Q_OBJECT
public:
    explicit TFFabbisogno(QWidget *owner);

    // "&Aggiorna": the " Dettagli " page and the computation.
    void Button1Click();
    // The computation with the page's choices.
    void Ricerca();
    OpzioniFabbisogno Opzioni() const;

    QTabWidget *PageControl1 = nullptr;
    QRadioButton *TuttiMovimenti = nullptr, *SoloPeriodo = nullptr;
    QLineEdit *Dal = nullptr, *Al = nullptr;
    QRadioButton *Tutti = nullptr, *Clienti = nullptr, *Dipendenti = nullptr;
    printing::CodeBox *Cliente = nullptr, *Fornitore = nullptr;
    QCheckBox *Inevasi = nullptr, *Ritardo = nullptr, *Sottoscorta = nullptr, *Disponibili = nullptr,
              *Adozioni = nullptr, *Distributore = nullptr, *SoloDisponibili = nullptr,
              *PrezzoInStampa = nullptr, *StessoColore = nullptr;
    QComboBox *Canale = nullptr;
    db::Table *Table1 = nullptr; // the local Fabbisogno
    ui::DBGrid *DBGrid1 = nullptr;
    QLineEdit *CercaCodice = nullptr, *CercaDescrizione = nullptr;
    QLabel *Pannello = nullptr;
    QProgressBar *Gauge = nullptr;
    QPushButton *Aggiorna = nullptr, *Stampa = nullptr, *Esci = nullptr;
    QAction *Confronta1 = nullptr, *Info1 = nullptr, *Dettagli1 = nullptr, *Anagrafica1 = nullptr,
            *Ordini1 = nullptr, *Azzera1 = nullptr, *Genera1 = nullptr, *Storia1 = nullptr;

    void ConfrontaClick();
    void AzzeraClick();
    void GeneraOrdiniLibri1Click();
    void DettagliClick();
    void OrdiniClick();
    void StampaClick();
    void OrdinaPer(int colonna);

private:
    void BuildUi();
    void BuildMenu();
    void Calcola();
    void AggiornaVoci();
    void Riapri();
    int Codice() const;

    QStringList m_campi;
    int m_listino = 0;
    // The book-order generations the company had when this window computed its list; none for
    // a list kept from before the window opened.
    std::optional<int> m_generazioni;
};

// The list of the open requirement window, with its filter and order; null when none is open.
db::Dataset *ListaFabbisogno();
// The requirement window's print choices: "Visualizza prezzo di vendita in stampa" and "Non
// differenziare il colore degli articoli disponibili".
struct SceltaStampaFabbisogno {
    bool prezzo = false, stessoColore = false;
};
SceltaStampaFabbisogno SceltaStampa();

// The detail windows of a requirement row: the commitment lines ("Dettaglio fabbisogno") and the
// supplier-order lines ("Ordini in corso") of the article; each writes in its own transaction.
void ApriDettagli(QWidget *owner, int codArt, const QString &idArt, const Condizione &dettagli);
void ApriOrdini(QWidget *owner, int codArt);

} // namespace orders
