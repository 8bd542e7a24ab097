/*
 * Writes the lines of one document as a file of fixed-width records and registers that file in
 * ordinifile. CreaOrdineSuFile reads the document, decides whether an order is due and under which
 * path, and refuses a path still holding another order. It then builds the whole content in
 * memory, so that a value too wide stops it before anything is written. The naming and party-field
 * functions are shared with the movements file, so a change to them alters both formats.
 */
#include "exchange/OrdineSuFile.h"

#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <iterator>
#include <limits>

namespace exchange {

namespace {

// NULL and blanks both become an empty string, so the emptiness tests below need not tell them
// apart.
QString Testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A value with two decimals and the separator left out: 12.5 in seven digits is 0001250.
qint64 Centesimi(const QVariant &v)
{
    // Halves away from zero, on the value as stored; one beyond 64 bits is wider than any field.
    return RoundedToUnits(v.toDouble(), 2).value_or(std::numeric_limits<qint64>::max());
}

const QString kArticolo = QStringLiteral("Articolo");

// One party field: nome is the name reported when the value is too wide, and testo chooses between
// a text cut to larghezza and a code that must fit whole.
struct CampoParte {
    const char *nome;
    int larghezza;
    bool testo;
};
// The order must match the columns of the queries that supply the party, from id_cli to cod_fisc,
// because CampiParte reads them by position. The widths add up to 224 characters.
const CampoParte kCampiParte[] = {
    {"Codice", 10, false},   {"Nominativo", 50, true},   {"Aggiuntiva", 30, true},
    {"Indirizzo", 50, true}, {"Cap", 5, false},          {"Citta", 50, true},
    {"Provincia", 2, false}, {"Partita Iva", 11, false}, {"Codice Fiscale", 16, false},
};

} // namespace

// Appends the nine party fields to the record. An empty parte still writes each field, with an
// empty value, so that the record keeps its length.
void CampiParte(io::FixedRecord &record, const QSqlRecord &parte)
{
    for (int i = 0; i < int(std::size(kCampiParte)); ++i) {
        const CampoParte &campo = kCampiParte[i];
        const QString valore = parte.isEmpty() ? QString() : Testo(parte.value(i));
        if (campo.testo)
            record.Text(valore, campo.larghezza);
        else
            record.Code(valore, campo.larghezza, QString::fromLatin1(campo.nome));
    }
}

// Pads to eight digits and takes the last three of them: 12345 becomes 00012345 and gives 345,
// while 7 gives 007. Numbers a thousand apart therefore share an extension.
QString EstensioneOrdine(int numDoc)
{
    return QStringLiteral("%1").arg(numDoc, 8, 10, QLatin1Char('0')).mid(5, 3);
}

// AB12 becomes AB12__; a code longer than six characters is returned uncut.
QString CodiceOrdine(const QString &codice)
{
    return codice.leftJustified(6, QLatin1Char('_'));
}

// Returns the path written, or an empty string when no order is due for this document. A missing
// document or customer, a refused order and a failed write are thrown.
QString CreaOrdineSuFile(db::Database &main, int serieprima, const OpzioniOrdine &o)
{
    QSqlQuery d = main.Run(
        QStringLiteral("select codice, numdoc, documento, datadoc from fatture where serieprima = ?"),
        {serieprima});
    if (!db::Avanti(d)) throw std::runtime_error("Documento non trovato.");
    // The values are copied out before finish, after which the row can no longer be read.
    const QVariant partner = d.value(0);
    const int numDoc = d.value(1).toInt();
    const QString documento = Testo(d.value(2));
    const QVariant dataDoc = d.value(3);
    d.finish();

    // These defaults apply when soggetto is not "Fornitori": the order is due and of the
    // "Standard" kind. For a supplier its own row replaces them.
    QString creaOrdine = QStringLiteral("S"), tipo = QStringLiteral("Standard"), path = QStringLiteral("X"),
            idCli;
    if (o.soggetto == QLatin1String("Fornitori")) {
        QSqlQuery f =
            main.Run(QStringLiteral("select creaordine, tipoordine, pathordine, id_cli, postaelettronica "
                                    "from fornitori where cod_cli = ?"),
                     {partner});
        if (!db::Avanti(f)) return {};
        // Tested before creaordine, so a supplier without an email address is refused rather than
        // passed over.
        if (Testo(f.value(4)).isEmpty())
            throw OrdineRifiutato(QStringLiteral("Indirizzo email non trovato sul nominativo selezionato!"));
        creaOrdine = Testo(f.value(0));
        tipo = Testo(f.value(1));
        path = Testo(f.value(2));
        idCli = Testo(f.value(3));
    }
    if (creaOrdine != QLatin1String("S")) return {};
    const bool diretto = tipo == QLatin1String("Diretto");
    // A tipoordine other than "Diretto" or "Standard" means no order, as does a creaordine other
    // than "S".
    if (!diretto && tipo != QLatin1String("Standard")) return {};

    const QString estensione = QLatin1Char('.') + EstensioneOrdine(numDoc);
    const bool sede = o.codiceAffiliato.trimmed().isEmpty();
    QString percorso;
    QSqlRecord cliente;
    // Three destinations: a "Diretto" order is named after the supplier, as in OfAB12__.345; a
    // shop's order after its own affiliate code, without a prefix; and with no affiliate code
    // after the customer, with "Or". Only the last fills cliente, which the records need later.
    if (diretto) {
        percorso = o.cartellaDiretto + QStringLiteral("Of") + CodiceOrdine(idCli) + estensione;
    } else if (!sede) {
        percorso = path + CodiceOrdine(o.codiceAffiliato.trimmed()) + estensione;
    } else {
        QSqlQuery c =
            main.Run(QStringLiteral("select id_cli, nominativo, aggiuntiva, indirizzo, cap, citta, prov, "
                                    "part_iva, cod_fisc from clienti where cod_cli = ?"),
                     {partner});
        if (!db::Avanti(c)) throw std::runtime_error("Cliente non trovato.");
        cliente = c.record();
        percorso =
            o.cartellaUpload + QStringLiteral("Or") + CodiceOrdine(Testo(cliente.value(0))) + estensione;
    }

    // A file still waiting with another order in it is kept.
    {
        // Needed because names repeat: orders 12345 and 22345 for the same party both end in .345.
        // The refusal requires a row for the path, a different serieprima and the file still on
        // disk, so the same document can be written again and a path whose file has gone is free.
        QSqlQuery attesa = main.Run(
            QStringLiteral(
                "select o.serieprima, f.numdoc from ordinifile o left join fatture f on f.serieprima = "
                "o.serieprima where o.file = ?"),
            {percorso});
        if (db::Avanti(attesa) && attesa.value(0).toInt() != serieprima && QFileInfo::exists(percorso))
            throw OrdineRifiutato(
                QStringLiteral("Il file %1 contiene ancora l'ordine nr. %2 in attesa di invio. "
                               "Ordine non inoltrato.")
                    .arg(QFileInfo(percorso).fileName())
                    .arg(attesa.value(1).toInt()));
    }

    const QString data = dataDoc.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    QByteArray contenuto;
    QSqlQuery r = main.Run(
        QStringLiteral(
            "select m.codicearticolo, (select a.id_art from articoli a where a.cod_art = m.codicearticolo), "
            "m.colli, m.confezione, m.unitarioie, m.sc1, m.sc2, m.provv, m.sc3, m.sc4, m.valoreomaggioie, "
            "m.colliomaggio, m.confezioneomaggio, m.rigolibero, m.note from magazzino m where "
            "m.serieprima = ? order by m.seriemag"),
        {serieprima});
    while (db::Avanti(r)) {
        const QVariant idArt = r.value(1);
        // A line counts as an article only if its code is positive and found in articoli;
        // otherwise twelve @ take the place of the code and the 20-character code field is left
        // empty.
        const bool articolo = r.value(0).toInt() > 0 && !idArt.isNull();
        io::FixedRecord riga;
        // The reader sorts the lines by the code of columns 1-12: a cut one would find another article.
        if (articolo)
            riga.Code(Testo(idArt), 12, kArticolo);
        else
            riga.Fill('@', 12);
        // With the 12 characters above, these fields make 160. Colli and ColliOmaggio are whole
        // numbers and the other numeric fields hundredths, so a discount of 10 is written 01000
        // and five digits reach 999.99.
        riga.Digits(r.value(2).toLongLong(), 5, QStringLiteral("Colli"))
            .Digits(Centesimi(r.value(3)), 7, QStringLiteral("Confezione"))
            .Digits(Centesimi(r.value(4)), 7, QStringLiteral("UnitarioIE"))
            .Digits(Centesimi(r.value(5)), 5, QStringLiteral("Sc1"))
            .Digits(Centesimi(r.value(6)), 5, QStringLiteral("Sc2"))
            .Digits(Centesimi(r.value(7)), 5, QStringLiteral("Provv"))
            .Code(articolo ? Testo(idArt) : QString(), 20, kArticolo)
            .Digits(Centesimi(r.value(8)), 5, QStringLiteral("Sc3"))
            .Digits(Centesimi(r.value(9)), 5, QStringLiteral("Sc4"))
            .Digits(Centesimi(r.value(10)), 7, QStringLiteral("ValoreOmaggioIE"))
            .Digits(r.value(11).toLongLong(), 5, QStringLiteral("ColliOmaggio"))
            .Digits(Centesimi(r.value(12)), 7, QStringLiteral("ConfezioneOmaggio"))
            .Text(Testo(r.value(13)), 40)
            .Text(Testo(r.value(14)), 25);
        // Only orders named after a customer carry the party, which lengthens each record from 160
        // to 384 characters.
        if (!diretto && sede) CampiParte(riga, cliente);
        // Checked line by line while the content is still in memory, so a refusal leaves both the
        // file and ordinifile as they were.
        if (!riga.Overflow().isEmpty())
            throw OrdineRifiutato(io::FieldTooWide(
                riga.Overflow(),
                QStringLiteral("del documento %1 n.%2 del %3").arg(documento).arg(numDoc).arg(data)));
        contenuto += riga.Bytes() + "\r\n";
    }
    r.finish();

    // The waiting order is recorded with the file: a failure of either leaves neither.
    db::OwnTransaction t(main);
    // Matching on file keeps one row for each path: a later order replaces the serieprima there,
    // the value the waiting check above compares.
    main.ExecSQL(
        QStringLiteral("update or insert into ordinifile (file, serieprima) values (?, ?) matching (file)"),
        {percorso, serieprima});
    io::WriteFilesTogether({{percorso, contenuto}});
    t.Commit();
    return percorso;
}

} // namespace exchange
