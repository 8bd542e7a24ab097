/*
 * Fills the local Ordifor table with one of two sets of supplier figures and writes its article
 * codes out as an order list. Rilevato and Classe follow the same path: fix the week window,
 * collect the candidate articles, then read the figures article by article from the main database
 * and insert them, replacing the previous content of Ordifor in one local transaction. Both take
 * sales from the same prepared weekly read, so their quantities agree for the same window. Since
 * they share the table, ScriviListaOrdine lists the articles of whichever ran last, in an order
 * that OrdineOrdifor can supply.
 */
#include "warehouse/StatisticheFornitore.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/Unita.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

double Quattro(double valore)
{
    return app::RoundHalfAwayFromZero(valore, 4);
}

const QString kArticolo = QStringLiteral("select r.id_rep,a.id_sub,a.id_art,a.descriz from articoli a "
                                         "left join reparti r on r.cod_rep=a.cod_rep where a.cod_art=?");
// Sales come out of settmov negative, hence the change of sign. The descending order is a
// condition of VenditeFinestra, which stops reading at the first week older than the window.
const QString kSettimane =
    QStringLiteral("select anno,rif as nrif,(sum(quantita)*-1) as qnt,(sum(valore)*-1) as imp,count(*) "
                   "from settmov(?) group by anno,rif order by anno desc,rif desc");

// The reparto column: the department's code followed by the article's sub-family. `q` is
// kArticolo prepared.
QString Reparto(QSqlQuery &q, int codArt, QString *idArt = nullptr, QString *descriz = nullptr)
{
    // An article without a department gives an empty string, even when it has a sub-family. When
    // the article itself is not found, idArt and descriz keep what the caller put in them.
    db::Exec(q, {codArt});
    QString reparto;
    if (db::Avanti(q)) {
        if (idArt) *idArt = q.value(2).toString();
        if (descriz) *descriz = q.value(3).toString();
        if (!q.value(0).isNull()) reparto = q.value(0).toString() + q.value(1).toString();
    }
    q.finish();
    return reparto;
}

// Appends to `params` the one value its placeholder needs, so the list must be empty on entry and
// go to the same query. The supplier is among the distinct columns: an article listed under two
// suppliers of a class comes back twice, once for each.
QString Candidati(const SceltaStatistiche &scelta, bool transfer, QVariantList &params)
{
    QString sql =
        QStringLiteral("select distinct a.cod_art,a.id_art,a.descriz,f.nominativo,f.cod_cli,"
                       "a.confezione,a.subimballo,a.cod_rep from articoli a,listfor l,fornitori f "
                       "where a.cod_art=l.cod_art and l.cod_for=f.cod_cli and l.tipocodice='<Standard>'");
    // A supplier above 0 takes precedence, and the class is then ignored.
    if (scelta.fornitore > 0) {
        sql += QStringLiteral(" and f.cod_cli=?");
        params << scelta.fornitore;
    } else {
        sql += QStringLiteral(" and f.cod_pos=?");
        params << scelta.classe;
    }
    if (transfer) sql += QStringLiteral(" and l.transfer='S'");
    return sql + QStringLiteral(" order by nominativo,cod_cli,descriz");
}

} // namespace

FinestraSettimane CalcolaFinestra(db::Database &main, const QDate &oggi, int settimane, bool compresoUltima)
{
    ParametriScorta parametri;
    parametri.settimane = settimane;
    parametri.compresaUltima = compresoUltima;
    parametri.oggi = oggi;
    return Finestra(main, parametri);
}

// Prepares the weekly read for a single article; a loop over many articles should prepare it once
// and use the overload below.
std::pair<double, double> VenditeFinestra(db::Database &main, int codArt, const FinestraSettimane &finestra)
{
    QSqlQuery q = main.Prepare(kSettimane);
    return VenditeFinestra(q, codArt, finestra);
}

std::pair<double, double> VenditeFinestra(QSqlQuery &q, int codArt, const FinestraSettimane &finestra)
{
    db::Exec(q, {codArt});
    double quantita = 0, valore = 0;
    while (db::Avanti(q)) {
        // Year and week make one number that sorts by time, also across a new year: week 52 of
        // 2024 is 202452, below 202501. The window's bounds must be in the same form, and both
        // belong to the window.
        const int chiave = q.value(0).toInt() * 100 + q.value(1).toInt();
        // Rows run from the newest week back, so a week below the lower bound ends the read, while
        // one above the upper bound is merely skipped.
        if (chiave < finestra.inferiore) break;
        if (chiave > finestra.superiore) continue;
        // Each week is rounded to four decimals before it is added, and the total again, so the
        // result is the sum of the rounded weeks and not the rounding of the raw sum.
        quantita += Quattro(q.value(2).toDouble());
        valore += Quattro(q.value(3).toDouble());
    }
    q.finish();
    return {Quattro(quantita), Quattro(valore)};
}

// Takes its candidates from the price lists alone, restricted to transfer rows when `opzione` is
// set, and keeps those whose net quantity in the window is not 0. The window used is handed back
// through `finestra`. An article listed under two suppliers of the class gets a row for each, with
// the same sales.
int Rilevato(TDati &dati, const SceltaStatistiche &scelta, FinestraSettimane &finestra,
             const AvanzamentoStatistiche &avanza)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    // The reads run in one read-only transaction, which costs no disk write per statement.
    db::Transaction letture(main, db::Database::Access::ReadOnly);
    finestra = CalcolaFinestra(main, scelta.oggi, scelta.settimane, scelta.compresoUltima);
    struct Candidato {
        int codArt;
        QString idArt, descriz, nominativo;
        QVariant confezione, subimballo;
    };
    // The candidates are read whole before the work starts, which gives the progress its total.
    QList<Candidato> candidati;
    {
        QVariantList params;
        QSqlQuery q = main.Run(Candidati(scelta, scelta.opzione, params), params);
        while (db::Avanti(q))
            candidati.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(5), q.value(6)});
    }
    QSqlQuery articolo = main.Prepare(kArticolo);
    QSqlQuery settimane = main.Prepare(kSettimane);
    QSqlQuery promozione = main.Prepare(
        QStringLiteral("select first 1 c.promozione,c.inizio,c.fine,c.sellinizio,c.sellfine from calendari c,"
                       "listcli l where l.cod_per=c.cod_per and l.cod_art=? order by promozione"));
    // Emptying Ordifor and refilling it belong to one transaction, so the old rows give way to the
    // new ones at the Commit below.
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
    QSqlQuery inserisci = local.Prepare(QStringLiteral(
        "INSERT INTO Ordifor (Cod_Art, Id_Art, Descriz, Reparto, UltFCod, VenACQ, VenACV, VenACS, VenAPS, "
        "Promozione, Inizio, Fine, SellInizio, SellFine) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int scritte = 0, fatti = 0;
    for (const Candidato &c : candidati) {
        // Called before the article is worked on and also for those skipped below, so the count
        // runs over the candidates and not over the rows written.
        if (avanza) avanza(QString(), fatti++, int(candidati.size()));
        const auto [quantita, valore] = VenditeFinestra(settimane, c.codArt, finestra);
        // The test is on the net quantity: sales cancelled out by returns drop the article
        // whatever their value, while a negative net keeps it.
        if (quantita == 0) continue;
        db::Exec(promozione, {c.codArt});
        // Five null values to begin with, so an article without a promotion is still inserted,
        // with those columns empty.
        QVariantList promo(5);
        if (db::Avanti(promozione))
            for (int i = 0; i < 5; ++i)
                promo[i] = i == 0 ? promozione.value(i) : QVariant(promozione.value(i).toDate());
        promozione.finish();
        // UltFCod receives the supplier's name, not a code; OrdineOrdifor sorts on it first, which
        // keeps each supplier's articles together.
        db::Exec(inserisci,
                 {c.codArt, c.idArt, c.descriz, Reparto(articolo, c.codArt), c.nominativo, quantita, valore,
                  c.confezione, c.subimballo, promo[0], promo[1], promo[2], promo[3], promo[4]});
        ++scritte;
    }
    if (avanza) avanza(QString(), int(candidati.size()), int(candidati.size()));
    transazione.Commit();
    return scritte;
}

// Works in three passes: collect the candidates, drop duplicates and those ruled out by their
// standard list rows, then compute and insert one row for each article left. Unlike Rilevato, it
// also writes articles with no sales in the window, so the return value is simply the length of
// the list.
int Classe(TDati &dati, const SceltaStatistiche &scelta, FinestraSettimane &finestra,
           const AvanzamentoStatistiche &avanza)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    // The reads run in one read-only transaction, which costs no disk write per statement.
    db::Transaction letture(main, db::Database::Access::ReadOnly);
    finestra = CalcolaFinestra(main, scelta.oggi, scelta.settimane, scelta.compresoUltima);

    // The candidates: bought from the supplier (or class), then, unless only purchases count,
    // listed under it.
    QList<std::pair<int, bool>> candidati; // article, from the purchases
    if (avanza) avanza(QStringLiteral("Rilevazione articoli acquistati in corso......."), 0, 0);
    {
        QString sql = QStringLiteral(
            "select distinct m.codicearticolo from magazzino m,fatture f,fornitori n where "
            "f.soggetto='Fornitori' "
            "and exists(select id_mag from codmag c where c.id_mag=m.id_mag and c.causale='Acquisto') and "
            "m.serieprima=f.serieprima and f.codice=n.cod_cli");
        sql += scelta.fornitore > 0 ? QStringLiteral(" and f.codice=?") : QStringLiteral(" and n.cod_pos=?");
        QSqlQuery q = main.Run(sql, {scelta.fornitore > 0 ? scelta.fornitore : scelta.classe});
        // Document rows without an article carry no usable code, so codes of 0 or less are passed
        // over.
        while (db::Avanti(q))
            if (q.value(0).toInt() > 0) candidati.append({q.value(0).toInt(), true});
    }
    if (!scelta.opzione) {
        if (avanza) avanza(QStringLiteral("Rilevazione articoli da anagrafica in corso......."), 0, 0);
        // The transfer filter stays off here, because the selection below weighs the transfer rows
        // itself and needs the other articles too.
        QVariantList params;
        QSqlQuery q = main.Run(Candidati(scelta, false, params), params);
        while (db::Avanti(q))
            candidati.append({q.value(0).toInt(), false});
    }
    if (avanza) avanza(QStringLiteral("Preparazione lista in corso......."), 0, 0);
    QSqlQuery standard = main.Prepare(QStringLiteral(
        "select l.eliminato,l.transfer,l.cod_for,f.cod_pos from listfor l left join fornitori f on "
        "f.cod_cli=l.cod_for where l.cod_art=? and l.tipocodice='<Standard>' order by l.cod_alt"));
    QList<int> articoli;
    QSet<int> presi;
    // Bought articles stand first in the list, so one that is both bought and listed is judged
    // first by the wider rule for purchases. A code enters `presi` only once accepted; a refused
    // one may be tested again as a listed article.
    for (const auto &[codArt, acquistato] : candidati) {
        if (presi.contains(codArt)) continue;
        db::Exec(standard, {codArt});
        bool eliminato = false, inTransfer = false, transferBuono = false, primo = true;
        while (db::Avanti(standard)) {
            // One standard row marked "S" here rules the article out, whichever supplier the row
            // belongs to.
            eliminato = eliminato || standard.value(0).toString() == QLatin1String("S");
            if (standard.value(1).toString() != QLatin1String("S")) continue;
            // For class 3, take transfer rows of classes 5 and then 3: a bought article is kept
            // because the second row matches, while one merely listed is refused because its first
            // row does not.
            const bool buono = scelta.fornitore > 0 ? standard.value(2).toInt() == scelta.fornitore
                                                    : standard.value(3).toInt() == scelta.classe;
            // Listed under a class: only the first transfer row counts.
            if (scelta.fornitore > 0 || acquistato || primo) transferBuono = transferBuono || buono;
            inTransfer = true;
            primo = false;
        }
        standard.finish();
        // An article with no transfer row at all passes; the supplier or class is tested only on
        // articles that have one.
        if (eliminato || (inTransfer && !transferBuono)) continue;
        presi.insert(codArt);
        articoli.append(codArt);
    }

    QString nomeFornitore;
    // The movacq read below selects the supplier by name, not by code, so the name is looked up
    // once here.
    if (scelta.fornitore > 0)
        nomeFornitore = main.SelectValue(QStringLiteral("select nominativo from fornitori where cod_cli=?"),
                                         {scelta.fornitore})
                            .toString();
    // The two texts differ in their number of placeholders, article and name against article
    // alone, and the calls in the loop must follow the same choice.
    QSqlQuery acquisti = main.Prepare(
        scelta.fornitore > 0
            ? QStringLiteral("select ann,sum(qnt) as qnt,sum(val) as val from movacq(?) where nom=? and "
                             "(rif=0 or rif is null) group by ann")
            : QStringLiteral(
                  "select ann,sum(qnt) as qnt,sum(val) as val from movacq(?) where (rif=0 or rif is "
                  "null) and nom is not null group by ann"));
    // With "Media" set to "S", purchases of value 0 are passed over in the search for both last
    // purchases.
    const QString filtroMedia = app::Setting(QStringLiteral("Media")) == QLatin1String("S")
                                    ? QStringLiteral(" and valore<>0")
                                    : QString();
    // Ends inside the where clause with a trailing blank, so whatever is added must start with
    // "and". Together with the descending date order, "first 1" picks the latest purchase.
    const QString docacq =
        QStringLiteral("select first 1 datadoc as dat,quantita as qnt,valore as val,cod_sub as nom "
                       "from docacq(?) where (riferimentofattura=0 or riferimentofattura is null "
                       "or scheda='S') and quantita<>0 ");
    // Both forms take an article and a number: the supplier's code, or 0 for a class. With a class
    // the last purchase is therefore the latest from any supplier with a code above 0, not just
    // from those of the class.
    QSqlQuery ultimo = main.Prepare(
        docacq + (scelta.fornitore > 0 ? QStringLiteral("and cod_sub=?") : QStringLiteral("and cod_sub>?")) +
        filtroMedia + QStringLiteral(" order by datadoc desc"));
    QSqlQuery articolo = main.Prepare(kArticolo);
    QSqlQuery settimane = main.Prepare(kSettimane);
    QSqlQuery diverso = main.Prepare(docacq + QStringLiteral("and cod_sub>0 and cod_sub<>?") + filtroMedia +
                                     QStringLiteral(" order by datadoc desc"));

    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
    QSqlQuery inserisci = local.Prepare(
        QStringLiteral("INSERT INTO Ordifor (Cod_Art, Id_Art, Descriz, Reparto, AcqACQ, AcqACV, AcqAPQ, "
                       "AcqAPV, VenACQ, VenACV, "
                       "UltFData, UltFQnt, UltFVal, UltFFor, UltDData, UltDQnt, UltDVal, UltDFor) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int totale = int(articoli.size());
    int fatti = 0;
    for (int codArt : articoli) {
        QString idArt, descriz;
        if (avanza) avanza(QStringLiteral("Determinazione reparto "), fatti, totale);
        const QString reparto = Reparto(articolo, codArt, &idArt, &descriz);
        if (avanza) avanza(QStringLiteral("Controllo acquisti ") + idArt, fatti, totale);
        if (scelta.fornitore > 0)
            db::Exec(acquisti, {codArt, nomeFornitore});
        else
            db::Exec(acquisti, {codArt});
        // Years other than the current and the previous one are ignored. A year without purchases
        // leaves its pair null, which in Ordifor stays distinct from a bought quantity of 0.
        QVariant acqACQ, acqACV, acqAPQ, acqAPV;
        while (db::Avanti(acquisti)) {
            if (acquisti.value(0).toInt() == scelta.annoCorrente) {
                acqACQ = acquisti.value(1).toDouble();
                acqACV = acquisti.value(2).toDouble();
            } else if (acquisti.value(0).toInt() == scelta.annoCorrente - 1) {
                acqAPQ = acquisti.value(1).toDouble();
                acqAPV = acquisti.value(2).toDouble();
            }
        }
        acquisti.finish();
        if (avanza) avanza(QStringLiteral("Controllo vendite ") + idArt, fatti, totale);
        const auto [quantita, valore] = VenditeFinestra(settimane, codArt, finestra);
        if (avanza) avanza(QStringLiteral("Ricerca ultimo acquisto ") + idArt, fatti, totale);
        // Fills date, quantity, unit price and supplier code, or four nulls when there is no
        // purchase. The price is value over quantity: 12 pieces for 30 give 2.5.
        const auto leggi = [](QSqlQuery &q, QVariantList &campi) {
            campi = QVariantList(4);
            if (db::Avanti(q)) {
                const double qnt = q.value(1).toDouble();
                campi[0] = q.value(0).toDate();
                campi[1] = qnt;
                campi[2] = qnt != 0 ? QVariant(q.value(2).toDouble() / qnt) : QVariant();
                campi[3] = q.value(3).toInt();
            }
            q.finish();
        };
        QVariantList ult, div;
        db::Exec(ultimo, {codArt, scelta.fornitore > 0 ? scelta.fornitore : 0});
        leggi(ultimo, ult);
        if (avanza) avanza(QStringLiteral("Ricerca ultimo acquisto diverso ") + idArt, fatti, totale);
        // Depends on the read just above, whose supplier is the one to leave out. With no last
        // purchase the 0 excludes nobody, as the query already asks for codes above 0.
        db::Exec(diverso, {codArt, ult[3].isNull() ? 0 : ult[3].toInt()});
        leggi(diverso, div);
        db::Exec(inserisci, {codArt, idArt, descriz, reparto, acqACQ, acqACV, acqAPQ, acqAPV, quantita,
                             valore, ult[0], ult[1], ult[2], ult[3], div[0], div[1], div[2], div[3]});
        ++fatti;
    }
    if (avanza) avanza(QString(), totale, totale);
    transazione.Commit();
    return totale;
}

// Any choice other than 0 and 1 sorts by department. Classe does not fill ultfcod, so its rows are
// in effect ordered by the keys that follow.
QString OrdineOrdifor(int scelta)
{
    switch (scelta) {
    case 0:
        return QStringLiteral("order by ultfcod,descriz");
    case 1:
        return QStringLiteral("order by ultfcod,id_art");
    default:
        return QStringLiteral("order by ultfcod,reparto,descriz");
    }
}

QByteArray RigaListaOrdine(const QString &idArt)
{
    // Longer codes are cut and shorter ones padded before the conversion, so the zeros start at
    // the same column on each line.
    return idArt.left(20).leftJustified(20, QLatin1Char(' ')).toLatin1() + QByteArray("0000000000\r\n");
}

QString ScriviListaOrdine(db::Database &local, const QString &nome, const QString &ordine)
{
    // The name comes from the archive: whatever a file name cannot hold becomes "_".
    QString pulito;
    // "A/B" becomes "A_B", so a separator in the name cannot turn into a folder of the path.
    for (const QChar c : nome)
        pulito += (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    if (pulito == QLatin1String(".") || pulito == QLatin1String("..")) pulito = QStringLiteral("_");
    const QString percorso =
        io::PercorsoLocale(QStringLiteral("C:\\Lista ") + pulito + QStringLiteral(".DOC"));
    // QSaveFile does not create missing folders, so the target's folder has to exist before the
    // open.
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        throw db::Error(
            QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, file.errorString()));
    // `ordine` is joined to the statement as SQL text, so it must be a complete "order by" clause
    // such as OrdineOrdifor returns.
    QSqlQuery righe = local.Run(QStringLiteral("select id_art from ordifor ") + ordine);
    while (db::Avanti(righe))
        file.write(RigaListaOrdine(righe.value(0).toString()));
    righe.finish();
    // QSaveFile remembers a failed write and then refuses to commit, which is why the writes in
    // the loop are not checked one by one.
    if (!file.commit())
        throw db::Error(
            QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, file.errorString()));
    return percorso;
}

} // namespace warehouse
