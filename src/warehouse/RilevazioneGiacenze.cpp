/*
 * Scans the articles' stock into the local Carrello table and turns its rows into document lines.
 * Both public scans share Rileva and differ in where the stock comes from, which values are
 * listed, the row limit and whether Consegnato is filled. Delivery is a separate step:
 * RigheDaConsegnare picks the positions, then ConsegnaArticolo writes one line for a row, with
 * QuantitaConsegna giving its quantity. The mode text "Giacenze" must be spelled the same
 * throughout, since anything else is treated as a count to compare with the stock.
 */
#include "warehouse/RilevazioneGiacenze.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

// codMis and codRep stay QVariant so that a NULL in articoli reaches Carrello as NULL and not as
// 0.
struct Articolo {
    int codArt = 0;
    QString idArt, descriz;
    double confezione = 0;
    QVariant codMis, codRep;
};

QList<Articolo> Articoli(db::Database &main)
{
    // The whole list is read into memory first, so this query is finished before the lookups for
    // each article begin. The id_art order also decides which articles fit when a scan has a
    // limit.
    QList<Articolo> articoli;
    QSqlQuery q = main.Run(QStringLiteral(
        "select cod_art,id_art,descriz,confezione,cod_mis,cod_rep from articoli order by id_art"));
    while (db::Avanti(q))
        articoli << Articolo{q.value(0).toInt(),
                             q.value(1).toString(),
                             q.value(2).toString(),
                             q.value(3).toDouble(),
                             q.value(4),
                             q.value(5)};
    return articoli;
}

// Writes the scan's rows in one local transaction; `giacenza` gives each article's stock, and
// whether it is listed.
int Rileva(TDati &dati, int massimo, const std::function<double(const Articolo &)> &giacenza,
           const std::function<bool(double)> &elenca, bool consegnatoConfezione,
           const AvanzamentoRilevazione &avanzamento)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    const QList<Articolo> articoli = Articoli(main);
    // Emptying and refilling Carrello share one commit, so the old rows aren't given up separately
    // from the new ones.
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("delete from Carrello"));
    QSqlQuery inserisci =
        local.Prepare(QStringLiteral("insert into Carrello (NumDoc, SerieMag, CodiceArticolo, "
                                     "CodiceProdotto, Id_Art, Descriz, Confezione, "
                                     "Cod_Mis, Cod_Rep, Id_For, Cod_Iva, Quantita, Consegnato) values (?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // An article may have several listfor rows; the one with the lowest cod_alt is taken.
    QSqlQuery &codice = main.CachedRead(
        QStringLiteral("select first 1 cod_alt, id_for from listfor where cod_art = ? order by cod_alt"));
    QSqlQuery &iva = main.CachedRead(QStringLiteral("select cod_iva from reparti where cod_rep = ?"));
    int elencati = 0, esaminati = 0;
    for (const Articolo &a : articoli) {
        // Tested before the next article is examined: with a limit of 2, the scan stops right
        // after the second listed row. A limit of 0 just empties Carrello.
        if (elencati >= massimo) break;
        ++esaminati;
        // Rounded before the test, so leftovers of floating-point sums don't count as stock:
        // -0.00004 becomes 0 and isn't listed as negative, while -0.00006 becomes -0.0001 and is.
        const double s = RoundHalfEven(giacenza(a), 4);
        if (elenca(s)) {
            db::Exec(codice, {a.codArt});
            const bool haCodice = db::Avanti(codice);
            // An article without a listfor row is still listed, with code 0 and an empty Id_For.
            const int codAlt = haCodice ? codice.value(0).toInt() : 0;
            const QString idFor = haCodice ? codice.value(1).toString() : QString();
            codice.finish();
            // A NULL department matches no row, which leaves Cod_Iva NULL.
            db::Exec(iva, {a.codRep});
            const QVariant codIva = db::Avanti(iva) ? iva.value(0) : QVariant();
            iva.finish();
            // The order follows the column list above: article and product codes go in twice,
            // first as NumDoc and SerieMag.
            db::Exec(inserisci, {a.codArt, codAlt, a.codArt, codAlt, a.idArt, a.descriz, a.confezione,
                                 a.codMis, a.codRep, idFor, codIva, s,
                                 consegnatoConfezione ? QVariant(a.confezione) : QVariant()});
            ++elencati;
        }
        if (avanzamento) avanzamento(esaminati, elencati);
    }
    inserisci.finish();
    transazione.Commit();
    return elencati;
}

QVariant V(const QVariantHash &riga, const char *colonna)
{
    // Hash keys are case-sensitive, so a plain lookup of "Id_Art" would miss "ID_ART". A column
    // that isn't there gives an invalid value, read as 0 or empty text.
    for (auto i = riga.cbegin(); i != riga.cend(); ++i)
        if (i.key().compare(QLatin1String(colonna), Qt::CaseInsensitive) == 0) return i.value();
    return {};
}

db::Field &F(db::Dataset &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo));
}

} // namespace

int RilevaNegativi(TDati &dati, const AvanzamentoRilevazione &avanzamento)
{
    // Consegnato stays NULL here, and the limit is the largest int, so the list is in effect
    // unbounded.
    return Rileva(
        dati, std::numeric_limits<int>::max(), [&](const Articolo &a) { return dati.Giacenza(a.codArt); },
        [](double s) { return s < 0; }, false, avanzamento);
}

int RilevaDeposito(TDati &dati, int deposito, int massimo, const AvanzamentoRilevazione &avanzamento)
{
    return Rileva(
        dati, massimo, [&](const Articolo &a) { return dati.GiacMagaz(a.codArt, deposito); },
        [](double s) { return s > 0; }, true, avanzamento);
}

QList<int> RigheDaConsegnare(const QList<int> &selezionate, const QList<double> &consegnato)
{
    // A selection wins even over rows with nothing in Consegnato. Without one, {0, 2.5, 0, 1}
    // gives positions 1 and 3.
    if (!selezionate.isEmpty()) return selezionate;
    QList<int> righe;
    for (int i = 0; i < consegnato.size(); ++i)
        if (consegnato.at(i) > 0) righe << i;
    return righe;
}

double QuantitaConsegna(const QString &modalita, double consegnato, double quantita)
{
    // With a count of 10 and a stock of 12.5 the line carries -2.5; with no count and a stock of
    // -3 it carries 3.
    if (modalita == QLatin1String("Giacenze")) return quantita;
    return RoundHalfEven(consegnato - quantita, 4);
}

void ConsegnaArticolo(TFDocumenti &documento, const QVariantHash &riga, const QString &modalita, int deposito)
{
    db::Table &mov = *documento.Righe();
    // A line still being edited is posted first. This is outside the try, so if it fails no new
    // line has been started.
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    mov.Append();
    try {
        F(mov, "Interno").SetAsString(V(riga, "Id_Art").toString());
        F(mov, "Prodotto").SetAsString(V(riga, "Id_For").toString());
        for (const char *colonna : {"Cod_Mis", "CodiceArticolo", "CodiceProdotto", "Cod_Iva", "Cod_Rep"})
            F(mov, colonna).SetValue(V(riga, colonna));
        F(mov, "Descrizione").SetAsString(V(riga, "Descriz").toString());
        // The quantity travels as one package of that size: Colli is 1 and Confezione holds the
        // amount.
        F(mov, "Colli").SetAsInteger(1);
        const double quantita = V(riga, "Quantita").toDouble();
        F(mov, "Confezione")
            .SetAsFloat(QuantitaConsegna(modalita, V(riga, "Consegnato").toDouble(), quantita));
        if (modalita == QLatin1String("Giacenze")) {
            double ultimo = 0;
            QSqlQuery &q = Dati->Database2->CachedRead(QStringLiteral("execute procedure ACQUISTI(?, 1, ?)"));
            db::Exec(q, {V(riga, "CodiceArticolo").toInt(), QDate::currentDate()});
            // No result leaves the cost at 0; a negative one loses its sign.
            if (db::Avanti(q)) ultimo = RoundHalfEven(std::abs(q.value(QStringLiteral("ULT")).toDouble()), 4);
            q.finish();
            const QString divisa = app::Setting(QStringLiteral("Divisa"));
            F(mov, "UnitarioIE")
                .SetAsFloat(Dati->Cambia2(divisa, divisa, ultimo, F(mov, "UnitarioIE").EditFormat()));
            F(mov, "Magazzino").SetAsInteger(deposito);
        }
        mov.Post();
    } catch (...) {
        // A line that fails leaves nothing half-filled; the lines before it stay.
        if (mov.State() != db::DataSetState::Browse) mov.Cancel();
        throw;
    }
}

bool OrdinabileCarrello(db::Database &local, const QString &colonna)
{
    // Only the leading column counts: an index on (Cod_Rep, Id_Art) allows Cod_Rep but not Id_Art.
    for (const QStringList &indice : local.Indexes(QStringLiteral("Carrello")))
        if (!indice.isEmpty() && indice.first().compare(colonna, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace warehouse
