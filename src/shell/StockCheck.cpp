/*
 * Compares the stored stock with what the CALCLIS procedure calculates for each article, or
 * refills the table from that calculation. Both modes load the article list first, then walk it
 * with one prepared statement executed again per article, reporting progress after each. A check
 * reads the stored rows into a hash beforehand and looks up each calculated row there. A rebuild
 * leaves the calculation and the insertions to the server, inside one transaction committed after
 * the last article.
 */
#include "shell/StockCheck.h"

#include "app/Dati.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"

#include <QElapsedTimer>
#include <QHash>

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace shell {

namespace {

const QString StockFormat = QStringLiteral("######0.00");

QString Formatted(double value)
{
    return FormatFloat(StockFormat, value);
}

// The slash keeps the pairs distinct: article 1 in deposit 23 gives "1/23", article 12 in deposit
// 3 gives "12/3".
QString Key(int articolo, int deposito)
{
    return QString::number(articolo) + QLatin1Char('/') + QString::number(deposito);
}

// Adds three lines per difference, the first one blank as a separator. The stored quantity arrives
// as text because a missing row has no number to format.
void WriteDifference(QStringList &lines, const QString &idArt, int deposito, double calcolata,
                     const QString &riscontrata)
{
    lines << QString()
          << QStringLiteral("Codice: ") + idArt + QStringLiteral(" Deposito: ") + QString::number(deposito)
          << QStringLiteral(">> Calcolata: ") + Formatted(calcolata) + QStringLiteral("   Riscontrata: ") +
                 riscontrata;
}

} // namespace

// Negative input counts as zero, and hours are not wrapped at 24. For example, 3725 seconds give
// "1.02.05".
QString FormatDuration(qint64 seconds)
{
    if (seconds < 0) seconds = 0;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    return QStringLiteral("%1.%2.%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

// With 10 of 40 articles done in 5000 ms, the estimate is 20000 ms and the result "0.00.15".
// Before the first article there is no rate to project, so the answer is zero, which also avoids
// dividing by zero.
QString TempoRimanente(qint64 elapsedMs, int done, int total)
{
    if (done <= 0) return FormatDuration(0);
    const double estimated = double(elapsedMs) / done * total;
    return FormatDuration(qint64((estimated - double(elapsedMs)) / 1000.0));
}

StockCheckResult VerificaGiacenze(TDati &dati, bool rigenera,
                                  const std::function<void(const StockCheckProgress &)> &progress)
{
    db::Database &main = *dati.Database2;

    QElapsedTimer timer;
    timer.start();
    StockCheckResult result;

    // The stored stock is read once; the check looks each row up by article and deposit.
    QHash<QString, double> stored;
    if (!rigenera) {
        QSqlQuery rows = main.Run(QStringLiteral("select codicearticolo,deposito,giacenza from giacenze"));
        while (db::Avanti(rows))
            stored.insert(Key(rows.value(0).toInt(), rows.value(1).toInt()), rows.value(2).toDouble());
    }

    // Stays null for a check. In a rebuild it has to be open before the delete, so that emptying
    // and refilling stand or fall together.
    std::unique_ptr<db::OwnTransaction> transaction;
    if (rigenera) {
        transaction = std::make_unique<db::OwnTransaction>(main);
        main.ExecSQL(QStringLiteral("delete from giacenze"));
    }

    struct Article {
        int codArt;
        QString idArt;
    };
    // Read to the end before the work starts, so that progress can give a total.
    QList<Article> articles;
    {
        QSqlQuery rows = main.Run(QStringLiteral("select cod_art,id_art from articoli order by cod_art"));
        while (db::Avanti(rows))
            articles.append({rows.value(0).toInt(), rows.value(1).toString()});
    }

    QSqlQuery calculated = main.Prepare(QStringLiteral("SELECT DISTINCT D.NUM_MAG,G.GIA\n"
                                                       "FROM CALCLIS(?) G,DEPOSITI D\n"
                                                       "WHERE D.NUM_MAG=G.RIF\n"
                                                       "ORDER BY NUM_MAG"));
    // A rebuild adds each article's rows with one statement on the server: the same CALCLIS
    // rows, each through AGGIUNGIGIACENZA, without a round trip per row.
    QSqlQuery add;
    if (rigenera)
        add = main.Prepare(QStringLiteral(
            "EXECUTE BLOCK (COD INTEGER = ?) AS DECLARE DEP INTEGER; DECLARE GIA DOUBLE PRECISION; BEGIN "
            "FOR SELECT DISTINCT D.NUM_MAG, G.GIA FROM CALCLIS(:COD) G, DEPOSITI D WHERE D.NUM_MAG = G.RIF "
            "INTO :DEP, :GIA DO IF (GIA <> 0) THEN EXECUTE PROCEDURE AGGIUNGIGIACENZA(:COD, :DEP, :GIA); "
            "END"));

    for (const Article &article : articles) {
        if (rigenera) {
            add.bindValue(0, article.codArt);
            if (!add.exec()) throw db::ServerError(add.lastError());
            ++result.articles;
            if (progress)
                progress(
                    {result.articles, int(articles.size()), article.idArt, timer.elapsed(), result.errors});
            continue;
        }
        calculated.bindValue(0, article.codArt);
        if (!calculated.exec()) throw db::ServerError(calculated.lastError());
        while (db::Avanti(calculated)) {
            const int deposito = calculated.value(0).toInt();
            const double gia = calculated.value(1).toDouble();
            const auto found = stored.constFind(Key(article.codArt, deposito));
            if (found == stored.constEnd()) {
                // A missing row stands for zero stock, in line with the rebuild, which adds no row
                // for a zero quantity.
                if (gia == 0) continue;
                ++result.errors;
                WriteDifference(result.lines, article.idArt, deposito, gia, QStringLiteral("0,00"));
            } else if (Formatted(gia) != Formatted(*found)) {
                ++result.errors;
                WriteDifference(result.lines, article.idArt, deposito, gia, Formatted(*found));
            }
        }
        // Releases this article's result set before the statement is bound and executed again for
        // the next one.
        calculated.finish();
        ++result.articles;
        if (progress)
            progress({result.articles, int(articles.size()), article.idArt, timer.elapsed(), result.errors});
    }
    // Reached only when no article threw.
    if (transaction) transaction->Commit();
    return result;
}

} // namespace shell
