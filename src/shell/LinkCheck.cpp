/*
 * Counts rows whose parent is missing and stock pairs absent from listfor, and on request deletes
 * the former and repairs the latter. VerificaCollegamenti walks LinkCheckRows, building each
 * statement from the pieces that Row prepared, then collects the broken pairs and hands them one
 * by one to RepairPair, which gets its target from Repaired. Deletions go through Database1, while
 * counts and repairs use Database2. A failed change is logged and the run goes on.
 */
#include "shell/LinkCheck.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"

#include <QDebug>
#include <QSqlQuery>

namespace shell {

namespace {

// Count and deletion share one table, alias and condition, so the rows counted as orphans are
// those a deletion would remove. The alias must be the one the condition uses: "fatture" and "f"
// give "delete from fatture f", and the condition refers to f.serieprima.
LinkCheckRow Row(const char *label, const char *table, const char *alias, const char *condition)
{
    const QString from = QStringLiteral("%1 %2").arg(QLatin1String(table), QLatin1String(alias));
    return {QString::fromUtf8(label), QStringLiteral("select count(*) as totrec from ") + from,
            QString::fromLatin1(condition), QStringLiteral("delete from ") + from};
}

int Count(db::Database &database, const QString &sql)
{
    return database.SelectValue(sql).toInt();
}

void DeleteOrphans(db::Database &system, const LinkCheckRow &row)
{
    try {
        db::Transaction transaction(system);
        system.ExecSQL(row.deletion + QLatin1Char('\n') + row.condition);
        transaction.Commit();
    } catch (const std::exception &error) {
        qWarning() << "Orphan deletion failed:" << row.label << error.what();
    }
}

struct Pair {
    int articolo = 0;
    int prodotto = 0;
};

// The pair a broken stock line should point to, following the purchase-list rows.
Pair Repaired(db::Database &main, Pair pair)
{
    const QVariant idArt =
        main.SelectValue(QStringLiteral("select id_art from articoli where cod_art=?"), {pair.articolo});
    // Counted separately because an existing article may have a null id_art.
    const bool articleExists =
        main.SelectValue(QStringLiteral("select count(*) from articoli where cod_art=?"), {pair.articolo})
            .toInt() > 0;
    if (articleExists) {
        // The article's own rows come first, and the lowest cod_alt wins: with codes 70 and 81
        // under article 10, the pair (10, 55) becomes (10, 70).
        QSqlQuery first =
            main.Run(QStringLiteral("select first 1 cod_alt from listfor where cod_art=? order by cod_alt"),
                     {pair.articolo});
        if (db::Avanti(first)) {
            pair.prodotto = first.value(0).toInt();
        } else if (!idArt.isNull()) {
            // With no row under its code, the article is sought by id_art in id_for, and both
            // halves of the pair are taken from the row found.
            QSqlQuery byId = main.Run(
                QStringLiteral("select first 1 cod_art,cod_alt from listfor where id_for=? order by cod_alt"),
                {idArt.toString()});
            if (db::Avanti(byId)) {
                pair.articolo = byId.value(0).toInt();
                pair.prodotto = byId.value(1).toInt();
            }
        }
    }
    // Runs for a missing article too, whose product code is still unchanged: if 55 belongs to
    // article 12, the pair (10, 55) becomes (12, 55).
    const QVariant owner =
        main.SelectValue(QStringLiteral("select cod_art from listfor where cod_alt=?"), {pair.prodotto});
    if (!owner.isNull()) pair.articolo = owner.toInt();
    return pair;
}

bool RepairPair(db::Database &main, const Pair &broken)
{
    const Pair target = Repaired(main, broken);
    // Repaired may hand back the pair unchanged when its lookups find nothing, so the target must
    // exist in listfor before any stock line is moved to it.
    const bool held =
        main.SelectValue(QStringLiteral("select count(*) from listfor where cod_art=? and cod_alt=?"),
                         {target.articolo, target.prodotto})
            .toInt() > 0;
    if (!held) return false;
    try {
        db::OwnTransaction transaction(main);
        // Matches on the old values, so one statement moves every stock line that shares the
        // broken pair. The parameters are bound in order, new pair first.
        main.ExecSQL(QStringLiteral("update magazzino set codicearticolo=:nArt,codiceprodotto=:nPro "
                                    "where codicearticolo=:oArt and codiceprodotto=:oPro"),
                     {target.articolo, target.prodotto, broken.articolo, broken.prodotto});
        transaction.Commit();
        return true;
    } catch (const std::exception &error) {
        qWarning() << "Stock link repair failed:" << error.what();
        return false;
    }
}

} // namespace

const QList<LinkCheckRow> &LinkCheckRows()
{
    static const QList<LinkCheckRow> rows = {
        Row("Primanota", "primanota", "p",
            "where not exists(select protocollo from registro where protocollo=p.protocollo)"),
        Row("Documenti", "fatture", "f",
            "where not exists(select serieprima from primanota where serieprima=f.serieprima)"),
        Row("Provvigioni", "provvigioni", "p",
            "where not exists(select serieprima from primanota where serieprima=p.serieprima)"),
        Row("Scadenze", "scadenze", "s",
            "where not exists(select serieprima from primanota where serieprima=s.serieprima)"),
        Row("Registro Iva", "erario", "e",
            "where not exists(select serieprima from primanota where serieprima=e.serieprima)"),
        Row("Magazzino", "magazzino", "m",
            "where not exists(select serieprima from primanota where serieprima=m.serieprima)"),
        Row("Listino Acquisto", "listfor", "l",
            "where not exists(select cod_art from articoli where cod_art=l.cod_art)"),
        Row("Listino Vendita", "listcli", "l",
            "where not exists(select cod_art from articoli where cod_art=l.cod_art)"),
    };
    return rows;
}

// Distinct, because one repair serves all the lines with the same pair. Lines whose codicearticolo
// is zero, negative or null are left out.
QString BrokenPairsSql()
{
    return QStringLiteral(
        "select distinct codicearticolo,codiceprodotto from magazzino m where codicearticolo>0 "
        "and not exists(select * from listfor where cod_art=m.codicearticolo and "
        "cod_alt=m.codiceprodotto)");
}

// Lists one row per stock line rather than per pair, and only lines whose serieprima matches a row
// of fatture.
QString BrokenPairDocumentsSql()
{
    return QStringLiteral("select f.soggetto,f.tipodoc,f.documento,f.datadoc,f.numdoc,f.serie,m.rigolibero "
                          "from magazzino m,fatture f where m.codicearticolo>0 and f.serieprima=m.serieprima "
                          "and not exists(select * from listfor where cod_art=m.codicearticolo and "
                          "cod_alt=m.codiceprodotto) order by datadoc");
}

LinkCheckReport VerificaCollegamenti(TDati &dati, bool correggi)
{
    db::Database &main = *dati.Database2;
    db::Database &system = *dati.Database1;
    LinkCheckReport report;
    for (const LinkCheckRow &row : LinkCheckRows()) {
        // Must precede both counts, so that they describe the table after the deletion.
        if (correggi) DeleteOrphans(system, row);
        LinkCheckResult result;
        result.label = row.label;
        result.orphans = Count(main, row.count + QLatin1Char('\n') + row.condition);
        result.total = Count(main, row.count);
        report.rows.append(result);
        // Tied to the label text in LinkCheckRows: if that label changes without this one,
        // stockLines stays 0.
        if (row.label == QLatin1String("Magazzino")) report.stockLines = result.total;
    }

    // The pairs are read into a list first, so the query is gone before RepairPair updates
    // magazzino and opens transactions on the same connection.
    QList<Pair> broken;
    {
        QSqlQuery pairs = main.Run(BrokenPairsSql());
        while (db::Avanti(pairs))
            broken.append({pairs.value(0).toInt(), pairs.value(1).toInt()});
    }
    // Counts distinct pairs, not stock lines; each successful repair takes one off, so 5 found and
    // 3 repaired leave 2.
    report.brokenPairs = int(broken.size());
    if (correggi) {
        for (const Pair &pair : broken)
            if (RepairPair(main, pair)) --report.brokenPairs;
    }
    return report;
}

} // namespace shell
