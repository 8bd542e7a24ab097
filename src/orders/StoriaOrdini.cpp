/*
 * Builds the article history as plain lists of text lines, reading through Database2 and touching
 * no window. OrdiniInCorso and UltimoAcquisto each produce one block; StoriaCarrello and
 * StoriaLinea put the article's code and description first and append these blocks. An empty
 * string in a list is a blank line of the text. Nothing is kept between calls.
 */
#include "orders/StoriaOrdini.h"

#include "app/Dati.h"
#include "orders/StatoOrdine.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QSqlQuery>

namespace orders {

namespace {

// A NULL column becomes an empty string, which UltimoAcquisto relies on to notice a supplier
// without a name.
QString Testo(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QString Data(const QVariant &v)
{
    return FormatDate(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
}

const QString kQuantita = QStringLiteral("####0.00");

} // namespace

QStringList OrdiniInCorso(TDati &dati, int codArt, bool disponibilita)
{
    QStringList righe;
    // DISTINCT works on all six columns: an article on three lines of one order gives one row when
    // their disponibile agrees, and a further row for a differing value. The join leaves out
    // orders whose supplier is not in fornitori.
    QSqlQuery q = dati.Database2->Run(
        QStringLiteral(
            "SELECT DISTINCT f.serieprima,f.numdoc,f.datadoc,l.nominativo,f.inoltrato,m.disponibile FROM "
            "fatture f,fornitori l,magazzino m WHERE f.tipodoc='Ordine' AND m.serieprima=f.serieprima AND "
            "m.codicearticolo=? AND f.codice=l.cod_cli ORDER BY f.datadoc, f.numdoc"),
        {codArt});
    while (db::Avanti(q)) {
        QString stato = EtichettaStoria(Testo(q.value(4)));
        if (disponibilita && Testo(q.value(5)) == QLatin1String("N"))
            stato = QStringLiteral("NON DISPONIBILE");
        righe << Testo(q.value(3)) + QStringLiteral(" nr. ") + Testo(q.value(1)) + QStringLiteral(" del ") +
                     Data(q.value(2)) + QStringLiteral(" in stato ") + stato;
    }
    // The heading comes last because its wording depends on whether a row was found.
    righe.prepend(righe.isEmpty() ? QStringLiteral("Ordini in corso:   NESSUNO")
                                  : QStringLiteral("Ordini in corso:"));
    return righe;
}

QStringList UltimoAcquisto(TDati &dati, int codArt, bool sempre)
{
    if (codArt <= 0) return {};
    QSqlQuery a = dati.Database2->Run(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, 1, NULL)"), {codArt});
    // No row, or a row with a null GIO, both count as no purchase.
    if (!db::Avanti(a) || a.value(QStringLiteral("GIO")).isNull()) return {};
    const QString data = Data(a.value(QStringLiteral("GIO")));
    const int fornitore = a.value(QStringLiteral("FORN")).toInt();
    // Date and supplier code are copied out before this, since the result is gone afterwards.
    a.finish();
    const QString nome = Testo(dati.Database2->SelectValue(
        QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?"), {fornitore}));
    if (nome.isEmpty() && !sempre) return {};
    return {QString(), QStringLiteral("Ultimo acquisto del ") + data + QStringLiteral(" da ") + nome};
}

QStringList StoriaCarrello(TDati &dati, int codArt, const QString &idArt, const QString &descrizione)
{
    QStringList righe{QStringLiteral("Codice:     ") + idArt, QStringLiteral("Articolo:   ") + descrizione,
                      QString()};
    righe << OrdiniInCorso(dati, codArt, false);
    righe << UltimoAcquisto(dati, codArt, false);
    return righe;
}

QStringList StoriaLinea(TDati &dati, const LineaStoria &l, bool dettagli)
{
    // The ordered quantity is the sum of the two fields: quantita 3 and evaso 2 show 5.
    QStringList righe{
        QStringLiteral("Codice:     ") + l.idArt, QStringLiteral("Articolo:   ") + l.descrizione, QString(),
        QStringLiteral("Quantità Ordinata:     ") + FormatFloat(kQuantita, l.quantita + l.evaso)};
    if (l.rifDoc == 0) {
        righe << QStringLiteral("non ancora consegnata.");
    } else {
        righe << QString() << QStringLiteral("Quantità Consegnata:    ") + FormatFloat(kQuantita, l.evaso);
        QSqlQuery f = dati.Database2->Run(
            QStringLiteral("SELECT TIPODOC, NUMDOC, DATADOC FROM FATTURE WHERE SERIEPRIMA = ?"), {l.rifDoc});
        // When the document is not found, the delivered quantity stands without its reference.
        if (db::Avanti(f))
            righe << QStringLiteral("con ") + Testo(f.value(0)) + QStringLiteral(" nr. ") +
                         Testo(f.value(1)) + QStringLiteral(" del ") + Data(f.value(2));
    }
    righe << QString();
    if (l.giacenza > 0)
        righe << QStringLiteral("Quantità Disponibile:    ") + FormatFloat(kQuantita, l.giacenza);
    righe << QString() << OrdiniInCorso(dati, l.codArt, dettagli);
    // With `dettagli`, a purchase from a nameless supplier gives an empty list, which also drops
    // the service card line below.
    const QStringList acquisto = UltimoAcquisto(dati, l.codArt, !dettagli);
    righe << acquisto;
    if (dettagli && !acquisto.isEmpty() && l.scheda)
        righe << QString()
              << QStringLiteral("Riferimento Scheda Servizio nr.") + QString::number(l.numDoc) +
                     QStringLiteral(" del ") + FormatDate(l.dataDoc);
    return righe;
}

} // namespace orders
