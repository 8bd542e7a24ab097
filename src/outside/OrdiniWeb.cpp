#include "outside/OrdiniWeb.h"

#include "outside/Commercio.h"
#include "outside/Lavoro.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDebug>
#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace outside {

namespace {

QString Testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

int Intero(const QString &testo, const char *campo)
{
    bool ok = false;
    const int valore = testo.trimmed().toInt(&ok);
    if (!ok) throw std::runtime_error(std::string(campo) + " non intero: " + testo.toStdString());
    return valore;
}

double Quattro(double valore)
{
    return std::round(valore * 10000) / 10000;
}

// The customer of the buyer: by VAT number, then by tax code; a new one otherwise. An empty code
// never matches.
int Cliente(Istruzioni &sql, db::Database &local, int prog, const OpzioniWeb &o)
{
    QSqlQuery &c =
        local.Cached(QStringLiteral("select Cognome, Nome, Societa, Indirizzo, Cap, Citta, Prov, Piva, Tel, "
                                    "Fax, EMail from EComCli where Prog = ?"));
    db::Exec(c, {prog});
    if (!c.next()) throw ElaborazioneFallita("Cliente dell'ordine non trovato.");
    QStringList v;
    for (int i = 0; i < 11; ++i)
        v << Testo(c.value(i));
    c.finish();
    const QString &piva = v.at(7);
    if (!piva.isEmpty()) {
        for (const char *colonna : {"part_iva", "cod_fisc"}) {
            const std::optional<QVariant> trovato = sql.Valore(
                QStringLiteral("select first 1 cod_cli from clienti where %1 = cast(? as varchar(60))")
                    .arg(QLatin1String(colonna)),
                {piva});
            if (trovato) return trovato->toInt();
        }
    }
    try {
        const QDate oggi = o.quando.date();
        const std::optional<QVariant> codice = sql.Valore(
            QStringLiteral(
                "insert into clienti (data_ins, divisa, dare, avere, interno, nominativo, aggiuntiva, "
                "indirizzo, cap, citta, prov, telefono, fax, part_iva, cod_fisc, estremi, data_var) "
                "values (?, ?, 0, 0, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning cod_cli"),
            {oggi, o.divisa, QString(v.at(0) + u' ' + v.at(1)), v.at(2), v.at(3), v.at(4), v.at(5), v.at(6),
             v.at(8), v.at(9), piva.size() < 12 && !piva.isEmpty() ? QVariant(piva) : QVariant(),
             piva.size() >= 12 ? QVariant(piva) : QVariant(), v.at(10), oggi});
        if (!codice) throw std::runtime_error("nessun codice cliente");
        return codice->toInt();
    } catch (const std::exception &e) {
        throw ElaborazioneFallita(e.what());
    }
}

void ImpostaLav(db::Database &local, int prog, const char *lav)
{
    db::Exec(local.Cached(QStringLiteral("update EComOrd set Lav = ? where Prog = ?")),
             {QLatin1String(lav), prog});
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

// The order's document in the run's transaction; its rows are undone on failure (a savepoint),
// while its customer stays.
bool Registra(Istruzioni &sql, db::Database &local, int prog, const OpzioniWeb &o, EsitoWeb &esito)
{
    QSqlQuery &ordine = local.Cached(QStringLiteral("select IdOrd, Data from EComOrd where Prog = ?"));
    db::Exec(ordine, {prog});
    if (!ordine.next()) return false;
    const QString idOrdTesto = Testo(ordine.value(0)), dataTesto = Testo(ordine.value(1));
    ordine.finish();

    const int codCli = Cliente(sql, local, prog, o);
    bool anomalo = false;
    sql.Esegui(QStringLiteral("savepoint ordine_web"), {});
    try {
        const int idOrd = Intero(idOrdTesto, "IdOrd");
        const QDate data = ParseDate(dataTesto);
        if (!data.isValid()) throw std::runtime_error("data non valida");
        const auto m = sql.Riga(QStringLiteral("select causale, tipo, serie from modelli where codice = ?"),
                                {o.modelloImp});
        if (!m) throw std::runtime_error("modello non trovato");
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
            return true;
        }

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
             QString(QStringLiteral("Ordine Web nr. ") + idOrdTesto + QStringLiteral(" del ") + dataTesto),
             segno});

        QSqlQuery &articoli = local.Cached(QStringLiteral(
            "select Id, Codart, \"Desc\", Qtaord, Prezzo, Msg from EComDet where Prog = ? order by rowid"));
        db::Exec(articoli, {prog});
        QList<QStringList> righe;
        while (articoli.next()) {
            QStringList r;
            for (int i = 0; i < 6; ++i)
                r << Testo(articoli.value(i));
            righe << r;
        }
        articoli.finish();
        const QLocale &italiano = ItalianLocale();
        for (const QStringList &r : righe) {
            const auto [codArt, codAlt] = Articolo(sql, r.at(1));
            if (codArt == 0 || codAlt == 0) {
                anomalo = true;
                ImpostaLav(local, prog, "2");
            }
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
            bool ok = false;
            const double prezzo = Quattro(italiano.toDouble(r.at(4), &ok));
            if (!ok) throw std::runtime_error("prezzo non valido");
            const double fattore = (aliquota + 100) / 100.0;
            const double ie = o.hostIva ? Quattro(prezzo / fattore) : prezzo;
            const double ic = o.hostIva ? prezzo : Quattro(prezzo * fattore);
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
                 o.magRif, codRep, codIva, r.at(5), Intero(r.at(3), "Qtaord"), anomalo ? r.at(2) : descriz,
                 ie, ic, idOrd, Intero(r.at(0), "Id")});
        }
        sql.Esegui(QStringLiteral("release savepoint ordine_web"), {});
    } catch (const std::exception &e) {
        qWarning().noquote() << "Ordine web" << idOrdTesto << "non registrato:" << e.what();
        sql.Esegui(QStringLiteral("rollback to savepoint ordine_web"), {});
        ++esito.falliti;
        return false;
    }
    if (anomalo) ++esito.anomali;
    ++esito.registrati;
    return true;
}

} // namespace

bool CreaDocumento(db::Database &main, db::Database &local, int prog, const OpzioniWeb &o, EsitoWeb &esito)
{
    db::Transaction t(main, db::Transaction::Pending::Discard);
    Istruzioni sql(main);
    const bool registrato = Registra(sql, local, prog, o, esito);
    t.Commit();
    return registrato;
}

EsitoWeb ElaboraOrdini(db::Database &main, db::Database &local, const OpzioniWeb &o)
{
    EsitoWeb esito;
    local.ExecSQL(QStringLiteral("update EComOrd set Lav = '1' where Lav = '0'"));
    QList<int> daRegistrare;
    QSqlQuery q = local.Run(QStringLiteral("select Prog from EComOrd where Lav = '1' order by Prog"));
    while (q.next())
        daRegistrare << q.value(0).toInt();
    q.finish();
    {
        // One transaction for the run, so that every statement is prepared once; each order is
        // undone on its own when it fails.
        db::Transaction t(main, db::Transaction::Pending::Discard);
        Istruzioni sql(main);
        for (int prog : daRegistrare)
            Registra(sql, local, prog, o, esito);
        sql.Svuota();
        t.Commit();
    }
    try {
        esito.rifiutati = ScriviRispostaRifiutati(local, o.hostUpload, o.quando);
    } catch (const std::exception &e) {
        throw ElaborazioneFallita(e.what());
    }
    return esito;
}

QString MessaggioFine(const EsitoWeb &esito)
{
    QString testo = QStringLiteral("Operazione terminata correttamente.");
    if (esito.rifiutati > 0)
        testo += QStringLiteral(" Aggiornare il database del sito per gli ordini respinti.");
    if (esito.anomali > 0) testo += QStringLiteral("\nAttenzione: Rilevati ordini con anomalie.");
    if (esito.falliti > 0)
        testo +=
            QStringLiteral("\nOrdini non registrati per errore: ") + QString::number(esito.falliti) + u'.';
    return testo;
}

} // namespace outside
