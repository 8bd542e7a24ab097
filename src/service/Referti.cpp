/*
 * Turns service cards into the claim files of the repair centres, in one of two layouts.
 * LeggiReferto joins a search row with its customer and its parts into a SchedaReferto, and the
 * two Tracciato functions take a list of these. One returns fixed-width text built field by field
 * through Record, leaving the writing to its caller; the other checks an existing DBF table and
 * refills it. A value or a part that has no room raises an error naming the card, so that nothing
 * is silently shortened except descriptive text.
 */
#include "service/Referti.h"

#include "app/Dati.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/io/DbfHeader.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/FixedWidth.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <limits>

namespace service {

namespace {

// Copies the query's current row into a map, so the caller must already have advanced to it. Names
// are put in upper case because the lookups are case-sensitive: the column selected as id_for is
// read as "ID_FOR".
QVariantMap Riga(const QSqlQuery &q)
{
    QVariantMap riga;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) {
        QVariant v = q.value(i);
        // The time of day is dropped, so a timestamp column is handled like a plain date from here
        // on.
        if (v.typeId() == QMetaType::QDateTime) v = v.toDateTime().date();
        riga.insert(record.fieldName(i).toUpper(), v);
    }
    return riga;
}

// Builds one record and remembers the first value that does not fit.
class Record {
public:
    explicit Record(const QString &scheda) : m_scheda(scheda) {}
    // A code written whole, or the card refused.
    Record &Codice(const QVariant &valore, int larghezza, const char *campo)
    {
        // A code cut short would be a different code, so it is not trimmed to fit: a COD_ART of 19
        // characters against a width of 18 makes Chiudi throw.
        m_record.Code(valore.toString(), larghezza, QString::fromLatin1(campo));
        if (!m_record.Overflow().isEmpty()) Troppo(campo, larghezza);
        return *this;
    }
    // A name, an address or a description, cut to its field.
    Record &Testo(const QVariant &valore, int larghezza)
    {
        m_record.Text(valore.toString(), larghezza);
        return *this;
    }
    Record &Cifre(qint64 valore, int larghezza, const char *campo)
    {
        m_record.Digits(valore, larghezza, QString::fromLatin1(campo));
        if (!m_record.Overflow().isEmpty() && m_campo.isEmpty()) Troppo(campo, larghezza);
        return *this;
    }
    Record &Data(const QVariant &valore)
    {
        // A missing or invalid date is written as 00.00.0000, which keeps the field at 10
        // characters; 5 March 2024 is written as 05.03.2024.
        const QDate d = valore.toDate();
        m_record.Code(d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("00.00.0000"),
                      10, QStringLiteral("Data"));
        return *this;
    }
    // 9 integer digits and 2 decimals, without separator.
    Record &Importo(double valore, const char *campo)
    {
        // Amounts go out in hundredths: 12.5 becomes 1250. A value that cannot be converted is
        // replaced by the largest qint64, whose 19 digits do not fit in 11, so it is reported like
        // any other overflow.
        return Cifre(RoundedToUnits(valore, 2).value_or(std::numeric_limits<qint64>::max()), 11, campo);
    }
    Record &Letterale(const char *testo)
    {
        m_record.Literal(testo);
        return *this;
    }
    Record &Riservato(int larghezza)
    {
        m_record.Fill(' ', larghezza);
        return *this;
    }
    // Ends the record and is the point where an overflow becomes an error. The calls before it
    // just note the problem, which lets them be chained; a record must therefore not be used
    // without passing through here.
    QByteArray Chiudi() const
    {
        if (!m_campo.isEmpty())
            throw db::Error(
                QStringLiteral("Scheda %1: il valore del campo %2 supera i %3 caratteri previsti.")
                    .arg(m_scheda, m_campo)
                    .arg(m_larghezza));
        return m_record.Bytes() + "\r\n";
    }

private:
    void Troppo(const char *campo, int larghezza)
    {
        // Keeps the first field that failed, so that later ones do not replace it in the message.
        if (!m_campo.isEmpty()) return;
        m_campo = QString::fromLatin1(campo);
        m_larghezza = larghezza;
    }
    // The card number as text, used solely in the error message.
    QString m_scheda;
    io::FixedRecord m_record;
    // Empty as long as everything has fitted.
    QString m_campo;
    int m_larghezza = 0;
};

} // namespace

// The row must carry COD_CLI and SERIEPRIMA, which lead to the customer and to the parts. The row
// itself is kept whole in scheda, since both layouts take most of their fields from it.
SchedaReferto LeggiReferto(TDati &dati, const QVariantMap &riga)
{
    SchedaReferto r;
    r.scheda = riga;
    QSqlQuery c = dati.Database2->Run(
        QStringLiteral(
            "SELECT NOMINATIVO, INDIRIZZO, CITTA, CAP, PROV, TELEFONO FROM CLIENTI WHERE COD_CLI = ?"),
        {riga.value(QStringLiteral("COD_CLI"))});
    // When the customer is not found the map stays empty and the customer's fields are written
    // without a value.
    if (db::Avanti(c)) r.cliente = Riga(c);
    // The joins are inner, so a part is listed when it has both its MAGAZZINO row and a matching
    // LISTFOR row. The ordering by seriemag fixes the order of the part records and the numbering
    // of the RIC columns.
    QSqlQuery p = dati.Database2->Run(
        QStringLiteral(
            "select f.id_for,m.confezione,d.posizione,d.pc_board,m.unitarioie,m.divisa,d.codguasto,"
            "d.codriparaz,d.codsezione,d.codsintomo,d.flagcausa from dettschede d,magazzino m,listfor f "
            "where d.seriemag=m.seriemag and m.codicearticolo=f.cod_art and m.codiceprodotto=f.cod_alt "
            "and d.serieprima=? order by d.seriemag"),
        {riga.value(QStringLiteral("SERIEPRIMA"))});
    while (db::Avanti(p))
        r.parti << Riga(p);
    return r;
}

// Writes for each numbered card one 041 record followed by one 042 record per part. Amounts are
// converted to divisa, the cards' from their own currency and the parts' from that of the part.
QByteArray TracciatoSony(TDati &dati, const QList<SchedaReferto> &schede, const QString &codiceLab,
                         const QString &divisa)
{
    const QByteArray lab = codiceLab.toLatin1();
    QByteArray file;
    for (const SchedaReferto &r : schede) {
        const QVariantMap &s = r.scheda;
        const int numero = s.value(QStringLiteral("NUMERO")).toInt();
        // Rows without a positive number are skipped here too, although CreaFile1Click already
        // leaves them out, so the function does not depend on its caller for this.
        if (numero <= 0) continue;
        const QString nome = QString::number(numero);
        // A card without a currency counts in the company's.
        QString divisaScheda = s.value(QStringLiteral("DIVISA")).toString().trimmed();
        if (divisaScheda.isEmpty()) divisaScheda = divisa;
        double totaleParti = 0;
        // Unit price times quantity, converted and rounded to 4 decimals part by part before
        // adding; Importo then reduces the sum to 2. In one currency, 4 pieces at 2.50 add 10.
        for (const QVariantMap &p : r.parti)
            totaleParti += RoundHalfEven(dati.Cambia(p.value(QStringLiteral("DIVISA")).toString(), divisa,
                                                     p.value(QStringLiteral("UNITARIOIE")).toDouble() *
                                                         p.value(QStringLiteral("CONFEZIONE")).toDouble()),
                                         4);
        // Text that is not a number counts as 0. The value is multiplied by 1500 below and has 5
        // digits: 3 gives 4500, 66 gives 99000, and 67 gives 100500, which is refused.
        const int unita = s.value(QStringLiteral("UNITA_LAV")).toString().trimmed().toInt();
        Record uno(nome);
        // The order and widths of these calls are the file format. They add up to 512 characters,
        // the final filler of 45 included, so a changed width has to be balanced in the filler.
        // The parts count has 2 digits, which limits a card to 99 parts.
        uno.Letterale("N")
            .Codice(codiceLab, 3, "CodiceLab")
            .Letterale("041")
            .Cifre(numero, 6, "NUMERO")
            .Cifre(r.parti.size(), 2, "Ricambi")
            .Codice(s.value(QStringLiteral("GAR_COD")), 2, "GAR_COD")
            .Codice(s.value(QStringLiteral("COD_ART")), 18, "COD_ART")
            .Codice(s.value(QStringLiteral("MATRICOLA")), 20, "MATRICOLA")
            .Codice(s.value(QStringLiteral("GARANZIA")), 12, "GARANZIA")
            .Data(s.value(QStringLiteral("ACQUISTO")))
            .Data(s.value(QStringLiteral("ENTRATA")))
            .Data(s.value(QStringLiteral("INTERVENTO")))
            .Data(s.value(QStringLiteral("USCITA")))
            .Codice(s.value(QStringLiteral("RMA_NR")), 7, "RMA_NR")
            .Codice(s.value(QStringLiteral("FLAG_T")), 2, "FLAG_T")
            .Cifre(qint64(unita) * 15 * 100, 5, "UNITA_LAV")
            .Importo(dati.Cambia(divisaScheda, divisa, s.value(QStringLiteral("COMPENSO")).toDouble()),
                     "COMPENSO")
            .Importo(totaleParti, "Totale ricambi")
            .Codice(s.value(QStringLiteral("SPESE_TIPO")), 1, "SPESE_TIPO")
            .Importo(dati.Cambia(divisaScheda, divisa, s.value(QStringLiteral("SPESE_VAL")).toDouble()),
                     "SPESE_VAL")
            .Testo(r.cliente.value(QStringLiteral("NOMINATIVO")), 50)
            .Testo(r.cliente.value(QStringLiteral("INDIRIZZO")), 40)
            .Testo(r.cliente.value(QStringLiteral("CITTA")), 30)
            .Codice(r.cliente.value(QStringLiteral("PROV")), 2, "PROV")
            .Codice(r.cliente.value(QStringLiteral("CAP")), 5, "CAP")
            .Codice(r.cliente.value(QStringLiteral("TELEFONO")), 16, "TELEFONO")
            .Codice(s.value(QStringLiteral("NUM_DOC")), 7, "NUM_DOC")
            .Testo(s.value(QStringLiteral("RIVENDITORE")), 45)
            .Testo(s.value(QStringLiteral("DIF_RISC")), 115)
            .Codice(s.value(QStringLiteral("GAR_TIPO")), 2, "GAR_TIPO")
            .Riservato(45);
        // Throws if a field did not fit; the bytes collected so far are then lost with the
        // exception and the caller receives no partial file.
        file += uno.Chiudi();
        // The part records repeat the card number and follow their 041 record directly; there are
        // as many of them as the count written in it.
        for (const QVariantMap &p : r.parti) {
            Record due(nome);
            // Also 512 characters, of which the last 427 are filler. The price here is for a
            // single unit, while the 041 record carries the total with quantities.
            due.Letterale("N")
                .Codice(codiceLab, 3, "CodiceLab")
                .Letterale("042")
                .Cifre(numero, 6, "NUMERO")
                .Codice(p.value(QStringLiteral("CODSINTOMO")), 4, "CODSINTOMO")
                .Codice(p.value(QStringLiteral("FLAGCAUSA")), 1, "FLAGCAUSA")
                .Codice(p.value(QStringLiteral("ID_FOR")), 16, "ID_FOR")
                .Cifre(std::llround(p.value(QStringLiteral("CONFEZIONE")).toDouble()), 3, "CONFEZIONE")
                .Codice(p.value(QStringLiteral("POSIZIONE")), 15, "POSIZIONE")
                .Codice(p.value(QStringLiteral("CODSEZIONE")), 3, "CODSEZIONE")
                .Codice(p.value(QStringLiteral("PC_BOARD")), 15, "PC_BOARD")
                .Codice(p.value(QStringLiteral("CODGUASTO")), 2, "CODGUASTO")
                .Codice(p.value(QStringLiteral("CODRIPARAZ")), 2, "CODRIPARAZ")
                .Importo(dati.Cambia(p.value(QStringLiteral("DIVISA")).toString(), divisa,
                                     p.value(QStringLiteral("UNITARIOIE")).toDouble()),
                         "UNITARIOIE")
                .Riservato(427);
            file += due.Chiudi();
        }
    }
    Q_UNUSED(lab);
    return file;
}

// Needs a DBF table already present at path: its own columns are read and reused, so columns
// beyond those filled here are kept in the structure.
void TracciatoKenwood(const QString &path, const QList<SchedaReferto> &schede, const QString &codiceLab)
{
    // Read before the table is created again, because the new one is given the fields found here.
    const io::DbfIntestazione intestazione = io::ControllaDbf(path);
    QStringList nomi;
    // Put in upper case so that the comparisons below do not depend on how the table spells its
    // columns.
    for (const io::DbfCampo &c : intestazione.campi)
        nomi << c.nome.toUpper();
    static const char *const richieste[] = {
        "CAT",      "SCHEDA",    "CLIENTE",   "PRIV_RIV",   "INDIRIZZO",  "CITTA",   "CAP",     "PV",
        "TEL",      "MODELLO",   "MATR",      "GARANZIA",   "STATO_LAV",  "GARA_SN", "DATA_IN", "DATA_OUT",
        "DATA_RIP", "DATA_VEND", "DOCUM_OUT", "DIFET_DEN1", "DIFET_RIP1", "MD",      "GUASTO",  "COMPONENTE"};
    // All the fixed columns are checked before the table is created, so a table of another shape
    // is refused with its rows still in place.
    for (const char *colonna : richieste)
        if (!nomi.contains(QLatin1String(colonna)))
            throw db::Error(
                QStringLiteral("La tabella %1 non ha la colonna %2.").arg(path, QLatin1String(colonna)));
    // Refilled: the rows already there give way to this export's.
    auto tabella = io::DbfWriter::Create(path, intestazione.campi);
    for (const SchedaReferto &r : schede) {
        const QVariantMap &s = r.scheda;
        const int numero = s.value(QStringLiteral("NUMERO")).toInt();
        if (numero <= 0) continue;
        const QString privRiv = s.value(QStringLiteral("TIPO_CLI")).toString().left(1);
        QString stato = s.value(QStringLiteral("STATO_LAV")).toString();
        // The state "US" is written as "CO"; other states pass unchanged. The comparison ignores
        // surrounding blanks.
        if (stato.trimmed() == QLatin1String("US")) stato = QStringLiteral("CO");
        // The customer type is tested first: "R" gives "PV" even when the intervention type is
        // "H". Otherwise "H" gives "NO" and the remaining types give "SI".
        const QString garanzia = privRiv == QLatin1String("R") ? QStringLiteral("PV")
                                 : s.value(QStringLiteral("TIPO_INT")).toString() == QLatin1String("H")
                                     ? QStringLiteral("NO")
                                     : QStringLiteral("SI");
        QVariantHash valori{
            {QStringLiteral("CAT"), codiceLab},
            {QStringLiteral("SCHEDA"), numero},
            {QStringLiteral("CLIENTE"), r.cliente.value(QStringLiteral("NOMINATIVO"))},
            {QStringLiteral("PRIV_RIV"), privRiv},
            {QStringLiteral("INDIRIZZO"), r.cliente.value(QStringLiteral("INDIRIZZO"))},
            {QStringLiteral("CITTA"), r.cliente.value(QStringLiteral("CITTA"))},
            {QStringLiteral("CAP"), r.cliente.value(QStringLiteral("CAP"))},
            {QStringLiteral("PV"), r.cliente.value(QStringLiteral("PROV"))},
            {QStringLiteral("TEL"), r.cliente.value(QStringLiteral("TELEFONO"))},
            {QStringLiteral("MODELLO"), s.value(QStringLiteral("COD_ART"))},
            {QStringLiteral("MATR"), s.value(QStringLiteral("MATRICOLA"))},
            {QStringLiteral("GARANZIA"), s.value(QStringLiteral("GARANZIA"))},
            {QStringLiteral("STATO_LAV"), stato},
            {QStringLiteral("GARA_SN"), garanzia},
            {QStringLiteral("DATA_IN"), s.value(QStringLiteral("ENTRATA"))},
            {QStringLiteral("DATA_OUT"), s.value(QStringLiteral("USCITA"))},
            {QStringLiteral("DATA_RIP"), s.value(QStringLiteral("INTERVENTO"))},
            {QStringLiteral("DATA_VEND"), s.value(QStringLiteral("ACQUISTO"))},
            {QStringLiteral("DOCUM_OUT"), s.value(QStringLiteral("NUM_DOC"))},
            {QStringLiteral("DIFET_DEN1"), s.value(QStringLiteral("DIF_DICH"))},
            {QStringLiteral("DIFET_RIP1"), s.value(QStringLiteral("DIF_RISC"))},
            {QStringLiteral("MD"), s.value(QStringLiteral("UNITA_LAV")).toString().trimmed().toInt()},
        };
        QString guasto, componente;
        // Part i goes into the numbered pair of columns starting from 1, so the third part needs
        // RIC3 and QRIC3. The number of pairs in the table limits the parts a card may have.
        for (int i = 0; i < r.parti.size(); ++i) {
            const QVariantMap &p = r.parti[i];
            const QString ric = QStringLiteral("RIC%1").arg(i + 1),
                          qric = QStringLiteral("QRIC%1").arg(i + 1);
            // Checked part by part because the need depends on the card; a card with too many
            // parts stops the export instead of losing the rest.
            if (!nomi.contains(ric) || !nomi.contains(qric))
                throw db::Error(QStringLiteral("La tabella %1 non ha le colonne %2 e %3 per la scheda %4.")
                                    .arg(path, ric, qric)
                                    .arg(numero));
            valori.insert(ric, p.value(QStringLiteral("ID_FOR")));
            // The quantity is rounded to a whole number, halves away from zero: 2.5 becomes 3.
            valori.insert(qric, std::llround(p.value(QStringLiteral("CONFEZIONE")).toDouble()));
            if (!p.value(QStringLiteral("POSIZIONE")).toString().isEmpty())
                guasto = p.value(QStringLiteral("PC_BOARD")).toString();
            if (!p.value(QStringLiteral("PC_BOARD")).toString().isEmpty())
                componente = p.value(QStringLiteral("POSIZIONE")).toString();
        }
        valori.insert(QStringLiteral("GUASTO"), guasto);
        valori.insert(QStringLiteral("COMPONENTE"), componente);
        tabella->Append(valori);
    }
    // Reached after the last card has been appended; an exception in the loop leaves the function
    // without committing.
    tabella->Commit();
}

} // namespace service
