/*
 * Holds the menu content of the main window as fixed data: a tree for the menu bar, ten program
 * pages and three flat shortcut lists. Item, Sub and Separator make the nodes, BuildMenuBar and
 * BuildPages nest them, and five accessors build their table on the first call and then keep
 * returning the same constant object. Nodes store a Rule that nothing here evaluates, so the trees
 * hold conditional entries too, and whoever walks them has to apply RuleAllows. An entry leads to
 * its form only through a Command, and the same command can appear in several tables.
 */
#include "shell/MenuTree.h"

namespace shell {

namespace {

// Makes a leaf: a command and no children. The rule defaults to Rule::Always, so only entries that
// depend on a switch name one; "Invio Movimenti" passes Rule::InvioMovimenti, which holds for
// modemId 1. A leaf does not repeat the rule of the branch around it: "Gestione Lotti" is stored
// as Always although it sits under Rule::Tracciabilita, so testing a leaf alone does not tell
// whether it can be reached.
MenuNode Item(const char *caption, Command command, Rule rule = Rule::Always)
{
    // The captions are narrow literals with accented letters, and fromUtf8 decodes them the same
    // way under any system locale. The "à" of "Unità" takes two bytes in UTF-8 and becomes one
    // QString character here; read as Latin-1 it would become two. The narrow literals therefore
    // have to be compiled as UTF-8.
    return MenuNode{QString::fromUtf8(caption), command, rule, {}, false};
}

// Makes a parent entry, which groups its children and has no command of its own. Its rule is meant
// for the whole branch, but RuleAllows judges one rule at a time and knows nothing of parents, so
// a walk has to stop at a hidden parent. With gestioneAffiliati false and modemId 1, the rule of
// "Invio Movimenti" taken alone still answers true.
MenuNode Sub(const char *caption, std::vector<MenuNode> children, Rule rule = Rule::Always)
{
    // The move hands over the list's storage and saves one deep copy of the branch. Other copies
    // remain, because a vector filled from a braced list copies its elements: in the menu bar,
    // "Invia" is copied into the lists of "Sincronizzazione Archivi", "Database" and "Sistema" and
    // into the bar itself, four times in all. That cost arises only while a tree is being built.
    return MenuNode{QString::fromUtf8(caption), Command::None, rule, std::move(children), false};
}

// Makes a node with no caption, command or children, told apart by the flag in its last field.
// Command::None is not enough to recognise it, since every Sub has that command too, so the flag
// has to be tested first. The menu bar uses it once, before "Esci"; the program pages have none.
MenuNode Separator()
{
    return MenuNode{QString(), Command::None, Rule::Always, {}, true};
}

using C = Command;

// Returns the eleven top menus. The first ten follow the order of programs 1 to 10, and "?" comes
// after them without a program number. The rules of those ten repeat what ProgramRule returns:
// Magazzino for 3, Risorse for 6, Assistenza for 7, Commercio for 8, Libri for 9 and Always for
// the others. They are written out here, not fetched, so a change to ProgramRule needs the same
// change in this list; otherwise the two would follow different switches.
std::vector<MenuNode> BuildMenuBar()
{
    // Where captions of one menu carry an "&", the marked letters differ, so that a key can pick a
    // single entry: in "Tabelle Servizio" the C belongs to "Categorie Merceologiche", and
    // "Calendario Promozioni" takes D. Check the siblings before marking another letter. Rules
    // inside a branch narrow it further: with gestioneAffiliati on, modemId 1 leaves the first two
    // entries of "Gestione Affiliati" plus "Invio Movimenti", while modemId 0 with inviaGiacenze
    // leaves those two plus "Invio Aggiornamenti" and "Invio Giacenze".
    return {
        Sub("&Archivi",
            {Item("&Clienti", C::Clienti), Item("&Fornitori", C::Fornitori), Item("&Articoli", C::Articoli),
             Item("A&genti", C::Agenti), Item("&Mastri", C::Mastri), Item("&Sottoconti", C::Sottoconti),
             Sub("&Tabelle Servizio",
                 {Item("Calen&dario Promozioni", C::CalendarioPromozioni),
                  Item("&Categorie Merceologiche", C::CategorieMerceologiche),
                  Item("Causali Maga&zzino", C::CausaliMagazzino),
                  Item("Causali &Pagamento", C::CausaliPagamento),
                  Item("&Gruppi e Associazioni", C::GruppiAssociazioni),
                  Item("Codici Im&ballo", C::CodiciImballo), Item("Codici &Iva", C::CodiciIva),
                  Item("&Sedi Azienda", C::SediAzienda), Item("Unità di &Misura", C::UnitaMisura),
                  Item("Attività Promozionali", C::AttivitaPromozionali),
                  Item("Eco Contributi RAEE", C::EcoContributiRaee)})}),
        Sub("&Documenti", {Item("Registrazione Documenti", C::RegistrazioneDocumenti),
                           Item("&Ricerca Documenti", C::RicercaDocumenti),
                           Sub("&Gestione Affiliati",
                               {Item("Lettura Aggiornamenti", C::LetturaAggiornamenti),
                                Item("Comunicazioni Aziendali", C::ComunicazioniAziendali),
                                Item("Invio Movimenti", C::InvioMovimenti, Rule::InvioMovimenti),
                                Item("Invio Aggiornamenti", C::InvioAggiornamenti, Rule::InvioAggiornamenti),
                                Item("Invio Giacenze", C::InvioGiacenze, Rule::InvioGiacenze)},
                               Rule::GestioneAffiliati),
                           Item("&Modelli Documenti", C::ModelliDocumenti),
                           Item("&Condizioni di Vendita", C::CondizioniVendita),
                           Item("Gestione Posta in Uscita", C::PostaInUscita),
                           Item("Gestione Circolari", C::GestioneCircolari),
                           Sub("&Stampe", {Sub("Modulistica", {Item("Carta Intestata", C::CartaIntestata),
                                                               Item("Busta", C::Busta),
                                                               Item("FrontespizioFax", C::FrontespizioFax),
                                                               Item("Layout Documenti", C::LayoutDocumenti)}),
                                           Item("Borderò Consegna Vettore", C::BorderoVettore),
                                           Item("Documenti da Fatturare", C::DocumentiDaFatturare),
                                           Item("Arrivi di Magazzino", C::ArriviMagazzino),
                                           Item("Riepilogo Transfer Delivery", C::RiepilogoTransfer)})}),
        Sub("&Magazzino",
            {Item("Esplora Catalogo", C::EsploraCatalogo), Item("Ricerca &Movimenti", C::RicercaMovimenti),
             Item("&Fabbisogno Magazzino", C::FabbisognoMagazzino),
             Item("Visualizzazione &Listini", C::VisualizzazioneListini),
             Item("Manutenzione Listini &Vendita", C::ManutenzioneListini),
             Item("&Distinta Base", C::DistintaBase),
             Sub("&Stampe", {Item("Lista Articoli Inseriti", C::ListaArticoliInseriti),
                             Item("Disponibilità Impegnativi", C::DisponibilitaImpegnativi),
                             Item("Lista Articoli con Giacenza Negativa", C::GiacenzaNegativa),
                             Item("Anagrafica Articoli", C::StampaAnagraficaArticoli),
                             Item("Valore Magazzino", C::ValoreMagazzino),
                             Item("Giacenze Conto Deposito", C::GiacenzeContoDeposito),
                             Item("Situazione Cauzioni", C::SituazioneCauzioni),
                             Item("Aggiornamenti Ricevuti", C::AggiornamentiRicevuti),
                             Item("Frontalini ed Etichette", C::FrontaliniEtichette),
                             Item("Controllo Giacenze Articoli", C::ControlloGiacenze),
                             Item("Variazioni Prezzi Acquisto", C::VariazioniPrezziAcquisto),
                             Item("Logistica Magazzino", C::LogisticaMagazzino)}),
             Sub("Statistic&he", {Item("Rapporto Periodico Vendite", C::RapportoPeriodicoVendite),
                                  Item("Acquisti Fornitori", C::AcquistiFornitori),
                                  Item("Vendite Fornitori", C::VenditeFornitori),
                                  Item("Ordini Fornitori", C::OrdiniFornitori),
                                  Item("Movimenti Periodo", C::MovimentiPeriodo),
                                  Item("Impostazione Sottoscorta", C::ImpostazioneSottoscorta),
                                  Item("Vendite Agenti", C::VenditeAgenti),
                                  Item("Confronto Venduto Mensile", C::ConfrontoVenduto),
                                  Item("Redditività Vendite", C::RedditivitaVendite),
                                  Item("Offerte Listino Acquisto", C::OfferteListinoAcquisto),
                                  Item("Vendite Operatori", C::VenditeOperatori)}),
             Sub("&Tracciabilità",
                 {Item("Gestione Lotti", C::GestioneLotti),
                  Item("Informazioni Unità Logistiche", C::UnitaLogistiche),
                  Item("Stampa Riepilogo Lotti", C::RiepilogoLotti)},
                 Rule::Tracciabilita)},
            Rule::Magazzino),
        Sub("&Primanota",
            {Item("&Movimenti", C::MovimentiPrimanota), Item("&Partitari", C::Partitari),
             Item("P&rovvigioni", C::Provvigioni), Item("Verifica Movimenti", C::VerificaMovimenti),
             Item("Chiusura Giornata", C::ChiusuraGiornata), Item("Chiusura Esercizio", C::ChiusuraEsercizio),
             Sub("&Stampe", {Item("Giornale Primanota", C::GiornalePrimanota),
                             Item("Registro Disponibilità", C::RegistroDisponibilita),
                             Item("Registro Vendite", C::RegistroVendite),
                             Item("Registro Acquisti", C::RegistroAcquisti),
                             Item("Registro Corrispettivi", C::RegistroCorrispettivi),
                             Item("Conto Economico per Data Registrazione", C::ContoEconomicoRegistrazione),
                             Item("Conto Economico per Data Riferimento", C::ContoEconomicoRiferimento),
                             Item("Bilancio Esercizio", C::BilancioEsercizio),
                             Item("Statistiche Documenti", C::StatisticheDocumenti),
                             Item("Statistiche Chiusure", C::StatisticheChiusure),
                             Item("Statistiche Operatori", C::StatisticheOperatori),
                             Item("Partitari", C::StampaPartitari),
                             Item("Registro Clienti/Fornitori", C::RegistroClientiFornitori)}),
             Item("Prospetto Iva", C::ProspettoIva)}),
        Sub("&Scadenzario",
            {Item("&Ricerca Scadenze", C::RicercaScadenze),
             Item("Gestione Sospesi di Cassa", C::SospesiCassa), Item("Evidenze Vettori", C::EvidenzaVettori),
             Item("Gestione Appunti", C::GestioneAppunti),
             Item("Gestione Presentazioni", C::GestionePresentazioni),
             Item("Gestione Finanziamenti", C::GestioneFinanziamenti),
             Sub("&Stampe", {Item("Scadenze &Clienti", C::ScadenzeClienti),
                             Item("Scadenze &Fornitori", C::ScadenzeFornitori),
                             Item("Scadenze &Agenti", C::ScadenzeAgenti),
                             Item("&Partite Viaggianti", C::PartiteViaggianti),
                             Item("&Disallineamento Partitari", C::DisallineamentoPartitari),
                             Item("Situazione Fidi Clienti", C::SituazioneFidi),
                             Item("Riepilogo Presentazioni", C::RiepilogoPresentazioni)})}),
        Sub("&Risorse",
            {Item("Anagrafica &Personale", C::AnagraficaPersonale), Item("&Tariffe Paga", C::TariffePaga),
             Item("Gestione Pre&senze", C::GestionePresenze), Item("Tabella &Lavori ", C::TabellaLavori),
             Item("Rapporti Giornalieri Cantiere", C::RapportiCantiere),
             Sub("&Riepilogo", {Sub("Presenze", {Item("&Mensile", C::PresenzeMensile),
                                                 Item("&Aziendale", C::PresenzeAziendale),
                                                 Item("&Personale", C::PresenzePersonale)}),
                                Sub("Attività", {Item("&Settimanale", C::AttivitaSettimanale),
                                                 Item("&Mensile", C::AttivitaMensile)})})},
            Rule::Risorse),
        Sub("Assisten&za Tecnica",
            {Item("Gestione Schede", C::GestioneSchede), Item("Ricerca Schede", C::RicercaSchede),
             Item("Assistenze", C::Assistenze), Item("Prodotti Finiti", C::ProdottiFiniti)},
            Rule::Assistenza),
        Sub("&Commercio Elettronico",
            {Item("Consultazione &Ordinativi", C::ConsultazioneOrdinativi),
             Sub("Aggiornamento Web",
                 {Item("Ordini Evasi", C::OrdiniEvasi), Item("Giacenze Articoli", C::GiacenzaArticoliWeb)})},
            Rule::Commercio),
        Sub("Libri Scolastici",
            {Item("Adozioni", C::Adozioni), Item("Istituti", C::Istituti),
             Item("Case Editrici", C::CaseEditrici),
             Item("Riepilogo Libri Adottati", C::RiepilogoLibriAdottati),
             Item("Riepilogo Crediti Clienti", C::RiepilogoCreditiClienti)},
            Rule::Libri),
        Sub("Sis&tema",
            {Item("&Configurazione", C::Configurazione),
             Sub("&Utilità", {Item("&Sicurezza Dati", C::SicurezzaDati),
                              Item("Verifica &Collegamenti", C::VerificaCollegamenti),
                              Item("Verifica &Puntatori", C::VerificaPuntatori),
                              Item("Collegamento &Modem", C::CollegamentoModem),
                              Item("A&zzera Giacenze Articoli", C::AzzeraGiacenze),
                              Item("Verifica &Giacenze Magazzino", C::VerificaGiacenze),
                              Item("&Verifica Movimenti Magazzino", C::VerificaMovimentiMagazzino),
                              Item("Pulizia Files Temporanei", C::PuliziaFiles),
                              Item("Verifica &Fornitori", C::VerificaFornitori, Rule::VerificaFornitori),
                              Item("Verifica &Articoli", C::VerificaArticoli, Rule::VerificaArticoli)}),
             Sub("Database",
                 {Item("Connessione...", C::Connessione),
                  Sub("Sincronizzazione Archivi", {Item("Invia ", C::Invia), Item("Ricevi", C::Ricevi)})},
                 Rule::Database),
             Sub("&Periferiche",
                 {Item("Impostazioni", C::Impostazioni),
                  Sub("Comunicazioni", {Item("Trasmissione Variazioni", C::TrasmissioneVariazioni),
                                        Item("Ricezione Dati Vendita", C::RicezioneDatiVendita),
                                        Item("Visualizza Registro Trasmissioni", C::VisualizzaRegistro),
                                        Item("Invio Dati Venduto Nielsen", C::InvioNielsen, Rule::Nielsen)})},
                 Rule::Periferiche),
             Item("&Stampante...", C::Stampante), Separator(), Item("&Esci", C::Esci)}),
        Sub("?", {Item("Guida al Programma", C::Guida), Item("Informazioni", C::Informazioni)}),
    };
}

// Returns the pages with program n at index n - 1 and the same n as the first value of its row, so
// position and number have to change together. A row names no rule for the page itself, since
// ProgramRule gives that by number; the nodes inside it carry their own. Captions have no "&" here
// and also act as keys: ProgramPageView reaches an entry by its path of captions, so siblings need
// different ones. The two "Partitari" of page 4 are told apart because one lies under "Stampe".
std::array<ProgramPage, ProgramCount> BuildPages()
{
    // The outer braces belong to std::array and the inner ones to the plain array inside it. A
    // missing row would still compile and leave an empty page at the end, while an eleventh would
    // be rejected. The entries are not derived from the menu bar, so a command added or moved
    // there has to be handled here as well. The shapes differ on purpose of layout: the bar nests
    // "Presenze" and "Attività" under "Riepilogo", while page 6 has "Riepilogo Presenze" and
    // "Riepilogo Attività" at its top level.
    return {{
        {1,
         QStringLiteral("Archivi"),
         QStringLiteral("Gestione Archivi"),
         QStringLiteral(
             "Inserisci, modifica e cancella le anagrafiche dei Clienti, Fornitori, Agenti. Imposta il "
             "catalogo dei prodotti, i listini acquisto e vendita. Personalizzazione delle tabelle "
             "ausiliarie e del piano dei conti"),
         {Item("Clienti", C::Clienti), Item("Fornitori", C::Fornitori), Item("Articoli", C::Articoli),
          Item("Agenti", C::Agenti), Item("Mastri", C::Mastri), Item("Sottoconti", C::Sottoconti),
          Sub("Tabelle",
              {Item("Calendario Promozioni", C::CalendarioPromozioni),
               Item("Categorie Merceologiche", C::CategorieMerceologiche),
               Item("Causali Magazzino", C::CausaliMagazzino), Item("Causali Pagamento", C::CausaliPagamento),
               Item("Gruppi e Associazioni", C::GruppiAssociazioni), Item("Codici Imballo", C::CodiciImballo),
               Item("Codici Iva", C::CodiciIva), Item("Sedi Azienda", C::SediAzienda),
               Item("Unità di Misura", C::UnitaMisura),
               Item("Attività Promozionali", C::AttivitaPromozionali),
               Item("Eco Contributi RAEE", C::EcoContributiRaee)})}},
        {2,
         QStringLiteral("Documenti"),
         QStringLiteral("Gestione Documenti"),
         QStringLiteral(
             "Crea tutti i documenti che vuoi (DDT, Fatture, Ordini e Impegnativi, etc) con semplicità "
             "e rapidità. Potrai inoltre modificarli o cancellarli in qualsiasi momento. Se appartieni "
             "ad un gruppo potrai tenere i tuoi dati sempre allineati."),
         {Item("Registrazione Documenti", C::RegistrazioneDocumenti),
          Item("Ricerca Documenti", C::RicercaDocumenti),
          Sub("Gestione Affiliati",
              {Item("Lettura Aggiornamenti", C::LetturaAggiornamenti),
               Item("Comunicazioni Aziendali", C::ComunicazioniAziendali),
               Item("Invio Movimenti", C::InvioMovimenti, Rule::InvioMovimenti),
               Item("Invio Aggiornamenti", C::InvioAggiornamenti, Rule::InvioAggiornamenti),
               Item("Invio Giacenze", C::InvioGiacenze, Rule::InvioGiacenze)},
              Rule::GestioneAffiliati),
          Item("Modelli Documenti", C::ModelliDocumenti), Item("Condizioni di Vendita", C::CondizioniVendita),
          Item("Gestione Posta in Uscita", C::PostaInUscita),
          Item("Gestione Circolari", C::GestioneCircolari),
          Sub("Stampe",
              {Sub("Modulistica", {Item("Carta Intestata", C::CartaIntestata), Item("Busta", C::Busta),
                                   Item("Frontespizio Fax", C::FrontespizioFax),
                                   Item("Layout Documenti", C::LayoutDocumenti)}),
               Item("Borderò Consegna Vettore", C::BorderoVettore),
               Item("Documenti da Fatturare", C::DocumentiDaFatturare),
               Item("Arrivi di Magazzino", C::ArriviMagazzino),
               Item("Riepilogo Transfer Delivery", C::RiepilogoTransfer)})}},
        {3,
         QStringLiteral("Magazzino"),
         QStringLiteral("Gestione Magazzino"),
         QStringLiteral(
             "Ricerca i movimenti registrati, elabora le statistiche di vendita e acquisto nonchè le "
             "stampe operative per una corretta gestione del magazzino"),
         {Item("Ricerca Movimenti", C::RicercaMovimenti),
          Item("Fabbisogno Magazzino", C::FabbisognoMagazzino),
          Item("Visualizzazione Listini", C::VisualizzazioneListini),
          Item("Manutenzione Listini Vendita", C::ManutenzioneListini),
          Item("Distinta Base", C::DistintaBase),
          Sub("Stampe", {Item("Lista Articoli Inseriti", C::ListaArticoliInseriti),
                         Item("Disponibilità Impegnativi", C::DisponibilitaImpegnativi),
                         Item("Lista Articoli Giacenza Negativa", C::GiacenzaNegativa),
                         Item("Anagrafica Articoli", C::StampaAnagraficaArticoli),
                         Item("Valore Magazzino", C::ValoreMagazzino),
                         Item("Giacenze Conto Deposito", C::GiacenzeContoDeposito),
                         Item("Situazione Cauzioni", C::SituazioneCauzioni),
                         Item("Aggiornamenti Ricevuti", C::AggiornamentiRicevuti),
                         Item("Frontalini ed Etichette", C::FrontaliniEtichette),
                         Item("Controllo Giacenze Articoli", C::ControlloGiacenze),
                         Item("Variazione Prezzi Acquisto", C::VariazioniPrezziAcquisto),
                         Item("Logistica Magazzino", C::LogisticaMagazzino)}),
          Sub("Statistiche",
              {Item("Rapporto Periodico Vendite", C::RapportoPeriodicoVendite),
               Item("Acquisti Fornitori", C::AcquistiFornitori),
               Item("Vendite Fornitori", C::VenditeFornitori), Item("Ordini Fornitori", C::OrdiniFornitori),
               Item("Movimenti Periodo", C::MovimentiPeriodo),
               Item("Impostazione Sottoscorta", C::ImpostazioneSottoscorta),
               Item("Vendite Agenti", C::VenditeAgenti),
               Item("Confronto Venduto Mensile", C::ConfrontoVenduto),
               Item("Redditività Vendite", C::RedditivitaVendite),
               Item("Offerte Listino Acquisto ", C::OfferteListinoAcquisto),
               Item("Vendite Operatori", C::VenditeOperatori)}),
          Sub("Tracciabilità",
              {Item("Gestione Lotti", C::GestioneLotti),
               Item("Informazioni Unità Logistiche", C::UnitaLogistiche),
               Item("Stampa Riepilogo Lotti", C::RiepilogoLotti)},
              Rule::Tracciabilita)}},
        {4,
         QStringLiteral("Primanota"),
         QStringLiteral("Gestione Primanota"),
         QStringLiteral(
             "Inserisci, modifica e cancella i movimenti di primanota. Interroga i partitari ed elabora "
             "tutte le stampe necessarie per una completa visione finanziaria aziendale"),
         {Item("Movimenti", C::MovimentiPrimanota), Item("Partitari", C::Partitari),
          Item("Provvigioni", C::Provvigioni), Item("Verifica Movimenti", C::VerificaMovimenti),
          Item("Chiusura Giornata", C::ChiusuraGiornata), Item("Chiusura Esercizio", C::ChiusuraEsercizio),
          Sub("Stampe",
              {Item("Giornale Primanota", C::GiornalePrimanota),
               Item("Registro Disponibilità", C::RegistroDisponibilita),
               Item("Registro Vendite", C::RegistroVendite), Item("Registro Acquisti", C::RegistroAcquisti),
               Item("Registro Corrispettivi", C::RegistroCorrispettivi),
               Item("Conto Economico per Data Registrazione", C::ContoEconomicoRegistrazione),
               Item("Conto Economico per Data Riferimento", C::ContoEconomicoRiferimento),
               Item("Bilancio Esercizio", C::BilancioEsercizio),
               Item("Statistiche Documenti", C::StatisticheDocumenti),
               Item("Statistiche Chiusure", C::StatisticheChiusure),
               Item("Statistiche Operatori", C::StatisticheOperatori), Item("Partitari", C::StampaPartitari),
               Item("Registro Clienti/Fornitori", C::RegistroClientiFornitori)}),
          Item("Prospetto Iva", C::ProspettoIva)}},
        {5,
         QStringLiteral("Scadenzario"),
         QStringLiteral("Gestione Scadenze"),
         QStringLiteral(
             "Interroga e stampa le evidenze dello scadenzario non solo dei Clienti o Fornitori ma anche "
             "degli Agenti e di tutti gli impegni della tua azienda in maniera rapida e veloce."),
         {Item("Ricerca Scadenze", C::RicercaScadenze), Item("Gestione Sospesi di Cassa", C::SospesiCassa),
          Item("Evidenza Vettori", C::EvidenzaVettori), Item("Gestione Appunti", C::GestioneAppunti),
          Item("Gestione Presentazioni", C::GestionePresentazioni),
          Item("Gestione Finanziamenti", C::GestioneFinanziamenti),
          Sub("Stampe",
              {Item("Scadenze Clienti", C::ScadenzeClienti), Item("Scadenze Fornitori", C::ScadenzeFornitori),
               Item("Scadenze Agenti", C::ScadenzeAgenti), Item("Partite Viaggianti", C::PartiteViaggianti),
               Item("Disallineamento Partitari", C::DisallineamentoPartitari),
               Item("Situazione Fidi Clienti", C::SituazioneFidi),
               Item("Riepilogo Presentazioni", C::RiepilogoPresentazioni)})}},
        {6,
         QStringLiteral("Risorse"),
         QStringLiteral("Gestione Risorse"),
         QStringLiteral(
             "Controlla le tue risorse umane con questa procedura di rilevazione presenza. Potrai tenere "
             "sotto controllo i costi del personale ed anche i costi di una singola attività"),
         {Item("Anagrafica Personale", C::AnagraficaPersonale), Item("Tariffe Paga", C::TariffePaga),
          Item("Gestione Presenze", C::GestionePresenze), Item("Tabella Lavori", C::TabellaLavori),
          Item("Rapporti Giornalieri Cantiere", C::RapportiCantiere),
          Sub("Riepilogo Presenze",
              {Item("Mensile", C::PresenzeMensile), Item("Aziendale", C::PresenzeAziendale),
               Item("Personale", C::PresenzePersonale)}),
          Sub("Riepilogo Attività",
              {Item("Settimanale", C::AttivitaSettimanale), Item("Mensile", C::AttivitaMensile)})}},
        {7,
         QStringLiteral("Assistenza Tecnica"),
         QStringLiteral("Gestione Assistenza"),
         QStringLiteral(
             "Questa procedura permette la gestione delle riparazioni e degli interventi per tutte quelle "
             "aziende che fanno dell'assistenza il perno principale della propria attività"),
         {Item("Gestione Schede", C::GestioneSchede), Item("Ricerca Schede", C::RicercaSchede),
          Item("Assistenze", C::Assistenze), Item("Prodotti Finiti", C::ProdottiFiniti)}},
        {8,
         QStringLiteral("Commercio Elettronico"),
         QStringLiteral("Commercio Elettronico"),
         QStringLiteral(
             "Questa procedura permette l'aggiornamento e la consultazione dell'anagrafica e degli ordini "
             "che provengono dal sito Web aziendale per una pronta risposta ai propri clienti"),
         {Item("Consultazione Ordinativi", C::ConsultazioneOrdinativi),
          Sub("Aggiornamento Sito",
              {Item("Ordini Evasi", C::OrdiniEvasi), Item("Giacenza Articoli", C::GiacenzaArticoliWeb)})}},
        {9,
         QStringLiteral("Libri Scolastici"),
         QStringLiteral("Libri Scolastici"),
         QStringLiteral(
             "Questa procedura permette la gestione dei libri scolastici a partire dalle adozioni degli "
             "istituti alla consegna allo studente passando per gli ordini ai distributori"),
         {Item("Adozioni", C::Adozioni), Item("Istituti", C::Istituti),
          Item("Case Editrici", C::CaseEditrici), Item("Riepilogo Libri Adottati", C::RiepilogoLibriAdottati),
          Item("Riepilogo Crediti Clienti", C::RiepilogoCreditiClienti)}},
        {10,
         QStringLiteral("Sistema"),
         QStringLiteral("Configurazione Sistema"),
         QStringLiteral("E' possibile configurare il programma secondo quelle che sono le proprie esigenze e "
                        "necessità permettendo una configurazione diversa per ogni posto di lavoro"),
         {Item("Configurazione", C::Configurazione),
          Sub("Utilità", {Item("Sicurezza Dati", C::SicurezzaDati),
                          Item("Verifica Collegamenti", C::VerificaCollegamenti),
                          Item("Verifica Puntatori", C::VerificaPuntatori),
                          Item("Collegamento Modem", C::CollegamentoModem),
                          Item("Azzera Giacenze Articoli", C::AzzeraGiacenze),
                          Item("Verifica Giacenze Magazzino", C::VerificaGiacenze),
                          Item("Verifica Movimenti Magazzino", C::VerificaMovimentiMagazzino),
                          Item("Pulizia Files Temporanei", C::PuliziaFiles),
                          Item("Verifica Fornitori", C::VerificaFornitori, Rule::VerificaFornitori),
                          Item("Verifica Articoli", C::VerificaArticoli, Rule::VerificaArticoli)}),
          Sub("Database",
              {Item("Connessione", C::Connessione),
               Sub("Sincronizzazione Archivi", {Item("Invia", C::Invia), Item("Ricevi", C::Ricevi)})},
              Rule::Database),
          Sub("Periferiche",
              {Item("Impostazioni", C::Impostazioni),
               Sub("Comunicazioni", {Item("Trasmissione Variazioni", C::TrasmissioneVariazioni),
                                     Item("Ricezione Dati di Vendita", C::RicezioneDatiVendita),
                                     Item("Visualizza Registro", C::VisualizzaRegistro),
                                     Item("Invio Dati Chiusura Nielsen", C::InvioNielsen)})},
              Rule::Periferiche)}},
    }};
}

} // namespace

// Gives the whole menu bar, conditional entries included, so the result stays the same when the
// switches change; a caller applies the rules again instead of fetching another tree. The tree is
// constant and lives until static objects are destroyed at program exit, so references to its
// nodes can be kept until then.
const std::vector<MenuNode> &MenuBarTree()
{
    // The first call builds the tree, and the language guarantees that simultaneous first calls
    // build it only once. Building on demand also avoids any dependence on the order in which
    // global objects of different source files are initialised. If the building throws, the static
    // stays unset and the next call tries again.
    static const std::vector<MenuNode> tree = BuildMenuBar();
    return tree;
}

// Positions are 0-based while programs count from 1: the page of program 3, "Magazzino", is
// element 2, and valid positions run from 0 to 9. ProgramsView uses the same offset in TitleLabel
// and Page, and TitleTops uses it for its result. All ten pages are present whatever the switches
// say, so an index never shifts when a program is hidden.
const std::array<ProgramPage, ProgramCount> &ProgramPages()
{
    // The array's size is part of its type, so a change of ProgramCount affects this table, the
    // loop in TitleTops and the cases of ProgramRule together.
    static const std::array<ProgramPage, ProgramCount> pages = BuildPages();
    return pages;
}

// Gives ten shortcuts to commands that the menu bar also offers. Unlike a MenuNode, a row here
// names no Rule, so MenuSwitches have no effect on the list; ActivitiesView has SetAvailability
// instead, which works by command. A new row needs a command that some form or handler is
// registered for, as the list itself does not check it.
const std::vector<Shortcut> &Activities()
{
    // A caption may name a whole area while the command opens one particular entry of it:
    // "Primanota" stands for what the menu bar calls "Movimenti" in that menu, and "Scadenzario"
    // for "Ricerca Scadenze". The command therefore decides what happens, and a caption can be
    // reworded without changing it. The third value is a short text of two or three letters that
    // belongs to the row.
    static const std::vector<Shortcut> activities = {
        {QStringLiteral("Anagrafica Articoli"), C::Articoli, QStringLiteral("Ar")},
        {QStringLiteral("Anagrafica Clienti"), C::Clienti, QStringLiteral("Cl")},
        {QStringLiteral("Anagrafica Fornitori"), C::Fornitori, QStringLiteral("Fo")},
        {QStringLiteral("Anagrafica Agenti"), C::Agenti, QStringLiteral("Ag")},
        {QStringLiteral("Esplora Catalogo"), C::EsploraCatalogo, QStringLiteral("Ca")},
        {QStringLiteral("Registrazione Documenti"), C::RegistrazioneDocumenti, QStringLiteral("Doc")},
        {QStringLiteral("Primanota"), C::MovimentiPrimanota, QStringLiteral("Pn")},
        {QStringLiteral("Scadenzario"), C::RicercaScadenze, QStringLiteral("Sc")},
        {QStringLiteral("Frontalini ed Etichette"), C::FrontaliniEtichette, QStringLiteral("Et")},
        {QStringLiteral("Ricerca Documenti"), C::RicercaDocumenti, QStringLiteral("Ri")},
    };
    return activities;
}

// Gives the three control-panel entries. "Configurazione Sistema" and "Stampanti" share their
// commands with "Configurazione" and "Stampante..." in the "Sistema" menu. RileggiDatabase is in
// neither the menu bar nor the program pages, so among these tables only this list and the toolbar
// offer it; removing it from both would leave no entry for it here.
const std::vector<Shortcut> &ControlPanel()
{
    // These rows stop after the command, so the third member of Shortcut keeps its default value.
    // Code that handles all three shortcut lists alike has to expect that.
    static const std::vector<Shortcut> entries = {
        {QStringLiteral("Configurazione Sistema"), C::Configurazione},
        {QStringLiteral("Stampanti"), C::Stampante},
        {QStringLiteral("Rileggi Database"), C::RileggiDatabase},
    };
    return entries;
}

// Gives the ten toolbar buttons. Seven of them repeat commands of Activities with the same short
// text, such as "Ar" for Articoli and "Doc" for RegistrazioneDocumenti, though several captions
// are shorter. The rows are separate copies, so a short text changed in one list has to be changed
// in the other to keep them alike. The other three are Esci, Stampante and RileggiDatabase, and no
// row names a Rule.
const std::vector<Shortcut> &ToolbarButtons()
{
    // Two rows build their short text from a Unicode code point instead of letters: 0x2715 is a
    // cross and 0x21BB a clockwise circular arrow. Giving the number keeps these symbols
    // independent of the source file's encoding. Both values fit in one 16-bit QChar; a symbol
    // above 0xFFFF would need a surrogate pair and could not be written this way. Whether they
    // appear as intended depends on the fonts available.
    static const std::vector<Shortcut> buttons = {
        {QStringLiteral("Articoli"), C::Articoli, QStringLiteral("Ar")},
        {QStringLiteral("Clienti"), C::Clienti, QStringLiteral("Cl")},
        {QStringLiteral("Documenti"), C::RegistrazioneDocumenti, QStringLiteral("Doc")},
        {QStringLiteral("Agenti"), C::Agenti, QStringLiteral("Ag")},
        {QStringLiteral("Fornitori"), C::Fornitori, QStringLiteral("Fo")},
        {QStringLiteral("Primanota"), C::MovimentiPrimanota, QStringLiteral("Pn")},
        {QStringLiteral("Scadenze"), C::RicercaScadenze, QStringLiteral("Sc")},
        {QStringLiteral("Uscita"), C::Esci, QString(QChar(0x2715))},
        {QStringLiteral("Imposta Stampante"), C::Stampante, QStringLiteral("St")},
        {QStringLiteral("Refresh Archivi"), C::RileggiDatabase, QString(QChar(0x21BB))},
    };
    return buttons;
}

} // namespace shell
