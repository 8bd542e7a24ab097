/*
 * Holds the fixed description of every command and the run-time registry of the forms that carry
 * them out. The two halves meet only through the Command value: InfoOf turns it into a position in
 * a constant table, while CommandRegistry uses it as the key of a map that starts empty and is
 * filled by Register. Available joins them, asking the table first and the map second. Opening a
 * command therefore takes both parts: the mode and cursor choice come from the table, the
 * callbacks from the entry returned by Find, which exists only after registration.
 */
#include "app/Commands.h"

#include <array>

namespace app {

namespace {

// These short names are private to this source file and keep each table row compact. A row's
// values follow the field order of CommandInfo: command, handler, form class, mode, busyCursor,
// builtIn. The last two are both bool, so swapping them still compiles but changes which commands
// work without registration.
constexpr OpenMode Modal = OpenMode::Modal;
// The handler and form class texts are not unique keys. TFRilevato serves both VenditeFornitori
// and OrdiniFornitori, and RegistroVendite1Click appears for both RegistroVendite and
// EsportazioneRegistroVendite, so a lookup has to go through the Command value.
constexpr OpenMode Modeless = OpenMode::Modeless;
// The mode, not an empty form class, tells whether a row is an action: OrdiniEvasi names TToWeb
// and is still an Action, because its registered action shows that form itself.
constexpr OpenMode Action = OpenMode::Action;

// Report launches and handlers of other subsystems are actions; the shell only binds them.
const CommandInfo Infos[] = {
    {Command::None, "", "", Action, false, true},
    {Command::Clienti, "Label61Click", "TFClienti", Modeless, true, false},
    {Command::Fornitori, "Label62Click", "TFFornitori", Modeless, true, false},
    {Command::Articoli, "Label63Click", "TFArticoli", Modeless, true, false},
    {Command::Agenti, "Label64Click", "TFAgenti", Modeless, true, false},
    {Command::Mastri, "Label65Click", "TFMastri", Modeless, true, false},
    {Command::Sottoconti, "Label66Click", "TFSottoconti", Modeless, true, false},
    {Command::CalendarioPromozioni, "Label68Click", "TFCalendario", Modeless, true, false},
    {Command::CategorieMerceologiche, "Label69Click", "TFReparti", Modeless, true, false},
    {Command::CausaliMagazzino, "Label70Click", "TFCodMag", Modeless, true, false},
    {Command::CausaliPagamento, "Label71Click", "TFPagamenti", Modeless, true, false},
    {Command::GruppiAssociazioni, "Label72Click", "TFPosizioni", Modeless, true, false},
    {Command::CodiciImballo, "Label73Click", "TFImballi", Modeless, true, false},
    {Command::CodiciIva, "Label74Click", "TFIva", Modeless, true, false},
    {Command::SediAzienda, "Label75Click", "TFDepositi", Modeless, true, false},
    {Command::UnitaMisura, "Label76Click", "TFMisure", Modeless, true, false},
    {Command::AttivitaPromozionali, "AttivitPromozionali1Click", "TFPromoter", Modal, true, false},
    {Command::EcoContributiRaee, "ContributiRAEE1Click", "TFRaee", Modeless, true, false},
    {Command::RegistrazioneDocumenti, "Label79Click", "TFDocumenti", Modeless, true, false},
    {Command::RicercaDocumenti, "Label86Click", "TRicDoc", Modeless, true, false},
    {Command::LetturaAggiornamenti, "Label92Click", "TFGruppo", Modal, true, false},
    {Command::ComunicazioniAziendali, "ComunicazioniAziendali1Click", "TFPosta", Modal, true, false},
    {Command::InvioMovimenti, "Label172Click", "TFTavosel", Modal, true, false},
    {Command::InvioAggiornamenti, "InvioAggiornamenti1Click", "TFBrumena", Modal, true, false},
    {Command::InvioGiacenze, "Label215Click", "", Action, false, false},
    {Command::ModelliDocumenti, "Label88Click", "TFModelli", Modeless, true, false},
    {Command::CondizioniVendita, "Label89Click", "TFCondizioni", Modeless, true, false},
    {Command::PostaInUscita, "GestionePostainUscita1Click", "TFEmail", Modal, true, false},
    {Command::GestioneCircolari, "GestioneLettere1Click", "TFCircolari", Modeless, true, false},
    {Command::CartaIntestata, "Label96Click", "", Action, false, false},
    {Command::Busta, "Label97Click", "", Action, false, false},
    {Command::FrontespizioFax, "Label98Click", "", Action, false, false},
    {Command::LayoutDocumenti, "Label166Click", "", Action, false, false},
    {Command::BorderoVettore, "Label94Click", "", Action, false, false},
    {Command::DocumentiDaFatturare, "Label95Click", "", Action, false, false},
    {Command::ArriviMagazzino, "ArrividiMagazzino1Click", "", Action, false, false},
    {Command::RiepilogoTransfer, "RiepilogoTransfeD1Click", "TFTransfer", Modeless, true, false},
    {Command::EsploraCatalogo, "EsploraCatalogo1Click", "TFEsplora", Modeless, true, false},
    {Command::RicercaMovimenti, "Label99Click", "TRMagazzino", Modeless, true, false},
    {Command::FabbisognoMagazzino, "Label100Click", "TFFabbisogno", Modeless, true, false},
    {Command::VisualizzazioneListini, "Label101Click", "TLFornitori", Modeless, true, false},
    {Command::ManutenzioneListini, "Label102Click", "TMListini", Modeless, true, false},
    {Command::DistintaBase, "Label103Click", "TFDistinta", Modeless, true, false},
    {Command::ListaArticoliInseriti, "Label105Click", "", Action, false, false},
    {Command::DisponibilitaImpegnativi, "Label106Click", "", Action, false, false},
    {Command::GiacenzaNegativa, "Label107Click", "TFInventario", Modeless, true, false},
    {Command::StampaAnagraficaArticoli, "Label108Click", "TSListini", Modal, true, false},
    {Command::ValoreMagazzino, "Label109Click", "TFValore", Modal, true, false},
    {Command::GiacenzeContoDeposito, "Label110Click", "", Action, false, false},
    {Command::SituazioneCauzioni, "Label111Click", "", Action, false, false},
    {Command::AggiornamentiRicevuti, "Label112Click", "TFVuq", Modal, true, false},
    {Command::FrontaliniEtichette, "Label113Click", "TFBattenti", Modeless, true, false},
    {Command::ControlloGiacenze, "ControlloGiacenzeArticoli1Click", "TCGiacenze", Modal, true, false},
    {Command::VariazioniPrezziAcquisto, "VariazioniPrezziAcquisto1Click", "", Action, false, false},
    {Command::LogisticaMagazzino, "LogisticaMagazzino1Click", "TFLogMag", Modeless, true, false},
    {Command::RapportoPeriodicoVendite, "Label115Click", "TFSelezione", Modal, true, false},
    {Command::AcquistiFornitori, "Label116Click", "TFOrdiFor", Modeless, true, false},
    {Command::VenditeFornitori, "Label117Click", "TFRilevato", Modal, true, false},
    {Command::OrdiniFornitori, "Label196Click", "TFRilevato", Modal, true, false},
    {Command::MovimentiPeriodo, "MovimentiPeriodo1Click", "", Action, false, false},
    {Command::ImpostazioneSottoscorta, "Impostazionesottoscorta1Click", "TFSottoscorta", Modal, true, false},
    {Command::VenditeAgenti, "VenditeAgenti1Click", "", Action, false, false},
    {Command::ConfrontoVenduto, "ConfrontoVenduto1Click", "TFConfronta", Modal, true, false},
    {Command::RedditivitaVendite, "RedditivitClienti1Click", "TVClienti", Modal, true, false},
    {Command::OfferteListinoAcquisto, "OfferteListinoAcquisto1Click", "TFOfferteA", Modeless, true, false},
    {Command::VenditeOperatori, "VenditeOperatori1Click", "", Action, false, false},
    {Command::GestioneLotti, "GestioneLotti1Click", "TFLotti", Modeless, true, false},
    {Command::UnitaLogistiche, "GestionePallets1Click", "TFLogistica", Modeless, true, false},
    {Command::RiepilogoLotti, "Stampe3Click", "", Action, false, false},
    {Command::MovimentiPrimanota, "Label118Click", "TFPrimanota", Modeless, true, false},
    {Command::Partitari, "Label119Click", "TFPartitari", Modeless, true, false},
    {Command::Provvigioni, "Label120Click", "TRProvvigioni", Modeless, true, false},
    {Command::VerificaMovimenti, "Label174Click", "TVerPrima", Modeless, true, false},
    {Command::ChiusuraGiornata, "ChiusuraGiornata1Click", "TFChiusuraG", Modal, true, false},
    {Command::ChiusuraEsercizio, "ChiusuraEsercizio1Click", "TFEsercizio", Modal, true, false},
    {Command::ProspettoIva, "ProspettoIva1Click", "TFProspetto", Modeless, true, false},
    {Command::GiornalePrimanota, "Label121Click", "", Action, false, false},
    {Command::RegistroDisponibilita, "Label122Click", "", Action, false, false},
    {Command::RegistroVendite, "RegistroVendite1Click", "", Action, false, false},
    {Command::RegistroAcquisti, "RegistroAcquisti1Click", "", Action, false, false},
    {Command::RegistroCorrispettivi, "RegistroCorrispettivi1Click", "", Action, false, false},
    {Command::ContoEconomicoRegistrazione, "Label123Click", "", Action, false, false},
    {Command::ContoEconomicoRiferimento, "Label125Click", "", Action, false, false},
    {Command::BilancioEsercizio, "Label126Click", "TFBilancio", Modal, true, false},
    {Command::StatisticheDocumenti, "Label127Click", "", Action, false, false},
    {Command::StatisticheChiusure, "StatisticheChiusure1Click", "", Action, false, false},
    {Command::StatisticheOperatori, "StatisticheOperatori1Click", "", Action, false, false},
    {Command::StampaPartitari, "Partitari2Click", "", Action, false, false},
    {Command::RegistroClientiFornitori, "RegistroClientiFornitori1Click", "", Action, false, false},
    {Command::RicercaScadenze, "Label128Click", "TRScadenze", Modeless, true, false},
    {Command::SospesiCassa, "IncassoSospesi1Click", "TFSospesi", Modeless, true, false},
    {Command::EvidenzaVettori, "Label129Click", "TRVettori", Modeless, true, false},
    {Command::GestioneAppunti, "Label130Click", "TFRiba", Modal, true, false},
    {Command::GestionePresentazioni, "Label131Click", "TFPresentazioni", Modeless, true, false},
    {Command::GestioneFinanziamenti, "GestioneAccolli1Click", "TFAccolli", Modeless, true, false},
    {Command::ScadenzeClienti, "Label133Click", "", Action, false, false},
    {Command::ScadenzeFornitori, "Label134Click", "", Action, false, false},
    {Command::ScadenzeAgenti, "Label135Click", "", Action, false, false},
    {Command::PartiteViaggianti, "Label136Click", "", Action, false, false},
    {Command::DisallineamentoPartitari, "DisallineamentoPArtitari1Click", "TFAllinea", Modal, true, false},
    {Command::SituazioneFidi, "Label138Click", "", Action, false, false},
    {Command::RiepilogoPresentazioni, "RiepilogoPresentazioni1Click", "", Action, false, false},
    {Command::AnagraficaPersonale, "Label139Click", "TFPersonale", Modeless, true, false},
    {Command::TariffePaga, "Label140Click", "TFTariffe", Modeless, true, false},
    {Command::GestionePresenze, "Label141Click", "TFPresenze", Modeless, true, false},
    {Command::TabellaLavori, "Label142Click", "TFLavori", Modeless, true, false},
    {Command::RapportiCantiere, "GestioneCommesse1Click", "TFCommesse", Modeless, true, false},
    {Command::PresenzeMensile, "Label147Click", "TRMensile", Modeless, true, false},
    {Command::PresenzeAziendale, "Label148Click", "TRPresenze", Modeless, true, false},
    {Command::PresenzePersonale, "Label149Click", "TRPresenze", Modeless, true, false},
    {Command::AttivitaSettimanale, "Label145Click", "TRSettimanale", Modeless, true, false},
    {Command::AttivitaMensile, "Label146Click", "TRMensile", Modeless, true, false},
    {Command::GestioneSchede, "Label82Click", "TFSchede", Modeless, true, false},
    {Command::RicercaSchede, "Label83Click", "TRicSche", Modeless, true, false},
    {Command::Assistenze, "Label84Click", "TFAssistenze", Modeless, true, false},
    {Command::ProdottiFiniti, "Label85Click", "TFProdotti", Modeless, true, false},
    {Command::ConsultazioneOrdinativi, "Label77Click", "TFCommerce", Modeless, true, false},
    // The parameter dialog comes first; the action shows TToWeb modeless once it is confirmed.
    {Command::OrdiniEvasi, "Label80Click", "TToWeb", Action, false, false},
    {Command::GiacenzaArticoliWeb, "Label81Click", "", Action, false, false},
    {Command::Adozioni, "Classi1Click", "TFAdozioni", Modal, true, false},
    {Command::Istituti, "Label182Click", "TFIstituti", Modal, true, false},
    {Command::CaseEditrici, "CaseEditrici1Click", "TFEditori", Modal, true, false},
    {Command::RiepilogoLibriAdottati, "RiepilogoLibriAdottati1Click", "", Action, false, false},
    {Command::RiepilogoCreditiClienti, "RiepilogoCreditiClienti1Click", "", Action, false, false},
    {Command::Configurazione, "Label12Click", "TConfigura", Modal, false, false},
    {Command::SicurezzaDati, "Label160Click", "", Action, false, true},
    {Command::VerificaCollegamenti, "Label159Click", "TFVerifica", Modal, true, false},
    {Command::VerificaPuntatori, "Label158Click", "TVPuntatori", Modal, true, false},
    {Command::CollegamentoModem, "Label161Click", "TFModem", Modal, true, false},
    {Command::AzzeraGiacenze, "AzzeraGiacenzeArticoli1Click", "TFAzzera", Modal, true, false},
    {Command::VerificaGiacenze, "VerificaGiacenze1Click", "TVMagazzino", Modal, true, false},
    {Command::VerificaMovimentiMagazzino, "VerificaMovimentiMagazzino1Click", "TVMovimenti", Modeless, true,
     false},
    {Command::PuliziaFiles, "PuliziaFileTemporanei1Click", "TFPulizia", Modal, true, false},
    {Command::VerificaFornitori, "Label162Click", "TVerFor", Modal, true, false},
    {Command::VerificaArticoli, "Label163Click", "TVerArt", Modal, true, false},
    {Command::Connessione, "Label156Click", "TFDatabase", Modal, false, true},
    {Command::Invia, "Label164Click", "TFInvia", Modal, true, false},
    {Command::Ricevi, "Label165Click", "TFScarica", Modal, true, false},
    {Command::Impostazioni, "Label154Click", "TFPeriferiche", Modal, true, false},
    {Command::TrasmissioneVariazioni, "Label167Click", "TFTrasmetti", Modal, true, false},
    {Command::RicezioneDatiVendita, "Label168Click", "", Action, false, false},
    {Command::VisualizzaRegistro, "PulisciRegistro1Click", "TFRManut", Modal, true, false},
    {Command::InvioNielsen, "InviodatiNielsen1Click", "TFTavosel", Modal, true, false},
    {Command::Stampante, "Label13Click", "", Action, false, true},
    {Command::Esci, "Label16Click", "", Action, false, true},
    {Command::RileggiDatabase, "Label14Click", "", Action, false, true},
    {Command::Guida, "Guidain1Click", "", Action, false, true},
    {Command::Informazioni, "Label20Click", "TAboutBox", Modal, false, true},
    {Command::EtichettePromozione, "FormShow", "TFBattenti", Modeless, true, false},
    {Command::EsportazioneRegistroVendite, "RegistroVendite1Click", "TFSispac", Modal, true, false},
};

// Count is the last enumerator, so its value equals the number of enumerators before it, None
// included. Adding a command without a row, or a row without a command, stops the build here. Only
// the number is compared, not the order: two swapped rows would compile and give each command the
// other's description. A new row must therefore go at the same position as its enumerator.
static_assert(std::size(Infos) == static_cast<size_t>(Command::Count), "one entry per command");

} // namespace

// Gives the fixed description of a command in constant time, whether or not anything has been
// registered for it. The reference points into a constant array that lasts for the whole program,
// so callers may keep it.
const CommandInfo &InfoOf(Command command)
{
    // The enumerators have no explicit values, so they count up from None at 0 and serve directly
    // as row indexes: Clienti is 1 and reads the second row, TFClienti opened modeless. There is
    // no bounds check. Count equals the array size, one past the last row, so it must never be
    // passed in, nor an integer cast to Command that lies outside the list.
    return Infos[static_cast<size_t>(command)];
}

// Gives access to the one registry shared by the subsystems that register forms and the code that
// opens them. Its methods take no lock, so registration and lookups must not overlap on different
// threads.
CommandRegistry &CommandRegistry::Instance()
{
    // Built on the first call rather than at program load, so a caller that registers during
    // static initialization still finds a constructed map. It is destroyed at program exit
    // together with the stored callbacks, so whatever they capture must still be fit for
    // destruction at that point.
    static CommandRegistry registry;
    return registry;
}

// Makes the command available, subject to the entry's own `available` test. The entry is taken by
// value and moved into the map, so a caller passing a temporary such as the result of Opens pays
// for no copy of its callbacks.
void CommandRegistry::Register(Command command, FormCommand form)
{
    // Indexing creates the entry when the key is new and overwrites it otherwise, so the last
    // registration wins. The whole FormCommand is replaced, not merged: if the first one set
    // afterShow and the second sets only create, afterShow is empty afterwards. The callbacks are
    // not checked here, so an entry with none of them set still counts as registered.
    m_forms[command] = std::move(form);
}

// Takes the command back to its unregistered state. Unless it is built in, Available then answers
// false until something registers it again.
void CommandRegistry::Unregister(Command command)
{
    // Erasing a key that is not in the map does nothing, so calling this twice or before any
    // registration is harmless. It destroys the stored callbacks and leaves pointers obtained from
    // Find for this command dangling, so it must not run from inside one of those callbacks.
    m_forms.erase(command);
}

// Decides whether an entry can be offered to the user, by three tests in order: built in,
// registered, and accepted by the optional condition. The answer is not cached, so it can change
// between two calls without a new registration.
bool CommandRegistry::Available(Command command) const
{
    // Built-in commands end here without touching the map. Connessione, for example, is available
    // while the registry is still empty, whereas Configurazione has builtIn false and must wait
    // for its registration.
    if (InfoOf(command).builtIn) return true;
    const FormCommand *form = Find(command);
    // The order of the tests matters. The pointer is checked before it is used, and the condition
    // is checked for being set before it is called, since calling an empty std::function throws
    // std::bad_function_call. An entry without a condition, such as one made by Opens, is
    // available as soon as it is registered. A condition must not ask Available about its own
    // command, which would recurse without end.
    return form != nullptr && (!form->available || form->available());
}

// Looks only at registrations: for a built-in command with no entry it returns null even though
// Available answers true, so callers need a null check in either case.
const FormCommand *CommandRegistry::Find(Command command) const
{
    // Uses find rather than indexing, because indexing would insert an empty entry for a missing
    // command, and a const method cannot do that anyway.
    const auto found = m_forms.find(command);
    // The pointer refers to the entry inside the map, which keeps ownership. Map nodes do not
    // move, so registering other commands leaves it valid. Registering the same command again
    // changes the object it points to, and Unregister ends its life.
    return found == m_forms.end() ? nullptr : &found->second;
}

} // namespace app
