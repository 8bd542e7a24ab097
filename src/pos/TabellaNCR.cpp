/*
 * Turns price changes into article records for a till and writes them into a table with the
 * structure of the one already at the given path. RecordNCRUnigalaxy checks codes and prices and
 * returns hashes keyed by upper-case field name. ScriviTabellaNCR reads the fields of the existing
 * table, creates a table at that path with the same fields, and passes each record through Adatta,
 * which converts the values to the field types. An article that breaks a limit stops the first
 * step by exception, before any record is returned.
 */
#include "pos/TabellaNCR.h"

#include "platform/db/Error.h"
#include "platform/io/DbfHeader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/Paradox.h"

#include <QFileInfo>

namespace pos {

namespace {

[[noreturn]] void Troppo(const QString &codice, const QString &campo, int larghezza)
{
    throw db::Error(QStringLiteral("Il campo %1 dell'articolo %2 supera i %3 caratteri del file.")
                        .arg(campo, codice)
                        .arg(larghezza));
}

// The value in the field's own type: numbers from their digits, texts as they are.
QVariant NelTipo(const QVariant &valore, char tipo)
{
    // A date is passed on before the conversion to text, so that it keeps its type.
    if (valore.typeId() == QMetaType::QDate) return valore;
    const QString testo = valore.toString();
    switch (tipo) {
    case 'N':
    case 'F':
    case '$':
        // The text is read with a point as decimal separator, whatever the locale; the padding
        // spaces of values such as PRICE are trimmed first.
        return testo.trimmed().toDouble();
    case 'S':
    case 'I':
        return testo.trimmed().toLongLong();
    case 'L':
        return testo.trimmed() == QLatin1String("1");
    default:
        return testo;
    }
}

// The table decides what is kept: a key it has no field for is dropped, and a field without a key
// is left out of the result. Names are trimmed and upper-cased, so a field "PluCod" meets the key
// PLUCOD. It is a template because Paradox and DBF describe their fields with different types,
// both having nome and tipo.
template <class Campi> QVariantHash Adatta(const QVariantHash &record, const Campi &campi)
{
    QVariantHash valori;
    for (const auto &campo : campi) {
        const QString nome = campo.nome.trimmed().toUpper();
        const auto it = record.find(nome);
        if (it != record.end()) valori.insert(nome, NelTipo(it.value(), campo.tipo));
    }
    return valori;
}

} // namespace

QList<QVariantHash> RecordNCRUnigalaxy(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni,
                                       const QDate &oggi)
{
    QList<QVariantHash> record;
    for (const RigaVariazione &r : righe) {
        const QString codice = r.codice.trimmed();
        // The lengths are checked before padding, because rightJustified does not shorten a longer
        // text by default. The code "8001" becomes sixteen zeros followed by 8001.
        if (codice.size() > 20) Troppo(codice, QStringLiteral("PluCod"), 20);
        if (r.prezzo < 0) Troppo(codice, QStringLiteral("Price"), 9);
        const QString prezzo = CifrePrezzo(r.prezzo, opzioni.decimaliDivisa);
        if (prezzo.size() > 9) Troppo(codice, QStringLiteral("Price"), 9);
        const QString iva = QString::number(r.iva);
        // Keys must be in upper case, or Adatta does not find them. VATCOD gets a leading space
        // just for a one-digit rate in a currency without decimals: 4 gives " 4" there and "4"
        // otherwise.
        QVariantHash v{
            {QStringLiteral("DATA"), oggi},
            {QStringLiteral("ORA"), QStringLiteral(" 0: 0")},
            {QStringLiteral("PLUCOD"), codice.rightJustified(20, QLatin1Char('0'))},
            {QStringLiteral("DESC"), r.descrizione},
            {QStringLiteral("DEPARTMEN"), r.cat.left(3)},
            {QStringLiteral("VALBOLLIN"), QStringLiteral("1")},
            {QStringLiteral("UNMIS"), r.um},
            {QStringLiteral("EMPTYCODE"), QStringLiteral(" 0")},
            {QStringLiteral("SECTOR"),
             r.azione == QLatin1String("C") ? QStringLiteral("DD") : QStringLiteral("00")},
            {QStringLiteral("STAMPSNMB"), QStringLiteral("    0")},
            {QStringLiteral("STAMPSITE"), QStringLiteral("  0")},
            {QStringLiteral("STAMPSCOD"), QStringLiteral("    0")},
            {QStringLiteral("TARE"), QStringLiteral("    0")},
            {QStringLiteral("PNT_PREM1"), QStringLiteral("00000")},
            {QStringLiteral("PNT_PREM2"), QStringLiteral("00000")},
            {QStringLiteral("IMP_PREM1"), QStringLiteral("000000000")},
            {QStringLiteral("IMP_PREM2"), QStringLiteral("000000000")},
            {QStringLiteral("PRICE"), prezzo.rightJustified(9, QLatin1Char(' '))},
            {QStringLiteral("VATCOD"),
             opzioni.decimaliDivisa == 0 && iva.size() == 1 ? QLatin1Char(' ') + iva : iva},
        };
        // The "0" is a text that NelTipo later adapts: the number 0 in a numeric field, false in a
        // logical one.
        for (const char *zero :
             {"PRZRICH", "ARTNOREND", "ARTNOSCON", "NOQUANTIT", "ARTPESO", "NOOVERWRI", "NOBOLLINI",
              "SCMANLIMI", "NOATTIVO", "ARTSCANBI", "ARTPANIER", "SCAUTVAL", "ITEMTYPE"})
            v.insert(QString::fromLatin1(zero), QStringLiteral("0"));
        record << v;
    }
    return record;
}

void ScriviTabellaNCR(const QString &percorso, const QList<QVariantHash> &record)
{
    // The table must already exist, since its field list is the model for the new one.
    if (!QFileInfo::exists(percorso))
        throw db::Error(QStringLiteral("La tabella articoli della cassa %1 non esiste.").arg(percorso));
    if (QFileInfo(percorso).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) {
        // The fields are read before Create, which is given the same path.
        const QList<io::ParadoxCampo> campi = io::ParadoxTable::Open(percorso)->Fields();
        const auto tabella = io::ParadoxTable::Create(percorso, campi);
        for (const QVariantHash &r : record)
            tabella->Append(Adatta(r, campi));
        // Commit comes after the last record; if an Append throws, it is not reached. An empty
        // list still goes through Create and Commit.
        tabella->Commit();
        return;
    }
    // Any extension other than "db" is handled as DBF, with the same order of steps.
    const QList<io::DbfCampo> campi = io::ControllaDbf(percorso).campi;
    const auto tabella = io::DbfWriter::Create(percorso, campi);
    for (const QVariantHash &r : record)
        tabella->Append(Adatta(r, campi));
    tabella->Commit();
}

} // namespace pos
