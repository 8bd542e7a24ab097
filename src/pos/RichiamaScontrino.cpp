/*
 * Recalls a till receipt and keeps its items in the local plu table. LeggiFileScontrino splits the
 * till's file into lines, LeggiSweda or LeggiRch turns them into items, and ScriviPlu stores these
 * for LeggiPlu to read back; ComandoSweda builds the command line that requests the receipt. Both
 * parsers stop at the first bad line and return the items read so far together with errore, so
 * errore must be checked before voci is used.
 */
#include "pos/RichiamaScontrino.h"

#include "app/Calcoli.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringDecoder>
#include <cmath>
#include <limits>
#include <optional>

namespace pos {

const QString kModelloSweda = QStringLiteral("SWEDA Pos50");
const QString kModelloRch = QStringLiteral("RCH S-2000");
const QString kComandoSweda = QStringLiteral("c:\\brainpos\\run\\__col.bat");

namespace {

// The field at 1-based `posizione` of `larghezza` characters; what exists of it on a short line.
QString Campo(const QString &riga, int posizione, int larghezza)
{
    // A field wholly past the end of the line comes back empty, which Intero then reads as 0.
    return riga.mid(posizione - 1, larghezza);
}

// A whole number of a receipt field read strictly (platform/core/NumeroEsterno.h): blank is 0;
// one that does not read, or lies outside [0, massimo], is nothing. A letter once read as 0 put
// the item in the document at no price or no quantity.
std::optional<qint64> Intero(const QString &testo, qint64 massimo)
{
    if (TestoVuoto(testo)) return 0;
    const std::optional<qint64> valore = LeggiIntero(testo);
    if (!valore || *valore < 0 || *valore > massimo) return std::nullopt;
    return valore;
}

// A decimal with a point, read strictly, within an amount.
std::optional<double> Numero(const QString &testo)
{
    // Unlike Intero, this has no special case for blank text: the result is whatever LeggiDecimale
    // makes of it.
    const std::optional<double> valore = LeggiDecimale(testo, SeparatoreDecimale::Punto);
    if (!valore || !EntroImporti(*valore)) return std::nullopt;
    return valore;
}

// A negative number becomes "0", so no minus sign can enter the command line.
QString Cifre(int valore)
{
    return QString::number(std::max(valore, 0));
}

} // namespace

// Receipt 123 of till 4 gives "/s123 /t4"; the date follows as day, month and two-digit year with
// leading zeros, so 5 March starts "/d0503".
QByteArray ComandoSweda(int scontrino, int cassa, const QDate &data)
{
    const QString riga = QStringLiteral("\\brainpos\\run\\getsct /s") + Cifre(scontrino) +
                         QStringLiteral(" /t") + Cifre(cassa) + QStringLiteral(" /d") +
                         data.toString(QStringLiteral("ddMMyy")) + QStringLiteral(" /bdata.dc\r\n");
    // Digits and ASCII only: the Windows code page writes them as they are.
    return riga.toLatin1();
}

// Only lines with "000" in columns 2 to 4 are items; the others are skipped without an error.
LetturaScontrino LeggiSweda(const QStringList &righe)
{
    LetturaScontrino l;
    for (int i = 0; i < righe.size(); ++i) {
        const QString &riga = righe.at(i);
        if (Campo(riga, 2, 3) != QLatin1String("000")) continue;
        VoceScontrino v;
        v.codice = Campo(riga, 8, 16).trimmed();
        v.descrizione = Campo(riga, 25, 20).trimmed();
        // The amount is in whole cents: "0000001250" becomes 12.50 below. The limit is the type's
        // own maximum, so only unreadable or negative text is refused.
        const std::optional<qint64> centesimi =
            Intero(Campo(riga, 46, 10), std::numeric_limits<qint64>::max());
        if (!centesimi) {
            l.errore =
                QStringLiteral("Riga %1: importo '%2' non valido.").arg(i + 1).arg(Campo(riga, 46, 10));
            return l;
        }
        const std::optional<qint64> quantita = Intero(Campo(riga, 60, 9), std::numeric_limits<int>::max());
        if (!quantita) {
            l.errore =
                QStringLiteral("Riga %1: quantità '%2' non valida.").arg(i + 1).arg(Campo(riga, 60, 9));
            return l;
        }
        v.venduto = double(*centesimi) / 100.0;
        v.quantita = double(*quantita);
        const std::optional<double> aliquota = Numero(Campo(riga, 70, 5));
        if (!aliquota || *aliquota < 0 || *aliquota > 100) {
            l.errore =
                QStringLiteral("Riga %1: aliquota iva '%2' non valida.").arg(i + 1).arg(Campo(riga, 70, 5));
            return l;
        }
        // Costo carries the VAT rate here, not a cost; LeggiRch fills it the same way.
        v.costo = *aliquota;
        l.voci << v;
    }
    return l;
}

// An item takes two lines: one starting with "31" that holds the code, and the next with amount
// and quantity. The VAT rate is not read from the file, so the caller's `aliquota` goes into every
// item.
LetturaScontrino LeggiRch(const QStringList &righe, double aliquota)
{
    LetturaScontrino l;
    for (int i = 0; i < righe.size(); ++i) {
        const QString &riga = righe.at(i);
        if (!riga.startsWith(QLatin1String("31"))) continue;
        if (i + 1 >= righe.size()) {
            l.errore = QStringLiteral("Riga %1: importo e quantità mancanti.").arg(i + 1);
            return l;
        }
        // Advancing i consumes the second line, so the loop does not test it as an item, and the
        // error below reports that line's number.
        const QString &cifre = righe.at(++i);
        // The fields have no decimal point, so one is inserted before the last two digits:
        // "0001250" becomes "00012.50", and a quantity of "000200" becomes "0002.00".
        const QString importoTesto = Campo(cifre, 12, 5) + QLatin1Char('.') + Campo(cifre, 17, 2);
        const QString quantitaTesto = Campo(cifre, 19, 4) + QLatin1Char('.') + Campo(cifre, 23, 2);
        const std::optional<double> importo = Numero(importoTesto);
        const std::optional<double> quantita = Numero(quantitaTesto);
        // Zero is refused because the amount is divided by the quantity further down.
        if (!importo || !quantita || *quantita == 0) {
            l.errore = QStringLiteral("Riga %1: importo '%2' o quantità '%3' non validi.")
                           .arg(i + 1)
                           .arg(importoTesto, quantitaTesto);
            return l;
        }
        const QString codice = Campo(riga, 5, 12);
        VoceScontrino v;
        try {
            // Five leading zeros mark a short code: "000001234567" keeps "1234567" and gains a
            // check digit, eight digits in all. Other codes keep their twelve and become thirteen.
            // The appended '0' only fills the check digit's place for the calculation.
            if (codice.startsWith(QLatin1String("00000"))) {
                const QString corto = codice.right(7);
                v.codice = corto + QString::number(app::EanDigit(corto + QLatin1Char('0')));
            } else {
                v.codice = codice + QString::number(app::EanDigit(codice + QLatin1Char('0')));
            }
        } catch (const std::exception &) {
            // A code that is not twelve digits is kept as the till wrote it.
            v.codice = codice.trimmed();
        }
        v.descrizione = QStringLiteral("VARIE");
        v.quantita = *quantita;
        // Stored per unit: an amount of 12.50 for quantity 2 gives 6.25.
        v.venduto = *importo / *quantita;
        v.costo = aliquota;
        l.voci << v;
    }
    return l;
}

QStringList LeggiFileScontrino(const QString &percorso)
{
    QFile file(percorso);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("File ") + percorso + QStringLiteral(" non trovato."));
    const QByteArray dati = file.readAll();
    QStringDecoder decoder("windows-1252");
    // Falls back to Latin-1 where Qt offers no windows-1252 decoder.
    QString testo = decoder.isValid() ? QString(decoder(dati)) : QString::fromLatin1(dati);
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList righe = testo.split(QLatin1Char('\n'));
    // A closing line break leaves one empty element after the split; only that one is removed, so
    // blank lines inside keep the numbering used in error messages.
    if (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();
    return righe;
}

// Replaces the whole table. Deletion and inserts share one transaction, and Commit is reached only
// after every insert has succeeded.
void ScriviPlu(db::Database &local, const QList<VoceScontrino> &voci)
{
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM plu"));
    QSqlQuery nuova = local.Prepare(QStringLiteral(
        "INSERT INTO plu (Codice, Descrizione, Quantita, Venduto, Costo) VALUES (?, ?, ?, ?, ?)"));
    for (const VoceScontrino &v : voci)
        db::Exec(nuova, {v.codice, v.descrizione, v.quantita, v.venduto, v.costo});
    transazione.Commit();
}

// Riga gives the order, though ScriviPlu does not set it. The selected columns must follow the
// field order of VoceScontrino, because the items are built by position.
QList<VoceScontrino> LeggiPlu(db::Database &local)
{
    QList<VoceScontrino> voci;
    QSqlQuery q = local.Run(
        QStringLiteral("SELECT Codice, Descrizione, Quantita, Venduto, Costo FROM plu ORDER BY Riga"));
    while (db::Avanti(q))
        voci << VoceScontrino{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                              q.value(3).toDouble(), q.value(4).toDouble()};
    return voci;
}

void SvuotaPlu(db::Database &local)
{
    local.ExecSQL(QStringLiteral("DELETE FROM plu"));
}

// For the RCH model `numero` is ignored and a blank space stands in its place. The model must
// match kModelloRch exactly; any other text gets the form with the number.
QString RiferimentoScontrino(const QString &modello, const QString &numero, const QString &data)
{
    if (modello == kModelloRch) return QStringLiteral("Rif.scontr.fisc.nr.      del ") + data;
    return QStringLiteral("Rif.scontr.fisc.nr.") + numero + QStringLiteral(" del ") + data;
}

} // namespace pos
