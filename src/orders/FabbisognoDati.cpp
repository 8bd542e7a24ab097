/*
 * Works out which articles to buy and acts on the result: it merges sales commitments, late
 * supplier orders, reorder levels and adoption forecasts into one row per article, turns that list
 * into supplier orders, and deletes internal requests and unfulfilled order lines. The Condizione
 * builders return a where clause with its bound values, which the queries append to a fixed
 * select. Ricerca reads the main database and replaces the local Fabbisogno table;
 * GeneraOrdiniLibri later reads that table, so it depends on a finished Ricerca and on the
 * generation count that belongs to that list. Document numbers and keys come from a third
 * connection that commits on its own, so they need an explicit return when the main transaction
 * fails.
 */
#include "orders/FabbisognoDati.h"

#include "app/Calcoli.h"
#include "app/Cancellazioni.h"
#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Contatori.h"
#include "orders/StatoOrdine.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace orders {

namespace {

QString Testo(const QVariant &v)
{
    // A byte array is decoded explicitly as UTF-8; other values go through the ordinary string
    // conversion, which gives an empty string for null.
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Gives midnight of the day, the form in which document dates are stored, so equality and
// inclusive bounds on DATADOC work when this value is bound.
QVariant Giorno(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A null reorder level counts as 1, while an explicit 0 stays 0. An article with no level, no
// stock and nothing on order therefore needs 1 copy in the reorder pass.
double Scorta(const QVariant &scortaMin)
{
    return scortaMin.isNull() ? 1.0 : scortaMin.toDouble();
}

// One row of the list being computed.
struct Riga {
    int codice = 0;
    QString idArt, descrizione;
    // These start at zero because a row may be created by one source and completed by another: a
    // late order alone, for instance, leaves richiesta and fabbisogno at 0.
    double richiesta = 0, giacenza = 0, ordinato = 0, fabbisogno = 0, ritardo = 0;
    // A variant, so that null can be stored: the reorder and adoption passes keep the article's
    // raw level, the other two store the value with Scorta's default applied.
    QVariant scorta;
};

// Stock and quantity on order, read once per article as TDati::Giacenza and TDati::Ordinato
// give them, through statements prepared once on the main connection.
class Quantita {
public:
    explicit Quantita(TDati &dati)
        : m_dati(dati), m_bloccoMag(app::CurrentSession().flags.bloccoMag),
          m_perDeposito(app::SettingYes(QStringLiteral("GiacenzaUnita"))),
          m_giacenza(dati.Database2->Prepare(QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"))),
          m_ordinato(dati.Database2->Prepare(QStringLiteral("EXECUTE PROCEDURE ORDINATO(?)")))
    {
    }
    // The first request for an article runs both reads and stores the pair; later requests come
    // from m_letti. An article found in several sources is thus measured once, and its passes all
    // subtract the same stock and the same quantity on order.
    std::pair<double, double> Di(int articolo)
    {
        auto it = m_letti.constFind(articolo);
        if (it == m_letti.constEnd()) it = m_letti.insert(articolo, {Giacenza(articolo), Ordinato(articolo)});
        return it.value();
    }

private:
    // With bloccoMag set, stock counts as 0 and needs are not reduced by it. With GiacenzaUnita
    // on, the figure comes from TDati::Giacenza; otherwise the prepared procedure is used, and no
    // returned row means 0.
    double Giacenza(int articolo)
    {
        if (m_bloccoMag) return 0;
        if (m_perDeposito) return m_dati.Giacenza(articolo);
        db::Exec(m_giacenza, {articolo});
        const double g = db::Avanti(m_giacenza) ? m_giacenza.value(0).toDouble() : 0;
        // Closes the result so that the same prepared statement can be executed again for the next
        // article.
        m_giacenza.finish();
        return app::RoundStock(g);
    }
    double Ordinato(int articolo)
    {
        db::Exec(m_ordinato, {articolo});
        const double o = db::Avanti(m_ordinato) ? m_ordinato.value(0).toDouble() : 0;
        m_ordinato.finish();
        return o;
    }

    TDati &m_dati;
    // Read once in the constructor, so a setting changed during a computation cannot make some
    // articles be counted one way and some another.
    bool m_bloccoMag, m_perDeposito;
    QSqlQuery m_giacenza, m_ordinato;
    QHash<int, std::pair<double, double>> m_letti;
};

// Removes one stock line and, when its document has no line left, the document's header,
// journal line and registration; in a transaction of its own.
void TogliRigaUnaVolta(db::Database &main, int seriemag, int serieprima, const QString &mancante,
                       const std::function<void(db::Database &)> &prima)
{
    db::OwnTransaction transazione(main);
    TieniDocumento(main, serieprima);
    // Runs inside the same transaction and before the delete, so whatever it writes is committed
    // together with the removal or not at all.
    if (prima) prima(main);
    // No row deleted means the line is already gone. The exception leaves before Commit, so the
    // work done by prima is not kept either.
    if (main.ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO WHERE SERIEMAG = ?"), {seriemag}) == 0)
        throw std::runtime_error(mancante.toStdString());
    // Counted after the delete and in the same transaction, so the removed line is no longer
    // included. For a document with two lines, the first removal finds 1 and keeps the header; the
    // second finds 0 and removes the document.
    if (main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {serieprima})
            .toInt() == 0) {
        // Must be read before the PRIMANOTA row is deleted below, because that row is where the
        // link to REGISTRO is taken from. When it is null, REGISTRO is left untouched.
        const QVariant protocollo = main.SelectValue(
            QStringLiteral("SELECT PROTOCOLLO FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {serieprima});
        app::cancellazioni::PrimaDiEliminare(main, QStringLiteral("FATTURE"), serieprima);
        main.ExecSQL(QStringLiteral("DELETE FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima});
        main.ExecSQL(QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {serieprima});
        if (!protocollo.isNull())
            main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo});
    }
    transazione.Commit();
}

// Runs again while another workstation changes the same document (app::Contesa).
void TogliRiga(db::Database &main, int seriemag, int serieprima, const QString &mancante,
               const std::function<void(db::Database &)> &prima = {})
{
    // Created outside the loop so that one object sees the successive failures and decides whether
    // to go on.
    app::Contesa contesa(QStringLiteral("il documento"));
    for (;;) {
        try {
            // Each attempt is a complete new transaction and calls prima again, so prima must be
            // repeatable after a rollback. A missing line raises a plain runtime_error, which the
            // db::Error handler does not catch, and so ends the loop at once.
            TogliRigaUnaVolta(main, seriemag, serieprima, mancante, prima);
            return;
        } catch (const db::Error &errore) {
            if (!contesa.Ancora(errore)) throw;
        }
    }
}

} // namespace

// The text relies on the aliases a, f, m and c, which the select in front must declare. Values are
// appended in the order their markers appear: customer 7 with a period gives 7, first day, last
// day. A new filter must add its text and its value at the same point.
Condizione CondizioneImpegnativi(const OpzioniFabbisogno &o)
{
    Condizione c;
    c.testo = QStringLiteral(
        "where f.soggetto='Clienti' and a.cod_art=m.codicearticolo and f.tipodoc='Impegnativo' "
        "and f.serieprima=m.serieprima and c.cod_cli=f.codice and (m.disponibile<>'N' or "
        "m.disponibile is null)");
    // COALESCE makes a null interno count as an ordinary customer. The single customer filter
    // applies just in this branch; for employees, or for both kinds together, o.cliente is
    // ignored.
    if (o.soggetto == OpzioniFabbisogno::Soggetto::Clienti) {
        c.testo += QStringLiteral(" and COALESCE(c.interno,'')<>'S'");
        if (o.cliente > 0) {
            c.testo += QStringLiteral(" and f.codice=:Cliente");
            c.valori << o.cliente;
        }
    } else if (o.soggetto == OpzioniFabbisogno::Soggetto::Dipendenti) {
        c.testo += QStringLiteral(" and c.interno='S'");
    }
    // Both ends are included: a document dated on the last day is stored at midnight and equals
    // the upper bound.
    if (o.soloPeriodo) {
        c.testo += QStringLiteral(" and f.datadoc>=:Inizio and f.datadoc<=:fine");
        c.valori << Giorno(o.dal) << Giorno(o.al);
    }
    // Any other channel text adds no condition, so both kinds of order are taken. A null internet
    // flag counts as the traditional channel.
    if (o.canale == QLatin1String("Tradizionale"))
        c.testo += QStringLiteral(" and COALESCE(f.internet,'')<>'S'");
    else if (o.canale == QLatin1String("Internet"))
        c.testo += QStringLiteral(" and f.internet='S'");
    return c;
}

// The article marker :Prodotto is the first in the text, but valori is returned without it. The
// caller puts the article code in front, as PulisciSegnalazioni does, and must declare the aliases
// f, p, m, c and l.
Condizione CondizioneDettagli(OpzioniFabbisogno::Soggetto soggetto)
{
    Condizione c;
    c.testo =
        QStringLiteral("where f.serieprima=p.serieprima and f.serieprima=m.serieprima and "
                       "f.tipodoc='Impegnativo' and f.codice=c.cod_cli and m.codicearticolo=:Prodotto and "
                       "m.codiceprodotto=l.cod_alt");
    if (soggetto == OpzioniFabbisogno::Soggetto::Clienti)
        c.testo += QStringLiteral(" and COALESCE(c.interno,'')<>'S'");
    if (soggetto == OpzioniFabbisogno::Soggetto::Dipendenti) c.testo += QStringLiteral(" and c.interno='S'");
    return c;
}

// With the late-order choice off, the threshold becomes 99999 days, over 270 years, so age selects
// practically nothing. The query still runs, because CondizioneRitardi can also pick orders by
// their inoltrato flag.
int GiorniRitardo(const OpzioniFabbisogno &o)
{
    return o.ritardo ? o.ordineScaduto : 99999;
}

// With a limit of 30 days, an order 30 days old is taken and one 29 days old is not. When inevasi
// is on, orders flagged N or D are taken at whatever age. An empty or null inoltrato excludes the
// order in both forms.
Condizione CondizioneRitardi(const OpzioniFabbisogno &o)
{
    Condizione c;
    // Days are counted on dates: a document's date is a timestamp at midnight.
    c.testo = o.inevasi ? QStringLiteral(
                              "where a.cod_art=m.codicearticolo and f.serieprima=m.serieprima and "
                              "f.tipodoc='Ordine' and f.inoltrato<>'' and ((CURRENT_DATE - "
                              "CAST(f.datadoc AS DATE))>=:Ritardo or f.inoltrato='N' or f.inoltrato='D')")
                        : QStringLiteral("where a.cod_art=m.codicearticolo and f.serieprima=m.serieprima and "
                                         "f.tipodoc='Ordine' and f.inoltrato<>'' and (CURRENT_DATE - "
                                         "CAST(f.datadoc AS DATE))>=:Ritardo");
    c.valori << GiorniRitardo(o);
    return c;
}

// Example: 10 requested, 4 in stock and 3 on order leave 3; with the reorder choice on and a level
// of 2 the result is 5. A negative result is raised to 0 when covered articles are to be listed
// too; otherwise it is returned as it is and Ricerca drops the row.
double EsigenzaImpegni(double richiesta, double giacenza, double ordinato, double scorta, bool sottoscorta,
                       bool disponibili)
{
    double esigenza = richiesta - giacenza - ordinato;
    if (sottoscorta) esigenza += scorta;
    if (esigenza < 0 && disponibili) esigenza = 0;
    return esigenza;
}

// Never negative: a level of 5 with 2 in stock and 1 on order gives 2, while 5 with 9 in stock
// gives 0.
double EsigenzaMinima(double quantita, double giacenza, double ordinato)
{
    return std::max(0.0, quantita - giacenza - ordinato);
}

// Supplier 0 means no filter. With distributore on, the supplier must be the one set on the
// article's publisher; otherwise one price-list row of that supplier for the article is enough. An
// article without a publisher reads as 0 and cannot match a real supplier.
bool Fornito(db::Database &main, int articolo, int fornitore, bool distributore)
{
    if (fornitore == 0) return true;
    if (distributore)
        return main.SelectValue(QStringLiteral(
                                    "SELECT e.COD_FOR FROM EDITORI e, ARTICOLI a WHERE a.COD_EDI = e.COD_EDI "
                                    "AND a.COD_ART = ?"),
                                {articolo})
                   .toInt() == fornitore;
    return main.SelectValue(
                   QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ? AND COD_FOR = ? AND "
                                  "COD_FOR > 0"),
                   {articolo, fornitore})
               .toInt() > 0;
}

// Returns the number of rows written. The main database is read completely and the list built in
// memory before the local table is touched, so an error during the reads leaves the previous list
// in place. The optional callback gets the rows done and the total.
int Ricerca(TDati &dati, const OpzioniFabbisogno &o, const std::function<void(int, int)> &avanzamento)
{
    db::Database &main = *dati.Database2;
    const Condizione impegni = CondizioneImpegnativi(o);
    const Condizione ritardi = CondizioneRitardi(o);
    // Quantities are packs times pack size, plus the free packs: 2 packs of 6 and 1 free pack of 6
    // count as 18.
    const QString sqlImpegni =
        QStringLiteral("select a.id_art,a.cod_art,a.descriz,a.scortamin,sum(m.colli*m.confezione+"
                       "m.colliomaggio*m.confezioneomaggio) as richiesta "
                       "from articoli a,fatture f,magazzino m,clienti c ") +
        impegni.testo + QStringLiteral(" group by id_art,descriz,cod_art,scortamin");
    const QString sqlRitardi = QStringLiteral("select a.id_art,a.cod_art,a.descriz,a.scortamin,sum(m.colli*"
                                              "m.confezione+m.colliomaggio*m.confezioneomaggio) as richiesta "
                                              "from articoli a,fatture f,magazzino m ") +
                               ritardi.testo + QStringLiteral(" group by id_art,descriz,cod_art,scortamin");
    // The join repeats an article for each of its price-list rows, and distinct brings it back to
    // one. Articles with no row in listfor do not enter this source.
    QString sqlScorta =
        QStringLiteral("select distinct a.cod_art,a.id_art,a.descriz,a.scortamin from articoli a,"
                       "listfor l where a.cod_art=l.cod_art");
    QVariantList valoriScorta;
    if (o.fornitore > 0) {
        sqlScorta += QStringLiteral(" and l.cod_for=?");
        valoriScorta << o.fornitore;
    }
    const QString sqlAdozioni = QStringLiteral(
        "select a.cod_art,a.id_art,a.descriz,a.scortamin,sum(previsione) as richiesta from adozioni "
        "f,articoli a "
        "where a.cod_art=f.cod_art and f.previsione>0 group by cod_art,id_Art,descriz,scortamin");

    // Every read in one read-only transaction (joined when an editing one is open).
    std::optional<db::Transaction> letture;
    // Held in an optional so that it can be closed by hand before the local write begins.
    letture.emplace(main, db::Database::Access::ReadOnly);
    // The four sources, read whole first: the gauge runs over their rows.
    const auto leggi = [&](const QString &sql, const QVariantList &valori) {
        QList<QVariantList> righe;
        QSqlQuery q = main.Run(sql, valori);
        const int colonne = 5;
        while (db::Avanti(q)) {
            QVariantList r;
            for (int i = 0; i < colonne; ++i)
                r << q.value(i);
            righe << r;
        }
        return righe;
    };
    // Columns, all sources: id_art, cod_art, descriz, scortamin, richiesta (the reorder pass
    // reads them in its own order below).
    const QList<QVariantList> righeImpegni = leggi(sqlImpegni, impegni.valori);
    const QList<QVariantList> righeRitardi = leggi(sqlRitardi, ritardi.valori);
    QList<QVariantList> righeScorta, righeAdozioni;
    if (o.sottoscorta) {
        QSqlQuery q = main.Run(sqlScorta, valoriScorta);
        // Puts the columns into the common layout, since this query selects the code before
        // id_art. The fifth value is empty because a reorder level has no requested quantity.
        while (db::Avanti(q))
            righeScorta << QVariantList{q.value(1), q.value(0), q.value(2), q.value(3), QVariant()};
    }
    if (o.adozioni) {
        QSqlQuery q = main.Run(sqlAdozioni);
        while (db::Avanti(q))
            righeAdozioni << QVariantList{q.value(1), q.value(0), q.value(2), q.value(3), q.value(4)};
    }
    const int totale = righeImpegni.size() + righeRitardi.size() + righeScorta.size() + righeAdozioni.size();
    int fatti = 0;
    // Each loop calls this before its first continue, so discarded rows are counted too and the
    // progress reaches the total.
    const auto passo = [&] {
        ++fatti;
        if (avanzamento) avanzamento(fatti, totale);
    };

    std::optional<Quantita> letto;
    letto.emplace(dati);
    Quantita &quantita = *letto;
    // Keyed by article code, which gives one row per article for the four passes to share and
    // makes the final insert run in ascending code order.
    QMap<int, Riga> lista;
    // Fills in identity, stock and quantity on order; the pass that calls it sets its own
    // quantities and the reorder level.
    const auto nuova = [&](const QVariantList &r) {
        Riga riga;
        riga.codice = r[1].toInt();
        riga.idArt = Testo(r[0]);
        riga.descrizione = Testo(r[2]);
        std::tie(riga.giacenza, riga.ordinato) = quantita.Di(riga.codice);
        return riga;
    };

    // Keeps just the articles below their level: level 5 with 2 in stock and 1 on order enters
    // with a need of 2.
    for (const QVariantList &r : righeScorta) {
        passo();
        Riga riga = nuova(r);
        const double esigenza = EsigenzaMinima(Scorta(r[3]), riga.giacenza, riga.ordinato);
        if (!(esigenza > 0)) continue;
        riga.scorta = r[3];
        riga.fabbisogno = esigenza;
        lista.insert(riga.codice, riga);
    }
    for (const QVariantList &r : righeRitardi) {
        passo();
        const int articolo = r[1].toInt();
        if (!Fornito(main, articolo, o.fornitore, o.distributore)) continue;
        auto it = lista.find(articolo);
        if (it == lista.end()) {
            Riga riga = nuova(r);
            riga.scorta = Scorta(r[3]);
            it = lista.insert(articolo, riga);
        }
        // Records the late quantity and leaves fabbisogno alone, so an article known just from
        // late orders appears with a need of 0.
        it->ritardo = r[4].toDouble();
    }
    for (const QVariantList &r : righeImpegni) {
        passo();
        const int articolo = r[1].toInt();
        const auto [giacenza, ordinato] = quantita.Di(articolo);
        const double esigenza =
            EsigenzaImpegni(r[4].toDouble(), giacenza, ordinato, Scorta(r[3]), o.sottoscorta, o.disponibili);
        // With disponibili on, a fully covered article is still listed, with a need of 0; the
        // supplier filter applies in either case.
        if (!(esigenza > 0 || o.disponibili) || !Fornito(main, articolo, o.fornitore, o.distributore))
            continue;
        auto it = lista.find(articolo);
        if (it == lista.end()) {
            Riga riga = nuova(r);
            riga.scorta = Scorta(r[3]);
            it = lista.insert(articolo, riga);
        }
        it->richiesta = r[4].toDouble();
        // Assigned, not added, because EsigenzaImpegni already includes the reorder level when
        // that choice is on. With level 3, stock 1 and 4 requested, the reorder pass left 2 and
        // this pass gives 4 - 1 + 3 = 6, which contains those 2; adding would count them twice.
        it->fabbisogno = esigenza;
    }
    for (const QVariantList &r : righeAdozioni) {
        passo();
        const int articolo = r[1].toInt();
        const auto [giacenza, ordinato] = quantita.Di(articolo);
        const double esigenza = EsigenzaMinima(r[4].toDouble(), giacenza, ordinato);
        if (!(esigenza > 0) || !Fornito(main, articolo, o.fornitore, o.distributore)) continue;
        auto it = lista.find(articolo);
        if (it == lista.end()) it = lista.insert(articolo, Riga{});
        const Riga letta = nuova(r);
        it->codice = letta.codice;
        it->idArt = letta.idArt;
        it->descrizione = letta.descrizione;
        it->giacenza = letta.giacenza;
        it->ordinato = letta.ordinato;
        it->scorta = r[3];
        // Forecasts are added to what the earlier passes left: a need of 3 from commitments and 6
        // from adoptions ends as 9. A row created just above starts from zero, so the same lines
        // serve both cases.
        it->richiesta += r[4].toDouble();
        it->fabbisogno += esigenza;
    }

    // The prepared statements are released before the transaction in which they were used is
    // closed.
    letto.reset();
    letture.reset();
    db::Database &local = *dati.Database3;
    // The delete and the inserts are committed together, so the old list is replaced as a whole.
    db::Transaction scrittura(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Fabbisogno"));
    // Fornitore starts as NULL; GeneraOrdiniLibri fills it in when it assigns the articles to
    // distributors.
    QSqlQuery inserisci = local.Prepare(QStringLiteral(
        "INSERT INTO Fabbisogno (Codice, Id_Art, Descrizione, Richiesta, Giacenza, Ordinato, "
        "Fabbisogno, Lavorato, Ritardo, Scorta, Fornitore) VALUES (?,?,?,?,?,?,?,0,?,?,NULL)"));
    for (const Riga &r : std::as_const(lista))
        db::Exec(inserisci, {r.codice, r.idArt, r.descrizione, r.richiesta, r.giacenza, r.ordinato,
                             r.fabbisogno, r.ritardo, r.scorta});
    inserisci.finish();
    scrittura.Commit();
    return int(lista.size());
}

const QString ListaGiaGenerata =
    QStringLiteral("Gli ordini di questa lista sono già stati generati: aggiornare la lista.");

// A type of its own lets a caller tell a list already used from other failures, while code
// catching std::runtime_error still gets the message.
ListaGenerata::ListaGenerata() : std::runtime_error(ListaGiaGenerata.toStdString()) {}

// The count lives in a single row and rises by one with each generation that commits. Comparing it
// with the value noted when a list was computed shows whether orders have been generated since.
int GenerazioniLibri(db::Database &main)
{
    return main.SelectValue(QStringLiteral("SELECT NUMERO FROM GENERAZIONI_LIBRI WHERE ID = 1")).toInt();
}

// Writes one order per distributor and returns how many, or 0 when no listed article has one.
// lista is the generation count noted with the list; without a value the call is refused, as it is
// when the count has moved on.
int GeneraOrdiniLibri(TDati &dati, const QDate &oggi, std::optional<int> lista)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    // A stale list is refused before its rows are marked or any number is taken; the claim in the
    // transaction below settles two workstations that pass this at once.
    if (!lista || GenerazioniLibri(main) != *lista) throw ListaGenerata();
    // The distributor of each listed article's publisher; rows without one take no part.
    QList<int> fornitori;
    QList<std::pair<int, int>> marchi; // (article, distributor)
    {
        QSqlQuery righe = local.Run(QStringLiteral("SELECT Codice FROM Fabbisogno ORDER BY Codice"));
        QList<int> articoli;
        while (db::Avanti(righe))
            articoli << righe.value(0).toInt();
        righe.finish();
        for (int articolo : std::as_const(articoli)) {
            const int distributore =
                main.SelectValue(QStringLiteral("SELECT e.COD_FOR FROM EDITORI e, ARTICOLI a "
                                                "WHERE a.COD_EDI = e.COD_EDI AND a.COD_ART = ?"),
                                 {articolo})
                    .toInt();
            if (distributore <= 0) continue;
            // Distributors stay in the order in which the article codes first meet them, and the
            // orders are later numbered in that order.
            if (!fornitori.contains(distributore)) fornitori << distributore;
            marchi << std::make_pair(articolo, distributore);
        }
    }
    {
        // Ordifor.Cod_Art receives distributor codes here, not articles. These marks are committed
        // before the orders exist, so they remain if the generation fails; a new attempt rebuilds
        // Ordifor and writes the marks again.
        db::Transaction scrittura(local);
        local.ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
        for (int f : std::as_const(fornitori))
            local.ExecSQL(QStringLiteral("INSERT INTO Ordifor (Cod_Art) VALUES (?)"), {f});
        for (const auto &[articolo, distributore] : std::as_const(marchi))
            local.ExecSQL(QStringLiteral("UPDATE Fabbisogno SET Fornitore = ? WHERE Codice = ?"),
                          {distributore, articolo});
        scrittura.Commit();
    }
    // Leaves before the claim, so the generation count does not move and the same list can still
    // be used.
    if (fornitori.isEmpty()) return 0;

    const QString modello = app::Setting(QStringLiteral("ModelloOrd"));
    QSqlQuery m = main.Run(
        QStringLiteral("SELECT PUNTATORE, SERIE, CAUSALE, TIPO FROM MODELLI WHERE CODICE = ?"), {modello});
    if (!db::Avanti(m)) throw std::runtime_error("Il progressivo documento non è stato trovato!");
    const QString puntatore = Testo(m.value(0));
    const QString serie = Testo(m.value(1)).isEmpty() ? QStringLiteral("A") : Testo(m.value(1));
    const QString causale = Testo(m.value(2));
    const QString tipo = Testo(m.value(3));
    m.finish();
    // Checked before the transaction starts, so a missing counter stops the work before a number
    // is taken.
    if (main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI WHERE TIPO = ?"), {puntatore})
            .toInt() == 0)
        throw std::runtime_error("Il progressivo documento non è stato trovato!");

    struct Ordine {
        int fornitore = 0;
        // Starts with the counter and series; after PrendiContatori its preso field holds the
        // number taken, and the handler at the end uses that field to know what to give back.
        documents::ProssimoNumero numero;
        documents::BloccoContatori chiavi;
        QList<QVariantList> righe; // Codice, Descrizione, Fabbisogno
    };
    QList<Ordine> ordini;
    for (int f : std::as_const(fornitori)) {
        Ordine o;
        o.fornitore = f;
        QSqlQuery r = local.Run(
            QStringLiteral(
                "SELECT Codice, Descrizione, Fabbisogno FROM Fabbisogno WHERE Fornitore = ? ORDER BY Codice"),
            {f});
        while (db::Avanti(r))
            o.righe << QVariantList{r.value(0), r.value(1), r.value(2)};
        r.finish();
        o.numero = {puntatore, serie};
        ordini << o;
    }

    // Covers the numbers as well as the main transaction: rolling back the main database does not
    // undo counters committed on Database1. The orders are declared outside so that the handler
    // can still reach them.
    try {
        db::OwnTransaction transazione(main);
        try {
            // The update matches just while the count is unchanged. If two workstations both hold
            // 4, the first raises it to 5 and the second, still asking for 4, changes no row and
            // is refused.
            app::Rivendica(
                main,
                QStringLiteral(
                    "UPDATE GENERAZIONI_LIBRI SET NUMERO = NUMERO + 1 WHERE ID = 1 AND NUMERO = ?"),
                {*lista}, 1, ListaGiaGenerata);
        } catch (const db::ItemTaken &) {
            throw ListaGenerata();
        }
        // Numbers and keys for every order, each block in a committed transaction of the
        // settings connection; the claim above keeps other generations out meanwhile.
        try {
            // One registration and one document key per order, but as many stock keys as it has
            // lines. The lines are numbered upwards from the first: with 3 lines and 501 as first
            // key, they use 501, 502 and 503.
            for (Ordine &o : ordini)
                o.chiavi = documents::PrendiContatori(
                    *dati.Database1, {.protocollo = 1, .serieprima = 1, .seriemag = int(o.righe.size())},
                    &o.numero);
        } catch (const std::exception &) {
            throw std::runtime_error("Il progressivo documento non è stato aggiornato!");
        }
        const QString segno =
            Testo(main.SelectValue(QStringLiteral("SELECT TIPO_MOV FROM CODMAG WHERE ID_MAG = ?"),
                                   {causale})) == QLatin1String("Carico")
                ? QStringLiteral("A")
                : QStringLiteral("D");
        const QVariant mastro = main.SelectValue(
            QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = 'Fornitori' ORDER BY COD_MAS"));
        const QString divisa = app::Setting(QStringLiteral("Divisa"));
        const int deposito = app::SettingInteger(QStringLiteral("MagRif"));
        for (const Ordine &o : std::as_const(ordini)) {
            const int protocollo = o.chiavi.protocollo;
            const int serieprima = o.chiavi.serieprima;
            main.ExecSQL(
                QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                               "VALUES (?,?,?,?,'Documento')"),
                {protocollo, Giorno(oggi), Giorno(oggi), divisa});
            // The amounts are zero and INOLTRATO is empty, and CondizioneRitardi skips orders with
            // an empty INOLTRATO whatever their age.
            main.ExecSQL(
                QStringLiteral("INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, "
                               "SERIE, TIPODOC, "
                               "PRESTAZIONE, SOGGETTO, CODICE, IVASOSPESA, PAGAMENTO, AGENTE, IVASPESA1, "
                               "IVASPESA2, IVASPESA3, "
                               "ALIQUOTAPRESTAZIONE, PROV1, PROV2, PROVEXTRA, SPESA1, SPESA2, SPESA3, SC1, "
                               "SC2, BASEPROVV, "
                               "IMPONIBILE, IMPONIBILEPRESTAZIONE, IMPOSTA, ESENTI, VETTORE, ACCONTO, "
                               "INOLTRATO, CONTANTI, "
                               "BANCOMAT, ASSEGNI, CARTECREDITO, FINANZIAMENTI, UTILIZZOCREDITI, "
                               "UTILIZZOBUONI, SOSPESO, "
                               "TOTALE) VALUES "
                               "(?,?,?,?,?,?,?,'N','Fornitori',?,'N',0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                               "0,0,0,'',0,0,0,0,0,0,0,0,0)"),
                {protocollo, serieprima, modello, Giorno(oggi), o.numero.preso, serie, tipo, o.fornitore});
            main.ExecSQL(
                QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, "
                               "DESCRIZIONE, SEGNO, IMPORTO, DARE, AVERE) VALUES (?,?,?,?,?,?,0,0,0)"),
                {serieprima, protocollo, mastro.isNull() ? QVariant(0) : mastro, o.fornitore,
                 QString(tipo + QStringLiteral(" nr. ") + QString::number(o.numero.preso) +
                         QStringLiteral(" del ") + oggi.toString(QStringLiteral("dd/MM/yyyy")))
                     .left(40),
                 segno});
            // Works on the main connection, so it belongs to the same transaction as the order
            // that carries the number.
            documents::UsaNumero(main, o.numero);
            int seriemag = o.chiavi.seriemag;
            for (const QVariantList &r : o.righe) {
                const int articolo = r[0].toInt();
                // The EAN code is preferred and the <Standard> one is the fallback.
                QVariant codAlt = main.SelectValue(
                    QStringLiteral(
                        "SELECT FIRST 1 COD_ALT FROM LISTFOR WHERE COD_ART = ? AND TIPOCODICE = 'EAN'"),
                    {articolo});
                if (codAlt.isNull())
                    codAlt = main.SelectValue(
                        QStringLiteral("SELECT FIRST 1 COD_ALT FROM LISTFOR WHERE COD_ART = ? "
                                       "AND TIPOCODICE = '<Standard>'"),
                        {articolo});
                // An article with neither code is still ordered, as a line with article and
                // product 0 and no department or VAT code; its description is what identifies it.
                const bool conCodice = !codAlt.isNull();
                QVariant codRep, codIva;
                if (conCodice) {
                    QSqlQuery a =
                        main.Run(QStringLiteral("SELECT a.COD_REP, r.COD_IVA FROM ARTICOLI a LEFT JOIN "
                                                "REPARTI r ON r.COD_REP = a.COD_REP WHERE a.COD_ART = ?"),
                                 {articolo});
                    if (db::Avanti(a)) {
                        codRep = a.value(0);
                        codIva = a.value(1);
                    }
                }
                // The whole need goes into CONFEZIONE with COLLI at 1 and no free packs, so the
                // packs-times-size sum used by the queries gives it back: a need of 5 reads as 1 *
                // 5 + 0 * 0 = 5.
                main.ExecSQL(
                    QStringLiteral(
                        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, "
                        "CODICEPRODOTTO, CORRISPONDENTE, ID_MAG, MAGAZZINO, COD_REP, COD_IVA, COLLI, "
                        "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, UNITARIOIC, SC1, SC2, "
                        "SC3, SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, PROVV, EXTRA, NOTE, RIGOLIBERO, "
                        "CALCOLA) VALUES (?,?,?,?,?,0,?,?,?,?,1,?,0,0,0,0,0,0,0,0,0,0,0,0,'',?,'N')"),
                    {seriemag++, serieprima, divisa, conCodice ? articolo : 0,
                     conCodice ? codAlt : QVariant(0), causale, deposito, codRep, codIva, r[2].toDouble(),
                     Testo(r[1]).left(40)});
            }
        }
        transazione.Commit();
    } catch (...) {
        // Goes backwards, so of 41 and 42 taken, 42 is returned first. Orders that never received
        // a number have preso at 0 and are skipped. The original exception is then passed on.
        for (auto it = ordini.rbegin(); it != ordini.rend(); ++it)
            if (it->numero.preso > 0) documents::RestituisciNumero(*dati.Database1, it->numero);
        throw;
    }
    return int(ordini.size());
}

// Removes the article's internal request lines and then its supplier-order lines flagged D or N.
// Each removal commits separately: a failure is reported through errore, which must be callable,
// and the remaining lines are still processed.
void PulisciSegnalazioni(TDati &dati, int articolo, const Condizione &dettagli, const QDate &oggi,
                         const std::function<void(const QString &)> &errore)
{
    db::Database &main = *dati.Database2;
    struct Linea {
        int seriemag, serieprima, codiceProdotto, cliente;
        double quantita;
        QDate data;
    };
    // The lines are collected first and deleted afterwards, so the query is closed before
    // TogliRiga starts its own transactions on the same connection.
    QList<Linea> interne;
    {
        QVariantList valori = dettagli.valori;
        // The article goes in front because :Prodotto is the first marker in the text built by
        // CondizioneDettagli.
        valori.prepend(articolo);
        QSqlQuery q = main.Run(
            QStringLiteral("select m.seriemag,f.serieprima,m.codiceprodotto,c.cod_cli,(m.colli*m.confezione+"
                           "m.colliomaggio*m.confezioneomaggio) as quantita,f.datadoc,c.interno "
                           "from clienti c,fatture f,magazzino m,listfor l,primanota p ") +
                dettagli.testo,
            valori);
        while (db::Avanti(q))
            if (Testo(q.value(6)) == QLatin1String("S"))
                interne << Linea{q.value(0).toInt(), q.value(1).toInt(),    q.value(2).toInt(),
                                 q.value(3).toInt(), q.value(4).toDouble(), q.value(5).toDate()};
    }
    // When on, a copy of the request is written to SEGNALAZIONI in the same transaction that
    // deletes the line, so a failed removal leaves no copy behind.
    const bool conserva = app::SettingYes(QStringLiteral("ConservaSegnalazioni"));
    for (const Linea &l : std::as_const(interne)) {
        try {
            TogliRiga(main, l.seriemag, l.serieprima,
                      QStringLiteral("Record segnalazione interna non trovato!"), [&](db::Database &db) {
                          if (!conserva) return;
                          db.ExecSQL(
                              QStringLiteral("INSERT INTO SEGNALAZIONI (SERIEMAG, CODICEARTICOLO, "
                                             "CODICEPRODOTTO, DATASEGNALAZIONE, DATALAVORAZIONE, QUANTITA, "
                                             "SEGNALANTE) VALUES (?,?,?,?,?,?,?)"),
                              {l.seriemag, articolo, l.codiceProdotto, Giorno(l.data), Giorno(oggi),
                               l.quantita, l.cliente});
                      });
        } catch (const std::exception &) {
            errore(QStringLiteral(
                "Errore durante la cancellazione della segnalazione interna. Operazione Annullata"));
        }
    }
    QList<std::pair<int, int>> annullate;
    {
        QSqlQuery q = main.Run(
            QStringLiteral("select f.serieprima,m.seriemag from fornitori c,fatture f,magazzino m,"
                           "listfor l where f.serieprima=m.serieprima and f.tipodoc='Ordine' and "
                           "f.codice=c.cod_cli and m.codicearticolo=? and m.codiceprodotto=l.cod_alt "
                           "and (f.inoltrato='D' or f.inoltrato='N')"),
            {articolo});
        while (db::Avanti(q))
            annullate << std::make_pair(q.value(0).toInt(), q.value(1).toInt());
    }
    for (const auto &[serieprima, seriemag] : std::as_const(annullate)) {
        try {
            // No prima is passed here: cancelled order lines are deleted without being copied to
            // SEGNALAZIONI, whatever ConservaSegnalazioni says.
            TogliRiga(main, seriemag, serieprima, QStringLiteral("Record segnalazione ordine non trovato!"));
        } catch (const std::exception &) {
            errore(QStringLiteral(
                "Errore durante la cancellazione della segnalazione ordini fornitori. Operazione Annullata"));
        }
    }
}

} // namespace orders
