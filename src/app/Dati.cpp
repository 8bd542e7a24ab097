/*
 * Builds and owns the application's connections, shared datasets and stored procedures, and
 * attaches field rules and record events to them. After construction, the usual path runs from the
 * company list, through the aliases in its current row, to Connect and then to opening the
 * datasets in start order. Counters, document numbers and the other procedure wrappers reuse one
 * StoredProc object per procedure, so inputs, execution and outputs of one call must be finished
 * before the next call on the same object. Two of the handlers depend on the settings row in
 * Puntatori and open that table themselves when it is closed.
 */
#include "app/Dati.h"

#include "app/Cancellazioni.h"
#include "app/Contesa.h"
#include "app/Liste.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include <QDir>

// The constructor does not assign this pointer, so creating a TDati is not enough to make it
// usable. The destructor resets it to null when it still points to the object being destroyed.
TDati *Dati = nullptr;

namespace {

using db::FieldType;

const QString kLivelloTroppoAlto =
    QStringLiteral("Livello superiore limiti massimi stabiliti in configurazione.");

// The two parts are joined by a newline, so neither needs a trailing or leading space. The owner
// becomes the query's parent and deletes it; callers must not.
db::Query *NewQuery(db::Database *database, const QString &select, const QString &order, QObject *owner)
{
    return new db::Query(database, select + QLatin1Char('\n') + order, owner);
}

} // namespace

void DatiCreate()
{
    db::EnsurePrivateFolder();
}

TDati::TDati(QObject *parent) : QObject(parent)
{
    DatiCreate();
    // Whatever dataset deletes a row of the company, the deletion map holds.
    app::cancellazioni::InstallaRegola();
    // These three calls depend on their order: datasets and procedures receive the connection
    // pointers when they are built, and those pointers are set by CreateConnections.
    CreateConnections();
    CreateDatasets();
    CreateProcedures();
    app::RileggiCodiciInUso();
}

TDati::~TDati()
{
    // The comparison matters if a second instance exists: destroying one that is not the global
    // must leave the pointer to the other untouched.
    if (Dati == this) Dati = nullptr;
    // Datasets and procedures go before the connections they are registered with.
    const QObjectList children = this->children();
    // The loop walks a copy because deleting a child removes it from the parent's own list. The
    // connections skipped here are deleted afterwards by the QObject destructor, when nothing
    // registered with them is left.
    for (QObject *child : children)
        if (!qobject_cast<db::Database *>(child)) delete child;
}

// ---------------------------------------------------------------------------------------------
// Construction

void TDati::CreateConnections()
{
    Database1 = new db::Database(QStringLiteral("System"), this);
    // Counters are taken here: workstations taking the same one queue on its row in the server,
    // and a take that waited the whole time runs again (app::Contesa).
    Database1->SetLockTimeout(app::kAttesaBloccoSecondi);
    Database2 = new db::Database(QStringLiteral("Varnetica"), this);
    Database3 = new db::Database(QStringLiteral("Local"), this);
    Database4 = new db::Database(QStringLiteral("Supporto"), this);
    // The company list has its own connection, outside the four that Disconnect closes, so the
    // list stays readable while the program moves from one company to another.
    m_companyList = new db::Database(QStringLiteral("QUELBRISOT"), this);
}

void TDati::CreateDatasets()
{
    db::Database *main = Database2;

    Puntatori = new db::Table(Database1, QStringLiteral("PUNTATORI"), this);
    // Counters in the same row advance on their own transactions: an update of the settings
    // must only compare the columns it changes.
    Puntatori->SetUpdateMode(db::UpdateMode::WhereChanged);
    // Hidden fields come from the same list that SecretFields() gives to callers, so a column
    // added there is hidden here as well, without a second edit.
    for (const QString &secret : SecretFields())
        Puntatori->AddField(secret, FieldType::String).SetVisible(false);

    // The lists the settings name, by the captions of their fields. Those an import or the group
    // fills may open the next list; 0 stands for "none" where a list is optional.
    const struct {
        const char *column;
        const char *caption;
        app::UsoListino uso;
    } listini[] = {
        {"LISTINOPUBBLICO", "Pubblico", app::kListinoNuovo},
        {"LISTINOTECNICO", "Tecnico", app::kListinoNuovo},
        {"AFFILIATOACQUISTO", "Listini di riferimento per aggiornamento:   Acquisto",
         app::kListinoOZeroONuovo},
        {"AFFILIATOVENDITA", "Vendita", app::kListinoOZeroONuovo},
        {"LISTINOAGENTE1", "Listini dedicati ad Agenti e Rappresentanti", app::kListinoNuovo},
        {"LISTINOAGENTE2", "Listini dedicati ad Agenti e Rappresentanti (2°)", app::kListinoOZeroONuovo},
        {"LISTINOAGENTE3", "Listini dedicati ad Agenti e Rappresentanti (3°)", app::kListinoOZeroONuovo},
        {"HOSTLISTINO", "Listino", {}}};
    // Captions go through fromUtf8 because some hold non-ASCII characters such as the degree sign;
    // column names are plain ASCII and can use QLatin1String. The last entry has empty braces, so
    // it gets a value-initialized UsoListino, the plain rule without the extras of the others.
    for (const auto &l : listini)
        app::RegolaListino(Puntatori->AddField(QLatin1String(l.column), FieldType::Integer)
                               .SetDisplayLabel(QString::fromUtf8(l.caption)),
                           l.uso);

    Preferiti = new db::Table(Database3, QStringLiteral("Preferiti"), this);

    Modelli =
        NewQuery(main, QStringLiteral("select * from modelli"), QStringLiteral("order by codice"), this);
    // Reserved models are hidden for the profiles that ask for it; the login switches it.
    Modelli->Filter = [](db::Dataset &ds) {
        // Only a value that reads exactly N passes. Anything else in RISERVATO, not just an
        // explicit yes, leaves the row out while the filter is in force.
        return ds.FieldByName(QStringLiteral("RISERVATO")).AsString() == "N";
    };

    Tariffe = new db::Table(main, QStringLiteral("TARIFFE"), this);
    Personale = new db::Table(main, QStringLiteral("PERSONALE"), this);
    Presenze = new db::Table(main, QStringLiteral("PRESENZE"), this);
    Progressivi = new db::Table(main, QStringLiteral("PROGRESSIVI"), this);
    Mastri = NewQuery(main, QStringLiteral("select * from mastri"), QStringLiteral("order by des_mas"), this);
    Sottoconti = NewQuery(main, QStringLiteral("select * from sottoconti"),
                          QStringLiteral("order by sottoconto"), this);
    Misure = new db::Table(main, QStringLiteral("MISURE"), this);
    Depositi =
        NewQuery(main, QStringLiteral("select * from depositi"), QStringLiteral("order by num_mag"), this);
    Iva = NewQuery(main, QStringLiteral("select * from iva"), QStringLiteral("order by id_iva"), this);
    Imballi = new db::Table(main, QStringLiteral("IMBALLI"), this);
    Posizioni = new db::Table(main, QStringLiteral("POSIZIONI"), this);
    Pagamenti =
        NewQuery(main, QStringLiteral("select * from pagamenti"), QStringLiteral("order by cod_pag"), this);
    CodMag = NewQuery(main, QStringLiteral("select * from codmag"), QStringLiteral("order by id_mag"), this);
    Reparti =
        NewQuery(main, QStringLiteral("select * from reparti"), QStringLiteral("order by des_rep"), this);
    Agenti =
        NewQuery(main, QStringLiteral("select * from agenti"), QStringLiteral("order by nominativo"), this);
    Divise = new db::Table(main, QStringLiteral("DIVISE"), this);
    Clienti =
        NewQuery(main, QStringLiteral("select * from clienti"), QStringLiteral("order by nominativo"), this);
    Fornitori = NewQuery(main, QStringLiteral("select * from fornitori"),
                         QStringLiteral("order by nominativo"), this);
    Primanota = new db::Table(main, QStringLiteral("PRIMANOTA"), this);
    Primanota->SetIndexFieldNames(QStringLiteral("PROTOCOLLO;SERIEPRIMA"));
    Fatture = new db::Table(main, QStringLiteral("FATTURE"), this);
    Provvigioni = new db::Table(main, QStringLiteral("PROVVIGIONI"), this);
    Scadenze = new db::Table(main, QStringLiteral("SCADENZE"), this);
    Lavori = new db::Table(main, QStringLiteral("LAVORI"), this);
    Articoli = new db::Table(main, QStringLiteral("ARTICOLI"), this);
    Calendario = new db::Table(main, QStringLiteral("CALENDARI"), this);
    ListCli = new db::Table(main, QStringLiteral("LISTCLI"), this);
    // ID_FOR and COD_PER belong to this index besides article and list, so the same article can
    // have several rows in one list. ListCliNewRecord gives both a starting value for that reason.
    ListCli->SetIndexFieldNames(QStringLiteral("COD_ART;LISTINO;ID_FOR;COD_PER"));
    ListFor = new db::Table(main, QStringLiteral("LISTFOR"), this);
    Condizioni = new db::Table(main, QStringLiteral("CONDIZIONI"), this);
    Distinta = new db::Table(main, QStringLiteral("DISTINTA"), this);
    Multilivello = new db::Table(main, QStringLiteral("MULTILIVELLO"), this);
    Magazzino = new db::Table(main, QStringLiteral("MAGAZZINO"), this);
    // Despite its name this member is a dataset of companies, not a connection. Inside TDati a
    // bare Database means this table, while connections are written db::Database.
    Database = new db::Table(m_companyList, QStringLiteral("Database"), this);
    Assistenze = new db::Table(main, QStringLiteral("ASSISTENZE"), this);
    DettAss = new db::Table(main, QStringLiteral("DETTASS"), this);
    DettAss->SetIndexFieldNames(QStringLiteral("CODICE"));
    // The index above names the linking column on the detail side, and this call names the master
    // dataset and its column. DettAss therefore shows only the rows of the current Assistenze
    // record.
    DettAss->SetMasterFields(Assistenze, QStringLiteral("CODICE"));
    // ProdFiniti names Assistenze as its master without link fields: it is not filtered by it.
    ProdFiniti = new db::Table(main, QStringLiteral("PRODFINITI"), this);
    DettProd = new db::Table(main, QStringLiteral("DETTPROD"), this);
    DettProd->SetIndexFieldNames(QStringLiteral("MODELLO"));
    // Same master and detail link as for DettAss, this time on MODELLO: moving in ProdFiniti
    // changes the rows DettProd shows.
    DettProd->SetMasterFields(ProdFiniti, QStringLiteral("MODELLO"));

    // Persistent fields.
    Divise->AddField(QStringLiteral("DIV"), FieldType::String, 4).SetRequired(true);
    Divise->AddField(QStringLiteral("DESCRIZIONE"), FieldType::String, 15).SetRequired(true);
    Divise->AddField(QStringLiteral("CAMBIO"), FieldType::Float)
        .SetDisplayFormat(QStringLiteral("###,##0.000"));
    Divise->AddField(QStringLiteral("SIMBOLO"), FieldType::FixedString, 1);
    Divise->AddField(QStringLiteral("DECIMALI"), FieldType::SmallInt);

    ListCli->AddField(QStringLiteral("COD_ART"), FieldType::Integer).SetRequired(true);
    ListCli->AddField(QStringLiteral("COD_ALT"), FieldType::Integer);
    ListCli->AddField(QStringLiteral("LISTINO"), FieldType::SmallInt).SetRequired(true);
    ListCli->AddField(QStringLiteral("PREZZOIC"), FieldType::Float);
    ListCli->AddField(QStringLiteral("PREZZOIE"), FieldType::Float);
    ListCli->AddField(QStringLiteral("DIVISA"), FieldType::FixedString, 4);
    ListCli->AddField(QStringLiteral("SCONTO1"), FieldType::Float);
    ListCli->AddField(QStringLiteral("SCONTO2"), FieldType::Float);
    ListCli->AddField(QStringLiteral("TABELLA"), FieldType::SmallInt);
    ListCli->AddField(QStringLiteral("NOTE"), FieldType::FixedString, 10);
    ListCli->AddField(QStringLiteral("COD_PER"), FieldType::Integer);
    for (const char *name : {"NXM", "VALOREIC", "VALOREIE", "QNTOMAGGIO", "PREMIO"})
        ListCli->AddField(QLatin1String(name), FieldType::Float);
    ListCli->AddField(QStringLiteral("ULTVAR"), FieldType::DateTime);
    ListCli->AddField(QStringLiteral("ID_FOR"), FieldType::FixedString);
    ListCli->AddField(QStringLiteral("CATALOGO"), FieldType::AutoInc);

    Multilivello->AddField(QStringLiteral("CONVENZIONE"), FieldType::String, 5)
        .SetDisplayLabel(QStringLiteral("Conv."));
    db::Field &livello = Multilivello->AddField(QStringLiteral("LIVELLO"), FieldType::SmallInt);
    livello.SetRequired(true).SetRange(1, 99);
    // Two limits apply to the level. The fixed range is 1 to 99, and this handler adds the ceiling
    // from the settings: with LIVELLI at 5, a level of 7 fits the range but is still refused.
    livello.OnValidate = [this](db::Field &field, const QVariant &value) {
        MultilivelloLivelloValidate(field, value);
    };
    Multilivello->AddField(QStringLiteral("CONFORMITA"), FieldType::Float)
        .SetDisplayLabel(QStringLiteral("Conformità"))
        .SetDisplayFormat(QStringLiteral("##0.00"));
    Multilivello->AddField(QStringLiteral("PERCEXTRA"), FieldType::Float)
        .SetDisplayLabel(QStringLiteral("% Extra"))
        .SetDisplayFormat(QStringLiteral("##0.00"));
    Multilivello->AddField(QStringLiteral("VALOREEXTRA"), FieldType::Float)
        .SetDisplayLabel(QStringLiteral("Valore Extra"))
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));

    Presenze->AddField(QStringLiteral("COD_CLI"), FieldType::Integer);
    Presenze->AddField(QStringLiteral("COD_TAR"), FieldType::String, 3);
    Presenze->AddField(QStringLiteral("INIZIO"), FieldType::String, 5);
    Presenze->AddField(QStringLiteral("FINE"), FieldType::String, 5);
    Presenze->AddField(QStringLiteral("NOTE"), FieldType::String, 30);
    Presenze->AddField(QStringLiteral("RIF_OP"), FieldType::String, 5);
    Presenze->AddField(QStringLiteral("IMPORTO"), FieldType::Float)
        .SetDisplayFormat(QStringLiteral("########0.00"));
    Presenze->AddField(QStringLiteral("DIVISA"), FieldType::String, 4);
    Presenze->AddField(QStringLiteral("DATA"), FieldType::DateTime);
    Presenze->AddField(QStringLiteral("COD_REP"), FieldType::Integer);
    Presenze->AddField(QStringLiteral("MEMO"), FieldType::Memo);
    Presenze->AddField(QStringLiteral("SERIE"), FieldType::AutoInc);
    Presenze->AddField(QStringLiteral("SERIEPRIMA"), FieldType::Integer);
    // The key is COD_TAR on both sides and the value shown is TIPO_TAR. The closing true asks for
    // caching, which suits this lookup because Tariffe precedes Presenze in StartSequence, so its
    // rows are already open when attendances are read.
    Presenze->AddLookupField(QStringLiteral("Tipo"), FieldType::Integer, 0, Tariffe,
                             QStringLiteral("COD_TAR"), QStringLiteral("COD_TAR"), QStringLiteral("TIPO_TAR"),
                             true);
    // The department code shown beside an attendance comes from the shared department list.
    // Not cached: the department list opens after the attendance at start-up.
    Presenze->AddLookupField(QStringLiteral("Reparto"), FieldType::String, 8, Reparti,
                             QStringLiteral("COD_REP"), QStringLiteral("COD_REP"), QStringLiteral("ID_REP"));

    ProdFiniti->AddField(QStringLiteral("MODELLO"), FieldType::FixedString, 12).SetRequired(true);
    ProdFiniti->AddField(QStringLiteral("MARCA"), FieldType::FixedString);
    ProdFiniti->AddField(QStringLiteral("CATEGORIA"), FieldType::Integer);
    ProdFiniti->AddField(QStringLiteral("POSIZIONE"), FieldType::FixedString, 6);
    ProdFiniti->AddField(QStringLiteral("TELAIO"), FieldType::FixedString, 6);
    // CATEGORIA holds a department code here: it is matched with COD_REP, and DES_REP is shown.
    // The column names differ, so renaming one side means changing this call too.
    ProdFiniti->AddLookupField(QStringLiteral("Reparto"), FieldType::String, 30, Reparti,
                               QStringLiteral("CATEGORIA"), QStringLiteral("COD_REP"),
                               QStringLiteral("DES_REP"));

    // The number is generated by the database, hence read-only: LocateStartCompany appends a
    // company without setting it.
    Database->AddField(QStringLiteral("Alias"), FieldType::AutoInc).SetReadOnly(true);
    Database->AddField(QStringLiteral("Database"), FieldType::String, 30);
    for (const char *name : {"Varnetica", "System", "Supporto", "Local"})
        Database->AddField(QLatin1String(name), FieldType::String, 20);
    Database->AddField(QStringLiteral("Attivo"), FieldType::Boolean);
    Database->AddField(QStringLiteral("Predefinito"), FieldType::Boolean);
    // This column is not stored. DatabaseCalcFields fills it from the company name and the
    // Predefinito flag, so it must not be used as a column in SQL.
    Database->AddCalcField(QStringLiteral("Descrizione"), FieldType::String, 40);

    Progressivi->AddField(QStringLiteral("TIPO"), FieldType::FixedString, 20).SetRequired(true);
    for (const char *name : {"SERIEA", "SERIEB", "SERIEC", "SERIED", "SERIEE", "SERIEZ"})
        Progressivi->AddField(QLatin1String(name), FieldType::Integer);

    // Events.
    Primanota->BeforePost = [this](db::Dataset &ds) { PrimanotaBeforePost(ds); };
    // The handlers capture this. That holds because the datasets are children of TDati and are
    // deleted inside its destructor body, while its members still exist.
    Fatture->OnNewRecord = [this](db::Dataset &ds) { FattureNewRecord(ds); };
    ListCli->OnNewRecord = [this](db::Dataset &ds) { ListCliNewRecord(ds); };
    ListFor->OnNewRecord = [this](db::Dataset &ds) { ListForNewRecord(ds); };
    Database->OnCalcFields = [this](db::Dataset &ds) { DatabaseCalcFields(ds); };
}

void TDati::CreateProcedures()
{
    // Inputs are later filled by position with Input(n) and outputs are read by name, so the order
    // of the names in each list is a contract. In AGGIUNGICODICE, for instance, LTM is fourth, and
    // AggiungiCodice therefore writes its floating-point value to Input(3). Reordering a list here
    // would silently send values to the wrong parameters.
    auto proc = [this](db::Database *database, const char *name, const QStringList &inputs,
                       const QStringList &outputs) {
        auto *p = new db::StoredProc(database, QLatin1String(name), this);
        p->DeclareParams(inputs, outputs);
        return p;
    };
    db::Database *system = Database1;
    db::Database *main = Database2;
    StoredProc1 = proc(system, "PUNTATORE", {"TIPO"}, {"VALORE"});
    // Its parameters are read from the server when it is first prepared.
    StoredProc2 = new db::StoredProc(system, QStringLiteral("GIACENZA"), this);
    StoredProc3 = proc(system, "ORDINATO", {"ARTICOLO"}, {"QUANTITA"});
    StoredProc4 = proc(system, "VALOREORDINE", {"RIFORD"}, {"IMPORTO"});
    StoredProc5 = proc(system, "PROGRESSIVO", {"DOCUMENTO", "SERIE", "MODALITA"}, {"VALORE"});
    // The procedures are split between two connections: those on main use Database2, the others
    // Database1. A transaction opened by InSystemTransaction covers only the work done through
    // Database1.
    StoredProc6 = proc(main, "CREDITI", {"COD_MAS", "COD_SUB", "SEGNO"}, {"CREDITO"});
    StoredProc7 = proc(system, "AGGIUNGICODICE", {"IDF", "CDA", "CDL", "LTM", "FRN", "CDV"}, {});
    StoredProc8 = proc(system, "NUOVOREPARTO", {"CREP", "DREP", "SREP", "FREP", "IREP"}, {"CODE"});
    StoredProc9 = proc(main, "CODICEBARRE", {"ART", "TIPO"}, {"ID_FOR"});
    StoredProc10 = proc(main, "EANESISTE", {"EAN", "PRO"}, {"CE"});
    StoredProc11 = proc(main, "GIADEP", {"ART", "DEP"}, {"GIA"});
    StoredProc12 = proc(main, "CORREGGIMEMO", {"POSIZIONE"}, {});
}

const QStringList &TDati::SecretFields()
{
    // Built once on first use and kept for the life of the program, so the returned reference can
    // be held without copying.
    static const QStringList fields{QStringLiteral("MODEMPASSWORD"), QStringLiteral("MODEMPASSWORD2"),
                                    QStringLiteral("NIELSENPASSWORD"), QStringLiteral("PASSWORDSMTP")};
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Connections and the company list

TDati::CompanyAliases TDati::CurrentCompanyAliases() const
{
    // Reads whatever row the company list stands on, so the list must be open and already
    // positioned, as LocateStartCompany leaves it. The result is a separate copy that stays valid
    // when the cursor moves.
    CompanyAliases aliases;
    aliases.varnetica = Database->FieldByName(QStringLiteral("Varnetica")).AsString();
    aliases.system = Database->FieldByName(QStringLiteral("System")).AsString();
    aliases.supporto = Database->FieldByName(QStringLiteral("Supporto")).AsString();
    aliases.local = Database->FieldByName(QStringLiteral("Local")).AsString();
    return aliases;
}

// Looks only at direct children, which is where the constructor puts the shared datasets. Tables
// on the company list connection are left open, because the current row there still tells which
// company to connect to.
void TDati::Disconnect()
{
    // Every shared dataset closes with its connection.
    for (db::Dataset *dataset : findChildren<db::Dataset *>(Qt::FindDirectChildrenOnly))
        if (dataset->GetDatabase() != m_companyList) dataset->Close();
    for (db::Database *connection : {Database1, Database2, Database3, Database4})
        connection->Close();
}

void TDati::Connect(const CompanyAliases &aliases)
{
    // The aliases below are replaced on closed connections. Starting with a full disconnect also
    // lets the same call serve a first connection and a change of company.
    Disconnect();
    const db::AliasRegistry registry = db::AliasRegistry::Load();
    // The numbering of the connections does not follow the order of the alias fields: system goes
    // to 1, varnetica to 2, local to 3 and supporto to 4. A swapped pair would still compile,
    // because all four are of the same type.
    Database1->SetAlias(registry.Find(aliases.system));
    Database2->SetAlias(registry.Find(aliases.varnetica));
    Database3->SetAlias(registry.Find(aliases.local));
    Database4->SetAlias(registry.Find(aliases.supporto));

    const QList<db::SchemaScript> company = CompanySchemaScripts();
    // Only a company made here gets the starting set; an existing one is never touched.
    const db::Alias &companyAlias = Database2->GetAlias();
    // This must be worked out before any EnsureDatabase call. Afterwards the file would exist and
    // created would be false even for a new company. The test also precedes the call for
    // Database1, since the system alias may name the same database as this one.
    const bool created = companyAlias.engine == db::Engine::Firebird && companyAlias.IsEmbedded() &&
                         !db::DatabaseExists(companyAlias);
    // Both connections receive the same company scripts, while the local and support databases
    // have their own sets.
    db::EnsureDatabase(*Database1, company);
    db::EnsureDatabase(*Database2, company);
    // Runs after EnsureDatabase because the starting rows need the tables to exist. It goes
    // through Database2 only, so the set is loaded once.
    if (created) db::ApplySchema(*Database2, CompanyStartingSet());
    db::EnsureDatabase(*Database3, LocalSchemaScripts());
    db::EnsureDatabase(*Database4, SupportSchemaScripts());
}

void TDati::OpenCompanyList()
{
    if (Database->Active()) return;
    // The alias is built by hand instead of being looked up in the registry: the list always sits
    // in Database.DB in the data folder. If the connection is already up, only the table is
    // reopened, and the alias and schema steps are skipped.
    if (!m_companyList->Connected()) {
        db::Alias alias;
        alias.name = m_companyList->Name();
        alias.engine = db::Engine::SQLite;
        alias.database = QDir(db::DataFolder()).filePath(QStringLiteral("Database.DB"));
        m_companyList->SetAlias(alias);
        db::EnsureDatabase(*m_companyList, CompanyListSchemaScripts());
    }
    Database->Open();
}

void TDati::LocateStartCompany(bool reconnection)
{
    OpenCompanyList();
    // A reconnection looks for the company marked active, a normal start for the one marked as
    // default. Either way the cursor ends on the row that CurrentCompanyAliases will read.
    const QString flag = reconnection ? QStringLiteral("Attivo") : QStringLiteral("Predefinito");
    if (Database->Locate(flag, true)) return;
    // Nothing matched the flag, so a company is added from the default aliases. It gets both
    // flags, which means the next search finds it whether it is a start or a reconnection.
    const CompanyAliases defaults;
    Database->Append();
    Database->FieldByName(QStringLiteral("Database")).SetAsString(QStringLiteral("Varnetica"));
    Database->FieldByName(QStringLiteral("Varnetica")).SetAsString(defaults.varnetica);
    Database->FieldByName(QStringLiteral("System")).SetAsString(defaults.system);
    Database->FieldByName(QStringLiteral("Supporto")).SetAsString(defaults.supporto);
    Database->FieldByName(QStringLiteral("Local")).SetAsString(defaults.local);
    Database->FieldByName(QStringLiteral("Attivo")).SetAsBoolean(true);
    Database->FieldByName(QStringLiteral("Predefinito")).SetAsBoolean(true);
    Database->Post();
}

// ---------------------------------------------------------------------------------------------
// Opening the shared datasets

void TDati::OpenPuntatori()
{
    OpenShared(Puntatori);
    // The settings live in one row. An existing row is kept as it is; only an empty table receives
    // a new one, with its counters at zero instead of null, so that adding one to them gives a
    // number.
    if (!Puntatori->IsEmpty()) return;
    Puntatori->Append();
    for (const char *counter : {"PROTOCOLLO", "SERIEPRIMA", "SERIEPROVV", "SERIEMAG", "SERIESCAD", "ARTICOLI",
                                "ALTERNATIVI", "COD_SCHEMA", "NUMEROORDINE", "CATALOGO"})
        Puntatori->FieldByName(QLatin1String(counter)).SetAsInteger(0);
    Puntatori->Post();
}

void TDati::OpenPreferiti()
{
    OpenShared(Preferiti);
    if (!Preferiti->IsEmpty()) return;
    // Appended and posted without setting a field, just so that a row exists for later reads and
    // edits.
    Preferiti->Append();
    Preferiti->Post();
}

// The order of this list is the order of opening, and each status text is meant to be shown with
// its dataset. Lookups that cache depend on it, so a table must stay ahead of those that cache
// from it. Puntatori and Preferiti are absent because their own openers also add a first row.
QList<TDati::SharedDataset> TDati::StartSequence() const
{
    auto s = [](const char *status, db::Dataset *dataset) {
        return SharedDataset{QString::fromUtf8(status), dataset};
    };
    // Modelli appears twice in the list; when opened through OpenShared, the second entry finds it
    // active and does nothing.
    return {
        s("Apertura modelli documento......", Modelli),
        s("Apertura tariffe presenze......", Tariffe),
        s("Apertura nominativi personale......", Personale),
        s("Apertura diario presenze......", Presenze),
        s("Apertura progressivi documento......", Progressivi),
        s("Apertura mastri......", Mastri),
        s("Apertura sottoconti......", Sottoconti),
        s("Apertura tabella unità di misura......", Misure),
        s("Apertura tabella depositi......", Depositi),
        s("Apertura tabella codici iva......", Iva),
        s("Apertura tabella imballi......", Imballi),
        s("Apertura tabella associazioni......", Posizioni),
        s("Apertura tabella condizioni pagamento......", Pagamenti),
        s("Apertura tabella causali magazzino......", CodMag),
        s("Apertura tabella reparti......", Reparti),
        s("Apertura nominativi agenti......", Agenti),
        s("Apertura tabella divise......", Divise),
        s("Apertura nominativi clienti......", Clienti),
        s("Apertura nominativi fornitori......", Fornitori),
        s("Apertura registro primanota.....", Primanota),
        s("Apertura registro documenti......", Fatture),
        s("Apertura registro provvigioni.....", Provvigioni),
        s("Apertura registro scadenze......", Scadenze),
        s("Apertura tabella lavori......", Lavori),
        s("Apertura anagrafica articoli.....", Articoli),
        s("Apertura calendario promozioni......", Calendario),
        s("Apertura listino vendita articoli......", ListCli),
        s("Apertura listino acquisto articoli......", ListFor),
        s("Apertura condizioni di listino articoli.....", Condizioni),
        s("Apertura distinta base articoli......", Distinta),
        s("Apertura multilivello agenti......", Multilivello),
        s("Apertura modelli documenti......", Modelli),
        s("Apertura movimenti magazzino ......", Magazzino),
    };
}

void TDati::OpenShared(db::Dataset *dataset)
{
    // An open dataset is left alone, along with its current row. This makes the call cheap to
    // repeat before any use, but it does not refresh data: that takes a close and an open.
    if (!dataset->Active()) dataset->Open();
}

void TDati::OpenAllShared()
{
    for (const SharedDataset &entry : StartSequence())
        OpenShared(entry.dataset);
}

// ---------------------------------------------------------------------------------------------
// Transactions and dataset helpers

void TDati::DbCommit(db::Table *table)
{
    // Nothing is written or committed here. The call only checks that the table is open and
    // throws, with the table's name in the message, when it is not.
    if (!table->Active()) throw db::Error(QStringLiteral("Tabella '%1' non aperta").arg(table->TableName()));
}

void TDati::SetOrder(db::Table *table, const QString &indexName)
{
    table->SetIndexName(indexName);
}

void TDati::RefreshQuery(db::Query *query)
{
    // Running the statement again brings in rows changed elsewhere. A query that was closed ends
    // up open, and callers that need the current row must find it again afterwards.
    query->Close();
    query->Open();
}

void TDati::InSystemTransaction(const std::function<void()> &work)
{
    db::Transaction transaction(*Database1);
    work();
    // Reached only if work() returns normally. An exception skips the commit and passes on to the
    // caller, so work() must throw, not just return, to keep its changes from being committed.
    transaction.Commit();
}

// ---------------------------------------------------------------------------------------------
// Counters and document numbering

int TDati::Puntatore(const QString &tipo, const QString &modo)
{
    // Only mode W takes a number. Any other mode returns -1 without touching the server, so
    // callers must not store that result as a counter value.
    if (modo != QLatin1String("W")) return -1;
    // Created outside the loop so that one object follows all the attempts of this call. Inside,
    // each failure would look like the first one and the retries would have no common limit.
    app::Contesa contesa(QStringLiteral("il contatore '%1'").arg(tipo));
    for (;;) {
        try {
            int value = 0;
            // The number is read inside the transaction but returned only after the commit. If the
            // commit itself throws, the value is dropped and the next round asks for a new one, so
            // the caller does not receive a number whose take was not committed.
            InSystemTransaction([&] {
                StoredProc1->Input(0).SetAsString(tipo);
                StoredProc1->Prepare();
                StoredProc1->ExecProc();
                value = StoredProc1->ParamByName(QStringLiteral("VALORE")).AsInteger();
            });
            StoredProc1->Unprepare();
            return value;
        } catch (const db::Error &error) {
            // The statement is released before deciding, so both a new attempt and the caller find
            // the procedure unprepared. When Ancora refuses another attempt, the bare throw passes
            // on the original error with its type intact.
            StoredProc1->Unprepare();
            if (!contesa.Ancora(error)) throw;
        }
    }
}

int TDati::Progressivo(const QString &documento, const QString &serie, const QString &modo)
{
    // Modes other than W go through a select on the same procedure, with the mode passed along,
    // and make a single attempt. A null or non-numeric answer becomes 0 through toInt().
    if (modo != QLatin1String("W"))
        return Database1
            ->SelectValue(QStringLiteral("select distinct valore from progressivo(?, ?, ?)"),
                          {documento, serie, modo})
            .toInt();
    app::Contesa contesa(QStringLiteral("il progressivo '%1'").arg(documento));
    for (;;) {
        try {
            // Unlike Puntatore, this opens no transaction of its own. If the caller has one open
            // on Database1, the number is taken within it and is undone together with the caller's
            // other work on a rollback.
            StoredProc5->Input(0).SetAsString(documento);
            StoredProc5->Input(1).SetAsString(serie);
            StoredProc5->Input(2).SetAsString(modo);
            StoredProc5->Prepare();
            StoredProc5->ExecProc();
            const int value = StoredProc5->ParamByName(QStringLiteral("VALORE")).AsInteger();
            StoredProc5->Unprepare();
            return value;
        } catch (const db::Error &error) {
            StoredProc5->Unprepare();
            // Outside a transaction the statement committed or failed alone, so it can run again;
            // inside a caller's transaction the caller decides.
            if (!contesa.Ancora(error, !Database1->InTransaction())) throw;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Procedure wrappers

void TDati::CorreggiMemo(int posizione)
{
    InSystemTransaction([&] {
        StoredProc12->Input(0).SetAsInteger(posizione);
        StoredProc12->Prepare();
        StoredProc12->ExecProc();
    });
    StoredProc12->Unprepare();
    // Reopening makes Fatture read the rows again after the procedure has run. It also leaves the
    // dataset open if it was closed before, and the current row is not restored.
    Fatture->Close();
    Fatture->Open();
}

void TDati::AggiungiCodice(const QString &idf, int cda, int cdl, double ltm, int frn, const QString &cdv)
{
    InSystemTransaction([&] {
        // The positions follow the list declared in CreateProcedures: IDF, CDA, CDL, LTM, FRN,
        // CDV. The setter must fit each one; only the fourth is a floating-point number.
        StoredProc7->Input(0).SetAsString(idf);
        StoredProc7->Input(1).SetAsInteger(cda);
        StoredProc7->Input(2).SetAsInteger(cdl);
        StoredProc7->Input(3).SetAsFloat(ltm);
        StoredProc7->Input(4).SetAsInteger(frn);
        StoredProc7->Input(5).SetAsString(cdv);
        StoredProc7->Prepare();
        StoredProc7->ExecProc();
    });
    StoredProc7->Unprepare();
}

int TDati::NuovoReparto(const QString &crep, const QString &drep, const QString &srep, const QString &frep,
                        int irep)
{
    InSystemTransaction([&] {
        StoredProc8->Input(0).SetAsString(crep);
        StoredProc8->Input(1).SetAsString(drep);
        StoredProc8->Input(2).SetAsString(srep);
        StoredProc8->Input(3).SetAsString(frep);
        StoredProc8->Input(4).SetAsInteger(irep);
        StoredProc8->Prepare();
        StoredProc8->ExecProc();
    });
    StoredProc8->Unprepare();
    // The output is read after both the commit and Unprepare, so this relies on StoredProc keeping
    // its output values once unprepared. An exception in the transaction leaves before this line,
    // and no code is returned.
    return StoredProc8->ParamByName(QStringLiteral("CODE")).AsInteger();
}

QString TDati::CodiceGruppo(int articolo, const QString &tipo)
{
    // Reads the code into a local before Unprepare, because the same StoredProc9 may run a second
    // time straight after with another kind.
    auto codeOfKind = [this, articolo](const QString &kind) {
        StoredProc9->Input(0).SetAsInteger(articolo);
        StoredProc9->Input(1).SetAsString(kind);
        StoredProc9->Prepare();
        StoredProc9->ExecProc();
        const QString code = StoredProc9->ParamByName(QStringLiteral("ID_FOR")).AsString();
        StoredProc9->Unprepare();
        return code;
    };
    const QString code = codeOfKind(tipo);
    // An article without a code of the requested kind falls back to its standard one. Asking for a
    // kind X that is empty therefore costs two executions, and the result can still be empty when
    // the standard code is missing too.
    return code.isEmpty() ? codeOfKind(QStringLiteral("<Standard>")) : code;
}

bool TDati::EanEsiste(const QString &ean, int codAlt)
{
    StoredProc10->Input(0).SetAsString(ean);
    StoredProc10->Input(1).SetAsInteger(codAlt);
    StoredProc10->Prepare();
    StoredProc10->ExecProc();
    // The procedure answers with a letter: S means the code exists, and anything else counts as
    // no.
    const bool exists = StoredProc10->ParamByName(QStringLiteral("CE")).AsString() == QLatin1String("S");
    StoredProc10->Unprepare();
    return exists;
}

QColor TDati::ColoreSegno(int codMas, const QString &segno)
{
    OpenShared(Mastri);
    // Trimmed because a fixed-length column comes back padded with blanks, which would make the
    // comparison below fail.
    const QString tipo =
        Mastri->Lookup(QStringLiteral("COD_MAS"), codMas, QStringLiteral("TIPO")).toString().trimmed();
    // D expects Economico, and every other sign expects Patrimoniale. A match gives maroon: a
    // group of type Economico is maroon with D and navy with A.
    const QString expected =
        segno == QLatin1String("D") ? QStringLiteral("Economico") : QStringLiteral("Patrimoniale");
    // A group missing from MASTRI has no type, so it never matches: navy.
    return tipo == expected ? QColor(0x80, 0, 0) : QColor(0, 0, 0x80);
}

// ---------------------------------------------------------------------------------------------
// Dataset events

void TDati::PrimanotaBeforePost(db::Dataset &ds)
{
    db::Field &dare = ds.FieldByName(QStringLiteral("DARE"));
    db::Field &avere = ds.FieldByName(QStringLiteral("AVERE"));
    // Both sides are cleared first because the row may be an edited one. With IMPORTO 100 and
    // SEGNO changed from A to D, AVERE goes back to 0 and DARE becomes 100; without the reset the
    // amount would stand on both sides.
    dare.SetAsFloat(0);
    avere.SetAsFloat(0);
    // Carried over as a raw value, with no conversion to a floating-point number on the way.
    // Whatever the user typed in DARE or AVERE is overwritten at each post: IMPORTO and SEGNO
    // decide.
    const QVariant importo = ds.FieldByName(QStringLiteral("IMPORTO")).Value();
    if (ds.FieldByName(QStringLiteral("SEGNO")).AsString() == QLatin1String("A"))
        avere.SetValue(importo);
    else
        dare.SetValue(importo);
}

void TDati::FattureNewRecord(db::Dataset &ds)
{
    // The payment amounts start at zero instead of null, since in SQL a sum of columns with one
    // null among them is null as a whole.
    for (const char *name : {"CONTANTI", "BANCOMAT", "ASSEGNI", "CARTECREDITO", "FINANZIAMENTI",
                             "UTILIZZOCREDITI", "UTILIZZOBUONI", "SOSPESO"})
        ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
}

void TDati::ListCliNewRecord(db::Dataset &ds)
{
    // The default currency comes from the settings, so their table must be open before the value
    // is asked for.
    OpenShared(Puntatori);
    ds.FieldByName(QStringLiteral("DIVISA")).SetValue(app::SettingValue(QStringLiteral("DIVISA")));
    // This and COD_PER are parts of the ListCli index and get a value here. COD_ART and LISTINO,
    // also in the index and required, are left for the caller to fill before posting.
    ds.FieldByName(QStringLiteral("ID_FOR")).SetAsString(QStringLiteral(""));
    ds.FieldByName(QStringLiteral("NXM")).SetAsFloat(1);
    for (const char *name : {"SCONTO1", "SCONTO2", "QNTOMAGGIO", "VALOREIC", "VALOREIE"})
        ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("TABELLA")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("COD_PER")).SetAsInteger(0);
}

void TDati::ListForNewRecord(db::Dataset &ds)
{
    for (const char *name : {"SCONTO1", "SCONTO2", "QNTOMAGGIO", "SCONTOSOLDIIC", "SCONTOSOLDIIE", "SPESE",
                             "PREZZOPOS", "PREZZOIC", "PREZZOIE"})
        ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    // The minimum lot starts at 1, while the discounts, expenses and prices above start at 0.
    ds.FieldByName(QStringLiteral("LOTTOMIN")).SetAsFloat(1);
}

void TDati::MultilivelloLivelloValidate(db::Field &, const QVariant &newValue)
{
    // An empty level passes here; the field is declared required, so its absence is a matter for
    // that rule and not for the ceiling.
    if (newValue.isNull()) return;
    OpenShared(Puntatori);
    const int massimo = app::SettingInteger(QStringLiteral("LIVELLI"));
    // The ceiling itself is accepted: with LIVELLI at 3, level 3 passes and 4 throws. The lower
    // bound is not checked here, since the field's range already starts at 1.
    if (newValue.toInt() > massimo) throw db::Error(kLivelloTroppoAlto);
}

void TDati::DatabaseCalcFields(db::Dataset &ds)
{
    QString text = ds.FieldByName(QStringLiteral("Database")).AsString();
    // The default company is marked in its text: a company named Alfa reads "Alfa
    // (Predefinito)", any other just its name. Since this text is for display, a company should be
    // located by its own columns.
    if (ds.FieldByName(QStringLiteral("Predefinito")).AsBoolean()) text += QStringLiteral("   (Predefinito)");
    ds.FieldByName(QStringLiteral("Descrizione")).SetAsString(text);
}
