/*
 * Supplies the purchase guide with its query texts, one string per clause, and with the price,
 * quantity and decimal rules for the values around them. Nothing here runs a query or keeps state:
 * callers bind the named parameters and pass in today's date, so a result depends on the arguments
 * alone. Costo relies on OffertaValida to choose between list and offer, while the other rules
 * stand by themselves.
 */
#include "orders/GuidaDati.h"

#include <QDateTime>

#include <cmath>

namespace orders {

QStringList SqlFornitoriGuida()
{
    // finito converts the price by the exchange rate, applies the two discounts one after the
    // other, takes off scontosoldiie and spreads the result over the free goods: with lottomin 10
    // and qntomaggio 2 it is multiplied by 10/12. A null in one of these columns makes finito
    // null.
    return {QStringLiteral(
                "select l.id_for,f.nominativo,l.lottomin,((((((l.prezzoie*d.cambio)*(1-(l.sconto1/100)))*(1-("
                "l.sconto2/100)))-scontosoldiie))*l.lottomin/(l.lottomin+l.qntomaggio)) as finito,"
                "l.cod_for,l.cod_alt,l.cod_art,l.eliminato,l.ultvar,l.dataval,l.spese"),
            QStringLiteral("from listfor l,fornitori f,divise d"),
            QStringLiteral("where cod_art=:Articolo and l.cod_for=f.cod_cli and l.divisa=d.div"),
            QStringLiteral("order by prezzoie")};
}

QStringList SqlAcquistiGuida()
{
    // quantita counts the omaggio packs too, while valore prices the paid packs alone, so valore
    // divided by quantita is a unit price that already includes the free goods.
    return {QStringLiteral(
                "select "
                "f.datadoc,f.tipodoc,f.numdoc,(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as "
                "quantita,(((((((m.colli*m.confezione*m.unitarioie)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/"
                "100))*(1-"
                "m.sc4/100))-m.valoreomaggioie)*d.cambio*c.moltiplicatore) as valore,m.serieprima,f.codice "
                "as cod_sub,"
                "s.nominativo,m.codicearticolo,m.codiceprodotto,l.id_for"),
            QStringLiteral("from magazzino m,fatture f, divise d,codmag c,fornitori s,listfor l"),
            QStringLiteral(
                "where codicearticolo=:Cod and m.id_mag=c.id_mag and f.serieprima=m.serieprima and "
                "d.div=m.divisa and f.codice=s.cod_cli and l.cod_alt=m.codiceprodotto and c.visualizza='S' "
                "and (f.riferimentofattura=0 or f.riferimentofattura is null) and exists(select id_mag from "
                "codmag g where m.id_mag=g.id_mag and g.causale='Acquisto')"),
            QStringLiteral("order by datadoc desc")};
}

QStringList SqlVenditeGuida()
{
    // The sum changes sign, so movements that settmov returns as negative come out as positive
    // quantities.
    return {QStringLiteral("select anno,rif,(sum(quantita)*-1) as qnt"), QStringLiteral("from settmov(:Cod)"),
            QStringLiteral("where anno>0"), QStringLiteral("group by anno,rif"),
            QStringLiteral("order by anno desc,rif desc")};
}

QString SqlCatalogoGuida()
{
    // STARTING WITH takes % and _ in the bound prefix as ordinary characters, which LIKE would
    // treat as wildcards.
    return QStringLiteral("select * from prodotti where codice starting with :Prefisso");
}

bool OffertaValida(const QVariant &dataVal, const QDate &oggi)
{
    if (dataVal.isNull()) return false;
    // A timestamp is cut to its day, so an offer ending today at 00:00 still holds in the
    // afternoon.
    const QDate fine =
        dataVal.typeId() == QMetaType::QDateTime ? dataVal.toDateTime().date() : dataVal.toDate();
    return fine.isValid() && !(oggi > fine);
}

CostoCatalogo Costo(const QVariant &listino, const QVariant &offerta, const QVariant &sc1Acq,
                    const QVariant &sc2Acq, const QVariant &sc1Off, const QVariant &sc2Off,
                    const QVariant &dataVal, const QDate &oggi, bool conIva, int aliquota)
{
    // A null price stays null instead of becoming 0; otherwise 100 at 22 per cent gives 122.
    const auto prezzo = [&](const QVariant &v) -> QVariant {
        if (v.isNull() || !conIva) return v;
        return v.toDouble() + v.toDouble() * aliquota / 100.0;
    };
    if (OffertaValida(dataVal, oggi)) return {prezzo(offerta), sc1Off, sc2Off};
    return {prezzo(listino), sc1Acq, sc2Acq};
}

double Medio(double valore, double quantita)
{
    return quantita == 0 ? 0 : valore / quantita;
}

double QuantitaProposta(bool daFornitori, double richiesta, double lottoMin, double quantitaAcquisto)
{
    // With a lot of 10, a request for 3 proposes 10 and a request for 12 stays 12.
    if (daFornitori) return lottoMin > richiesta ? lottoMin : richiesta;
    return richiesta == 0 ? quantitaAcquisto : richiesta;
}

int DecimaliGuida(const QVariant &cifreModello, const QVariant &decimaliPrezzo)
{
    bool ok = false;
    const int cifre = cifreModello.toString().trimmed().toInt(&ok);
    // A parsed 0 is a real choice and stops here; blank or non-numeric text fails the parse and
    // falls through to the settings' value.
    if (ok && !cifreModello.isNull()) return cifre;
    const int decimali = decimaliPrezzo.toString().trimmed().toInt(&ok);
    return ok && !decimaliPrezzo.isNull() ? decimali : 0;
}

} // namespace orders
