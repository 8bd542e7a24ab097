#pragma once

#include <QString>

#include <functional>
#include <map>

class QWidget;

// The commands of the main window and the registry of what each one opens.
//
// Every command is known here (its handler name, the form it opens and how), but the forms
// belong to the subsystems that build them. A command whose form is not registered yet is shown
// disabled in the menu bar, the program pages, the activities view and the toolbar. A subsystem
// enables its commands in a Register...Forms() of its own, which the program entry
// (src/shell/main/main.cpp) calls once. A form that opens a form of a later subsystem does it
// through this registry, never by including that subsystem.
namespace app {

enum class Command {
    None,
    // Archivi
    Clienti,
    Fornitori,
    Articoli,
    Agenti,
    Mastri,
    Sottoconti,
    CalendarioPromozioni,
    CategorieMerceologiche,
    CausaliMagazzino,
    CausaliPagamento,
    GruppiAssociazioni,
    CodiciImballo,
    CodiciIva,
    SediAzienda,
    UnitaMisura,
    AttivitaPromozionali,
    EcoContributiRaee,
    // Documenti
    RegistrazioneDocumenti,
    RicercaDocumenti,
    LetturaAggiornamenti,
    ComunicazioniAziendali,
    InvioMovimenti,
    InvioAggiornamenti,
    InvioGiacenze,
    ModelliDocumenti,
    CondizioniVendita,
    PostaInUscita,
    GestioneCircolari,
    CartaIntestata,
    Busta,
    FrontespizioFax,
    LayoutDocumenti,
    BorderoVettore,
    DocumentiDaFatturare,
    ArriviMagazzino,
    RiepilogoTransfer,
    // Magazzino
    EsploraCatalogo,
    RicercaMovimenti,
    FabbisognoMagazzino,
    VisualizzazioneListini,
    ManutenzioneListini,
    DistintaBase,
    ListaArticoliInseriti,
    DisponibilitaImpegnativi,
    GiacenzaNegativa,
    StampaAnagraficaArticoli,
    ValoreMagazzino,
    GiacenzeContoDeposito,
    SituazioneCauzioni,
    AggiornamentiRicevuti,
    FrontaliniEtichette,
    ControlloGiacenze,
    VariazioniPrezziAcquisto,
    LogisticaMagazzino,
    RapportoPeriodicoVendite,
    AcquistiFornitori,
    VenditeFornitori,
    OrdiniFornitori,
    MovimentiPeriodo,
    ImpostazioneSottoscorta,
    VenditeAgenti,
    ConfrontoVenduto,
    RedditivitaVendite,
    OfferteListinoAcquisto,
    VenditeOperatori,
    GestioneLotti,
    UnitaLogistiche,
    RiepilogoLotti,
    // Primanota
    MovimentiPrimanota,
    Partitari,
    Provvigioni,
    VerificaMovimenti,
    ChiusuraGiornata,
    ChiusuraEsercizio,
    ProspettoIva,
    GiornalePrimanota,
    RegistroDisponibilita,
    RegistroVendite,
    RegistroAcquisti,
    RegistroCorrispettivi,
    ContoEconomicoRegistrazione,
    ContoEconomicoRiferimento,
    BilancioEsercizio,
    StatisticheDocumenti,
    StatisticheChiusure,
    StatisticheOperatori,
    StampaPartitari,
    RegistroClientiFornitori,
    // Scadenzario
    RicercaScadenze,
    SospesiCassa,
    EvidenzaVettori,
    GestioneAppunti,
    GestionePresentazioni,
    GestioneFinanziamenti,
    ScadenzeClienti,
    ScadenzeFornitori,
    ScadenzeAgenti,
    PartiteViaggianti,
    DisallineamentoPartitari,
    SituazioneFidi,
    RiepilogoPresentazioni,
    // Risorse
    AnagraficaPersonale,
    TariffePaga,
    GestionePresenze,
    TabellaLavori,
    RapportiCantiere,
    PresenzeMensile,
    PresenzeAziendale,
    PresenzePersonale,
    AttivitaSettimanale,
    AttivitaMensile,
    // Assistenza Tecnica
    GestioneSchede,
    RicercaSchede,
    Assistenze,
    ProdottiFiniti,
    // Commercio Elettronico
    ConsultazioneOrdinativi,
    OrdiniEvasi,
    GiacenzaArticoliWeb,
    // Libri Scolastici
    Adozioni,
    Istituti,
    CaseEditrici,
    RiepilogoLibriAdottati,
    RiepilogoCreditiClienti,
    // Sistema
    Configurazione,
    SicurezzaDati,
    VerificaCollegamenti,
    VerificaPuntatori,
    CollegamentoModem,
    AzzeraGiacenze,
    VerificaGiacenze,
    VerificaMovimentiMagazzino,
    PuliziaFiles,
    VerificaFornitori,
    VerificaArticoli,
    Connessione,
    Invia,
    Ricevi,
    Impostazioni,
    TrasmissioneVariazioni,
    RicezioneDatiVendita,
    VisualizzaRegistro,
    InvioNielsen,
    Stampante,
    Esci,
    RileggiDatabase,
    // ?
    Guida,
    Informazioni,
    // Not in the menus: the label form opened by the promotion reminder when the window opens,
    // with "Solo inizio promozione" ticked and its search run.
    EtichettePromozione,
    // Not in the menus: the accounting export shown after the sales register when the settings
    // ask for it ("CreaFileRv").
    EsportazioneRegistroVendite,
    Count
};

enum class OpenMode {
    Modal,    // shown modally and freed when it closes
    Modeless, // shown and left open; the form frees itself when closed
    Action    // no form of the shell's: the registered action (a report launch, a handler of
              // another subsystem) does the work
};

struct CommandInfo {
    Command command;
    const char *handler;   // the main window's handler of the old program, for reference
    const char *formClass; // the form it opens, empty for actions
    OpenMode mode;
    bool busyCursor; // the hourglass while the form is created
    bool builtIn;    // carried out by the shell itself, always enabled
};

const CommandInfo &InfoOf(Command command);

// What a subsystem registers for a command.
struct FormCommand {
    // Creates the form, owned by `owner` (the main window), and sets the fields the command
    // sets before showing it. Modal forms must be QDialogs.
    std::function<QWidget *(QWidget *owner)> create;
    // Optional: decides, after creation, whether the form is shown; when it is not, the form is
    // freed (the callback shows the command's message, such as "Nessun documento trovato").
    std::function<bool(QWidget &form)> canShow;
    // Optional: runs right after a modeless form is shown (its scan, its "&Aggiorna").
    std::function<void(QWidget &form)> afterShow;
    // For OpenMode::Action commands: the whole command.
    std::function<void(QWidget *owner)> run;
    // Optional: the command is available only while this holds (a report launch whose report
    // forms are not all registered yet). Asked whenever the main window updates its entries.
    std::function<bool()> available = {};
};

// The command that opens a new `Form`, owned by the main window.
template <class Form> FormCommand Opens()
{
    FormCommand command;
    command.create = [](QWidget *owner) -> QWidget * { return new Form(owner); };
    return command;
}

class CommandRegistry {
public:
    static CommandRegistry &Instance();

    void Register(Command command, FormCommand form);
    void Unregister(Command command);
    // Built-in commands are always available; the others once registered.
    bool Available(Command command) const;
    const FormCommand *Find(Command command) const;

private:
    std::map<Command, FormCommand> m_forms;
};

} // namespace app
