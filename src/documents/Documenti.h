#pragma once

#include "app/SubjectReceiver.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

#include <memory>

class QAction;
struct RigaAcquisto;
class QCheckBox;
class QTableWidget;
class QLineEdit;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TQRDialog;

namespace db {
class Query;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBCheckBox;
class DBCodeField;
class DBEdit;
class DBGrid;
struct GridColumn;
class DBLookupCombo;
class DBMemo;
class DBText;
} // namespace ui

class TRLibri;
namespace documents {
enum class FacciaPannello : int;
class PannelloRighe;
class TabelleDocumento;
struct AspettoDocumento;
class MovimentiMagazzino;
class Registrazione;
struct DialoghiRegistrazione;
class Prezzi;
class RigheDocumento;
class TestataDocumento;
} // namespace documents

// "Gestione Documenti": the one form in which every sales and purchase document is entered. It
// works on its own copies of the six working tables of the local store and holds no editing
// transaction. The document model decides its pages, fields, grid columns, numbering and
// defaults (InitModello).
//
// The owner decides the rest: a form of the main window shows its lines copy in the caption,
// offers "Apri Distinte" and may keep its lines at close; any other owner shows the movement's
// description and offers "Modifica Estremi". An owner that wants to hear of the close gives
// itself an invokable DocumentoChiuso(int codiceArticolo): the catalogue explorer repositions
// on the article it opened the form for, the journal refreshes its list.
class TFDocumenti : public QWidget, public app::SubjectReceiver {
    Q_OBJECT
public:
    explicit TFDocumenti(QWidget *owner);
    ~TFDocumenti() override;

    enum class Proprietario { Principale, Esplora, Primanota, Ricerca, Altro };
    Proprietario TipoProprietario() const { return m_proprietario; }

    // --- Opening protocol ------------------------------------------------------------------------
    int SerieprimaDocumento = 0;
    int ProtocolloDocumento = 0;
    QString VersioneDocumento; // the registered document as reloaded (documents::VersioneDocumento)
    int SerieprimaRegistrata = 0;
    QString DestinatarioPosta;
    // The catalogue explorer's article a form of the explorer starts with (one line of it).
    struct ArticoloIniziale {
        int codArt = 0, codAlt = 0, codMis = 0, codIva = 0, codRep = 0;
        QString idArt, idFor, descrizione;
        double prezzo = 0, prezzo2 = 0;
    };
    std::unique_ptr<ArticoloIniziale> articoloIniziale;

    // --- Private values of the document ------------------------------------------------------
    int LarghezzaForm = 770;
    int MagazzinoRiferimento = 0;
    int ListinoModello = 1;
    int ListinoCorrente = 1;
    QString ArkRif, TipoMov, CausaleMag;
    bool DocumentoEsente = false;
    bool GestioneRaee = false;
    bool GestioneCauzioni = false;
    bool CostoDaAcquisti = true;
    bool PannelloGiacenze = false;
    bool PannelloPrezzi = false;
    int MaxMovimenti = 99;
    bool SoloTotaleQuantita = false;
    bool SenzaOmaggio = true;
    bool RepartoModificabile = false;
    QDate UltimoInizioTrasporto;
    QString UltimaOraTrasporto;
    bool CalcoloAttivo = true, AggiornaColli = true, ControllaDettagli = true, MerceDaControllare = true;

    documents::TabelleDocumento *Tabelle() const { return m_tabelle; }
    db::Table *Intestazione() const;
    db::Table *Righe() const;

    // --- Model application ------------------------------------------------------------------------
    // Applies the model: pages, fields, grid columns, numbering and header defaults. An unknown
    // code changes nothing.
    void InitModello(const QString &codice);
    void InitPrestazione(bool prestazione);
    // The user chose another model in the model combo.
    void ModelloScelto();
    // A new document of the given model in the same form.
    void Riavvio(const QString &modello);

    // --- Commands -----------------------------------------------------------------------------
    void Button2Click();      // "&Annulla"
    void Button4Click();      // "&Esci"
    void Button6Click();      // "A&vanti"
    void Button7Click();      // "&Indietro"
    void SpeedButton2Click(); // "&Documento"
    void SpeedButton3Click(); // "&Nominativo"
    void SpeedButton4Click(); // "A&gente"
    void ApriDistinte1Click();
    // Opens the kept list of that name as the "Apri Distinte" list does once chosen.
    void ApriDistinta(const QString &nomeRighe);
    void SalvaDistinte1Click();
    void ModificaEstremi1Click();
    void MostraPannelloInferiore1Click();
    void ImpostaMagazzinoRiferimento1Click();
    void MovimentiDelGiorno1Click();
    // Sets the visibility rules of the pop-up menu (run before it opens).
    void AggiornaMenu();
    // "Gestione Documenti" and the lines copy the form works on.
    QString TitoloCopia() const;

    // --- Totals and registration (DocumentiRegistra.cpp) -------------------------------------
    // The footer: totals, VAT summary and due dates from the lines (what CalcDoc runs).
    void CalcolaTotali();
    // Rebuilds the due dates for payment terms (0 = none) and an amount.
    void AggiornaScadenze(const QVariant &pagamento, double importo);
    // "Calcolo automatico (F7)" switched: on recomputes, off empties the footer.
    void CalcoloAutomaticoCambiato(bool attivo);
    void DocumentoEsente1Click();                    // "Documento Esente" Ctrl+E
    void Button1Click();                             // "&Registra", "Registra" F10
    QCheckBox *CheckNonModificareScadenze = nullptr; // "Non modificare le scadenze e gli importi"

    // --- Components -----------------------------------------------------------------------------
    ui::DBLookupCombo *ComboModello = nullptr; // DocInt.Documento
    ui::DBEdit *EditData = nullptr;
    ui::DBEdit *EditNumero = nullptr;
    ui::DBComboBox *ComboSerie = nullptr;
    QLabel *LabelSerie = nullptr;
    ui::DBLookupCombo *ComboDivisa = nullptr;
    ui::DBEdit *EditDataRiferimento = nullptr;
    QCheckBox *CheckArrotonda = nullptr;   // "Arrotonda importi calcolati" (hidden)
    QCheckBox *CheckIvaCompresa = nullptr; // "Prezzi iva compresa"
    QCheckBox *CheckAvvisi = nullptr;      // "Attiva segnalazioni visive"
    QCheckBox *CheckRipetizione = nullptr; // "Cerca ripetizione articolo"
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabIntestazione = nullptr, *TabDistinta = nullptr, *TabCoda = nullptr, *TabScadenze = nullptr,
            *TabTrasporto = nullptr;
    ui::DBCodeField *ComboSoggetto = nullptr; // DocInt.Codice: code or name, the list on Alt+Down
    ui::DBCodeField *ComboAgente = nullptr;   // DocInt.Agente: code or name, Delete clears it
    QGroupBox *PanelAgente = nullptr;
    QGroupBox *PanelPagamento = nullptr;
    ui::DBCheckBox *CheckSospensione = nullptr; // "Iva sospesa"
    ui::DBGrid *DBGrid1 = nullptr;              // the lines
    QWidget *PanelPrestazione = nullptr;        // the service fields
    QLabel *LabelDocumentiDistinta = nullptr;
    QListWidget *ListDocumentiDistinta = nullptr; // "Documenti in distinta"
    QLabel *LabelSpesa[3] = {};
    ui::DBEdit *EditSpesa[3] = {};
    ui::DBLookupCombo *ComboIvaSpesa[3] = {};
    QLabel *LabelBonifico = nullptr;
    ui::DBEdit *EditBonifico = nullptr;
    QLabel *LabelCauzioni = nullptr;
    ui::DBEdit *EditCauzioni = nullptr;
    QWidget *CampiProvvigione = nullptr; // commission base and amount with their labels
    QWidget *CampiAcconto = nullptr;     // "Acconto" and its field
    QWidget *PanelInferiore = nullptr;
    QPushButton *Button1 = nullptr; // "&Registra"
    QPushButton *Button2 = nullptr; // "&Annulla"
    QPushButton *Button3 = nullptr; // "&Ordini"
    QPushButton *Button5 = nullptr; // "Docu&menti"
    QPushButton *Button4 = nullptr; // "&Esci"
    QPushButton *Button6 = nullptr; // "A&vanti"
    QPushButton *Button7 = nullptr; // "&Indietro"
    ui::DBGrid *GridIva = nullptr;  // the VAT summary on "Coda"
    QPushButton *Button8 = nullptr; // "&Stampa"
    QProgressBar *ProgressBar1 = nullptr;
    QGroupBox *GroupSaldo = nullptr;   // " Saldo Cliente "
    QLabel *LabelPartitaIva = nullptr; // "Partita Iva" or "Codice Fiscale"
    QLineEdit *EditPartitaIva = nullptr;
    QLineEdit *EditCodiceFiscale = nullptr;
    QCheckBox *CheckCalcolo = nullptr; // "Calcolo automatico (F7)"
    QMenu *PopupMenu1 = nullptr;
    QAction *Azione(const QString &testo) const; // a pop-up item by its text

    // --- Header, pricing and lines (DocumentiRighe.cpp) -----------------------------------------
    double CambioDocumento = 1; // document currency into the second currency
    bool TastoDecimale = false; // the numeric pad's decimal key was pressed last
    // Fills the current line from an article and posts it (kits append their components).
    void LavorazioneArticolo(int codiceArticolo, int codiceProdotto, bool emulazioneTastiera);
    void RicalcolaPrezziCliente();
    void RicalcolaPrezziFornitore();
    // The subject chosen in a subject combo (also when a partner form hands one back).
    void DBLookupComboBox7Click();
    bool DocumentoEsiste();
    // amount x rate of the source / rate of the target, unrounded (unknown currencies count 1).
    double Cambia(const QString &daDivisa, const QString &aDivisa, double importo);
    // The document totals, recounted while "Calcolo automatico (F7)" is on (CalcolaTotali).
    void CalcDoc();
    // A code typed or scanned in the code column of the current line.
    void CercaArticolo(const QString &testo);
    void RicalcolaPrezzi1Click();          // "Ricalcola Prezzi"
    void AdeguaQuantitaConfezione1Click(); // "Adegua Quantità Confezione"
    void ImpostaListinoVendita1Click();    // "Imposta Listino Vendita"
    void TrovaArticolo1Click();            // "Trova Articolo"
    void AnagraficaSoggetti1Click();       // "Anagrafica Soggetti"
    // A profile whose line prices are restricted (BloccaDistinta) never sets the sale list here.
    bool ListinoVenditaConsentito() const;
    void RiceviSoggetto(const QString &archivio, int codCli) override;
    documents::RigheDocumento *RegoleRighe() const { return m_righe; }
    documents::Prezzi *RegolePrezzi() const { return m_prezzi.get(); }
    documents::TestataDocumento *RegoleTestata() const { return m_testata.get(); }

    // --- Transport page, destinations, registration date, payment, price lists (DocumentiRighe.cpp)
    QLineEdit *EditRegistrazione = nullptr;        // "Registrazione": date of the journal registration
    QComboBox *ComboRicercaDestinazione = nullptr; // "Ricerca Destinazione"
    QPushButton *ButtonRubrica = nullptr;          // "Rubrica": shows the subject's destinations
    QTableWidget *ListaDestinazioni = nullptr;     // the subject's destinations (hidden until "Rubrica")
    ui::DBCodeField *ComboVettore = nullptr;
    ui::DBCheckBox *CheckAssicurato = nullptr, *CheckContrassegno = nullptr, *CheckBloccaColli = nullptr,
                   *CheckBloccaPeso = nullptr;
    ui::DBLookupCombo *ComboPagamento = nullptr;
    ui::DBEdit *EditDescrizionePagamento = nullptr;
    QLabel *LabelDescrizionePagamento = nullptr; // "Descrizione pagamento"
    ui::DBGrid *GridScadenze = nullptr;
    // Refreshes the line information panel (set by the panel's glue); run after the totals are
    // switched back on.
    std::function<void()> AggiornaPannelloRighe;
    // The registration date typed, or an invalid date when blank (the value date is used).
    QDate DataRegistrazione() const;
    // Leaving the registration date: false (after the message) when it is no date.
    bool ControllaDataRegistrazione();
    void RubricaClick();
    // The destination of the current "Rubrica" row becomes the goods destination.
    void DestinazioneRubrica();
    void RicercaDestinazioneEntra();
    void RicercaDestinazioneEsce();
    // The page shown changed: destinations for "Rubrica", due dates on "Scadenze".
    void PaginaCambiata();
    // The registration date and the destination search on page "Intestazione", from `riga` on.
    void AggiungiRicerche(QGridLayout *griglia, int riga);
    // Enables the payment description, "Acconto" and the due-date grid for the header's terms.
    void EffettiPagamento();
    // A key in the payment combo: Delete clears the terms; any key rebuilds the due dates.
    bool TastoPagamento(int key);
    // "Listino Vendita" for the current line (F2 after the description): the row accepted gives
    // the line its prices and discounts.
    void ApriListino();
    void ColleghiTrasporto();
    // --- Line details, stock part, reload (DocumentiRiprendi.cpp) -------------------------------
    QString ModoAggiornaListini = QStringLiteral("Aggiorna"); // the sale price-list mode
    // Fills the form from the registered document SerieprimaDocumento (its model applied).
    void RiprendiDocumento();
    // The details window ("Dettagli Movimento ") of the current line for its total quantity.
    void GestioneDettagli(double quantita);
    void ApriDettagliRiga();          // the current line's details for its own quantity
    void VerificaRiferimenti1Click(); // "Verifica Riferimenti"
    // The stock part of a registration of this form, joined to it.
    std::unique_ptr<documents::MovimentiMagazzino>
    CreaMagazzino(documents::Registrazione &registrazione, const documents::DialoghiRegistrazione &dialoghi);
    // The steps after the commit (till receipt, print): false when one failed, its message shown.
    bool DopoRegistrazione(const QString &modello);
    bool PreparaScontrino();        // the till receipt (app::Cassa); throws while the till is missing
    bool StampaDopoRegistrazione(); // the print after the commit ("&Stampa")
    void CollegaRiferimenti();
    void ColliCambiati();
    void RiscalaComposizione(int rigoTesta, int colli, double confezione);
    // --- Printing (DocumentiStampa.cpp) ----------------------------------------------------------
    QString MessaggioStampa; // the model's message when it asks to print it, set by every print
    // "&Stampa": the document on the layout its model names, then the attachments it asks for.
    // Also run after a registration and by the document search, which sets DestinatarioPosta
    // to e-mail the document without showing the print manager. True when the document was
    // printed; a failure propagates once the working tables are open again.
    bool Button8Click();
    // Hands the document to the print manager QRDialog: its context fields and its buffer
    // pointed at this form's working tables (closed here; Button8Click opens them again).
    void PreparaStampaDocumento();
    void PreparaStampaDocumento(TQRDialog &dialogo);
    void StampaSchedaCliente1Click(); // "Stampa Scheda Cliente"
    void StampaListadiCarico1Click(); // "Stampa Lista di Carico"
    void RiapriTabelleStampa();       // the six working tables open again after a print
    // The two print items of the pop-up menu are enabled once their report forms exist.
    void AggiornaMenuStampa();
    QString NomeVettoreStampa() const;
    // --- Line information panel and recall of lines (DocumentiPannello.cpp) --------------------
    QWidget *PanelPannello = nullptr; // the side panel beside the lines
    ui::DBGrid *GridPannello = nullptr;
    documents::PannelloRighe *DatiPannello = nullptr;
    documents::FacciaPannello FacciaCorrente() const { return m_faccia; }
    bool StoriaVisibile() const; // the panel shows the price history
    // Shows, fills or hides the side panel for the current line and column.
    void ControlloPannello();
    void UltimoPrezzoPraticato1Click(); // "Ultimo Prezzo Praticato" Ctrl+U (and the panel's Enter)
    void AnagraficaArticoli1Click();    // "Anagrafica  Articoli" Ctrl+A
    void Info1Click();                  // "Info" F12
    void Confronta1Click();             // "Confronta" Ctrl+C
    void StoriaAggiornamenti1Click();   // "Storia Aggiornamenti" F11
    void CalcoloRedditivita1Click();    // "Calcolo Redditività Movimento" Ctrl+B
    void Ordini1Click();                // "Ordini" F8
    void Impegnativi1Click();           // "Impegnativi" F9
    void Button3Click();                // "&Ordini": the cart of the subject's ordered items
    void Button5Click();                // "Docu&menti": documents to invoice in deferred mode
    void RichiamaNegativi1Click();      // "Richiama Negativi" Ctrl+R
    void ImportaGiacenze1Click();       // "Importa Giacenze"
    void RichiamaScontrino1Click();     // "Richiama Scontrino"
    // Enter on a row of the price history's register: the row's prices and discounts into the
    // current line.
    void PrendiAcquisto(const RigaAcquisto &riga);
    void RicercaAdozioni1Click(); // "Ricerca Adozioni" Ctrl+L
    // The stock offer once per form when a customer has ordered goods in stock.
    void ControllaMerce();
    // A line of Rigo `rigo` just filled with an article by its code: when the subject has the
    // article on an open order, the user may link the line to it (SerieOrd), so that the
    // registration fulfils that order.
    void CollegaOrdinativo(int rigo, int codiceArticolo);
    // Appends the adopted books the school choice holds in its Query1.
    void LetturaLibri(TRLibri &libri);
    void CreaPannello();
    documents::FacciaPannello m_faccia{}; // hidden
    bool m_pannelloInAttesa = false;
    // --- Lines from files (DocumentiFile.cpp) -----------------------------------------------------
    void LettoreOttico1Click();        // "Lettore Ottico" F5
    void RecuperadaFile1Click();       // "Recupera da File" Ctrl+G
    void SalvasuFile1Click();          // "Salva su File " Ctrl+F
    void DocumentiElettronici1Click(); // "Documenti Elettronici" F4
    void FilediScambio1Click();        // "File di Scambio"
    void Importa1Click();              // "Importa" Ctrl+I
    // Reads a barcode-reader file into the lines.
    void RecuperaFile(const QString &nomeFile);
    // Reads an EURITMO order into the header and the lines.
    void ImportaEuritmo(const QString &nomeFile);
    // The file dialog of the readers: a file to open under the filters ("Nome|*.est|..."), the
    // one chosen returned through `filtroScelto` (its index); empty when cancelled. Tests
    // replace it.
    static inline std::function<QString(QWidget *owner, const QString &filtri, int *filtroScelto)> ScegliFile;
    void ColleghiFile();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BuildUi();
    QWidget *PaginaIntestazione();
    QWidget *PaginaDistinta();
    QWidget *PaginaCoda();
    QWidget *PaginaScadenze();
    QWidget *PaginaTrasporto();
    QWidget *PannelloInferiore();
    void BuildMenu();
    void FormCreate();
    void FormShow();
    void NuovaTestata(const QString &modello);
    void ApplicaAspetto(const documents::AspettoDocumento &aspetto);
    void ImpostaSoggetti();
    void Didascalia();
    void MettiFuoco();
    void RigaEsplora();
    void CambiaPagina(int direzione);
    bool ChiudiTabelle();
    void CollegaTotali();
    bool TestataPronta() const;
    bool m_calcoloInCorso = false;
    void CreaRegole();
    void ContestoRegole();
    void ColleghiTestata();
    void ColleghiGriglia();
    void ColleghiMenu();
    void LasciaSoggetto();
    void RiesaminaSoggetto();
    void MostraCodiceIva(); // "Partita Iva", or "Codice Fiscale" for a subject without one
    void DivisaScelta();
    void IvaCompresaCambiata();
    bool TastoGriglia(QObject *editor, int key, Qt::KeyboardModifiers modifiers);
    void LasciaCellaCodice(); // the code cell is being written by Tab or a click elsewhere
    QLineEdit *ApriCellaCodice();
    void ChiudiCellaCodice(); // the code cell's editor closed without writing it
    // The line grid's columns: the first, the code, has the article search's button.
    void ColonneRighe(QList<ui::GridColumn> colonne);
    void ColonnaLasciata(int colonna);

    documents::TabelleDocumento *m_tabelle = nullptr;
    Proprietario m_proprietario = Proprietario::Altro;
    QWidget *m_owner = nullptr;
    db::Query *m_queryTestata = nullptr; // the registered document's header
    db::Query *m_queryRighe = nullptr;   // its stock lines
    db::Query *m_destinazioni = nullptr;
    QList<db::Table *> m_serverTables;
    QList<QAction *> m_azioni;
    bool m_shown = false;
    bool m_closed = false;
    documents::RigheDocumento *m_righe = nullptr;
    std::shared_ptr<documents::Prezzi> m_prezzi;
    std::shared_ptr<documents::TestataDocumento> m_testata;
    bool m_ricercaSuConvalida = false;
    bool m_cercando = false;
    bool m_dettagliInAttesa = false; // the line's details window is queued to open
    // The description of a free-text line can be typed, from F2 until a column is left.
    bool m_descrizioneLibera = false;
    QString m_suffissoPrezzi = QStringLiteral("IE");
};

// The document form created last (the old global), or none.
extern TFDocumenti *FDocumenti;

namespace documents {

// The document form that lines sent by a form go to: the one among the sender's owners, else
// the one created last.
TFDocumenti *DocumentoDestinatario(const QObject *mittente);

} // namespace documents
