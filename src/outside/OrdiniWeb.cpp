#include "outside/OrdiniWeb.h"

#include "outside/Commercio.h"
#include "outside/Lavoro.h"
#include "platform/core/Italian.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QDebug>
#include <QLocale>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <optional>

namespace outside {

OrdiniInLavorazione::OrdiniInLavorazione()
    : ElaborazioneFallita(QStringLiteral(
          "Gli ordini web sono in lavorazione su un'altra postazione. Nessun ordine è stato registrato: "
          "ripetere la lavorazione quando l'altra postazione avrà terminato."))
{
}

namespace {

QString Testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Numbers of the web shop's file are read once, strictly, as the Italian regional settings write them.
// Its whole numbers (order and article numbers, quantities ordered) are never negative: a quantity
// of -2147483648 would turn into itself again when its sign is changed for the stock.
int Intero(const QString &testo, const QString &campo)
{
    const std::optional<qint64> valore = LeggiIntero(testo);
    if (!valore || *valore < 0 || *valore > std::numeric_limits<int>::max())
        throw db::Error(QStringLiteral("il campo %1 (\"%2\") non è un numero intero").arg(campo, testo));
    return int(*valore);
}

double Quattro(double valore)
{
    return std::round(valore * 10000) / 10000;
}

// The widths of the CLIENTI columns a buyer fills: longer values are cut, as the datasets of
// the customer form cut what is typed.
constexpr int kNominativo = 80, kAggiuntiva = 30, kIndirizzo = 50, kCap = 5, kCitta = 50, kProv = 2,
              kTelefono = 15, kFax = 15, kPartIva = 11, kCodFisc = 16, kEstremi = 40;
// The same for the MAGAZZINO columns an item fills: its note and its own description.
constexpr int kNote = 25, kRigoLibero = 40;
// And the journal line's description.
constexpr int kDescrizione = 40;
// The web shop's article code, looked up as a supplier or article code of this width: a longer
// one is no code of this company, and cut it could name another article.
constexpr int kCodart = 20;

db::Error TroppoLungo(const QString &campo, const QString &valore, int massimo)
{
    return db::Error(QStringLiteral("il campo %1 (\"%2\") è troppo lungo: al massimo %3 caratteri")
                         .arg(campo, valore)
                         .arg(massimo));
}

// The customer of the buyer: by VAT number, then by tax code (as a new customer would store
// it); a new one otherwise. An empty code never matches.
int Cliente(Istruzioni &sql, db::Database &local, int prog, const OpzioniWeb &o)
{
    QSqlQuery &c =
        local.Cached(QStringLiteral("select Cognome, Nome, Societa, Indirizzo, Cap, Citta, Prov, Piva, Tel, "
                                    "Fax, EMail from EComCli where Prog = ?"));
    db::Exec(c, {prog});
    if (!db::Avanti(c)) throw db::Error(QStringLiteral("la tabella EComCli non ha il cliente dell'ordine"));
    QStringList v;
    for (int i = 0; i < 11; ++i)
        v << Testo(c.value(i));
    c.finish();
    const QString &piva = v.at(7);
    const bool partitaIva = !piva.isEmpty() && piva.size() <= kPartIva;
    const QString codFisc = partitaIva || piva.isEmpty() ? QString() : Taglia(piva, kCodFisc);
    if (!piva.isEmpty()) {
        if (const auto trovato =
                sql.Valore(QStringLiteral("select first 1 cod_cli from clienti where part_iva = "
                                          "cast(? as varchar(60))"),
                           {piva}))
            return trovato->toInt();
        if (const auto trovato =
                sql.Valore(QStringLiteral("select first 1 cod_cli from clienti where cod_fisc = "
                                          "cast(? as varchar(60))"),
                           {partitaIva ? piva : codFisc}))
            return trovato->toInt();
    }
    const QDate oggi = o.quando.date();
    const std::optional<QVariant> codice = sql.Valore(
        QStringLiteral("insert into clienti (data_ins, divisa, dare, avere, interno, nominativo, aggiuntiva, "
                       "indirizzo, cap, citta, prov, telefono, fax, part_iva, cod_fisc, estremi, data_var) "
                       "values (?, ?, 0, 0, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning cod_cli"),
        {oggi, o.divisa, Taglia(v.at(0) + u' ' + v.at(1), kNominativo), Taglia(v.at(2), kAggiuntiva),
         Taglia(v.at(3), kIndirizzo), Taglia(v.at(4), kCap), Taglia(v.at(5), kCitta), Taglia(v.at(6), kProv),
         Taglia(v.at(8), kTelefono), Taglia(v.at(9), kFax), partitaIva ? QVariant(piva) : QVariant(),
         codFisc.isEmpty() ? QVariant() : QVariant(codFisc), Taglia(v.at(10), kEstremi), oggi});
    if (!codice) throw db::Error(QStringLiteral("il nuovo cliente non ha ricevuto un codice"));
    return codice->toInt();
}

// The article of a web code: the supplier code it names, else the article code with its first
// product; zeros when none.
std::pair<int, int> Articolo(Istruzioni &sql, const QString &codart)
{
    if (const auto lf = sql.Riga(
            QStringLiteral(
                "select first 1 cod_art, cod_alt from listfor where id_for = cast(? as varchar(60))"),
            {codart}))
        return {lf->at(0).toInt(), lf->at(1).toInt()};
    const auto a = sql.Valore(
        QStringLiteral("select first 1 cod_art from articoli where id_art = cast(? as varchar(60))"),
        {codart});
    if (!a) return {0, 0};
    const int codArt = a->toInt();
    const auto p = sql.Valore(
        QStringLiteral("select first 1 cod_alt from listfor where cod_art = ? order by cod_alt"), {codArt});
    return {codArt, p ? p->toInt() : 0};
}

enum class EsitoOrdine { Registrato, Anomalo, Gia, Fallito };

// The order `prog` in the run's transaction, under a savepoint of its own: its web number is read
// first, so that an order already registered is skipped before anything is written for it, and
// its new customer goes with its document, undone with it when anything fails.
EsitoOrdine CreaDocumento(Istruzioni &sql, db::Database &local, int prog, const OpzioniWeb &o,
                          EsitoWeb &esito)
{
    QSqlQuery &ordine = local.Cached(QStringLiteral("select IdOrd, Data from EComOrd where Prog = ?"));
    db::Exec(ordine, {prog});
    if (!db::Avanti(ordine)) return EsitoOrdine::Gia;
    const QString idOrdTesto = Testo(ordine.value(0)), dataTesto = Testo(ordine.value(1));
    ordine.finish();

    bool anomalo = false;
    sql.Esegui(QStringLiteral("savepoint ordine_web"), {});
    try {
        const int idOrd = Intero(idOrdTesto, QStringLiteral("IdOrd"));
        const QDate data = ParseDate(dataTesto);
        if (!data.isValid())
            throw db::Error(QStringLiteral("il campo Data (\"%1\") non è una data valida").arg(dataTesto));
        const auto m = sql.Riga(QStringLiteral("select causale, tipo, serie from modelli where codice = ?"),
                                {o.modelloImp});
        if (!m)
            throw db::Error(QStringLiteral("il modello \"%1\" degli ordini web (ModelloImp) non esiste")
                                .arg(o.modelloImp));
        const QString causale = Testo(m->at(0)), tipo = Testo(m->at(1));
        const QString serie = Testo(m->at(2)).isEmpty() ? QStringLiteral("A") : Testo(m->at(2));
        // A web number already registered is not registered twice. Its documents carry the
        // model's series, which lets the look-up use the index of model, series and number.
        if (sql.Valore(
                QStringLiteral("select first 1 serieprima from fatture where documento = ? and serie = ? "
                               "and numdoc = ? and internet = 'S'"),
                {o.modelloImp, serie, idOrd})) {
            sql.Esegui(QStringLiteral("release savepoint ordine_web"), {});
            ++esito.gia;
            return EsitoOrdine::Gia;
        }

        const int codCli = Cliente(sql, local, prog, o);
        const int protocollo = o.contatore(QStringLiteral("protocollo"));
        const int serieprima = o.contatore(QStringLiteral("serieprima"));
        const auto cm = sql.Valore(QStringLiteral("select tipo_mov from codmag where id_mag = ?"), {causale});
        const QString segno =
            cm && Testo(*cm) == QLatin1String("Carico") ? QStringLiteral("A") : QStringLiteral("D");
        const auto ms = sql.Valore(
            QStringLiteral("select first 1 cod_mas from mastri where fonte = 'Clienti' order by cod_mas"),
            {});
        const int codMas = ms ? ms->toInt() : 0;
        sql.Esegui(
            QStringLiteral("insert into registro (protocollo, datareg, datarif, divisa, tiporeg) values "
                           "(?, ?, ?, ?, 'Documento')"),
            {protocollo, data.startOfDay(), data.startOfDay(), o.hostDivisa});
        sql.Esegui(
            QStringLiteral(
                "insert into fatture (protocollo, serieprima, documento, datadoc, numdoc, serie, tipodoc, "
                "prestazione, codice, soggetto, ivasospesa, pagamento, agente, prov1, prov2, provextra, "
                "spesa1, spesa2, spesa3, ivaspesa1, ivaspesa2, ivaspesa3, sc1, sc2, baseprovv, imponibile, "
                "imponibileprestazione, aliquotaprestazione, imposta, esenti, vettore, acconto, inoltrato, "
                "internet) values (?, ?, ?, ?, ?, ?, ?, 'N', ?, 'Clienti', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                "0, "
                "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, 'S')"),
            {protocollo, serieprima, o.modelloImp, data.startOfDay(), idOrd, serie, tipo, codCli});
        sql.Esegui(
            QStringLiteral("insert into primanota (serieprima, protocollo, cod_mas, cod_sub, descrizione, "
                           "segno) values (?, ?, ?, ?, ?, ?)"),
            {serieprima, protocollo, codMas, codCli,
             Taglia(QStringLiteral("Ordine Web nr. ") + idOrdTesto + QStringLiteral(" del ") + dataTesto,
                    kDescrizione),
             segno});

        QSqlQuery &articoli = local.Cached(QStringLiteral(
            "select Id, Codart, \"Desc\", Qtaord, Prezzo, Msg from EComDet where Prog = ? order by rowid"));
        db::Exec(articoli, {prog});
        QList<QStringList> righe;
        while (db::Avanti(articoli)) {
            QStringList r;
            for (int i = 0; i < 6; ++i)
                r << Testo(articoli.value(i));
            righe << r;
        }
        articoli.finish();
        for (int n = 0; n < righe.size(); ++n) {
            const QStringList &r = righe.at(n);
            // The item named by its place in the order, as its own number may be what is wrong.
            const auto campo = [n](const char *nome) {
                return QStringLiteral("%1 dell'articolo %2").arg(QLatin1String(nome)).arg(n + 1);
            };
            const int id = Intero(r.at(0), campo("Id"));
            const int colli = Intero(r.at(3), campo("Qtaord"));
            if (r.at(1).size() > kCodart) throw TroppoLungo(campo("Codart"), r.at(1), kCodart);
            const auto [codArt, codAlt] = Articolo(sql, r.at(1));
            if (codArt == 0 || codAlt == 0) anomalo = true;
            int codRep = 0, codIva = 0, aliquota = 0;
            QString descriz;
            if (codArt != 0) {
                // An article already published is left alone: rewriting it under every order's
                // savepoint would lengthen its chain of record versions.
                sql.Esegui(
                    QStringLiteral("update articoli set internet = 'S' where cod_art = ? and internet is "
                                   "distinct from 'S'"),
                    {codArt});
                if (const auto a =
                        sql.Riga(QStringLiteral(
                                     "select a.cod_rep, r.cod_iva, i.ali_iva, a.descriz from articoli a left "
                                     "join reparti r on r.cod_rep = a.cod_rep left join iva i on i.cod_iva = "
                                     "r.cod_iva where a.cod_art = ?"),
                                 {codArt})) {
                    codRep = a->at(0).toInt();
                    codIva = a->at(1).toInt();
                    aliquota = a->at(2).toInt();
                    descriz = Testo(a->at(3));
                }
            }
            const std::optional<double> letto = LeggiDecimale(r.at(4), SeparatoreDecimale::Italiano);
            const double prezzo = letto ? Quattro(*letto) : 0;
            if (!letto || !EntroImporti(prezzo))
                throw db::Error(
                    QStringLiteral("il campo %1 (\"%2\") non è un importo").arg(campo("Prezzo"), r.at(4)));
            const double fattore = (aliquota + 100) / 100.0;
            const double ie = o.hostIva ? Quattro(prezzo / fattore) : prezzo;
            const double ic = o.hostIva ? prezzo : Quattro(prezzo * fattore);
            // The price with VAT is computed from the received one: it must be an amount too.
            if (!EntroImporti(ie) || !EntroImporti(ic))
                throw db::Error(
                    QStringLiteral("il campo %1 (\"%2\") dà un prezzo IVA compresa fuori dai limiti "
                                   "consentiti")
                        .arg(campo("Prezzo"), r.at(4)));
            sql.Esegui(
                QStringLiteral(
                    "insert into magazzino (seriemag, serieprima, divisa, codicearticolo, codiceprodotto, "
                    "corrispondente, calcola, id_mag, magazzino, cod_rep, cod_iva, note, colli, confezione, "
                    "rigolibero, colliomaggio, confezioneomaggio, unitarioie, unitarioic, sc1, sc2, sc3, "
                    "sc4, "
                    "valoreomaggioie, valoreomaggioic, provv, extra, idweb, serieweb) values (?, ?, ?, ?, ?, "
                    "0, "
                    "'N', ?, ?, ?, ?, ?, ?, 1, ?, 0, 0, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?)"),
                {o.contatore(QStringLiteral("seriemag")), serieprima, o.hostDivisa, codArt, codAlt, causale,
                 o.magRif, codRep, codIva, Taglia(r.at(5), kNote), colli,
                 Taglia(anomalo ? r.at(2) : descriz, kRigoLibero), ie, ic, idOrd, id});
        }
        sql.Esegui(QStringLiteral("release savepoint ordine_web"), {});
    } catch (const std::exception &e) {
        const auto *errore = dynamic_cast<const db::Error *>(&e);
        const QString motivo = errore != nullptr ? errore->Message() : QString::fromUtf8(e.what());
        qWarning().noquote() << "Ordine web" << idOrdTesto << "non registrato:" << motivo;
        sql.Esegui(QStringLiteral("rollback to savepoint ordine_web"), {});
        ++esito.falliti;
        esito.nonRegistrati.append({idOrdTesto, motivo});
        return EsitoOrdine::Fallito;
    }
    if (anomalo) ++esito.anomali;
    ++esito.registrati;
    return anomalo ? EsitoOrdine::Anomalo : EsitoOrdine::Registrato;
}

// The company's web-processing row, held by this run's transaction until it ends.
void Blocca(Istruzioni &sql, const QDateTime &quando)
{
    try {
        sql.Esegui(
            QStringLiteral("update or insert into lavorazioneweb (id, inizio) values (1, ?) matching (id)"),
            {quando});
    } catch (const db::Error &e) {
        if (e.Fault() == db::ServerFault::Conflict || e.Fault() == db::ServerFault::Duplicate)
            throw OrdiniInLavorazione();
        throw;
    }
}

} // namespace

EsitoWeb ElaboraOrdini(db::Database &main, db::Database &local, const OpzioniWeb &o)
{
    EsitoWeb esito;
    // Every order in table order, the bar running over all of them; those marked "0" or "1" are
    // registered.
    QList<std::pair<int, bool>> ordini;
    QList<int> anomali;
    {
        QSqlQuery q = local.Run(QStringLiteral("select Prog, Lav from EComOrd order by Prog"));
        while (db::Avanti(q)) {
            const QString lav = q.value(1).toString().trimmed();
            ordini.append({q.value(0).toInt(), lav == QLatin1String("0") || lav == QLatin1String("1")});
        }
    }
    try {
        // One transaction for the run, so that every statement is prepared once and the lock is
        // held throughout; each order is undone on its own when it fails.
        db::OwnTransaction t(main);
        Istruzioni sql(main);
        Blocca(sql, o.quando);
        for (int i = 0; i < ordini.size(); ++i) {
            const auto [prog, registra] = ordini.at(i);
            if (registra && CreaDocumento(sql, local, prog, o, esito) == EsitoOrdine::Anomalo)
                anomali << prog;
            if (o.avanzamento) o.avanzamento(i + 1, int(ordini.size()));
        }
        // Written before the commit: a run that cannot answer registers nothing.
        try {
            esito.rifiutati = ScriviRispostaRifiutati(local, o.hostUpload, o.quando);
        } catch (const std::exception &e) {
            const auto *errore = dynamic_cast<const db::Error *>(&e);
            throw ElaborazioneFallita(QStringLiteral("Impossibile scrivere il file di risposta ") +
                                      o.hostUpload + QStringLiteral(": ") +
                                      (errore != nullptr ? errore->Message() : QString::fromUtf8(e.what())));
        }
        sql.Svuota();
        t.Commit();
    } catch (const ElaborazioneFallita &) {
        throw;
    } catch (const db::Error &e) {
        throw ElaborazioneFallita(e.Message());
    }
    // The marks follow what was committed: accepted orders are now "to register", and an order
    // registered with an unknown item is "2"; an order that failed stays "1" for the next run.
    db::Transaction segni(local);
    local.ExecSQL(QStringLiteral("update EComOrd set Lav = '1' where Lav = '0'"));
    for (int prog : anomali)
        db::Exec(local.Cached(QStringLiteral("update EComOrd set Lav = '2' where Prog = ?")), {prog});
    segni.Commit();
    return esito;
}

QString MessaggioFine(const EsitoWeb &esito)
{
    // "Correttamente" only when every order to register was registered.
    QString testo = esito.falliti > 0 ? QStringLiteral("Operazione terminata con errori.")
                                      : QStringLiteral("Operazione terminata correttamente.");
    if (esito.rifiutati > 0)
        testo += QStringLiteral(" Aggiornare il database del sito per gli ordini respinti.");
    if (esito.anomali > 0) testo += QStringLiteral("\nAttenzione: Rilevati ordini con anomalie.");
    if (esito.gia > 0)
        testo += QStringLiteral("\nOrdini già registrati in precedenza, non registrati di nuovo: ") +
                 QString::number(esito.gia) + u'.';
    if (esito.falliti > 0) {
        testo +=
            QStringLiteral("\nOrdini non registrati per errore: ") + QString::number(esito.falliti) + u'.';
        // A long list would not fit the message: the first ones, and how many more.
        constexpr int kMostrati = 10;
        for (int i = 0; i < esito.nonRegistrati.size() && i < kMostrati; ++i) {
            // Server messages end with their own full stop.
            const QString &motivo = esito.nonRegistrati.at(i).motivo;
            testo += QStringLiteral("\nOrdine web ") + esito.nonRegistrati.at(i).idOrd +
                     QStringLiteral(": ") + motivo +
                     (motivo.endsWith(u'.') ? QString() : QStringLiteral("."));
        }
        if (esito.nonRegistrati.size() > kMostrati)
            testo += QStringLiteral("\n... e altri ") +
                     QString::number(esito.nonRegistrati.size() - kMostrati) + u'.';
    }
    return testo;
}

} // namespace outside
