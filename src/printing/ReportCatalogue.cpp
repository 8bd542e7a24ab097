/*
 * Joins two constant tables into one list with an entry per printable report code, and answers
 * lookups by code. Costruisci walks the code table in order, splits out the report forms and adds
 * the description lines and title of the form that the opener creates first, matched by class
 * name. CatalogoReport builds that list once, on first use, and VoceReport finds a row in it by
 * binary search, so the code table must stay in ascending order without repeats. Callers get
 * references and pointers into the one shared list, which does not change after it is built.
 */
#include "printing/ReportCatalogue.h"

#include <QHash>

#include <algorithm>

namespace printing {

namespace {

// Constant form of a catalogue row, kept as plain C strings so that the table can be constexpr;
// Costruisci converts each one to a VoceCatalogo with Qt strings.
struct Riga {
    // Ascending and unique through the table: VoceReport searches the built list by halves and
    // could miss rows that are out of order. Gaps are allowed; for instance, 20 is followed by 25
    // and 141 by 143.
    int codice;
    // Not a key, as codes can share an opener: 31 and 32 both name ReportScadenzario. The name
    // ReportLisCarPrep also selects the loading list's own description in Costruisci, so renaming
    // it means changing that comparison too.
    const char *opener;
    // The names are split at the commas and not trimmed, so a blank after a comma would become
    // part of a class name and break the match with kDescrizioni. May be empty, for a code with no
    // report form.
    const char *forme; // comma-separated: a composite's name, then its members
    // Only copied into the entry: Costruisci takes no decision from it, and the folder headings
    // inside kDescrizioni play no part in the matching either.
    const char *cartella;
    // Also decides how forme is read: for Composito the first name is the composite's own and the
    // form class comes second, otherwise the first name is already the form class.
    Uscita uscita;
};

// One row per code that prints something.
constexpr Riga kRighe[] = {
    {1, "ReportPagamenti", "TRepPag", "masterdata", Uscita::Report},
    {2, "ReportIva", "TRepIva", "masterdata", Uscita::Report},
    {3, "ReportMisure", "TRepMis", "masterdata", Uscita::Report},
    {4, "ReportImballi", "TRepImb", "masterdata", Uscita::Report},
    {5, "ReportPosizioni", "TRepPos", "masterdata", Uscita::Report},
    {6, "ReportDepositi", "TRepDep", "masterdata", Uscita::Report},
    {7, "ReportReparti", "TRepCat", "masterdata", Uscita::Report},
    {8, "ReportCausali", "TRepMag", "masterdata", Uscita::Report},
    {9, "ReportMastri", "TRepMas", "masterdata", Uscita::Report},
    {10, "ReportSottoconti", "TRepSub", "masterdata", Uscita::Report},
    {11, "ReportClienti", "TRepCli", "masterdata", Uscita::Report},
    {12, "ReportFornitori", "TRepFor", "masterdata", Uscita::Report},
    {13, "ReportAgenti", "TRepAge", "masterdata", Uscita::Report},
    {14, "ReportArticoli", "TRepArt", "warehouse", Uscita::Report},
    {15, "ReportRArticoli", "TRepArt", "warehouse", Uscita::Report},
    {16, "ReportRClienti", "TRepCli", "masterdata", Uscita::Report},
    {17, "ReportRFornitori", "TRepFor", "masterdata", Uscita::Report},
    {18, "ReportRAgenti", "TRepAge", "masterdata", Uscita::Report},
    {19, "ReportRicDocFat", "TRepDocFat", "printing", Uscita::Report},
    {20, "ReportCondizioni", "TRepCond", "masterdata", Uscita::Report},
    {25, "ReportPartitari", "TRepPar", "bookkeeping", Uscita::Report},
    {26, "ReportProvvigioni", "TRepPro", "bookkeeping", Uscita::Report},
    {27, "ReportScadenze", "TRepSca", "bookkeeping", Uscita::Report},
    {29, "ReportDisponibilita", "TRepDisp", "bookkeeping", Uscita::Report},
    {30, "ReportGiornale", "TRepGio", "bookkeeping", Uscita::Report},
    {31, "ReportScadenzario", "TRepScad", "bookkeeping", Uscita::Report},
    {32, "ReportScadenzario", "TRepScad", "bookkeeping", Uscita::Report},
    {35, "ReportTariffe", "TRepTar", "service", Uscita::Report},
    {36, "ReportPersonale", "TRepPers", "service", Uscita::Report},
    {37, "ReportPresenze", "TRepPres", "service", Uscita::Report},
    {38, "ReportGPresenze", "TRepGPres", "service", Uscita::Report},
    {39, "ReportMensile", "TRepMese", "service", Uscita::Report},
    {40, "ReportDipendenti", "TRepPers", "service", Uscita::Report},
    {41, "ReportLavori", "TRepLav", "service", Uscita::Report},
    {42, "ReportDConti", "TRepDis", "bookkeeping", Uscita::Report},
    {43, "ReportProgPag", "TRepProg", "bookkeeping", Uscita::Report},
    {44, "ReportSAgenti", "TRepSAge", "bookkeeping", Uscita::Report},
    {45, "ReportEconomico", "TRepEcon", "bookkeeping", Uscita::Report},
    {46, "ReportBilancio", "TRepBil", "bookkeeping", Uscita::Report},
    {47, "ReportCalendario", "TRepCal", "masterdata", Uscita::Report},
    {48, "ReportListini", "TRepList", "warehouse", Uscita::Report},
    {49, "ReportDistinta", "TRepDist", "warehouse", Uscita::Report},
    {50, "ReportOrdiniV", "TRepOrdV", "printing", Uscita::Report},
    {51, "ReportLayOut", "TRepDoc", "printing", Uscita::Report},
    {52, "ReportVariazioni", "TRepArt", "warehouse", Uscita::Report},
    {53, "ReportVettori", "TRepVet", "printing", Uscita::Report},
    {54, "ReportEconomico", "TRepEcon", "bookkeeping", Uscita::Report},
    {55, "ReportRicPrima", "TRepPri", "bookkeeping", Uscita::Report},
    {56, "ReportCarta", "TRepCart", "printing", Uscita::Report},
    {57, "ReportFax", "TRepFax", "printing", Uscita::Report},
    {58, "ReportBusta", "TRepBus", "printing", Uscita::Report},
    {59, "ReportSVenduto", "TRepSVend", "bookkeeping", Uscita::Report},
    {60, "ReportSFatturato", "TRepSFatt", "bookkeeping", Uscita::Report},
    {61, "ReportSettimanale", "TRepSet", "service", Uscita::Report},
    {62, "ReportPrestazione", "TRepPrest", "printing", Uscita::Report},
    {63, "ReportVerticale", "TRepVert", "printing", Uscita::Report},
    {64, "ReportOrizzontale", "TRepOrizz", "printing", Uscita::Report},
    {65, "ReportProdotti", "TRepProd", "warehouse", Uscita::Report},
    {66, "ReportBordero", "TRepBor", "printing", Uscita::Report},
    {67, "ReportConsegna", "TRepCons", "orders", Uscita::Report},
    {68, "ReportAnomalie", "TRepAno", "warehouse", Uscita::Report},
    {69, "ReportGiacenze", "TRepGia", "warehouse", Uscita::Report},
    {70, "ReportInventario", "TRepInv", "warehouse", Uscita::Report},
    {71, "ReportConsegna", "TRepCons", "orders", Uscita::Report},
    {72, "ReportSegnalazioni", "TRepSeg", "orders", Uscita::Report},
    {73, "ReportCarrello", "TRepCar", "orders", Uscita::Report},
    {74, "ReportArrivi", "TRepArr", "warehouse", Uscita::Report},
    {75, "ReportFabbisogno", "TRepFab", "orders", Uscita::Report},
    {76, "ReportDettagli", "TRepDet", "warehouse", Uscita::Report},
    {77, "ReportMagazzino", "TRepRMag", "warehouse", Uscita::Report},
    {78, "ReportCmr", "TRepCmr2", "printing", Uscita::Copie},
    {79, "ReportListino", "TRepLis", "warehouse", Uscita::Report},
    {80, "ReportScadGruppo", "TRepScGru", "bookkeeping", Uscita::Report},
    {81, "ReportScadGruppo", "TRepScGru", "bookkeeping", Uscita::Report},
    {82, "ReportValore", "TRepValo", "warehouse", Uscita::Report},
    {83, "ReportVuq", "TRepVuq", "masterdata", Uscita::Report},
    {84, "ReportDocumenti", "TRepSDoc", "bookkeeping", Uscita::Report},
    {85, "ReportFidi", "TRepFidi", "bookkeeping", Uscita::Report},
    {86, "ReportGiacDett", "TRepGDet", "warehouse", Uscita::Report},
    {87, "ReportSintMag", "TRepSMag", "warehouse", Uscita::Report},
    {88, "ReportGruDDT", "TRepBoGru", "warehouse", Uscita::Report},
    {89, "ReportRicevuta", "TRepRic", "orders", Uscita::Report},
    {90, "ReportRapporto", "Rapportino,TRepVGen,TRepVRep,TRepVFam,TRepVArt,TRepVCos", "pos",
     Uscita::Composito},
    {91, "ReportAssistenze", "TRepAss", "service", Uscita::Report},
    {92, "ReportFiniti", "TRepFin", "service", Uscita::Report},
    {93, "ReportListinoV", "TRepVLis", "warehouse", Uscita::Report},
    {94, "ReportScheda", "TRepSch", "service", Uscita::Report},
    {95, "ReportSelezione", "Selezione,TRepSGen,TRepVRep,TRepVFam,TRepVArt,TRepVCos", "pos",
     Uscita::Composito},
    {96, "ReportLavorazione", "TRepSLav", "service", Uscita::Report},
    {97, "ReportReferto", "TRepRef", "service", Uscita::Report},
    {98, "ReportListinoA", "TRepALis", "warehouse", Uscita::Report},
    {99, "ReportRiba", "TRepRiba", "bookkeeping", Uscita::Report},
    {100, "ReportOrdifor", "TRepOrdF", "warehouse", Uscita::Report},
    {101, "ReportDepositari", "TRepEst", "warehouse", Uscita::Report},
    {102, "ReportCauzioni", "TRepCau", "warehouse", Uscita::Report},
    {103, "ReportCauzione", "TRepCauz", "warehouse", Uscita::Report},
    {104, "ReportModello1", "TRepPers1", "printing", Uscita::Report},
    {105, "ReportRilevato", "TRepRil", "warehouse", Uscita::Report},
    {106, "ReportMovimentato", "TRepMov", "warehouse", Uscita::Report},
    {107, "ReportArriviMag", "TRepArm", "warehouse", Uscita::Report},
    {108, "ReportConcatenamenti", "TRepCon", "shell", Uscita::Report},
    {109, "ReportControlloGiacenze", "TRepCGia", "warehouse", Uscita::Report},
    {110, "ReportCorrispettivi", "TRepCorr", "bookkeeping", Uscita::Report},
    {111, "ReportRegVendite", "TRepRVen", "bookkeeping", Uscita::Report},
    {112, "ReportRegAcquisti", "TRepRAcq", "bookkeeping", Uscita::Report},
    {113, "ReportClasse", "TRepCla", "masterdata", Uscita::Report},
    {114, "ReportInterventi", "TRepInt", "service", Uscita::Report},
    {115, "ReportSchedaCliente", "TRepSchCli", "warehouse", Uscita::Report},
    {116, "ReportRiepilogoAdozioni", "TRepAdo", "masterdata", Uscita::Report},
    {117, "ReportListaCarico", "TRepLCar", "warehouse", Uscita::Report},
    {118, "ReportModello2Prep", "", "printing", Uscita::Diretta},
    {119, "ReportListaClienti", "TRepLCli", "warehouse", Uscita::Report},
    {120, "ReportLisCarPrep", "", "warehouse", Uscita::Diretta},
    {121, "ReportListinoR", "TRepRLis", "warehouse", Uscita::Report},
    {122, "ReportOfferte", "TRepOff", "warehouse", Uscita::Report},
    {123, "ReportInvio", "TRepVar", "exchange", Uscita::Report},
    {124, "ReportGiornata", "TRepGiorn", "pos", Uscita::Report},
    {125, "ReportStatVend", "TRepStatV", "pos", Uscita::Report},
    {126, "ReportStatChi", "TRepPer", "pos", Uscita::Report},
    {127, "ReportStatPer", "TRepStatP", "pos", Uscita::Report},
    {128, "ReportAllinea", "TRepAll", "bookkeeping", Uscita::Report},
    {129, "ReportCrediti", "TRepCre", "warehouse", Uscita::Report},
    {130, "ReportVarPrezzi", "TRepVPre", "warehouse", Uscita::Report},
    {131, "ReportOrdCFor", "TRepOrdC", "warehouse", Uscita::Report},
    {132, "ReportOrdLibri", "TRepOLib", "warehouse", Uscita::Report},
    {133, "ReportModello2Prep", "", "printing", Uscita::Diretta},
    {134, "ReportAgeGruppo", "TRepAgGru", "warehouse", Uscita::Report},
    {135, "ReportSospesi", "TRepSos", "warehouse", Uscita::Report},
    {136, "ReportVAgenti", "TRepVAge", "warehouse", Uscita::Report},
    {137, "ReportCClienti", "TRepCli", "masterdata", Uscita::Report},
    {138, "ReportSbilanci", "TRepSbi", "pos", Uscita::Report},
    {139, "ReportVMensile", "TRepSMese", "warehouse", Uscita::Report},
    {140, "ReportModello2Prep", "", "printing", Uscita::Diretta},
    {141, "ReportPresentazioni", "TRepRPres", "bookkeeping", Uscita::Report},
    {143, "ReportRLotti", "TRepCLot", "warehouse", Uscita::Report},
    {144, "ReportColli", "TRepCol", "warehouse", Uscita::Report},
    {145, "ReportRVendite", "TRepVCli", "warehouse", Uscita::Report},
    {146, "ReportSVendite", "TRepSCli", "warehouse", Uscita::Report},
    {147, "ReportCommesse", "TRepCom", "service", Uscita::Report},
    {148, "ReportOpChi", "TRepPer", "pos", Uscita::Report},
    {149, "ReportOpPer", "TRepStatP", "pos", Uscita::Report},
    {150, "ReportDoppia", "TRepDop", "printing", Uscita::Report},
    {151, "ReportCatalogo", "TRepCata", "pos", Uscita::Report},
    {152, "ReportTransfer", "TRepTra", "outside", Uscita::Report},
    {153, "ReportIstituti", "TRepIst", "masterdata", Uscita::Report},
    {154, "ReportEditori", "TRepEdi", "masterdata", Uscita::Report},
    {155, "ReportVOperatori", "TRepVOpe", "warehouse", Uscita::Report},
    {156, "ReportLDistribuzione", "TRepLDis", "warehouse", Uscita::Report},
    {157, "ReportGiacDepositi", "TRepGDep", "warehouse", Uscita::Report},
    {158, "ReportCliFor", "TRepCF", "bookkeeping", Uscita::Report},
    {159, "ReportKP3002Prep", "", "printing", Uscita::Diretta},
    {160, "ReportRaee", "TRepRae", "masterdata", Uscita::Report},
    {161, "ReportDIva", "TRepDIva", "bookkeeping", Uscita::Report},
    {162, "ReportLisCarPrep", "", "warehouse", Uscita::Diretta},
};

// Texts recorded for one report form, keyed by class and not by code, so that codes sharing a form
// share one row. TRepArt, for example, gives the same lines and title to codes 14, 15 and 52.
struct Descrizione {
    // Must equal the name that VoceCatalogo::Forma returns, letter case included. If a name were
    // repeated, the later row would silently win, because inserting into a QHash replaces the
    // value already there.
    const char *forma;
    // This line and the next become elements 0 and 1 of descrizione. They are copied untrimmed, so
    // the blank that ends the first line of TRepArr reaches the entry.
    const char *riga0;
    const char *riga1;
    // May be empty, so test descritto and not the title to learn whether a form is recorded.
    const char *titolo;
    // Rows that give only four values take this default; a form without the page labels has to say
    // false as a fifth value, as TRepCol, TRepRic and TRepCata do.
    bool testiPagina = true;
};

// The description lines and report titles of the report forms that the warehouse, orders,
// point-of-sale and group exchange folders build, as the forms carry them (trailing blanks
// included).
const Descrizione kDescrizioni[] = {
    // warehouse
    {"TRepAgGru", "Scadenzario", "Generale", "Scadenzario"},
    {"TRepALis", "Listino Acquisto", "Articoli", "Giacenze Magazzino"},
    {"TRepAno", "Segnalazioni anomalie", "riferimento ordini", "Anomalie Documento"},
    {"TRepArm", "Lista Arrivi di Magazzino", "dal", "Lista Arrivi di Magazzino"},
    {"TRepArr", "Modulo Controllo ", "Merce in Arrivo", "Controllo Merce in Arrivo"},
    {"TRepArt", "Elenco Articoli di Magazzino", " ", "Elenco Articoli"},
    {"TRepBoGru", "Documenti da Fatturare", "per Cliente", "Documenti da Fatturare"},
    {"TRepCau", "Situazione Cauzioni Articoli", "Tutti i clienti", "Situazione Cauzioni"},
    {"TRepCauz", "Situazione Cauzione Articolo", "Tutti gli articoli", "Situazione Cauzione"},
    {"TRepCGia", "Controllo Giacenze", "Articoli", "Controllo Giacenze Articoli"},
    {"TRepCLot", "Elenco Lotti", "Magazzino ", "Elenco Lotti Magazzino"},
    {"TRepCol", "Stampa Segnacolli", "Borderò", "Stampa Segnacolli Borderò", false},
    {"TRepCre", "Elenco Clienti", "Carico Magazzino", "Clienti Lista Carico"},
    {"TRepDet", "Stampa Informazioni", "Unità Logistica", "Dettagli Documento"},
    {"TRepDist", "Distinta Articolo ", "con Codici Componenti ", "Distinta Base Articoli"},
    {"TRepEst", "Giacenza Articoli Conto Deposito", "Tutti i depositari", "Giacenze Conto Deposito"},
    {"TRepGDep", "Giacenze Rete", "Depositi", "Articoli Magazzino"},
    {"TRepGDet", "Stampa Giacenze Articolo", "(Dettaglio)", "Anomalie Documento"},
    {"TRepGia", "Elenco Articoli di Magazzino", "con giacenza < 0 ", "Elenco Articoli"},
    {"TRepInv", "Modulo Rilevazione", "Inventario Articoli", "Modulo Inventario"},
    {"TRepLCar", "Lista Carico", "Impegnativi", "Lista Carico Impegnativi"},
    {"TRepLCli", "Elenco Clienti", "Carico Magazzino", "Clienti Lista Carico"},
    {"TRepLDis", "Listino Prezzi", "Grande Distribuzione", "Listino Distribuzione"},
    {"TRepLis", "Elenco Articoli", "Magazzino", "Articoli Magazzino"},
    {"TRepList", "Elenco Articoli", "Listino", "Listino Articoli"},
    {"TRepMov", "Rilevazione Prodotti", "Movimentati Periodo", "Rilevazione Venduto"},
    {"TRepOff", "Elenco Articoli", "in Promozione", "Elenco Articoli in Promozione"},
    {"TRepOLib", "Libri di Testo", "Scolastici", "Ordine Libri Scolastici"},
    {"TRepOrdC", "Statistiche Fornitore", " ", "Statistiche Fornitore"},
    {"TRepOrdF", "Statistiche Fornitore", " ", "Statistiche Fornitore"},
    {"TRepProd", "Elenco Articoli ", "Database Supporto ", "Elenco Articoli"},
    {"TRepRil", "Rilevazione Venduto ", "Fornitori", "Rilevazione Venduto"},
    {"TRepRLis", "Listino Agenti", "Documento", "Listino Agenti"},
    {"TRepRMag", "Movimenti Magazzino", "Prospetto Analitico ", "Elenco Articoli"},
    {"TRepSchCli", "Scheda Cliente", "Nominativo", ""},
    {"TRepSCli", "Redditività Vendite", "Sintetica", "Redditività Vendite"},
    {"TRepSMag", "Movimenti Magazzino", "Prospetto Sintetico ", "Elenco Articoli"},
    {"TRepSMese", "Statistiche Venduto", "Mensile", "Statistiche Venduto Mensile"},
    {"TRepSos", "Riepilogo Sospesi", "Agente", "Riepilogo Sospesi"},
    {"TRepVAge", "Riepilogo Vendite", "Agenti", "Riepilogo Vendite Agenti"},
    {"TRepValo", "Valore Magazzino", "al ", "Valore Magazzino"},
    {"TRepVCli", "Redditività Vendite", "Analitica ", "Redditività Vendite"},
    {"TRepVLis", "Listino Vendita", "Articoli", "Giacenze Magazzino"},
    {"TRepVOpe", "Venduto Operatori", " ", "Venduto Operatori"},
    {"TRepVPre", "Variazioni Prezzi Acquisto", "dal al", "Variazioni Prezzi Acquisto"},
    // orders
    {"TRepCar", "Elenco Articoli ", "in Ordine", "Lista Articoli in Ordine"},
    {"TRepCons", "Articoli disponibili", "da consegnare ai Clienti", "Articoli disponibili da consegnare"},
    {"TRepFab", "Fabbisogno Aziendale", "Articoli da Ordinare", "Fabbisogno Magazzino"},
    {"TRepRic", "Attestazione ", "Versamento Acconti", "Ricevuta acconti versati", false},
    {"TRepSeg", "Storia Segnalazioni", "Articoli da Ordinare", "Storia Segnalazioni"},
    // point of sale
    {"TRepCata", "Catalogo Prodotti", "", "Catalogo Prodotti", false},
    {"TRepGiorn", "Registro Cassa", "", "Registro Cassa"},
    {"TRepPer", "Registro Cassa", "", "Registro Cassa Periodo"},
    {"TRepSbi", "Movimenti sbilanciati", "", "Movimenti Sbilanciati"},
    {"TRepSGen", "Rapporto Periodico", "Venduto", "Rapporto Periodico"},
    {"TRepStatP", "Statistiche Presenze", "Giornata", "Chiusura Giornata"},
    {"TRepStatV", "Statistiche Presenze", "Giornata", "Chiusura Giornata"},
    {"TRepVArt", "Rapporto Venduto", "Casse", "Chiusura Giornata"},
    {"TRepVCos", "Rapporto Venduto", "Casse", "Chiusura Giornata"},
    {"TRepVFam", "Rapporto Venduto", "Casse", "Chiusura Giornata"},
    {"TRepVGen", "Rapporto Venduto", "Casse", "Chiusura Giornata"},
    {"TRepVRep", "Rapporto Venduto", "Casse", "Chiusura Giornata"},
    // group exchange
    {"TRepVar", "Lista Articoli Trasmessi", "Data Riferimento", "Lista Articoli Inviati"},
};

// The loading list in text mode has no report form; its opener shows this first line and the
// documents it lists as the second.
constexpr const char *kListaCarico = "Lista di Carico Magazzino";

// Forms shared by two codes that read the code to choose their variant.
constexpr int kLeggonoCodice[] = {31, 32, 45, 54, 67, 71, 80, 81, 90, 95, 126, 127, 148, 149};

// Joins kRighe and kDescrizioni into the finished list. There is one entry per row of kRighe, even
// where no description is found; such an entry keeps the defaults of VoceCatalogo for its texts.
QList<VoceCatalogo> Costruisci()
{
    // Index by form class, so that a row needs one lookup instead of a scan of kDescrizioni. It
    // holds pointers into that table, which lives as long as the program, and looking up an
    // unknown name yields a null pointer.
    QHash<QString, const Descrizione *> descrizioni;
    // Must iterate by reference, because the address of d is kept: with a copy, the stored
    // pointers would refer to a loop variable that no longer exists.
    for (const Descrizione &d : kDescrizioni)
        descrizioni.insert(QString::fromUtf8(d.forma), &d);
    QList<VoceCatalogo> voci;
    for (const Riga &riga : kRighe) {
        // A new entry on each pass, so that the description of one row cannot carry over to a
        // following row that has none.
        VoceCatalogo voce;
        voce.codice = riga.codice;
        voce.opener = QString::fromUtf8(riga.opener);
        const QString forme = QString::fromUtf8(riga.forme);
        // Splitting an empty string would give a list holding one empty name, and the emptiness
        // test in Forma would then no longer catch it. For code 90 the split gives six names:
        // Rapportino, then TRepVGen, TRepVRep, TRepVFam, TRepVArt and TRepVCos.
        if (!forme.isEmpty()) voce.forme = forme.split(QLatin1Char(','));
        voce.cartella = QString::fromUtf8(riga.cartella);
        // Like forme, this must be set before the call to Forma below: with the default Report,
        // code 90 would be looked up as Rapportino and find no description.
        voce.uscita = riga.uscita;
        // A linear search, so kLeggonoCodice need not be sorted. The flag goes by code, not by
        // shared form: 31 and 32 share TRepScad and are flagged, while 14 and 15 share TRepArt and
        // are not.
        voce.leggeCodice = std::find(std::begin(kLeggonoCodice), std::end(kLeggonoCodice), riga.codice) !=
                           std::end(kLeggonoCodice);
        // For a composite only the first member supplies the texts. Code 95 is looked up as
        // TRepSGen and gets Rapporto Periodico and Venduto; code 90 is looked up as TRepVGen and
        // gets Rapporto Venduto and Casse. Code 25 has the form TRepPar, which has no row in
        // kDescrizioni, so it stays undescribed.
        if (const Descrizione *d = descrizioni.value(voce.Forma())) {
            // Needed to tell a recorded testiPagina from the default: an undescribed entry also
            // has testiPagina true, which then says nothing about its form.
            voce.descritto = true;
            // The decoding must be UTF-8, since lines such as Redditività Vendite hold accented
            // letters that a Latin-1 conversion would turn into two characters each.
            voce.descrizione = QStringList{QString::fromUtf8(d->riga0), QString::fromUtf8(d->riga1)};
            voce.titolo = QString::fromUtf8(d->titolo);
            voce.testiPagina = d->testiPagina;
        } else if (voce.opener == QLatin1String("ReportLisCarPrep")) {
            // Reached by codes 120 and 162, which have no form, so the lookup above finds nothing
            // and the opener has to identify them. The other direct codes, 118, 133, 140 and 159,
            // match neither branch and stay undescribed.
            voce.descritto = true;
            // The second line depends on the documents being listed, so it cannot be given here;
            // the empty string holds its place and keeps descrizione at two elements, as for the
            // described forms.
            voce.descrizione = QStringList{QString::fromUtf8(kListaCarico), QString()};
            // Has to be cleared explicitly because the default is true, and without a report form
            // there are no page labels. The title is not set and stays empty.
            voce.testiPagina = false;
        }
        // Appending keeps the order of kRighe, which is what lets VoceReport search the list
        // without sorting it first.
        voci << voce;
    }
    return voci;
}

} // namespace

// Picks the form class by its position in forme, depending on uscita. Costruisci uses the result
// as the key into the descriptions, so a change here also changes which texts an entry gets.
QString VoceCatalogo::Forma() const
{
    // Direct codes have no form. The early return also protects the call to first() below, which
    // must not be made on an empty list.
    if (forme.isEmpty()) return QString();
    // A composite's class is at index 1, which is TRepVGen for code 90. If a composite listed no
    // member, value() would return an empty string, where at() would go out of range. Copie is
    // treated like Report, so code 78 gives TRepCmr2.
    return uscita == Uscita::Composito ? forme.value(1) : forme.first();
}

// The same list is returned on each call, so callers may keep the reference, and pointers to its
// entries, until the program shuts down.
const QList<VoceCatalogo> &CatalogoReport()
{
    // A function-local static is initialised exactly once, even if several threads arrive
    // together. Both source tables are constant data, so the build does not depend on the order in
    // which other globals are set up.
    static const QList<VoceCatalogo> voci = Costruisci();
    return voci;
}

// Null is an ordinary answer, for a code that has no row, so check it before use. Otherwise the
// pointer leads into the shared list and the caller must not delete it.
const VoceCatalogo *VoceReport(int codice)
{
    const QList<VoceCatalogo> &voci = CatalogoReport();
    // Finds the first entry whose code is not below the one asked for, in about eight steps for
    // some 150 rows. The comparison takes the entry first and the number second, the order in
    // which lower_bound passes them.
    const auto found = std::lower_bound(voci.begin(), voci.end(), codice,
                                        [](const VoceCatalogo &voce, int c) { return voce.codice < c; });
    // When a code is absent the search stops at the next row, 29 for code 28 and 143 for code 142,
    // so the codes must still be compared. The end test has to come first: code 163 lands past the
    // last row, where there is no entry to read.
    return found != voci.end() && found->codice == codice ? &*found : nullptr;
}

} // namespace printing
