// The dispatch table of the main window as the users reach it: for every command, the menu
// path, the page entry, the activities label, the control-panel entry and the toolbar hint that
// lead to it, the handler, the form it opens, modal or modeless, and the hourglass.

#include "app/Commands.h"
#include "shell/MenuTree.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

namespace {

using app::Command;
using app::OpenMode;
using namespace shell;

// Short names for the three modes, which keep each row of the table on one line. Action stands for
// commands that do not open a form directly. Its rows have an empty form class, with one
// exception, Label80Click, which names TToWeb because that form follows a dialog.
constexpr OpenMode Modal = OpenMode::Modal;
constexpr OpenMode Modeless = OpenMode::Modeless;
constexpr OpenMode Action = OpenMode::Action;

// One expected command. The rows are filled by position, so the order of these members is part of
// the table: moving or inserting one shifts the meaning of the values in the rows below. Texts are
// plain UTF-8 literals and become QString only when they are compared.
struct DispatchRow {
    // Captions from the menu bar down to the item, written exactly as the menu has them, with the
    // "&" of the shortcut key and any trailing blank, as in "Tabella &Lavori " or "Invia ". When
    // the path is empty, the first trigger must be a control panel one, because the command is
    // then looked up there.
    std::vector<const char *> menuPath; // empty: no menu item
    // "page ...", "activities ...", "control panel ...", "tool ..." (hint), "bar ..."
    std::vector<const char *> triggers;
    // Compared with the handler name in the command's own record, and used as the label of the row
    // in failure messages.
    const char *handler;
    // Several commands may share a form: TFTavosel serves both Label172Click and
    // InviodatiNielsen1Click, so the class does not identify a row. Where there is no form the
    // text is empty and not null, and the command's record must follow the same rule, since
    // EXPECT_STREQ treats a null pointer and "" as different.
    const char *formClass; // empty for the commands without a form and the report launches
    // For a form, Modal or Modeless; the test requires the same mode in the command's record.
    OpenMode mode;
    // Checked for modal and modeless rows only. In an Action row the value is never compared, so
    // the true of Label80Click and the false of the others serve as information for the reader.
    bool hourglass;
};

// The form-opening handlers, the commands without a form, the report launches and the handlers
// the shell only binds for other subsystems.
// clang-format off
const DispatchRow Rows[] = {
    {{"&Archivi", "&Clienti"}, {"activities Anagrafica Clienti", "page Clienti", "tool Clienti"}, "Label61Click", "TFClienti", Modeless, true},
    {{"&Archivi", "&Fornitori"}, {"activities Anagrafica Fornitori", "page Fornitori", "tool Fornitori"}, "Label62Click", "TFFornitori", Modeless, true},
    {{"&Archivi", "&Articoli"}, {"activities Anagrafica Articoli", "page Articoli", "tool Articoli"}, "Label63Click", "TFArticoli", Modeless, true},
    {{"&Archivi", "A&genti"}, {"activities Anagrafica Agenti", "page Agenti", "tool Agenti"}, "Label64Click", "TFAgenti", Modeless, true},
    {{"&Archivi", "&Mastri"}, {"page Mastri"}, "Label65Click", "TFMastri", Modeless, true},
    {{"&Archivi", "&Sottoconti"}, {"page Sottoconti"}, "Label66Click", "TFSottoconti", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Calen&dario Promozioni"}, {"page Calendario Promozioni"}, "Label68Click", "TFCalendario", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "&Categorie Merceologiche"}, {"page Categorie Merceologiche"}, "Label69Click", "TFReparti", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Causali Maga&zzino"}, {"page Causali Magazzino"}, "Label70Click", "TFCodMag", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Causali &Pagamento"}, {"page Causali Pagamento"}, "Label71Click", "TFPagamenti", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "&Gruppi e Associazioni"}, {"page Gruppi e Associazioni"}, "Label72Click", "TFPosizioni", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Codici Im&ballo"}, {"page Codici Imballo"}, "Label73Click", "TFImballi", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Codici &Iva"}, {"page Codici Iva"}, "Label74Click", "TFIva", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "&Sedi Azienda"}, {"page Sedi Azienda"}, "Label75Click", "TFDepositi", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Unità di &Misura"}, {"page Unità di Misura"}, "Label76Click", "TFMisure", Modeless, true},
    {{"&Archivi", "&Tabelle Servizio", "Attività Promozionali"}, {"page Attività Promozionali"}, "AttivitPromozionali1Click", "TFPromoter", Modal, true},
    {{"&Archivi", "&Tabelle Servizio", "Eco Contributi RAEE"}, {"page Eco Contributi RAEE"}, "ContributiRAEE1Click", "TFRaee", Modeless, true},
    {{"&Documenti", "Registrazione Documenti"}, {"activities Registrazione Documenti", "page Registrazione Documenti", "tool Documenti"}, "Label79Click", "TFDocumenti", Modeless, true},
    {{"&Documenti", "&Ricerca Documenti"}, {"activities Ricerca Documenti", "page Ricerca Documenti"}, "Label86Click", "TRicDoc", Modeless, true},
    {{"&Documenti", "&Gestione Affiliati", "Lettura Aggiornamenti"}, {"page Lettura Aggiornamenti"}, "Label92Click", "TFGruppo", Modal, true},
    {{"&Documenti", "&Gestione Affiliati", "Comunicazioni Aziendali"}, {"page Comunicazioni Aziendali"}, "ComunicazioniAziendali1Click", "TFPosta", Modal, true},
    {{"&Documenti", "&Gestione Affiliati", "Invio Movimenti"}, {"page Invio Movimenti"}, "Label172Click", "TFTavosel", Modal, true},
    {{"&Documenti", "&Gestione Affiliati", "Invio Aggiornamenti"}, {"page Invio Aggiornamenti"}, "InvioAggiornamenti1Click", "TFBrumena", Modal, true},
    {{"&Documenti", "&Modelli Documenti"}, {"page Modelli Documenti"}, "Label88Click", "TFModelli", Modeless, true},
    {{"&Documenti", "&Condizioni di Vendita"}, {"page Condizioni di Vendita"}, "Label89Click", "TFCondizioni", Modeless, true},
    {{"&Documenti", "Gestione Posta in Uscita"}, {"page Gestione Posta in Uscita"}, "GestionePostainUscita1Click", "TFEmail", Modal, true},
    {{"&Documenti", "Gestione Circolari"}, {"page Gestione Circolari"}, "GestioneLettere1Click", "TFCircolari", Modeless, true},
    {{"&Documenti", "&Stampe", "Riepilogo Transfer Delivery"}, {"page Riepilogo Transfer Delivery"}, "RiepilogoTransfeD1Click", "TFTransfer", Modeless, true},
    {{"&Magazzino", "Esplora Catalogo"}, {"activities Esplora Catalogo"}, "EsploraCatalogo1Click", "TFEsplora", Modeless, true},
    {{"&Magazzino", "Ricerca &Movimenti"}, {"page Ricerca Movimenti"}, "Label99Click", "TRMagazzino", Modeless, true},
    {{"&Magazzino", "&Fabbisogno Magazzino"}, {"page Fabbisogno Magazzino"}, "Label100Click", "TFFabbisogno", Modeless, true},
    {{"&Magazzino", "Visualizzazione &Listini"}, {"page Visualizzazione Listini"}, "Label101Click", "TLFornitori", Modeless, true},
    {{"&Magazzino", "Manutenzione Listini &Vendita"}, {"page Manutenzione Listini Vendita"}, "Label102Click", "TMListini", Modeless, true},
    {{"&Magazzino", "&Distinta Base"}, {"page Distinta Base"}, "Label103Click", "TFDistinta", Modeless, true},
    {{"&Magazzino", "&Stampe", "Lista Articoli con Giacenza Negativa"}, {"page Lista Articoli Giacenza Negativa"}, "Label107Click", "TFInventario", Modeless, true},
    {{"&Magazzino", "&Stampe", "Anagrafica Articoli"}, {"page Anagrafica Articoli"}, "Label108Click", "TSListini", Modal, true},
    {{"&Magazzino", "&Stampe", "Valore Magazzino"}, {"page Valore Magazzino"}, "Label109Click", "TFValore", Modal, true},
    {{"&Magazzino", "&Stampe", "Aggiornamenti Ricevuti"}, {"page Aggiornamenti Ricevuti"}, "Label112Click", "TFVuq", Modal, true},
    {{"&Magazzino", "&Stampe", "Frontalini ed Etichette"}, {"activities Frontalini ed Etichette", "page Frontalini ed Etichette"}, "Label113Click", "TFBattenti", Modeless, true},
    {{"&Magazzino", "&Stampe", "Controllo Giacenze Articoli"}, {"page Controllo Giacenze Articoli"}, "ControlloGiacenzeArticoli1Click", "TCGiacenze", Modal, true},
    {{"&Magazzino", "&Stampe", "Logistica Magazzino"}, {"page Logistica Magazzino"}, "LogisticaMagazzino1Click", "TFLogMag", Modeless, true},
    {{"&Magazzino", "Statistic&he", "Rapporto Periodico Vendite"}, {"page Rapporto Periodico Vendite"}, "Label115Click", "TFSelezione", Modal, true},
    {{"&Magazzino", "Statistic&he", "Acquisti Fornitori"}, {"page Acquisti Fornitori"}, "Label116Click", "TFOrdiFor", Modeless, true},
    {{"&Magazzino", "Statistic&he", "Vendite Fornitori"}, {"page Vendite Fornitori"}, "Label117Click", "TFRilevato", Modal, true},
    {{"&Magazzino", "Statistic&he", "Ordini Fornitori"}, {"page Ordini Fornitori"}, "Label196Click", "TFRilevato", Modal, true},
    {{"&Magazzino", "Statistic&he", "Impostazione Sottoscorta"}, {"page Impostazione Sottoscorta"}, "Impostazionesottoscorta1Click", "TFSottoscorta", Modal, true},
    {{"&Magazzino", "Statistic&he", "Confronto Venduto Mensile"}, {"page Confronto Venduto Mensile"}, "ConfrontoVenduto1Click", "TFConfronta", Modal, true},
    {{"&Magazzino", "Statistic&he", "Redditività Vendite"}, {"page Redditività Vendite"}, "RedditivitClienti1Click", "TVClienti", Modal, true},
    {{"&Magazzino", "Statistic&he", "Offerte Listino Acquisto"}, {"page Offerte Listino Acquisto "}, "OfferteListinoAcquisto1Click", "TFOfferteA", Modeless, true},
    {{"&Magazzino", "&Tracciabilità", "Gestione Lotti"}, {"page Gestione Lotti"}, "GestioneLotti1Click", "TFLotti", Modeless, true},
    {{"&Magazzino", "&Tracciabilità", "Informazioni Unità Logistiche"}, {"page Informazioni Unità Logistiche"}, "GestionePallets1Click", "TFLogistica", Modeless, true},
    {{"&Primanota", "&Movimenti"}, {"activities Primanota", "page Movimenti", "tool Primanota"}, "Label118Click", "TFPrimanota", Modeless, true},
    {{"&Primanota", "&Partitari"}, {"page Partitari"}, "Label119Click", "TFPartitari", Modeless, true},
    {{"&Primanota", "P&rovvigioni"}, {"page Provvigioni"}, "Label120Click", "TRProvvigioni", Modeless, true},
    {{"&Primanota", "Verifica Movimenti"}, {"page Verifica Movimenti"}, "Label174Click", "TVerPrima", Modeless, true},
    {{"&Primanota", "Chiusura Giornata"}, {"page Chiusura Giornata"}, "ChiusuraGiornata1Click", "TFChiusuraG", Modal, true},
    {{"&Primanota", "Chiusura Esercizio"}, {"page Chiusura Esercizio"}, "ChiusuraEsercizio1Click", "TFEsercizio", Modal, true},
    {{"&Primanota", "Prospetto Iva"}, {"page Prospetto Iva"}, "ProspettoIva1Click", "TFProspetto", Modeless, true},
    {{"&Primanota", "&Stampe", "Bilancio Esercizio"}, {"page Bilancio Esercizio"}, "Label126Click", "TFBilancio", Modal, true},
    {{"&Scadenzario", "&Ricerca Scadenze"}, {"activities Scadenzario", "page Ricerca Scadenze", "tool Scadenze"}, "Label128Click", "TRScadenze", Modeless, true},
    {{"&Scadenzario", "Gestione Sospesi di Cassa"}, {"page Gestione Sospesi di Cassa"}, "IncassoSospesi1Click", "TFSospesi", Modeless, true},
    {{"&Scadenzario", "Evidenze Vettori"}, {"page Evidenza Vettori"}, "Label129Click", "TRVettori", Modeless, true},
    {{"&Scadenzario", "Gestione Appunti"}, {"page Gestione Appunti"}, "Label130Click", "TFRiba", Modal, true},
    {{"&Scadenzario", "Gestione Presentazioni"}, {"page Gestione Presentazioni"}, "Label131Click", "TFPresentazioni", Modeless, true},
    {{"&Scadenzario", "Gestione Finanziamenti"}, {"page Gestione Finanziamenti"}, "GestioneAccolli1Click", "TFAccolli", Modeless, true},
    {{"&Scadenzario", "&Stampe", "&Disallineamento Partitari"}, {"page Disallineamento Partitari"}, "DisallineamentoPArtitari1Click", "TFAllinea", Modal, true},
    {{"&Risorse", "Anagrafica &Personale"}, {"page Anagrafica Personale"}, "Label139Click", "TFPersonale", Modeless, true},
    {{"&Risorse", "&Tariffe Paga"}, {"page Tariffe Paga"}, "Label140Click", "TFTariffe", Modeless, true},
    {{"&Risorse", "Gestione Pre&senze"}, {"page Gestione Presenze"}, "Label141Click", "TFPresenze", Modeless, true},
    {{"&Risorse", "Tabella &Lavori "}, {"page Tabella Lavori"}, "Label142Click", "TFLavori", Modeless, true},
    {{"&Risorse", "Rapporti Giornalieri Cantiere"}, {"page Rapporti Giornalieri Cantiere"}, "GestioneCommesse1Click", "TFCommesse", Modeless, true},
    {{"&Risorse", "&Riepilogo", "Presenze", "&Mensile"}, {"page Mensile"}, "Label147Click", "TRMensile", Modeless, true},
    {{"&Risorse", "&Riepilogo", "Presenze", "&Aziendale"}, {"page Aziendale"}, "Label148Click", "TRPresenze", Modeless, true},
    {{"&Risorse", "&Riepilogo", "Presenze", "&Personale"}, {"page Personale"}, "Label149Click", "TRPresenze", Modeless, true},
    {{"&Risorse", "&Riepilogo", "Attività", "&Settimanale"}, {"page Settimanale"}, "Label145Click", "TRSettimanale", Modeless, true},
    {{"&Risorse", "&Riepilogo", "Attività", "&Mensile"}, {"page Mensile"}, "Label146Click", "TRMensile", Modeless, true},
    {{"Assisten&za Tecnica", "Gestione Schede"}, {"page Gestione Schede"}, "Label82Click", "TFSchede", Modeless, true},
    {{"Assisten&za Tecnica", "Ricerca Schede"}, {"page Ricerca Schede"}, "Label83Click", "TRicSche", Modeless, true},
    {{"Assisten&za Tecnica", "Assistenze"}, {"page Assistenze"}, "Label84Click", "TFAssistenze", Modeless, true},
    {{"Assisten&za Tecnica", "Prodotti Finiti"}, {"page Prodotti Finiti"}, "Label85Click", "TFProdotti", Modeless, true},
    {{"&Commercio Elettronico", "Consultazione &Ordinativi"}, {"page Consultazione Ordinativi"}, "Label77Click", "TFCommerce", Modeless, true},
    {{"&Commercio Elettronico", "Aggiornamento Web", "Ordini Evasi"}, {"page Ordini Evasi"}, "Label80Click", "TToWeb", Action, true}, // modeless, after the parameter dialog
    {{"Libri Scolastici", "Adozioni"}, {"page Adozioni"}, "Classi1Click", "TFAdozioni", Modal, true},
    {{"Libri Scolastici", "Istituti"}, {"page Istituti"}, "Label182Click", "TFIstituti", Modal, true},
    {{"Libri Scolastici", "Case Editrici"}, {"page Case Editrici"}, "CaseEditrici1Click", "TFEditori", Modal, true},
    {{"Sis&tema", "&Configurazione"}, {"control panel Configurazione Sistema", "page Configurazione"}, "Label12Click", "TConfigura", Modal, false},
    {{"Sis&tema", "&Periferiche", "Impostazioni"}, {"page Impostazioni"}, "Label154Click", "TFPeriferiche", Modal, true},
    {{"Sis&tema", "&Periferiche", "Comunicazioni", "Trasmissione Variazioni"}, {"page Trasmissione Variazioni"}, "Label167Click", "TFTrasmetti", Modal, true},
    {{"Sis&tema", "&Periferiche", "Comunicazioni", "Visualizza Registro Trasmissioni"}, {"page Visualizza Registro"}, "PulisciRegistro1Click", "TFRManut", Modal, true},
    {{"Sis&tema", "&Periferiche", "Comunicazioni", "Invio Dati Venduto Nielsen"}, {"page Invio Dati Chiusura Nielsen"}, "InviodatiNielsen1Click", "TFTavosel", Modal, true},
    {{"Sis&tema", "Database", "Connessione..."}, {"page Connessione"}, "Label156Click", "TFDatabase", Modal, false},
    {{"Sis&tema", "Database", "Sincronizzazione Archivi", "Invia "}, {"page Invia"}, "Label164Click", "TFInvia", Modal, true},
    {{"Sis&tema", "Database", "Sincronizzazione Archivi", "Ricevi"}, {"page Ricevi"}, "Label165Click", "TFScarica", Modal, true},
    {{"Sis&tema", "&Utilità", "Verifica &Collegamenti"}, {"page Verifica Collegamenti"}, "Label159Click", "TFVerifica", Modal, true},
    {{"Sis&tema", "&Utilità", "Verifica &Puntatori"}, {"page Verifica Puntatori"}, "Label158Click", "TVPuntatori", Modal, true},
    {{"Sis&tema", "&Utilità", "Collegamento &Modem"}, {"page Collegamento Modem"}, "Label161Click", "TFModem", Modal, true},
    {{"Sis&tema", "&Utilità", "A&zzera Giacenze Articoli"}, {"page Azzera Giacenze Articoli"}, "AzzeraGiacenzeArticoli1Click", "TFAzzera", Modal, true},
    {{"Sis&tema", "&Utilità", "Verifica &Giacenze Magazzino"}, {"page Verifica Giacenze Magazzino"}, "VerificaGiacenze1Click", "TVMagazzino", Modal, true},
    {{"Sis&tema", "&Utilità", "&Verifica Movimenti Magazzino"}, {"page Verifica Movimenti Magazzino"}, "VerificaMovimentiMagazzino1Click", "TVMovimenti", Modeless, true},
    {{"Sis&tema", "&Utilità", "Pulizia Files Temporanei"}, {"page Pulizia Files Temporanei"}, "PuliziaFileTemporanei1Click", "TFPulizia", Modal, true},
    {{"Sis&tema", "&Utilità", "Verifica &Fornitori"}, {"page Verifica Fornitori"}, "Label162Click", "TVerFor", Modal, true},
    {{"Sis&tema", "&Utilità", "Verifica &Articoli"}, {"page Verifica Articoli"}, "Label163Click", "TVerArt", Modal, true},
    {{"?", "Informazioni"}, {"bar ?"}, "Label20Click", "TAboutBox", Modal, false},
    {{"Sis&tema", "&Esci"}, {"bar Chiudi", "tool Uscita"}, "Label16Click", "", Action, false},
    {{"Sis&tema", "&Stampante..."}, {"control panel Stampanti", "tool Imposta Stampante"}, "Label13Click", "", Action, false},
    {{}, {"control panel Rileggi Database", "tool Refresh Archivi"}, "Label14Click", "", Action, false},
    {{"Sis&tema", "&Utilità", "&Sicurezza Dati"}, {"page Sicurezza Dati"}, "Label160Click", "", Action, false},
    {{"?", "Guida al Programma"}, {}, "Guidain1Click", "", Action, false},
    {{"&Scadenzario", "&Stampe", "Scadenze &Clienti"}, {"page Scadenze Clienti"}, "Label133Click", "", Action, false},
    {{"&Scadenzario", "&Stampe", "Scadenze &Fornitori"}, {"page Scadenze Fornitori"}, "Label134Click", "", Action, false},
    {{"&Scadenzario", "&Stampe", "Scadenze &Agenti"}, {"page Scadenze Agenti"}, "Label135Click", "", Action, false},
    {{"&Scadenzario", "&Stampe", "&Partite Viaggianti"}, {"page Partite Viaggianti"}, "Label136Click", "", Action, false},
    {{"&Scadenzario", "&Stampe", "Situazione Fidi Clienti"}, {"page Situazione Fidi Clienti"}, "Label138Click", "", Action, false},
    {{"&Scadenzario", "&Stampe", "Riepilogo Presentazioni"}, {"page Riepilogo Presentazioni"}, "RiepilogoPresentazioni1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Giornale Primanota"}, {"page Giornale Primanota"}, "Label121Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Registro Disponibilità"}, {"page Registro Disponibilità"}, "Label122Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Registro Vendite"}, {"page Registro Vendite"}, "RegistroVendite1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Registro Acquisti"}, {"page Registro Acquisti"}, "RegistroAcquisti1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Registro Corrispettivi"}, {"page Registro Corrispettivi"}, "RegistroCorrispettivi1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Conto Economico per Data Registrazione"}, {"page Conto Economico per Data Registrazione"}, "Label123Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Conto Economico per Data Riferimento"}, {"page Conto Economico per Data Riferimento"}, "Label125Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Statistiche Documenti"}, {"page Statistiche Documenti"}, "Label127Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Statistiche Chiusure"}, {"page Statistiche Chiusure"}, "StatisticheChiusure1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Statistiche Operatori"}, {"page Statistiche Operatori"}, "StatisticheOperatori1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Registro Clienti/Fornitori"}, {"page Registro Clienti/Fornitori"}, "RegistroClientiFornitori1Click", "", Action, false},
    {{"&Magazzino", "&Stampe", "Lista Articoli Inseriti"}, {"page Lista Articoli Inseriti"}, "Label105Click", "", Action, false},
    {{"&Magazzino", "&Stampe", "Disponibilità Impegnativi"}, {"page Disponibilità Impegnativi"}, "Label106Click", "", Action, false},
    {{"&Magazzino", "&Stampe", "Giacenze Conto Deposito"}, {"page Giacenze Conto Deposito"}, "Label110Click", "", Action, false},
    {{"&Magazzino", "&Stampe", "Situazione Cauzioni"}, {"page Situazione Cauzioni"}, "Label111Click", "", Action, false},
    {{"&Magazzino", "Statistic&he", "Vendite Agenti"}, {"page Vendite Agenti"}, "VenditeAgenti1Click", "", Action, false},
    {{"&Magazzino", "Statistic&he", "Vendite Operatori"}, {"page Vendite Operatori"}, "VenditeOperatori1Click", "", Action, false},
    {{"&Magazzino", "&Tracciabilità", "Stampa Riepilogo Lotti"}, {"page Stampa Riepilogo Lotti"}, "Stampe3Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Documenti da Fatturare"}, {"page Documenti da Fatturare"}, "Label95Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Borderò Consegna Vettore"}, {"page Borderò Consegna Vettore"}, "Label94Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Arrivi di Magazzino"}, {"page Arrivi di Magazzino"}, "ArrividiMagazzino1Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Modulistica", "Carta Intestata"}, {"page Carta Intestata"}, "Label96Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Modulistica", "Busta"}, {"page Busta"}, "Label97Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Modulistica", "FrontespizioFax"}, {"page Frontespizio Fax"}, "Label98Click", "", Action, false},
    {{"&Documenti", "&Stampe", "Modulistica", "Layout Documenti"}, {"page Layout Documenti"}, "Label166Click", "", Action, false},
    {{"Libri Scolastici", "Riepilogo Libri Adottati"}, {"page Riepilogo Libri Adottati"}, "RiepilogoLibriAdottati1Click", "", Action, false},
    {{"Libri Scolastici", "Riepilogo Crediti Clienti"}, {"page Riepilogo Crediti Clienti"}, "RiepilogoCreditiClienti1Click", "", Action, false},
    {{"&Magazzino", "Statistic&he", "Movimenti Periodo"}, {"page Movimenti Periodo"}, "MovimentiPeriodo1Click", "", Action, false},
    {{"&Magazzino", "&Stampe", "Variazioni Prezzi Acquisto"}, {}, "VariazioniPrezziAcquisto1Click", "", Action, false},
    {{"&Primanota", "&Stampe", "Partitari"}, {"page Partitari"}, "Partitari2Click", "", Action, false},
    {{"&Documenti", "&Gestione Affiliati", "Invio Giacenze"}, {"page Invio Giacenze"}, "Label215Click", "", Action, false},
    {{"&Commercio Elettronico", "Aggiornamento Web", "Giacenze Articoli"}, {}, "Label81Click", "", Action, false},
    {{"Sis&tema", "&Periferiche", "Comunicazioni", "Ricezione Dati Vendita"}, {}, "Label168Click", "", Action, false},
};
// clang-format on

std::optional<Command> MenuCommand(const std::vector<MenuNode> &nodes, const std::vector<const char *> &path,
                                   size_t depth = 0)
{
    // Each call handles one level of the menu and goes down with depth + 1. For {"&Archivi",
    // "&Tabelle Servizio", "Codici &Iva"} it matches the first caption at depth 0, the second at
    // depth 1, and returns the command found at depth 2. The path must not be empty, because
    // path[0] is read as soon as there is a node that is not a separator; the caller tests this
    // first.
    for (const MenuNode &node : nodes) {
        // The match is exact, shortcut marks included. The conversion must be from UTF-8, because
        // captions such as "Unità di &Misura" hold accented letters that a Latin-1 reading would
        // turn into other characters.
        if (node.separator || node.caption != QString::fromUtf8(path[depth])) continue;
        // True on the last caption of the path: with three captions, at depth 2. What matched must
        // then be an item that runs a command.
        if (depth + 1 == path.size()) {
            // A path that ends on a submenu leads to no command. Returning nothing makes the
            // caller report the path, where the command field of a parent would be meaningless.
            if (node.IsParent()) return std::nullopt;
            return node.command;
        }
        // The first node with the right caption settles the search, and its later siblings are not
        // tried. Equal captions under different parents are no trouble: "&Mensile" appears under
        // both "Presenze" and "Attività", and the level above tells them apart. If the matched
        // node has no children while captions remain, the next call finds nothing.
        return MenuCommand(node.children, path, depth + 1);
    }
    // No node on this level has the caption. The empty result travels up unchanged through the
    // recursive calls, and the test reports "menu path not found".
    return std::nullopt;
}

// Looks for an entry that has both the caption and the command, on whichever page and at whatever
// depth. The pair is needed because captions repeat: "Mensile" belongs to Label147Click and
// Label146Click, and "Partitari" to Label119Click and Partitari2Click. A search by caption alone
// could stop at the entry of the other command.
bool OnAPage(const QString &caption, Command command)
{
    // The search calls itself for nested entries, and a lambda stored with auto cannot name itself
    // in its own initializer. The std::function has a declared type, so it can be captured by
    // reference and called from inside.
    std::function<bool(const std::vector<MenuNode> &)> find = [&](const std::vector<MenuNode> &nodes) {
        for (const MenuNode &node : nodes) {
            // The && belongs to the last branch of the conditional. A parent is therefore searched
            // through its children and its own caption is never compared, while a leaf must match
            // in both caption and command.
            if (node.IsParent() ? find(node.children) : node.caption == caption && node.command == command)
                return true;
        }
        // False speaks for this group of entries alone; the caller, whether the loop one level up
        // or the loop over the pages, goes on with the next group.
        return false;
    };
    // The rows say that an entry is on a page but not on which one, so the pages are tried in turn
    // and the first hit ends the search. An entry may move to another page without a change in the
    // table.
    for (const ProgramPage &page : ProgramPages()) {
        if (find(page.entries)) return true;
    }
    return false;
}

// The same check serves the activities, the control panel and the toolbar, which are all lists of
// Shortcut. An entry that has the caption but another command does not end the loop, so a later
// entry with the right pair is still found.
bool AmongShortcuts(const std::vector<Shortcut> &shortcuts, const QString &caption, Command command)
{
    for (const Shortcut &shortcut : shortcuts) {
        if (shortcut.caption == caption && shortcut.command == command) return true;
    }
    return false;
}

// Unlike AmongShortcuts, this goes from caption to command and takes the first entry with that
// caption. It serves the rows without a menu path, where the command is not yet known and has to
// come from the control panel.
std::optional<Command> ShortcutCommand(const std::vector<Shortcut> &shortcuts, const QString &caption)
{
    for (const Shortcut &shortcut : shortcuts) {
        if (shortcut.caption == caption) return shortcut.command;
    }
    // No entry has the caption; the caller's assertion reports it before the value is used.
    return std::nullopt;
}

// For each row the command is found from what the user sees, the menu path or the control panel
// caption, and not from the handler name. Its record is then compared with the row, and the
// remaining triggers must lead to the same command. A caption wired to the wrong command thus
// fails, even if that command's own record is correct. The last loop works the other way round,
// from the commands to the rows.
TEST(DispatchTableTest, EveryTriggerReachesItsHandlerAndForm)
{
    // Collects the commands reached by the rows for the check at the end. Being a set, it shows
    // that a command has a row, not how many: two rows for one command would count once.
    std::set<Command> covered;
    for (const DispatchRow &row : Rows) {
        // Adds the handler's name to each failure inside this pass of the loop, since the
        // assertions alone would not tell which row was being checked.
        SCOPED_TRACE(row.handler);
        std::optional<Command> command;
        // A menu path takes precedence as the source of the command. Rows without triggers, such
        // as Guidain1Click, are then checked through the menu alone.
        if (!row.menuPath.empty()) {
            command = MenuCommand(MenuBarTree(), row.menuPath);
            // An assertion, because the command is dereferenced below and an empty optional must
            // not be. It ends the whole test: the rows after this one and the final coverage check
            // are not run until the path is corrected.
            ASSERT_TRUE(command.has_value()) << "menu path not found";
        } else {
            // "control panel " is 14 characters long, blank included, so mid(14) turns "control
            // panel Rileggi Database" into "Rileggi Database". This reads the first trigger
            // without looking at its prefix, so in a row with no menu path the control panel
            // trigger has to exist and come first.
            command = ShortcutCommand(ControlPanel(), QString::fromUtf8(row.triggers.front()).mid(14));
            ASSERT_TRUE(command.has_value()) << "control panel entry not found";
        }
        // Recorded before the comparisons, so a row whose details differ still counts as covering
        // its command and does not cause a second failure at the end.
        covered.insert(*command);
        const app::CommandInfo &info = app::InfoOf(*command);
        // The names are C strings, so they are compared by content; EXPECT_EQ on them would
        // compare addresses.
        EXPECT_STREQ(info.handler, row.handler);
        EXPECT_STREQ(info.formClass, row.formClass);
        EXPECT_EQ(info.mode, row.mode);
        // Forms are expected to open under the hourglass, except TConfigura, TFDatabase and
        // TAboutBox, whose rows say false. Action rows are left out.
        if (row.mode != Action) {
            EXPECT_EQ(info.busyCursor, row.hourglass);
        }

        // The start of each trigger names the place and the rest is the caption there. It is
        // written apart from the menu path because the texts may differ: the menu says "Evidenze
        // Vettori" and the page "Evidenza Vettori", and page captions are given without the "&".
        for (const char *trigger : row.triggers) {
            const QString text = QString::fromUtf8(trigger);
            // Cuts the prefix by its length in bytes, which equals its length in characters
            // because the prefixes are plain ASCII: "page Clienti" loses 5 and leaves "Clienti".
            // Nothing is trimmed, so the blank at the end of "page Offerte Listino Acquisto " is
            // part of the caption to find.
            const auto after = [&text](const char *prefix) { return text.mid(int(qstrlen(prefix))); };
            // The prefix is tested with its blank, and the same text is passed to after(), so the
            // two must be changed together. A trigger that begins with none of the prefixes tested
            // here passes through without a check; a new kind of place needs a branch of its own.
            if (text.startsWith(QLatin1String("page "))) {
                EXPECT_TRUE(OnAPage(after("page "), *command)) << trigger;
            } else if (text.startsWith(QLatin1String("activities "))) {
                EXPECT_TRUE(AmongShortcuts(Activities(), after("activities "), *command)) << trigger;
            } else if (text.startsWith(QLatin1String("control panel "))) {
                // For a row without a menu path this repeats the lookup that supplied the command.
                // For "Configurazione Sistema" and "Stampanti" it adds something, since their
                // command came from the menu and the control panel must agree with it.
                EXPECT_TRUE(AmongShortcuts(ControlPanel(), after("control panel "), *command)) << trigger;
            } else if (text.startsWith(QLatin1String("tool "))) {
                // For the toolbar the caption compared is the button's hint, which often has its
                // own wording: "Refresh Archivi" is the same command as "Rileggi Database" on the
                // control panel.
                EXPECT_TRUE(AmongShortcuts(ToolbarButtons(), after("tool "), *command)) << trigger;
            }
            // The navigation bar's "?" and "Chiudi" are tried on the main window itself.
        }
    }
    // Every command of the table is one of these rows, but those reached from other forms.
    for (int i = 1; i < static_cast<int>(Command::Count); ++i) {
        // The loop turns numbers into commands, from 1 up to but not including Count. This relies
        // on the enumerators being consecutive with Count last; the value 0 is not checked.
        const Command command = static_cast<Command>(i);
        // The two commands without a row in the table. A command added to the enumeration must
        // either get a row above or be named here, otherwise the check below fails for it.
        if (command == Command::EtichettePromozione || command == Command::EsportazioneRegistroVendite)
            continue;
        // In a set the count is 0 or 1, so a failure means that no row led to this command. The
        // message gives its handler, which is the name to look for when adding the row.
        EXPECT_EQ(covered.count(command), 1u) << app::InfoOf(command).handler;
    }
}

} // namespace
