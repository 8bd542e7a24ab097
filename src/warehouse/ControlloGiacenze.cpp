/*
 * Compares the stock of a list of articles at two dates and leaves the outcome in the local
 * Carrello table. The articles are first copied out of the selection query into a plain list. Each
 * is then asked for its stock twice on the main connection, while the rows go to the local
 * connection inside one transaction.
 */
#include "warehouse/ControlloGiacenze.h"

#include "app/Dati.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QSqlQuery>

namespace warehouse {

namespace {

// Depot 0 selects the procedure without a depot argument. The limit passed is 00:00 of the date,
// not its end. The statement is a reference to a cached one, so it is finished here before the
// next article runs it again.
double GiacenzaAl(db::Database &main, int codArt, int deposito, const QDate &data)
{
    const QDateTime limite(data, QTime(0, 0));
    QSqlQuery &q = deposito != 0 ? main.CachedRead(QStringLiteral("execute procedure GIADEPSTO(?, ?, ?)"))
                                 : main.CachedRead(QStringLiteral("execute procedure GIACENZASTORICA(?, ?)"));
    db::Exec(q, deposito != 0 ? QVariantList{codArt, deposito, limite} : QVariantList{codArt, limite});
    const double giacenza = db::Avanti(q) ? q.value(0).toDouble() : 0;
    q.finish();
    // This rounding lets the caller compare two stocks with a plain !=: 12.00001 and 12.00002 both
    // become 12 and count as equal.
    return RoundHalfEven(giacenza, 4);
}

} // namespace

QList<ArticoloControllo> ArticoliControllo(db::Query &query)
{
    QList<ArticoloControllo> articoli;
    query.Close();
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        articoli << ArticoloControllo{query.FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                      query.FieldByName(QStringLiteral("ID_ART")).AsString(),
                                      query.FieldByName(QStringLiteral("DESCRIZ")).AsString()};
    query.Close();
    return articoli;
}

int ControllaGiacenze(TDati &dati, const QList<ArticoloControllo> &articoli, const ParametriControllo &p,
                      const AvanzamentoControllo &avanzamento)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("delete from Carrello"));
    QSqlQuery inserisci =
        local.Prepare(QStringLiteral("insert into Carrello (CodiceArticolo, Id_Art, Descriz, Confezione, "
                                     "ConfezioneOmaggio) values (?, ?, ?, ?, ?)"));
    int differenze = 0;
    int posizione = 0;
    try {
        for (const ArticoloControllo &a : articoli) {
            const double s1 = GiacenzaAl(main, a.codArt, p.deposito, p.prima);
            const double s2 = GiacenzaAl(main, a.codArt, p.deposito, p.seconda);
            if (s1 != s2) ++differenze;
            // With soloDifferenze off, articles with equal stocks get a row too, but they still
            // don't raise the returned count.
            if (s1 != s2 || !p.soloDifferenze) db::Exec(inserisci, {a.codArt, a.idArt, a.descriz, s1, s2});
            if (avanzamento) avanzamento(++posizione, differenze);
        }
    } catch (...) {
        // Committing here also keeps the delete, so after a failure the table holds this run's
        // rows and none of the previous run's.
        inserisci.finish();
        transazione.Commit();
        throw;
    }
    inserisci.finish();
    transazione.Commit();
    return differenze;
}

} // namespace warehouse
