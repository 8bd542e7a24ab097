#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace db {
class Dataset;
class Query;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace ui

namespace masterdata {
class ArchivioArticoli;
class RecordEditor;
} // namespace masterdata

// "Anagrafica Articoli": the article with its code rows ("Listino Acquisto") and its sale rows
// ("Listino Vendita"), edited in the shared transaction of the main connection. Modeless, on
// top, centred; it frees itself when closed. A caller that opens it on one article creates it
// owned by itself, calls Posiziona and shows it.
class TFArticoli : public QDialog {
    Q_OBJECT
public:
    explicit TFArticoli(QWidget *owner);
    ~TFArticoli() override;

    masterdata::ArchivioArticoli *Archivio = nullptr;
    db::Table *Table1 = nullptr; // ARTICOLI
    db::Table *Table2 = nullptr; // LISTFOR of the article
    db::Table *Table3 = nullptr; // LISTCLI of the article
    db::Query *Query1 = nullptr; // sub-families of the article's department

    masterdata::RecordEditor *Editor() const { return m_editor; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabAnagrafica = nullptr;
    QWidget *TabAcquisto = nullptr;
    QWidget *TabVendita = nullptr;
    QWidget *TabAvanzate = nullptr;
    ui::DBEdit *DBEditCodice = nullptr;             // "Codice Interno"
    ui::DBEdit *DBEditDescrizione = nullptr;        // "Descrizione Prodotto"
    ui::DBLookupCombo *DBLookupReparto = nullptr;   // "Reparto Merceologico"
    ui::DBLookupCombo *DBLookupFornitore = nullptr; // "Fornitore" of the code row
    ui::DBEdit *DBEditIdFor = nullptr;              // "Codice" of the code row
    ui::DBEdit *DBEditListino = nullptr;            // "Listino" of the sale row
    ui::DBEdit *DBEditPrezzoIE = nullptr;           // "Prezzo Iva E."
    ui::DBEdit *DBEditPrezzoIC = nullptr;           // "Prezzo Iva C."
    QLineEdit *EditRicUltimo = nullptr;             // "Ric.% Ultimo"
    QLineEdit *EditRicScorte = nullptr;             // "Ric.% Scorte"
    ui::DBGrid *DBGrid1 = nullptr;                  // code rows
    ui::DBGrid *DBGrid2 = nullptr;                  // sale rows
    ui::DBGrid *DBGrid3 = nullptr;                  // articles ("Avanzate")
    QComboBox *ComboOrdina = nullptr;               // "Ordina per"
    QLabel *ImageLock = nullptr;
    QLabel *ImageFoto = nullptr;
    QLabel *ImageNote = nullptr;
    QToolButton *SpeedButtonStampa = nullptr;
    QPushButton *BitBtnEsci = nullptr;
    QPushButton *BitBtnConferma = nullptr;
    QPushButton *BitBtnAnnulla = nullptr;
    QPushButton *BitBtnTrova = nullptr;
    QPushButton *BitBtnAvanti = nullptr;
    QPushButton *BitBtnIndietro = nullptr;
    QPushButton *BitBtnInfo = nullptr;
    QPushButton *BitBtnDistinta = nullptr;
    QPushButton *BitBtnListini = nullptr;

    // The secondary tabs.
    QWidget *TabImmagine = nullptr;
    QWidget *TabLogistica = nullptr;
    QWidget *TabTecnici = nullptr;     // "Dati Tecnici" (GestioneAssistenza)
    QWidget *TabEquivalenti = nullptr; // "Codici Equivalenti" (GestioneAssistenza)
    QWidget *TabAnnotazioni = nullptr;
    QLabel *Immagine = nullptr;       // the picture, hidden until loaded
    db::Table *Board = nullptr;       // BOARD of the article
    db::Table *Equivalenti = nullptr; // EQUIVALENTI of the article
    db::Query *Formati = nullptr;     // poster formats (FORMATI of famiglia 'Note')
    ui::DBGrid *GridTecnici = nullptr;
    ui::DBGrid *GridEquivalenti = nullptr;
    QComboBox *ComboFormato = nullptr; // "Formato Locandina"
    QCheckBox *CheckPrezzo = nullptr;  // "Visualizza prezzo di vendita"
    QWidget *PannelloLocandina = nullptr;

    // Commands of the form's menus.
    QAction *ActionImporta = nullptr;        // Ctrl+I
    QAction *ActionBlocca = nullptr;         // Ctrl+B
    QAction *ActionDuplica = nullptr;        // Ctrl+D
    QAction *ActionImpostaListino = nullptr; // F6, also in both grids
    QAction *ActionTrasferisci = nullptr;    // F7, purchase grid
    QAction *ActionEliminato = nullptr;      // Ctrl+E, purchase grid
    QAction *ActionRipristina = nullptr;     // Ctrl+R, purchase grid
    QAction *ActionStoriaAcquisto = nullptr; // Ctrl+S, purchase grid
    QAction *ActionStoriaVendita = nullptr;  // Ctrl+S, sale grid
    QAction *ActionManutenzione = nullptr;   // "Invia a" / "Manutenzione" F4, no action
    // Commands that open windows of later folders, enabled while their hooks are set, and the
    // reports of later folders printed by code, enabled while those are registered.
    QAction *ActionOrdini = nullptr;             // "Segnala..." / "Ordini" F8
    QAction *ActionImpegnativi = nullptr;        // "Segnala..." / "Impegnativi" F9
    QAction *ActionConfronta = nullptr;          // "Confronta..." Ctrl+C
    QAction *ActionInformazioni = nullptr;       // "Informazioni..." F12, also "In&fo"
    QAction *ActionStoriaSegnalazioni = nullptr; // Ctrl+Z: report 72
    QAction *ActionEtichette = nullptr;          // "Invia a" / "Stampa Frontalini ed Etichette" Ctrl+F
    QAction *ActionCauzione = nullptr;           // "Giacenza Cauzione" Ctrl+G: report 103

    // Runs after a successful "&Conferma" (the logistics list brings itself back and closes
    // the form).
    std::function<void()> DopoConferma;

    // Locates the article (the callers that open the form on one article).
    void Posiziona(int codArt);
    // The navigator's insert on the article ("&Nuovo" of the picker).
    void Nuovo();

    bool ConfermaClick(); // "&Conferma" (F10); false when it stopped
    void AnnullaClick();  // "&Annulla"
    void TrovaClick();    // "&Trova..." (F5)
    void EsciClick();     // "&Esci"
    void StampaClick();   // the print button (Shift+F2): report 14
    void DistintaClick(); // "&Distinta"
    void PageControl1Change();

    // Secondary tabs and commands.
    void VisualizzaFoto(); // loads FOTO into the picture of "Immagine"
    void SfogliaClick();   // "&Sfoglia..."
    void CancellaFoto();   // Delete in the picture path or the brand
    void ApriLogistica();  // "Logistica" with the article in edit
    void ImportaClick();
    void BloccaClick();
    void DuplicaClick();
    void ImpostaListinoClick();
    void TrasferisciClick();
    void EliminatoClick(bool eliminato);
    void StoriaAcquistoClick();
    void StoriaVenditaClick();
    void ScegliEquivalente();       // the ellipsis of "Codice Interno"
    void ApriEquivalente();         // double click on an equivalent
    void StampaLocandina();         // the print picture of "Annotazioni": the poster, previewed
    void SegnalaClick(bool ordine); // the order (true) or commitment request
    void ConfrontaClick();
    void InformazioniClick();
    void EtichetteClick();
    void StampaMinimizzata(int codice); // a report by code, the window minimised meanwhile
    // Shows and enables the purchase grid's items for the current code row.
    void AggiornaMenuAcquisto();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildAnagrafica();
    QWidget *BuildAcquisto();
    QWidget *BuildVendita();
    QWidget *BuildAvanzate();
    void BuildSatelliti();
    void BuildComandi();
    void BuildAperture(); // the commands of ActionOrdini..ActionCauzione, bound to their hooks
    QWidget *BuildImmagine();
    QWidget *BuildLogistica();
    QWidget *BuildTecnici();
    QWidget *BuildEquivalenti();
    QWidget *BuildAnnotazioni();
    // Asks to confirm or drop the pending edits before a command that ends the transaction;
    // false when the user stays.
    bool SistemaPendenti();
    db::Dataset *DatasetPagina() const;
    void ImpostaFormati();
    void ApplicaBloccoCodice();
    void AggiornaIcone();
    bool ScriviPendenti();
    void RicaricoUscita(QLineEdit *box, bool ultimo);
    bool MuoviRicerca(bool avanti);

    masterdata::RecordEditor *m_editor = nullptr;
    bool m_shown = false;
    bool m_exited = false;
};

extern TFArticoli *FArticoli;

namespace masterdata {
// Enables "&Articoli" in the main window.
void RegisterArticleForms();
// The article form owned by the caller, modeless, on the article given; returned, so that a list
// that opened it can be read again when it closes.
QWidget *ApriArticolo(QWidget *owner, int codArt);
} // namespace masterdata
