#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace db {
class Query;
struct Bookmark;
} // namespace db
namespace orders {
class CopiaDiLavoro;
class ElencoDocumenti;
struct FiltriDocumenti;
} // namespace orders
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing
namespace ui {
class DBGrid;
}

// "Ricerca Documenti": the registered documents of customers or suppliers by subject, kind,
// number, series, amount, warehouse, period and channel, with the lines or the notes of the
// selected one; opens, deletes and merges documents, opens their journal registration and the
// documents linked to them, and prints the list (report 19). Modeless, on top; frees itself.
class TRicDoc : public QWidget {
    Q_OBJECT
public:
    explicit TRicDoc(QWidget *owner);
    ~TRicDoc() override;

    // Opens the window on one partner ("Clienti" or "Fornitori", its Cod_Cli) and searches at
    // once, as the partner forms' "&Documenti" do.
    static TRicDoc *ApriPerSoggetto(QWidget *owner, const QString &fonte, int codice);

    // "&Trova": builds and opens the list, its total and the lines of the current document.
    void BitBtn1Click();
    void Documento1Click();        // "Documento", "&Dettagli", double click, Enter
    void EliminaClick();           // "E&limina"
    void UnisciClick();            // "&Unisci"
    void ContabilitaClick();       // "&Contabilità"
    void NoteClick();              // "&Note" / "&Lista"
    void CollegamentiClick();      // "Collega&menti"
    void StampaClick();            // "&Stampa"
    void DaFatturareClick();       // "Contrassegna 'Da Fatturare'"
    void AnagraficaClick();        // "Anagrafica Articolo"
    void DestinazioneClick();      // "Visualizza solo questa destinazione"
    void DettagliMovimentoClick(); // "Visualizza Dettagli Movimento"

    // The order and commitment states (RicDocStati.cpp).
    void PopupMenu1Popup();           // the state items' rules, each time the menu opens
    void Inoltra1Click();             // "Inoltra a ..." / "Ripristina"
    void Respinto1Click();            // "Riproponi"
    void Disdetta1Click();            // "Disdetta"
    void Taglia1Click();              // "Taglia"
    void Stampa1Click();              // "Crea Messaggio"
    void DestinatariodiPOsta1Click(); // "Destinatario di Posta"
    void StoriaOrdine1Click();        // "Storia Ordine..."
    void Confronta1Click();           // "Confronta"
    void Info1Click();                // "Info...": the article information of the current line
    // Builds the order letter of the selected document into TestoLettera and delivers it by its
    // kind ("Documento Word", "Posta Elettronica"; any other kind keeps it here only).
    void CreaMessaggio(const QString &tipo, const QString &stato);
    void InviaEMail(const QString &stato);
    void InviaLettera();
    QString TestoLettera;

    // The printouts and follow-up jobs of the pop-up menu (RicDocStampe.cpp).
    void StampaAnnotazioni1Click();           // "Stampa Annotazioni" (68)
    void ModuloInventario1Click();            // "Modulo Inventario" (70)
    void ArticoliDisponibili1Click();         // "Articoli Disponibili" (71)
    void ControlloMerce1Click();              // "Controllo Merce in Arrivo" (74)
    void StampaListinoAgenti1Click();         // "Stampa Listino Agenti" (121)
    void StampaInformazioniUnita1Click();     // "Stampa Informazioni Unità Logistica" (76)
    void StampaListadiCarico1Click();         // "Stampa Lista di Carico"
    void StampaEstrattoContoCantieri1Click(); // "Stampa Estratto Conto Cantiere" (147)
    void StampaFrontaliniedEtichette1Click(); // "Stampa Frontalini ed Etichette"
    void ListinoVendita1Click();              // "Listino Vendita"
    void RedditivitDocumento1Click();         // "Redditività Documento"
    // The reference line of report 74: the current document as "Tipo n.Numero del Data di Nome".
    QString RiferimentoArrivi() const;
    db::Query *Query3 = nullptr; // the customers who committed the current line's article

    int SerieprimaCorrente = 0;

    db::Query *Query1 = nullptr; // the list
    db::Query *Query2 = nullptr; // the lines of the current document
    db::Query *Query4 = nullptr; // the total
    std::unique_ptr<orders::ElencoDocumenti> Elenco;

    QComboBox *ComboBox1 = nullptr;                   // "Soggetto"
    printing::CodeBox *DBLookupComboBox2 = nullptr;   // "Nominativo"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Divisa"
    QComboBox *ComboBox2 = nullptr;                   // "Tipo Documento"
    QLineEdit *MaskEdit3 = nullptr;                   // "Numero"
    QComboBox *ComboBox3 = nullptr;                   // "Serie"
    QLineEdit *Edit1 = nullptr;                       // "Importo"
    QLineEdit *Edit3 = nullptr;                       // "Mag."
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QLineEdit *MaskEdit1 = nullptr; // "dal"
    QLineEdit *MaskEdit2 = nullptr; // "al"
    QComboBox *ComboBox4 = nullptr; // "Canale di Vendita"
    QWidget *Canale = nullptr;
    QLineEdit *Edit2 = nullptr;     // "Totale Selezione"
    QCheckBox *CheckBox1 = nullptr; // "Anteprima Distinta"
    QCheckBox *CheckBox2 = nullptr; // "Visualizza Descrizione"
    QPushButton *BitBtn1 = nullptr; // "&Trova"
    QPushButton *BitBtn2 = nullptr; // "&Esci"
    QPushButton *Contabilita = nullptr;
    QPushButton *Note = nullptr;
    QPushButton *Elimina = nullptr;
    QPushButton *Dettagli = nullptr;
    QPushButton *Collegamenti = nullptr;
    QPushButton *Stampa = nullptr;
    QPushButton *Unisci = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // the list
    ui::DBGrid *DBGrid2 = nullptr; // the lines
    QPlainTextEdit *DBMemo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Documento1 = nullptr;
    QAction *Collegamenti1 = nullptr;
    QAction *AnagraficaArticolo1 = nullptr;
    QAction *DaFatturare1 = nullptr;
    QAction *SoloDestinazione1 = nullptr;
    QAction *DettagliMovimento1 = nullptr;
    QAction *EsportaDocumento1 = nullptr;
    QAction *Confronta1 = nullptr;
    QAction *Info1 = nullptr;
    QAction *Inoltra1 = nullptr;
    QAction *Respinto1 = nullptr;
    QAction *Disdetta1 = nullptr;
    QAction *Taglia1 = nullptr;
    QAction *StoriaOrdine1 = nullptr;
    QAction *Stampa1 = nullptr;
    QAction *ControlloMerce1 = nullptr;
    QAction *DestinatariodiPOsta1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_centrata = false; // centred on the screen at its first showing only
    void BuildUi();
    void BuildMenu();
    orders::FiltriDocumenti Filtri() const;
    void ChiudiTutto();
    void ChiudiQuery();
    void CambiaSoggetto();
    void CambiaDivisa();
    void Riposiziona();
    void ColonneRighe();
    void AggiornaRighe();
    void AggiornaSuggerimento();
    void PubblicaElenco();
    bool Controlli(bool conModello);
    void LasciaImporto();
    void LasciaMagazzino();
    QString Soggetto() const;
    // The letter of the selected document for the state label, asked for unless EseguiDecisione;
    // false when no letter is due (a supplier with an order file, customers, No).
    bool PreparaMessaggio(const QString &stato);
    // Its two halves: whether a letter is due (and wanted), then the letter written; a state
    // action asks first, so that no question waits while the document is held.
    bool VuoleMessaggio(const QString &stato);
    bool ScriviMessaggio(const QString &stato);
    bool ConsegnaMessaggio(const QString &stato);
    void CercaAncora();
    // RicDocStampe.cpp: connects the printout entries and keeps their enabling current.
    void CollegaStampe();
    void AbilitaStampe();
    void StampaSemplice(int codice, bool minimizza = true);
    QList<db::Bookmark> Selezionati();
    std::unique_ptr<orders::CopiaDiLavoro> m_estrattoMateriale, m_estrattoManodopera;
};
