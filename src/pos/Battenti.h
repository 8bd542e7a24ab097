#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace db {
class Dataset;
class Table;
} // namespace db
namespace rep {
class PreparedReport;
}
namespace ui {
class DBComboBox;
class DBEdit;
class DBGrid;
} // namespace ui

namespace pos {

class ListaEtichette;
struct RicercaPos;
struct LayoutEtichetta;

// "Gestione Etichette e Frontalini": the workstation's label work list, filled by hand, by a
// search, by the barcode reader or by the forms that open it, and the label layouts. Modeless;
// frees itself on close.
class TFBattenti : public QWidget {
    Q_OBJECT
public:
    explicit TFBattenti(QWidget *owner);
    ~TFBattenti() override;

    // Appends one row for the article (nothing when it is no longer in the archive).
    void Elabora(int codArt, int etichette, const QString &lotto = QString(),
                 const QString &prodotto = QString());
    void Button5Click();        // "&Cerca..."
    void Button11Click();       // "&Aggiungi"
    void LettoreOttico1Click(); // "Lettore Ottico"
    void CancellaClick();       // "Cancella"
    void CreasuFile1Click();    // "Invia a File"
    // "Invia a Manutenzione": the device changes of the listed articles queued, then the
    // transmission form (or, labels only, "Aggiornamento archivio effettuato.").
    void InviaaManutenzione1Click();
    // "Ante&prima" (stampa false) and "&Stampa": the list on the current layout, by its family.
    void Stampa(bool stampa);
    // Where "&Stampa" sends the pages: the default printer unless replaced.
    std::function<void(const rep::PreparedReport &)> Stampante;
    // The search of the group " POS " as the page "Avanzate" shows it.
    RicercaPos Ricerca() const;

    QTabWidget *PageControl1 = nullptr; // "Piano di Lavoro", "Avanzate", "Layout Disponibili"
    ui::DBGrid *DBGrid1 = nullptr;
    db::Table *Lista = nullptr;
    QCheckBox *CheckBox1 = nullptr;  // "Prezzo e codice anagrafico"
    QCheckBox *CheckBox8 = nullptr;  // "Mostra prezzo precedente nella stampa delle offerte"
    QCheckBox *CheckBox10 = nullptr; // "Non stampare i frontalini degli articoli in promozione"
    QPushButton *Button11 = nullptr; // "&Aggiungi"
    QPushButton *Button5 = nullptr;  // "&Cerca..."
    QPushButton *ButtonAnteprima = nullptr;
    QPushButton *ButtonStampa = nullptr;
    QPushButton *ButtonEsci = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Aggiungi1 = nullptr, *Cerca1 = nullptr, *LettoreOttico1 = nullptr, *Cancella1 = nullptr,
            *Info1 = nullptr, *Anagrafica1 = nullptr, *CreasuFile1 = nullptr, *Manutenzione1 = nullptr,
            *Esporta1 = nullptr;

    // Page "Avanzate".
    QGroupBox *GroupPos = nullptr;             // " POS "
    QRadioButton *RadioManutenzione = nullptr; // "Manutenzione Articoli"
    QCheckBox *CheckData = nullptr;            // "Seleziona per data "
    QDateEdit *DataDalla = nullptr;            // "Dalla data"
    QCheckBox *CheckEanPlu = nullptr;          // "Limita la manutenzione solamente ai codici EAN e PLU"
    QRadioButton *RadioArchivio = nullptr;     // "Archivio Completo"
    QComboBox *ComboArchivio = nullptr;        // "EAN" / "PLU"
    QRadioButton *RadioOfferta = nullptr;      // "Articoli in Offerta"
    QComboBox *ComboPromozione = nullptr;      // "Promozione"
    QCheckBox *CheckInizio = nullptr;          // "Solo inizio promozione"
    QProgressBar *Gauge = nullptr;
    QComboBox *ComboReparto = nullptr;  // "Reparto"
    QCheckBox *CheckGiacenza = nullptr; // "Solo articoli con giacenza"
    QComboBox *ComboOrdine = nullptr;   // " Ordinamento "
    QCheckBox *CheckPulisci = nullptr;  // "Pulisci quelle vecchie"
    // "Segnala quando utilizza listino principale" / "... secondario": a marker in the price cell
    // of the rows priced from the layout's first (second) price list; one at a time.
    QCheckBox *CheckPrincipale = nullptr;
    QCheckBox *CheckSecondario = nullptr;
    // Whether the price cell of a grid row carries the marker.
    bool Segnalato(int riga) const;
    QGroupBox *GroupCreazione = nullptr; // " Creazione File Manutenzione ", hidden on a page change
    // " Creazione File Manutenzione ": EAN and PLU, each total, "Inserimenti", "Variazioni",
    // "Cancellazioni".
    QList<QLabel *> Contatori;
    QLabel *Referenze = nullptr; // " Referenze "
    // The waiting panel of "Lettore Ottico": the code read last and the records added so far.
    QWidget *PannelloAttesa = nullptr;
    QLabel *CodiceLetto = nullptr;
    QLabel *RecordAnalizzati = nullptr;

    // Page "Layout Disponibili".
    QListWidget *ListaLayout = nullptr;
    QComboBox *ComboTipo = nullptr;           // "&Tipo"
    QPushButton *ButtonPredefinito = nullptr; // "Prede&finito"
    // "Prede&finito": the current layout becomes the company's default.
    void PredefinitoClick();
    // The layout editor: the current FORMATI row, edited in the main connection's transaction.
    db::Table *Formati = nullptr;
    ui::DBEdit *EditTipo = nullptr;
    ui::DBComboBox *ComboFamiglia = nullptr, *ComboBarre = nullptr, *ComboCodice = nullptr;
    ui::DBEdit *EditLarghezzaPagina = nullptr, *EditAltezzaPagina = nullptr, *EditColonne = nullptr,
               *EditAltezzaEtichette = nullptr, *EditMargineAlto = nullptr, *EditMargineBasso = nullptr,
               *EditMargineSinistro = nullptr, *EditMargineDestro = nullptr, *EditSpazioColonne = nullptr,
               *EditListino1 = nullptr, *EditListino2 = nullptr, *EditLogo = nullptr;
    QCheckBox *CheckVariaColore = nullptr; // "Varia colore in offerta"
    QSpinBox *SpinLogoLarghezza = nullptr, *SpinLogoAltezza = nullptr;
    QPushButton *ButtonLogo = nullptr, *ButtonCarattere = nullptr, *ButtonRegistra = nullptr,
                *ButtonAnnulla = nullptr;
    void LogoClick();      // the logo's file
    void CarattereClick(); // "Ca&rattere"
    void RegistraClick();  // "&Registra": posts and commits, then starts afresh
    void AnnullaClick();   // "&Annulla": the layouts as they were
    void EsciClick();      // "&Esci": unsaved layout edits rolled back, then closed

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void BuildFormati(QWidget *pagina);
    void MostraFormato();
    void PosizionaFormato();
    void AbilitaPos();
    void CaricaLayout();
    void CambiaLayout();
    void AggiornaLista();
    void Filtra();
    int CodiceCorrente() const;

    std::unique_ptr<ListaEtichette> m_lista;
    void ListaCalcFields(db::Dataset &dataset);
    std::unique_ptr<LayoutEtichetta> m_layout;
    bool m_mostrato = false; // shown once: a preview's restore is no new showing
};

} // namespace pos
