#pragma once

#include "platform/core/Money.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
class Dataset;
class Field;
class Query;
class StoredProc;
class Table;
} // namespace db

// The shared data module: the four connections of the company in use, the datasets that many
// forms share, and the shared operations (counters, document numbering, procedure wrappers,
// stock, credit, currency conversion, field formats, check digits).
//
// Forms bind their grids and data-aware fields straight to the datasets below (Clienti,
// Divise, Puntatori, ...): the old module's data sources (SCli, SDiv, SPunt, ...) carried no
// behaviour of their own, so they are not separate objects here. Lookup fields of other forms
// use these datasets as their lookup datasets.
//
// Every dataset and procedure names one of the four connections, never an alias; Connect()
// points the connections at the aliases of a company row of the company list.
//
// Everything runs on the user-interface thread. Failures of the server or of the data layer
// reach the caller as db::Error.
class TDati : public QObject {
    Q_OBJECT
public:
    explicit TDati(QObject *parent = nullptr);
    ~TDati() override;

    // --- Connections -------------------------------------------------------------------------
    db::Database *Database1 = nullptr; // "System": settings, counters, numbering; own transactions
    db::Database *Database2 = nullptr; // "Varnetica": company data and the editing transaction
    db::Database *Database3 = nullptr; // "Local": the workstation's local tables (SQLite)
    db::Database *Database4 = nullptr; // "Supporto": the supplier catalogue

    // The alias names of one company row of the company list.
    struct CompanyAliases {
        QString varnetica = QStringLiteral("Varnetica");
        QString system = QStringLiteral("System");
        QString supporto = QStringLiteral("Supporto");
        QString local = QStringLiteral("Local");
    };
    // The aliases of the current row of `Database` (the company list).
    CompanyAliases CurrentCompanyAliases() const;

    // Closes the module's shared datasets, then the four connections.
    void Disconnect();
    // Closes the four connections, points them at the company's aliases (through the alias
    // registry), creates a missing embedded company or catalogue database and the local tables
    // with their schema, and opens them in the order System, Varnetica, Local, Supporto.
    void Connect(const CompanyAliases &aliases);

    // --- Company list (the workstation's "Database.DB", reachable before any connection) -------
    // Opens the company list, creating its file and table when missing.
    void OpenCompanyList();
    // Locates the first row whose Attivo (reconnection) or Predefinito (start) flag is set;
    // when there is none, appends the default company row (both flags set) and posts it.
    void LocateStartCompany(bool reconnection);

    // --- Opening the shared datasets -----------------------------------------------------------
    // Opens Puntatori; an empty settings record gets its first row with the ten key counters
    // at 0 (every other column empty).
    void OpenPuntatori();
    // Opens Preferiti; an empty workstation profile gets one empty row.
    void OpenPreferiti();

    // The shared datasets in the order the start-up opens them after the login, each with the
    // status text shown before it is opened. Modelli appears twice (the second open finds it
    // open).
    struct SharedDataset {
        QString status;
        db::Dataset *dataset = nullptr;
    };
    QList<SharedDataset> StartSequence() const;
    // Opens a dataset unless it is already open.
    static void OpenShared(db::Dataset *dataset);
    // Opens every dataset of StartSequence() in order.
    void OpenAllShared();

    // The settings columns that hold passwords of outside services (modem, market research,
    // mail). They must be sent, so they stay readable in the settings row, but they are hidden
    // from grids and must never be shown or written to a log.
    static const QStringList &SecretFields();

    // --- Shared datasets -----------------------------------------------------------------------
    db::Table *Puntatori = nullptr;    // System: PUNTATORI, the settings record (one row)
    db::Table *Preferiti = nullptr;    // Local: Preferiti, the workstation profile (one row)
    db::Query *Modelli = nullptr;      // main: document models, by codice
    db::Table *Tariffe = nullptr;      // main: TARIFFE
    db::Table *Personale = nullptr;    // main: PERSONALE
    db::Table *Presenze = nullptr;     // main: PRESENZE
    db::Table *Progressivi = nullptr;  // main: PROGRESSIVI
    db::Query *Mastri = nullptr;       // main: ledger groups, by des_mas
    db::Query *Sottoconti = nullptr;   // main: sub-accounts, by sottoconto
    db::Table *Misure = nullptr;       // main: MISURE
    db::Query *Depositi = nullptr;     // main: deposits, by num_mag
    db::Query *Iva = nullptr;          // main: VAT codes, by id_iva
    db::Table *Imballi = nullptr;      // main: IMBALLI
    db::Table *Posizioni = nullptr;    // main: POSIZIONI
    db::Query *Pagamenti = nullptr;    // main: payment terms, by cod_pag
    db::Query *CodMag = nullptr;       // main: stock causali, by id_mag
    db::Query *Reparti = nullptr;      // main: departments, by des_rep
    db::Query *Agenti = nullptr;       // main: agents, by nominativo
    db::Table *Divise = nullptr;       // main: DIVISE
    db::Query *Clienti = nullptr;      // main: customers, by nominativo
    db::Query *Fornitori = nullptr;    // main: suppliers, by nominativo
    db::Table *Primanota = nullptr;    // main: PRIMANOTA, by PROTOCOLLO;SERIEPRIMA
    db::Table *Fatture = nullptr;      // main: FATTURE
    db::Table *Provvigioni = nullptr;  // main: PROVVIGIONI
    db::Table *Scadenze = nullptr;     // main: SCADENZE
    db::Table *Lavori = nullptr;       // main: LAVORI
    db::Table *Articoli = nullptr;     // main: ARTICOLI
    db::Table *Calendario = nullptr;   // main: CALENDARI
    db::Table *ListCli = nullptr;      // main: LISTCLI, by COD_ART;LISTINO;ID_FOR;COD_PER
    db::Table *ListFor = nullptr;      // main: LISTFOR
    db::Table *Condizioni = nullptr;   // main: CONDIZIONI
    db::Table *Distinta = nullptr;     // main: DISTINTA
    db::Table *Multilivello = nullptr; // main: MULTILIVELLO
    db::Table *Magazzino = nullptr;    // main: MAGAZZINO
    db::Table *Database = nullptr;     // the company list, on its own SQLite connection
    db::Table *Assistenze = nullptr;   // main: ASSISTENZE
    db::Table *DettAss = nullptr;      // main: DETTASS, detail of Assistenze by CODICE
    db::Table *ProdFiniti = nullptr;   // main: PRODFINITI
    db::Table *DettProd = nullptr;     // main: DETTPROD, detail of ProdFiniti by MODELLO

    // --- Server procedures (parameters declared in the procedure's order) ----------------------
    db::StoredProc *StoredProc1 = nullptr;  // System: PUNTATORE (TIPO; VALORE)
    db::StoredProc *StoredProc2 = nullptr;  // System: GIACENZA (article; stock), read from the server
    db::StoredProc *StoredProc3 = nullptr;  // System: ORDINATO (ARTICOLO; QUANTITA)
    db::StoredProc *StoredProc4 = nullptr;  // System: VALOREORDINE (RIFORD; IMPORTO)
    db::StoredProc *StoredProc5 = nullptr;  // System: PROGRESSIVO (DOCUMENTO, SERIE, MODALITA; VALORE)
    db::StoredProc *StoredProc6 = nullptr;  // main: CREDITI (COD_MAS, COD_SUB, SEGNO; CREDITO)
    db::StoredProc *StoredProc7 = nullptr;  // System: AGGIUNGICODICE (IDF, CDA, CDL, LTM, FRN, CDV)
    db::StoredProc *StoredProc8 = nullptr;  // System: NUOVOREPARTO (CREP, DREP, SREP, FREP, IREP; CODE)
    db::StoredProc *StoredProc9 = nullptr;  // main: CODICEBARRE (ART, TIPO; ID_FOR)
    db::StoredProc *StoredProc10 = nullptr; // main: EANESISTE (EAN, PRO; CE)
    db::StoredProc *StoredProc11 = nullptr; // main: GIADEP (ART, DEP; GIA)
    db::StoredProc *StoredProc12 = nullptr; // main: CORREGGIMEMO (POSIZIONE)

    // --- Transactions and dataset helpers -------------------------------------------------------
    // Makes the pending changes of a local table durable. Local tables write through at once,
    // so this only checks that the table is open; kept for the callers that ask for it.
    static void DbCommit(db::Table *table);
    // Orders a table by one of its named indexes.
    static void SetOrder(db::Table *table, const QString &indexName);
    // Closes and reopens a query with its current parameters (opens a closed one).
    static void RefreshQuery(db::Query *query);

    // --- Counters and document numbering -------------------------------------------------------
    // Mode "W": the next value of the named counter ("protocollo", "serieprima", ...), taken
    // and committed on the System connection; an empty counter counts as 0. Any other mode: -1.
    int Puntatore(const QString &tipo, const QString &modo);
    // Mode "W": takes the next number of the numbering key and series ("SerieA" ... "SerieZ")
    // and returns it; any other mode returns the last number given, changing nothing.
    int Progressivo(const QString &documento, const QString &serie, const QString &modo);

    // --- Procedure wrappers --------------------------------------------------------------------
    // Repairs the memo of a registered document (POSIZIONE = its SERIEPRIMA), then reopens
    // Fatture.
    void CorreggiMemo(int posizione);
    // Adds a supplier code to an article.
    void AggiungiCodice(const QString &idf, int cda, int cdl, double ltm, int frn, const QString &cdv);
    // Creates or finds a department; returns its code.
    int NuovoReparto(const QString &crep, const QString &drep, const QString &srep, const QString &frep,
                     int irep);
    // The article's code of the given kind, else its "<Standard>" code, else an empty text.
    QString CodiceGruppo(int articolo, const QString &tipo);
    // True when the EAN already belongs to a code row other than `codAlt`.
    bool EanEsiste(const QString &ean, int codAlt);
    // Colour of an amount in ledger displays: maroon when the group's type is the one the sign
    // expects ("D": "Economico", otherwise "Patrimoniale"), navy otherwise.
    QColor ColoreSegno(int codMas, const QString &segno);

    // --- Shared calculations (DatiCalcoli.cpp) ---------------------------------------------------
    // Currency conversion between two DIVISE codes.
    double Cambia(const QString &daDivisa, const QString &aDivisa, double importo);
    double Cambia2(const QString &daDivisa, const QString &aDivisa, double importo, const QString &formato);
    QString Cambia3(const QString &daDivisa, const QString &aDivisa, double importo);
    // Display and edit formats of a float field.
    void Display(db::Field &field);
    void Display2(db::Field &field, const QString &divisa);
    static void Display3(db::Field &field, int decimali);
    // EAN check digits and internal EAN-13 codes.
    static bool EanCheck(const QString &codice);
    static int EanDigit(const QString &codice);
    QString GeneraEAN(bool crea);
    // True when the text is NOT a valid Italian VAT number; PartitaIvaValida says it positively.
    static bool PartitaIva(const QString &partitaIva);
    static bool PartitaIvaValida(const QString &partitaIva);
    // Text of a GS1-128 element string for a Code 128 barcode font.
    static QString EAN128(const QString &testo);
    static bool IsNumeric(const QString &carattere);
    static QString SpecialChar(const QString &testo);
    static QString Code128MappingSet(); // 106 glyphs, indexed by Code 128 value
    // Stock, orders, credit.
    double Giacenza(int articolo);
    double GiacMagaz(int articolo, int deposito);
    double Ordinato(int articolo);
    Money Credito(int codMas, int codSub, const QString &segno);
    Money ValoreOrdine(int rifOrd);

    // --- Dataset events -----------------------------------------------------------------------
    void PrimanotaBeforePost(db::Dataset &dataset);
    void FattureNewRecord(db::Dataset &dataset);
    void ListCliNewRecord(db::Dataset &dataset);
    void ListForNewRecord(db::Dataset &dataset);
    void MultilivelloLivelloValidate(db::Field &field, const QVariant &newValue);
    void DatabaseCalcFields(db::Dataset &dataset);

private:
    void CreateConnections();
    void CreateDatasets();
    void CreateProcedures();
    // Runs `work` inside a transaction of its own on the System connection: commits it, or
    // rolls it back and rethrows on failure.
    void InSystemTransaction(const std::function<void()> &work);

    db::Database *m_companyList = nullptr; // the company list's own SQLite connection
};

// Creation of the module (run by the constructor): makes the private scratch folder. A failure
// throws db::Error; the program entry ends the program without a message.
void DatiCreate();

extern TDati *Dati;
