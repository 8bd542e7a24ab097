#include "outside/OrdiniWeb.h"

#include "outside/Commercio.h"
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

// The customer of the buyer: by VAT number, then by tax code; a new one otherwise, committed at
// once. An empty code never matches.
int Cliente(db::Database &main, db::Database &local, int prog, const OpzioniWeb &o)
{
    QSqlQuery c =
        local.Run(QStringLiteral("select Cognome, Nome, Societa, Indirizzo, Cap, Citta, Prov, Piva, Tel, "
                                 "Fax, EMail from EComCli where Prog = ?"),
                  {prog});
    if (!c.next()) throw ElaborazioneFallita("Cliente dell'ordine non trovato.");
    const QString piva = Testo(c.value(7));
    if (!piva.isEmpty()) {
        for (const char *colonna : {"part_iva", "cod_fisc"}) {
            QSqlQuery t = main.Run(
                QStringLiteral("select first 1 cod_cli from clienti where %1 = cast(? as varchar(60))")
                    .arg(QLatin1String(colonna)),
                {piva});
            if (t.next()) return t.value(0).toInt();
        }
    }
    try {
        db::Transaction t(main);
        const QDate oggi = o.quando.date();
        QSqlQuery n = main.Run(
            QStringLiteral(
                "insert into clienti (data_ins, divisa, dare, avere, interno, nominativo, aggiuntiva, "
                "indirizzo, cap, citta, prov, telefono, fax, part_iva, cod_fisc, estremi, data_var) "
                "values (?, ?, 0, 0, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning cod_cli"),
            {oggi, o.divisa, QString(Testo(c.value(0)) + u' ' + Testo(c.value(1))), Testo(c.value(2)),
             Testo(c.value(3)), Testo(c.value(4)), Testo(c.value(5)), Testo(c.value(6)), Testo(c.value(8)),
             Testo(c.value(9)), piva.size() < 12 && !piva.isEmpty() ? QVariant(piva) : QVariant(),
             piva.size() >= 12 ? QVariant(piva) : QVariant(), Testo(c.value(10)), oggi});
        if (!n.next()) throw std::runtime_error("nessun codice cliente");
        const int codice = n.value(0).toInt();
        n.finish();
        t.Commit();
        return codice;
    } catch (const std::exception &e) {
        throw ElaborazioneFallita(e.what());
    }
}

void ImpostaLav(db::Database &local, int prog, const char *lav)
{
    local.ExecSQL(QStringLiteral("update EComOrd set Lav = ? where Prog = ?"), {QLatin1String(lav), prog});
}

} // namespace

bool CreaDocumento(db::Database &main, db::Database &local, int prog, const OpzioniWeb &o, EsitoWeb &esito)
{
    QSqlQuery ordine = local.Run(QStringLiteral("select IdOrd, Data from EComOrd where Prog = ?"), {prog});
    if (!ordine.next()) return false;
    const QString idOrdTesto = Testo(ordine.value(0)), dataTesto = Testo(ordine.value(1));
    ordine.finish();

    const int codCli = Cliente(main, local, prog, o);
    bool anomalo = false;
    try {
        const int idOrd = Intero(idOrdTesto, "IdOrd");
        const QDate data = ParseDate(dataTesto);
        if (!data.isValid()) throw std::runtime_error("data non valida");
        // A web number already registered is not registered twice.
        QSqlQuery gia =
            main.Run(QStringLiteral("select first 1 serieprima from fatture where documento = ? and "
                                    "internet = 'S' and numdoc = ?"),
                     {o.modelloImp, idOrd});
        if (gia.next()) {
            ++esito.gia;
            return true;
        }
        QSqlQuery m = main.Run(QStringLiteral("select causale, tipo, serie from modelli where codice = ?"),
                               {o.modelloImp});
        if (!m.next()) throw std::runtime_error("modello non trovato");
        const QString causale = Testo(m.value(0)), tipo = Testo(m.value(1));
        const QString serie = Testo(m.value(2)).isEmpty() ? QStringLiteral("A") : Testo(m.value(2));
        m.finish();

        const int protocollo = o.contatore(QStringLiteral("protocollo"));
        const int serieprima = o.contatore(QStringLiteral("serieprima"));

        db::Transaction t(main, db::Transaction::Pending::Discard);
        QSqlQuery cm = main.Run(QStringLiteral("select tipo_mov from codmag where id_mag = ?"), {causale});
        const QString segno = cm.next() && Testo(cm.value(0)) == QLatin1String("Carico")
                                  ? QStringLiteral("A")
                                  : QStringLiteral("D");
        QSqlQuery ms = main.Run(
            QStringLiteral("select first 1 cod_mas from mastri where fonte = 'Clienti' order by cod_mas"));
        const int codMas = ms.next() ? ms.value(0).toInt() : 0;
        main.ExecSQL(
            QStringLiteral("insert into registro (protocollo, datareg, datarif, divisa, tiporeg) values "
                           "(?, ?, ?, ?, 'Documento')"),
            {protocollo, data.startOfDay(), data.startOfDay(), o.hostDivisa});
        main.ExecSQL(
            QStringLiteral(
                "insert into fatture (protocollo, serieprima, documento, datadoc, numdoc, serie, tipodoc, "
                "prestazione, codice, soggetto, ivasospesa, pagamento, agente, prov1, prov2, provextra, "
                "spesa1, "
                "spesa2, spesa3, ivaspesa1, ivaspesa2, ivaspesa3, sc1, sc2, baseprovv, imponibile, "
                "imponibileprestazione, aliquotaprestazione, imposta, esenti, vettore, acconto, inoltrato, "
                "internet) "
                "values (?, ?, ?, ?, ?, ?, ?, 'N', ?, 'Clienti', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                "0, 0, "
                "0, 0, 0, 0, 0, 0, null, 'S')"),
            {protocollo, serieprima, o.modelloImp, data.startOfDay(), idOrd, serie, tipo, codCli});
        main.ExecSQL(
            QStringLiteral("insert into primanota (serieprima, protocollo, cod_mas, cod_sub, descrizione, "
                           "segno) values (?, ?, ?, ?, ?, ?)"),
            {serieprima, protocollo, codMas, codCli,
             QString(QStringLiteral("Ordine Web nr. ") + idOrdTesto + QStringLiteral(" del ") + dataTesto),
             segno});

        QSqlQuery articoli = local.Run(QStringLiteral("select Id, Codart, \"Desc\", Qtaord, Prezzo, Msg from "
                                                      "EComDet where Prog = ? order by rowid"),
                                       {prog});
        const QLocale &italiano = ItalianLocale();
        while (articoli.next()) {
            const QString codart = Testo(articoli.value(1));
            int codArt = 0, codAlt = 0;
            QSqlQuery lf = main.Run(
                QStringLiteral(
                    "select first 1 cod_art, cod_alt from listfor where id_for = cast(? as varchar(60))"),
                {codart});
            if (lf.next()) {
                codArt = lf.value(0).toInt();
                codAlt = lf.value(1).toInt();
            } else {
                QSqlQuery a = main.Run(
                    QStringLiteral(
                        "select first 1 cod_art from articoli where id_art = cast(? as varchar(60))"),
                    {codart});
                if (a.next()) {
                    codArt = a.value(0).toInt();
                    QSqlQuery p = main.Run(
                        QStringLiteral(
                            "select first 1 cod_alt from listfor where cod_art = ? order by cod_alt"),
                        {codArt});
                    codAlt = p.next() ? p.value(0).toInt() : 0;
                }
            }
            if (codArt == 0 || codAlt == 0) {
                anomalo = true;
                ImpostaLav(local, prog, "2");
            }
            int codRep = 0, codIva = 0, aliquota = 0;
            QString descriz;
            if (codArt != 0) {
                main.ExecSQL(QStringLiteral("update articoli set internet = 'S' where cod_art = ?"),
                             {codArt});
                QSqlQuery a = main.Run(QStringLiteral("select a.cod_rep, r.cod_iva, i.ali_iva, a.descriz "
                                                      "from articoli a left join reparti r "
                                                      "on r.cod_rep = a.cod_rep left join iva i on i.cod_iva "
                                                      "= r.cod_iva where a.cod_art = ?"),
                                       {codArt});
                if (a.next()) {
                    codRep = a.value(0).toInt();
                    codIva = a.value(1).toInt();
                    aliquota = a.value(2).toInt();
                    descriz = Testo(a.value(3));
                }
            }
            bool ok = false;
            const double prezzo = Quattro(italiano.toDouble(Testo(articoli.value(4)), &ok));
            if (!ok) throw std::runtime_error("prezzo non valido");
            const double fattore = (aliquota + 100) / 100.0;
            const double ie = o.hostIva ? Quattro(prezzo / fattore) : prezzo;
            const double ic = o.hostIva ? prezzo : Quattro(prezzo * fattore);
            main.ExecSQL(
                QStringLiteral(
                    "insert into magazzino (seriemag, serieprima, divisa, codicearticolo, codiceprodotto, "
                    "corrispondente, calcola, id_mag, magazzino, cod_rep, cod_iva, note, colli, confezione, "
                    "rigolibero, "
                    "colliomaggio, confezioneomaggio, unitarioie, unitarioic, sc1, sc2, sc3, sc4, "
                    "valoreomaggioie, "
                    "valoreomaggioic, provv, extra, idweb, serieweb) values (?, ?, ?, ?, ?, 0, 'N', ?, ?, ?, "
                    "?, ?, ?, "
                    "1, ?, 0, 0, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?)"),
                {o.contatore(QStringLiteral("seriemag")), serieprima, o.hostDivisa, codArt, codAlt, causale,
                 o.magRif, codRep, codIva, Testo(articoli.value(5)),
                 Intero(Testo(articoli.value(3)), "Qtaord"), anomalo ? Testo(articoli.value(2)) : descriz, ie,
                 ic, idOrd, Intero(Testo(articoli.value(0)), "Id")});
        }
        t.Commit();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Ordine web" << idOrdTesto << "non registrato:" << e.what();
        ++esito.falliti;
        return false;
    }
    if (anomalo) ++esito.anomali;
    ++esito.registrati;
    return true;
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
    for (int prog : daRegistrare)
        CreaDocumento(main, local, prog, o, esito);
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
