/*
 * Works out what the tills and scales must be told about each listed article and keeps LISTFOR in
 * step with it. InviaAManutenzione reads an article's codes through TRASMETTI, asks AzioneCodice
 * for the action, has Coda queue the change and then record the new state, and adds it to the
 * counters. A second pass cancels loaded codes that are now "Manuale". Candidates for that pass
 * are read before the first update, because the first pass rewrites INPOS, the column they are
 * chosen by. With the setting GestioneBattenti at "S" the queue and the second pass are skipped,
 * while LISTFOR is still updated.
 */
#include "pos/Manutenzione.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

namespace pos {

namespace {

// NULL becomes an empty string and outer blanks go, since a padded value would fail the exact
// comparisons with "PLU", "S" or "Manuale" made later.
QString Testo(const QVariant &valore)
{
    return valore.isNull() ? QString() : valore.toString().trimmed();
}

// A code of the article as TRASMETTI gives it.
struct CodiceDispositivo {
    QString cod, tip, per, pos, sco, des, um, cat;
    int rif = 0, art = 0, tab = 0, nxm = 0;
    // Kept as a QVariant so that Accoda can tell a NULL code from a real one and skip the rate
    // lookup.
    QVariant iva;
};

// Reads the whole result into a list before returning, so that the caller updates LISTFOR while
// walking a copy and not an open query.
QList<CodiceDispositivo> Codici(db::Database &main, int articolo, int listino)
{
    QSqlQuery query = main.Run(QStringLiteral("select * from trasmetti(?, ?)"), {articolo, listino});
    QList<CodiceDispositivo> codici;
    while (db::Avanti(query)) {
        const QSqlRecord r = query.record();
        CodiceDispositivo c;
        c.cod = Testo(r.value(QStringLiteral("COD")));
        c.tip = Testo(r.value(QStringLiteral("TIP")));
        c.rif = r.value(QStringLiteral("RIF")).toInt();
        c.art = r.value(QStringLiteral("ART")).toInt();
        c.per = Testo(r.value(QStringLiteral("PER")));
        c.pos = Testo(r.value(QStringLiteral("POS")));
        c.tab = r.value(QStringLiteral("TAB")).toInt();
        // Rounded to the nearest whole number, halves away from zero: 11.9996 gives 12 and 2.5
        // gives 3. NULL gives 0.
        c.nxm = int(std::lround(r.value(QStringLiteral("NXM")).toDouble()));
        c.sco = Testo(r.value(QStringLiteral("SCO")));
        c.des = Testo(r.value(QStringLiteral("DES")));
        c.um = Testo(r.value(QStringLiteral("UM")));
        c.cat = Testo(r.value(QStringLiteral("CAT")));
        c.iva = r.value(QStringLiteral("IVA"));
        codici << c;
    }
    return codici;
}

class Coda {
public:
    // Date, time and currency are fixed here once, so all entries of a run carry the same stamp
    // however long it takes. The database is held by reference and must outlive the object.
    Coda(db::Database &main, const OpzioniManutenzione &opzioni)
        : m_main(main), m_oggi(opzioni.oggi.startOfDay()),
          m_ora(opzioni.ora.toString(QStringLiteral("hh:mm:ss"))),
          m_divisa(app::Setting(QStringLiteral("Divisa")))
    {
    }

    const QString &Divisa() const { return m_divisa; }

    void Accoda(const CodiceDispositivo &c, const QString &azione, double prezzo, const QString &offerta)
    {
        // A VAT code missing from IVA gives rate 0 and the first department.
        QVariant aliquota = 0, reparto = 1;
        if (!c.iva.isNull()) {
            QSqlQuery iva =
                m_main.Run(QStringLiteral("SELECT ALI_IVA, REPARTO FROM IVA WHERE COD_IVA = ?"), {c.iva});
            if (db::Avanti(iva)) {
                if (!iva.value(0).isNull()) aliquota = iva.value(0);
                if (!iva.value(1).isNull()) reparto = iva.value(1);
            }
        }
        // A PLU goes out as a number padded to five digits: "42" and "0000042" both become
        // "00042". A longer number is not cut, and codes of another type go out as they are.
        const QString codice = c.tip == QLatin1String("PLU")
                                   ? QString::number(c.cod.toInt()).rightJustified(5, QLatin1Char('0'))
                                   : c.cod;
        // The twenty values are bound by position, so their order must follow the procedure's
        // parameters. The first is a NULL typed as a string.
        m_main.ExecSQL(
            QStringLiteral("EXECUTE PROCEDURE REGISTROVARIAZIONI(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {QVariant(QMetaType::fromType<QString>()),
             QStringLiteral("N"),
             m_oggi,
             m_ora,
             codice,
             c.tip,
             c.rif,
             c.art,
             azione,
             c.tab,
             c.nxm,
             c.sco,
             c.des,
             prezzo,
             c.um,
             c.cat,
             m_divisa,
             aliquota,
             reparto,
             offerta});
    }

    // Writes to the LISTFOR row whose COD_ALT equals the code's rif. The INPOS stored here is what
    // a later run selects its cancellation candidates by.
    void Registra(const CodiceDispositivo &c, double prezzo, bool inPos, const QString &promozione)
    {
        m_main.ExecSQL(
            QStringLiteral("UPDATE LISTFOR SET PREZZOPOS = ?, INPOS = ?, DIVISA = ?, PROMOZIONE = ? "
                           "WHERE COD_ALT = ?"),
            {prezzo, inPos ? QStringLiteral("S") : QStringLiteral("N"), m_divisa, promozione, c.rif});
    }

private:
    db::Database &m_main;
    QDateTime m_oggi;
    QString m_ora;
    QString m_divisa;
};

// A type other than "PLU" counts as EAN. An empty action raises only the total: a PLU with "V"
// adds one to plu and pluVariazioni, with "" to plu alone.
void Conta(ContatoriManutenzione &k, const QString &tipo, const QString &azione)
{
    const bool plu = tipo == QLatin1String("PLU");
    ++(plu ? k.plu : k.ean);
    if (azione == QLatin1String("I")) ++(plu ? k.pluInserimenti : k.eanInserimenti);
    if (azione == QLatin1String("V")) ++(plu ? k.pluVariazioni : k.eanVariazioni);
    if (azione == QLatin1String("C")) ++(plu ? k.pluCancellazioni : k.eanCancellazioni);
}

} // namespace

// Compares exact text, so both values must come trimmed, as Codici gives them. "POS" with "S"
// gives "V", and with anything else, an empty value included, "I".
QString AzioneCodice(const QString &periferica, const QString &inPos)
{
    const bool caricato = inPos == QLatin1String("S");
    if (periferica == QLatin1String("Manuale")) return caricato ? QStringLiteral("C") : QString();
    if (periferica == QLatin1String("POS")) return caricato ? QStringLiteral("V") : QStringLiteral("I");
    return {};
}

EsitoManutenzione InviaAManutenzione(TDati &dati, const QList<RigaManutenzione> &righe,
                                     const OpzioniManutenzione &opzioni,
                                     const std::function<void(const ContatoriManutenzione &)> &avanzamento)
{
    db::Database &main = *dati.Database2;
    EsitoManutenzione esito;
    esito.coda = app::Setting(QStringLiteral("GestioneBattenti")) != QLatin1String("S");
    ContatoriManutenzione &k = esito.contatori;
    auto avanza = [&] {
        if (avanzamento) avanzamento(k);
    };

    // What the editors of the main connection posted is committed first, as this run commits.
    db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
    QList<int> candidati;
    {
        QSqlQuery query =
            main.Run(QStringLiteral("SELECT cod_art FROM listfor WHERE (tipocodice='EAN' OR "
                                    "tipocodice='PLU') AND (inpos='S' AND periferica='Manuale') "));
        // One entry per LISTFOR row, so an article with two such codes is listed twice; the second
        // pass therefore reads the codes again for each entry.
        while (db::Avanti(query))
            candidati << query.value(0).toInt();
    }
    Coda coda(main, opzioni);

    for (const RigaManutenzione &riga : righe) {
        for (const CodiceDispositivo &c : Codici(main, riga.articolo, riga.listino)) {
            QString azione;
            if (esito.coda) {
                azione = AzioneCodice(c.per, c.pos);
                // A code the devices never had and must not have is none of their business.
                if (azione.isEmpty()) {
                    Conta(k, c.tip, azione);
                    avanza();
                    continue;
                }
                coda.Accoda(c, azione, riga.prezzo, riga.offerta);
            }
            Conta(k, c.tip, azione);
            const bool cancella = azione == QLatin1String("C");
            // A cancelled code is recorded with price 0 and INPOS "N", the others with the row's
            // price and "S". With the queue off azione stays empty, so the price and "S" are
            // written.
            coda.Registra(c, cancella ? 0 : riga.prezzo, !cancella, riga.offerta);
            avanza();
        }
        if (!opzioni.soloEanPlu)
            main.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET PREZZOPOS = ? WHERE COD_ART = ?"),
                         {riga.prezzo, riga.articolo});
    }

    // This pass also reaches articles that are not in the work list. Having no row to take a price
    // list from, it uses listino1.
    if (esito.coda) {
        for (int articolo : candidati) {
            for (const CodiceDispositivo &c : Codici(main, articolo, opzioni.listino1)) {
                // Only the loaded "Manuale" codes are cancelled; the article's other codes stay
                // as the devices hold them.
                if (AzioneCodice(c.per, c.pos) != QLatin1String("C")) continue;
                coda.Accoda(c, QStringLiteral("C"), 0, QStringLiteral("NO"));
                Conta(k, c.tip, QStringLiteral("C"));
                coda.Registra(c, 0, false, QStringLiteral("NO"));
                avanza();
            }
        }
    }

    // Strictly before today: a period whose fine is today keeps its LISTCLI rows.
    if (opzioni.pulisci)
        main.ExecSQL(
            QStringLiteral("delete from listcli l where exists(select cod_per from calendari c where "
                           "c.cod_per=l.cod_per and c.fine<?)"),
            {opzioni.oggi.startOfDay()});
    transazione.Commit();
    return esito;
}

} // namespace pos
