/*
 * Runs the article picker's searches over three queries and remembers which row was picked.
 * Ricerca rewrites single lines of each query's SQL by position, binds the text through Imposta
 * and opens the list that suits the chosen field. When the articles give nothing it can fall back
 * on the supplier catalogue in Query2. GrigliaRisultato then says which list holds the result, and
 * the Scegli methods turn its current row into CodArtScelto and CodAltScelto. The line positions
 * laid down in the constructor must stay as they are, because the later rewriting relies on them.
 */
#include "masterdata/RArticoliRicerca.h"

#include "masterdata/ImportaArticolo.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QPointer>
#include <QSqlQuery>

namespace masterdata {

// A const at namespace scope is normally private to its file; the extern declarations in the
// included header are what make these two messages visible to other code.
const QString kNessunValore = QStringLiteral("Non è stato immesso nessun valore da cercare!");
const QString kNessunCampo = QStringLiteral("Scegliere il \"Campo di ricerca\" in cui cercare il valore.");

namespace {

// What the suppliers were when the shared list was last read here: the sum of the change
// counts the company keeps for them (VERSIONEFORNITORI). It grows when a change to a supplier
// commits, on this workstation or another, and reading it costs a few rows, not the table.
struct StatoFornitori {
    // Becomes null by itself when the list is destroyed, so a new list that happens to get the
    // same address is not mistaken for the one already read.
    QPointer<db::Query> lista;
    QVariant marca;
};

StatoFornitori &UltimiFornitori()
{
    // Created at the first call and kept for the life of the program, so all searches share one
    // memory of the suppliers.
    static StatoFornitori stato;
    return stato;
}

QVariant MarcaFornitori(db::Database &database)
{
    // An aggregate without grouping returns one row even over an empty table, where the sum is
    // null.
    QSqlQuery marca = database.Run(QStringLiteral("SELECT SUM(MODIFICHE) FROM VERSIONEFORNITORI"));
    const QVariant valore = db::Avanti(marca) ? marca.value(0) : QVariant();
    // The value has been copied out above, so the statement can be closed here instead of staying
    // open on the connection.
    marca.finish();
    return valore;
}

// The same condition in two spellings: with the alias for the join in Query1, bare for the single
// table in Query3. A null counts as not obsolete. Both end in "and", so another condition must
// follow.
const QString kObsoletiA = QStringLiteral("(a.obsoleto='N' or a.obsoleto is null) and ");
const QString kObsoleti = QStringLiteral("(obsoleto='N' or obsoleto is null) and ");

bool Preferito(const char *colonna)
{
    // A preference reads as off while the preferences are missing or closed, so the callers need
    // no check of their own.
    return Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           Dati->Preferiti->FieldByName(QLatin1String(colonna)).AsBoolean();
}

bool HaJolly(const QString &testo)
{
    // An underscore that belongs to a code counts as a wildcard too: "AB_1" goes through LIKE and
    // also finds "ABX1".
    return testo.contains(QLatin1Char('%')) || testo.contains(QLatin1Char('_'));
}

// A prefix of the text: STARTING WITH reads the index; a text with the user's own wildcards
// keeps them through LIKE.
QString Prefisso(const QString &colonna)
{
    return colonna + QStringLiteral(" starting with :Testo");
}

QString PrefissoJolly(const QString &colonna)
{
    return colonna + QStringLiteral(" like :Testo");
}

// The value bound to :Testo for a prefix or a containment.
QString ValorePrefisso(const QString &testo)
{
    // Must take the same branch as CondPrefisso. "AB" is bound as it is for STARTING WITH; "A%B"
    // is bound as "A%B%" for LIKE, so that it still matches as a prefix. STARTING WITH would
    // compare a percent sign literally.
    return HaJolly(testo) ? testo + QLatin1Char('%') : testo;
}

QString ValoreContiene(const QString &testo)
{
    // "AB" becomes "%AB%". Wildcards typed inside the text stay active, since the conditions from
    // CondContiene use LIKE.
    return QLatin1Char('%') + testo + QLatin1Char('%');
}

QString CondPrefisso(const QString &colonna, const QString &testo)
{
    // Chooses the operator from the text alone, so the value bound later must come from
    // ValorePrefisso with that same text.
    return HaJolly(testo) ? PrefissoJolly(colonna) : Prefisso(colonna);
}

QString CondContiene(const QString &colonna)
{
    // The column may also be a parenthesised concatenation of several columns, as the extended
    // searches pass it.
    return colonna + QStringLiteral(" like :Testo");
}

void Imposta(db::Query *query, const QVariant &testo, int reparto)
{
    // Parameters are matched by name and those a statement lacks are skipped, so one call serves
    // the different queries. It is called after the SQL lines are rewritten, once the statement
    // has its final parameters.
    for (db::Param &param : query->Params()) {
        if (param.Name().compare(QStringLiteral("Testo"), Qt::CaseInsensitive) == 0) param.SetValue(testo);
        if (param.Name().compare(QStringLiteral("Reparto"), Qt::CaseInsensitive) == 0)
            param.SetAsInteger(reparto);
        if (param.Name().compare(QStringLiteral("MagRif"), Qt::CaseInsensitive) == 0)
            param.SetAsInteger(app::SettingInteger(QStringLiteral("MagRif")));
    }
}

// Scegli1 reads cod_art and cod_alt from these columns, and the lookup fields of Query1 use
// cod_imb, cod_mis and cod_for as keys, so none of them can be dropped.
const QString kColonneQuery1 = QStringLiteral(
    "select a.cod_art,a.cod_rep,a.descriz,a.descriz2,a.confezione,a.id_art,a.formato,a.scortamin,a.cod_imb,"
    "a.cod_mis,a.elabora,a.ult_var,l.id_for,l.cod_for,l.cod_alt,l.ultvar,l.eliminato,a.blindato,l.dataval,"
    "a.posizione,l.tipocodice");
// No code row is joined here, which is why Scegli3 has to find the cod_alt of the article itself.
const QString kColonneQuery3 = QStringLiteral(
    "select cod_art,id_art,descriz,descriz2,elabora,blindato,posizione,formato,scortamin,confezione,ult_var,"
    "cod_rep,cod_imb,cod_mis");

// The stock of the row's article, read by the same statement as the rows: over every deposit, or
// in the reference deposit (:MagRif) when the settings count the stock there; none while the
// profile hides the stock.
QString ColonnaGiacenza(const QString &articolo)
{
    // A constant zero keeps the column and its floating-point type in the result, so the row has
    // the same shape whether or not the stock is hidden.
    if (app::CurrentSession().flags.bloccoMag)
        return QStringLiteral(",cast(0 as double precision) as giacenza");
    // The sum over no rows is null; coalesce turns it into 0 for an article without stock rows.
    QString sql =
        QStringLiteral(",(select coalesce(sum(g.giacenza),0) from giacenze g where g.codicearticolo=") +
        articolo;
    // Adds a parameter to the column list, so Imposta must run before the query is opened even
    // when no text is bound.
    if (app::SettingYes(QStringLiteral("GiacenzaUnita"))) sql += QStringLiteral(" and g.deposito=:MagRif");
    return sql + QStringLiteral(") as giacenza");
}

bool UnaSolaRiga(db::Dataset &lista)
{
    // Steps over at most one row instead of counting the list, which may be long. An empty list
    // gives false; otherwise the cursor ends on the first row, ready to be chosen.
    lista.First();
    if (lista.Eof()) return false;
    lista.Next();
    const bool una = lista.Eof();
    lista.First();
    return una;
}

// The setting as a date: Italian or ISO form; an invalid date for any other text.
QDate DataSetting(const QString &testo)
{
    const QString t = testo.trimmed();
    // The first form that fits wins. With slashes or dots the day comes first, so "05/03/2024" is
    // 5 March.
    for (const char *formato : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate data = QDate::fromString(t, QLatin1String(formato));
        if (data.isValid()) return data;
    }
    return {};
}

} // namespace

void AggiornaFornitori()
{
    db::Query *fornitori = Dati->Fornitori;
    StatoFornitori &stato = UltimiFornitori();
    // Read before the list, so that a change landing in between reads the list again next time.
    const QVariant marca = MarcaFornitori(*fornitori->GetDatabase());
    // The first call always reads, because the remembered list is still null.
    if (!fornitori->Active() || stato.lista != fornitori || stato.marca != marca) {
        TDati::RefreshQuery(fornitori);
        // Stored only once the refresh has returned: if it throws, the old mark stays and the next
        // call tries again.
        stato.lista = fornitori;
        stato.marca = marca;
    }
    // Every row in memory: the searches look up each row's supplier by its key, which a list
    // still partly read would ask the server for, once per supplier and search. Nothing to read
    // when the list is whole already.
    fornitori->RecordCount();
}

RicercaArticoli *RicercaAperta = nullptr;

RicercaArticoli::RicercaArticoli(QObject *parent) : QObject(parent)
{
    // The newest search takes the pointer over from an older one that may still exist.
    RicercaAperta = this;
    Query1 = new db::Query(Dati->Database2, this);
    // Each entry is a line that is later replaced by its index: 0 the columns, 1 the tables, 2 the
    // condition, 3 the order. A line inserted here would shift the targets of SetSQLLine.
    Query1->SetSQL(QStringList{
        QStringLiteral(
            "select a.cod_art,a.cod_rep,a.descriz,a.descriz2,a.confezione,a.id_art,a.formato,a.scortamin,"
            "a.cod_imb,a.cod_mis,a.elabora,a.ult_var,l.id_for,l.cod_for,l.cod_alt,l.ultvar,l.eliminato,"
            "a.blindato,l.dataval,a.posizione,l.tipocodice"),
        QStringLiteral("from listfor l,articoli a"), QStringLiteral("where a.cod_art=l.cod_art"),
        QStringLiteral("order by id_for"), QString()});
    // The catalogue is read through another database object than the articles, so Scegli2 matches
    // its rows to LISTFOR with a separate query.
    Query2 = new db::Query(Dati->Database4, this);
    Query2->SetSQL(QStringList{QStringLiteral("select * from prodotti"), QStringLiteral("order by codice")});
    Query3 = new db::Query(Dati->Database2, this);
    Query3->SetSQL(QStringList{kColonneQuery3, QStringLiteral("from articoli"),
                               QStringLiteral("where id_art starting with ''"),
                               QStringLiteral("order by id_art")});
    DeclareFields();
}

RicercaArticoli::~RicercaArticoli()
{
    // A newer search may have taken the pointer meanwhile; it must not be cleared on its behalf.
    if (RicercaAperta == this) RicercaAperta = nullptr;
}

void RicercaArticoli::DeclareFields()
{
    using db::FieldType;
    // The lookup fields below read these shared lists, so they are opened first.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Fornitori), static_cast<db::Dataset *>(Dati->Imballi),
          static_cast<db::Dataset *>(Dati->Misure)})
        TDati::OpenShared(shared);
    Query1->AddLookupField(QStringLiteral("IMBALLO"), FieldType::String, 10, Dati->Imballi,
                           QStringLiteral("COD_IMB"), QStringLiteral("COD_IMB"), QStringLiteral("ID_IMB"));
    Query1->AddLookupField(QStringLiteral("UNITA"), FieldType::String, 10, Dati->Misure,
                           QStringLiteral("COD_MIS"), QStringLiteral("COD_MIS"), QStringLiteral("ID_MIS"));
    // The row's COD_FOR is looked up as COD_CLI in the suppliers, and the field shows the
    // NOMINATIVO found there.
    Query1->AddLookupField(QStringLiteral("FORNITORE"), FieldType::String, 50, Dati->Fornitori,
                           QStringLiteral("COD_FOR"), QStringLiteral("COD_CLI"),
                           QStringLiteral("NOMINATIVO"));
    // A catalogue row knows its supplier by IDVENDOR, matched with ID_CLI. The same key gives two
    // fields, the name here and the numeric COD_CLI below. FORNITORE is therefore a number in
    // Query2, where Scegli2 needs it, but a name in Query1.
    Query2->AddLookupField(QStringLiteral("FORNITRICE"), FieldType::String, 50, Dati->Fornitori,
                           QStringLiteral("IDVENDOR"), QStringLiteral("ID_CLI"),
                           QStringLiteral("NOMINATIVO"));
    Query2->AddLookupField(QStringLiteral("FORNITORE"), FieldType::Integer, 0, Dati->Fornitori,
                           QStringLiteral("IDVENDOR"), QStringLiteral("ID_CLI"), QStringLiteral("COD_CLI"));
    // The prices of a catalogue row as the workstation enters them.
    for (const char *campo :
         {"PREZZOA", "PREZZOO", "COSTO", "SC1COS", "SC2COS", "PREZZOP", "PREZZOT", "PREZZOL", "SC1L", "SC2L"})
        Query2->AddCalcField(QLatin1String(campo), FieldType::Float);
    Query2->AddCalcField(QStringLiteral("BLINDATO"), FieldType::Boolean);
    Query2->AddCalcField(QStringLiteral("ULT_LIST"), FieldType::DateTime);
    // The two settings are read at each calculation, so a change made after construction counts
    // for rows worked out later. Capturing this is sound because the query is its child.
    Query2->OnCalcFields = [this](db::Dataset &ds) { CalcolaCatalogo(ds, AliquotaStandard, MostraPrezzi); };
}

QString RicercaArticoli::Base(const Criteri &criteri) const
{
    // The join condition is always present, so a caller can append " and " and its own condition.
    // With default criteria the result is "where (a.obsoleto='N' or a.obsoleto is null) and
    // a.cod_art=l.cod_art".
    QString base = QStringLiteral("where ");
    if (!criteri.obsoleti) base += kObsoletiA;
    base += QStringLiteral("a.cod_art=l.cod_art");
    // The value comes later, from the reparto that Ricerca passes to Imposta.
    if (criteri.estrazione) base += QStringLiteral(" and a.cod_rep=:Reparto");
    return base;
}

void RicercaArticoli::ImpostaReparto(bool estrazione, int reparto)
{
    // Replaces the whole condition, including the text and the obsolete filter of an earlier
    // search, and does not open the list.
    Query1->SetSQLLine(2, estrazione ? QStringLiteral("where a.cod_art=l.cod_art and a.cod_rep=:Reparto")
                                     : QStringLiteral("where a.cod_art=l.cod_art"));
    Imposta(Query1, QVariant(), reparto);
}

void RicercaArticoli::Catalogo(const QString &where, const QVariant &valore, bool filtroObsoleti)
{
    if (!where.isEmpty()) Query2->SetSQLLine(1, where);
    // All three lists are closed before the catalogue opens, so an earlier article result cannot
    // be taken for the current one by ElencoArticoli.
    Query1->Close();
    Query3->Close();
    Query2->Close();
    Imposta(Query2, valore, 0);
    if (filtroObsoleti) {
        const QString setting = app::Setting(QStringLiteral("DataObsoleti"));
        // The setting is read as a date; text that is no date sets no filter.
        const QDate limite = DataSetting(setting);
        if (limite.isValid()) {
            // The date is captured by value because the filter runs after this method has
            // returned. A row last changed on the limit day itself is kept.
            Query2->Filter = [limite](db::Dataset &ds) {
                return ds.FieldByName(QStringLiteral("ULT_VAR")).AsDate() >= limite;
            };
            Query2->SetFiltered(app::SettingYes(QStringLiteral("VISUALIZZAOBSOLETI")));
        }
    }
    Query2->Open();
    // Set after the opening, so a query that fails leaves the number as it was.
    GrigliaRisultato = 2;
    // The row count is tested only when the preference is off. A single row lowers the flag; no
    // search raises it again.
    if (!Preferito("RicercaVeloce") && UnaSolaRiga(*Query2)) SceltaManuale = false;
}

void RicercaArticoli::ApplicaUnaRiga(db::Dataset &lista)
{
    if (!Preferito("RicercaVeloce") && UnaSolaRiga(lista)) SceltaManuale = false;
}

// Takes one of three paths: catalogue fields go straight to Query2, the compact search uses the
// join in Query1, and the plain one starts with Query3. The last two try other columns for an
// article code, then the catalogue, unless the RicercaSupporto preference keeps them to the
// articles.
void RicercaArticoli::Ricerca(const Criteri &criteri)
{
    AggiornaFornitori();
    Query1->Close();
    Query3->Close();
    // Rebuilt at each search, since the stock column depends on the session flag and on a setting.
    // Query3 gives its table no alias, hence the full name in the line below.
    Query1->SetSQLLine(0, kColonneQuery1 + ColonnaGiacenza(QStringLiteral("a.cod_art")));
    Query3->SetSQLLine(0, kColonneQuery3 + ColonnaGiacenza(QStringLiteral("articoli.cod_art")));
    const QString t = criteri.testo;
    // The position in the enum drives the tests below and the index into kColonne, so reordering
    // CampoRicerca would change what is searched.
    const int f = int(criteri.campo);
    const bool avanzata = Preferito("DescrizioneAvanzata");

    // Catalogue fields.
    if (f >= 4 && f <= 6) {
        if (f == 4)
            Catalogo(QStringLiteral("where ") + CondPrefisso(QStringLiteral("codice"), t), ValorePrefisso(t),
                     true);
        else if (f == 5)
            Catalogo(QStringLiteral("where ") + CondContiene(QStringLiteral("descrizione")),
                     ValoreContiene(t), true);
        else
            Catalogo(QStringLiteral("where ") +
                         CondContiene(QStringLiteral("(codice||descrizione||desc_interna)")),
                     ValoreContiene(t), true);
        return;
    }

    const QString base = Base(criteri);
    // Prepared for a search by code; the plain search by description replaces this line and its
    // value further down.
    Query3->SetSQLLine(2, QStringLiteral("where ") + (criteri.obsoleti ? QString() : kObsoleti) +
                              CondPrefisso(QStringLiteral("id_art"), t));
    QVariant valore3 = ValorePrefisso(t);

    // Indexed by the enum's position. The blanks are the catalogue fields 4 to 6, which have
    // already returned.
    static const char *const kColonne[] = {
        "id_art", "descriz", "id_for", "(id_art||descriz2||descriz||id_for)", "", "", "", "marca"};
    CampoRicercaSql = QLatin1String(kColonne[f]);
    // Field 3 is a concatenation and field 7 gives rows that all share one value, so neither is a
    // useful order; both sort by description.
    Query1->SetSQLLine(3, f == 3 || f == 7 ? QStringLiteral("order by descriz")
                                           : QStringLiteral("order by ") + CampoRicercaSql);
    QString condizione;
    QVariant valore1;
    switch (criteri.campo) {
    case CampoRicerca::Descrizione:
        condizione = avanzata ? CondContiene(CampoRicercaSql) : CondPrefisso(CampoRicercaSql, t);
        valore1 = avanzata ? ValoreContiene(t) : ValorePrefisso(t);
        break;
    case CampoRicerca::CodiceArticolo:
    case CampoRicerca::CodiceProdotto:
        condizione = CondPrefisso(CampoRicercaSql, t);
        valore1 = ValorePrefisso(t);
        break;
    case CampoRicerca::Marca:
        // An exact comparison: wildcards have no effect here and the text is bound as typed.
        condizione = CampoRicercaSql + QStringLiteral("=:Testo");
        valore1 = t;
        break;
    default: // Descrizione Estesa
        if (t.left(3).toUpper() != QStringLiteral("PLU")) {
            // The text may be longer than a code or a second description (a stock line's free
            // text is searched this way): the server would take each parameter as wide as its
            // column and refuse the text, so it is given its own width.
            condizione = QStringLiteral("((id_art||descriz) like cast(:Testo as varchar(100)) or "
                                        "(id_for like cast(:Testo as varchar(100))) or "
                                        "(descriz2 like cast(:Testo as varchar(100))))");
            valore1 = ValoreContiene(t);
        } else {
            // "plu123" is recognised whatever its case and bound as "123", compared with codes of
            // type PLU only.
            condizione = QStringLiteral("l.id_for=:Testo and l.tipocodice='PLU'");
            valore1 = t.toUpper().remove(QStringLiteral("PLU"));
        }
        break;
    }
    // The alternatives of the extended search are wrapped in parentheses of their own; otherwise
    // this "and" would bind to the first one alone and the others would escape the join.
    Query1->SetSQLLine(2, base + QStringLiteral(" and ") + condizione);
    Imposta(Query1, valore1, criteri.reparto);

    // Fields from 2 on force the joined list, since the plain path below handles only code and
    // description.
    const bool compatta = Preferito("CompattaRicerca") || f >= 2;
    const bool supporto = Preferito("RicercaSupporto");
    // Repeats the search on another column of the join, always as a prefix. The base condition is
    // kept, so the department and obsolete limits still apply; the order line is not touched.
    const auto ritenta = [&](const char *colonna) {
        CampoRicercaSql = QLatin1String(colonna);
        Query1->Close();
        Query1->SetSQLLine(2, base + QStringLiteral(" and ") + CondPrefisso(CampoRicercaSql, t));
        Imposta(Query1, ValorePrefisso(t), criteri.reparto);
        Query1->Open();
    };

    if (compatta) {
        Query2->Close();
        Query3->Close();
        Query1->Close();
        Query1->Open();
        // A text that is no article code is tried as a supplier's code, and then as id_web if that
        // setting is on, before the catalogue is considered.
        if (f == 0 && Query1->IsEmpty()) {
            ritenta("id_for");
            if (Query1->IsEmpty() && app::SettingYes(QStringLiteral("GestioneCommercio"))) ritenta("id_web");
        }
        if (Query1->IsEmpty() && !supporto) {
            switch (criteri.campo) {
            case CampoRicerca::CodiceArticolo:
            case CampoRicerca::CodiceProdotto:
                Catalogo(QStringLiteral("where ") + CondPrefisso(QStringLiteral("codice"), t),
                         ValorePrefisso(t), true);
                break;
            case CampoRicerca::Descrizione:
                Catalogo(QStringLiteral("where ") + (avanzata
                                                         ? CondContiene(QStringLiteral("descrizione"))
                                                         : CondPrefisso(QStringLiteral("descrizione"), t)),
                         avanzata ? ValoreContiene(t) : ValorePrefisso(t), true);
                break;
            case CampoRicerca::DescrizioneEstesa:
                Catalogo(QStringLiteral("where ") +
                             CondContiene(QStringLiteral("(codice||descrizione||desc_interna)")),
                         ValoreContiene(t), true);
                break;
            default: // "Marca": the catalogue's line stays as the last search left it
                Catalogo(QString(), t, true);
                break;
            }
            return;
        }
        // Reached with an empty list too, when the RicercaSupporto preference forbids the
        // catalogue; an empty list leaves SceltaManuale alone.
        GrigliaRisultato = 1;
        ApplicaUnaRiga(*Query1);
        return;
    }

    // Plain search: articles alone, by code or description.
    if (criteri.campo == CampoRicerca::Descrizione) {
        Query3->SetSQLLine(2, QStringLiteral("where ") + (criteri.obsoleti ? QString() : kObsoleti) +
                                  (avanzata ? CondContiene(QStringLiteral("descriz"))
                                            : CondPrefisso(QStringLiteral("descriz"), t)));
        // Condition and value change together: a containment needs the percent signs that a prefix
        // must not have.
        valore3 = avanzata ? ValoreContiene(t) : ValorePrefisso(t);
    }
    Query2->Close();
    Query1->Close();
    Query3->Close();
    Query3->SetSQLLine(3, criteri.ordinePerDescrizione ? QStringLiteral("order by descriz")
                                                       : QStringLiteral("order by id_Art"));
    // Query3 has no department parameter, hence the 0; the text and, if present, the reference
    // deposit are bound.
    Imposta(Query3, valore3, 0);
    Query3->Open();
    // Follows the list that ran last, so that the checks below hold for Query3 and for the retry
    // on Query1 alike.
    db::Dataset *ultima = Query3;
    if (f == 0 && Query3->IsEmpty()) {
        ritenta("id_for");
        ultima = Query1;
    }
    if (ultima->IsEmpty() && !supporto) {
        // Here the catalogue's obsolete filter stays as an earlier search left it.
        if (f == 0)
            Catalogo(QStringLiteral("where ") + CondPrefisso(QStringLiteral("codice"), t), ValorePrefisso(t),
                     false);
        else
            Catalogo(QStringLiteral("where ") + (avanzata ? CondContiene(QStringLiteral("descrizione"))
                                                          : CondPrefisso(QStringLiteral("descrizione"), t)),
                     avanzata ? ValoreContiene(t) : ValorePrefisso(t), false);
        return;
    }
    GrigliaRisultato = ultima == Query3 ? 3 : 1;
    ApplicaUnaRiga(*ultima);
}

db::Query *RicercaArticoli::Risultato() const
{
    switch (GrigliaRisultato) {
    case 1:
        return Query1;
    case 2:
        return Query2;
    case 3:
        return Query3;
    default:
        return nullptr;
    }
}

db::Query *RicercaArticoli::ElencoArticoli() const
{
    // After a catalogue result both are closed and the answer is null.
    if (Query3->Active()) return Query3;
    if (Query1->Active()) return Query1;
    return nullptr;
}

void RicercaArticoli::Scegli1()
{
    // With no row to take, the previous choice stays as it was.
    if (!Query1->Active() || Query1->IsEmpty()) return;
    CodArtScelto = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    CodAltScelto = Query1->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
}

void RicercaArticoli::Scegli3()
{
    if (!Query3->Active() || Query3->IsEmpty()) return;
    CodArtScelto = Query3->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    // The article may have several code rows, and the lowest Cod_Alt is taken. Without any, the
    // minimum is null and becomes 0.
    CodAltScelto = Dati->Database2
                       ->SelectValue(QStringLiteral("SELECT MIN(Cod_Alt) FROM LISTFOR WHERE Cod_Art = ?"),
                                     {CodArtScelto})
                       .toInt();
}

bool RicercaArticoli::Scegli2()
{
    if (!Query2->Active() || Query2->IsEmpty()) return false;
    const QString codice = Query2->FieldByName(QStringLiteral("CODICE")).AsString();
    if (codice.isEmpty()) return false;
    // The numeric COD_CLI found through the lookup. If it is null the query below finds nothing,
    // because an SQL comparison with null is never true.
    const QVariant fornitore = Query2->FieldByName(QStringLiteral("FORNITORE")).Value();
    QSqlQuery riga = Dati->Database2->Run(
        QStringLiteral("SELECT FIRST 1 Cod_Art, Cod_Alt FROM LISTFOR WHERE Id_For = ? AND Cod_For = ?"),
        {codice, fornitore});
    // Both members are written only after a row is found, so a false result leaves the earlier
    // choice intact.
    if (!db::Avanti(riga)) return false;
    CodArtScelto = riga.value(0).toInt();
    CodAltScelto = riga.value(1).toInt();
    return true;
}

} // namespace masterdata
