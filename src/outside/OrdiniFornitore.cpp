/*
 * Turns order and document rows into fixed-layout text, and composes the names of some of the
 * files meant to hold it. Each builder walks the rows in the given order, skips those without the
 * code it relies on, and appends one converted line per remaining row to a byte array. The helpers
 * in the unnamed namespace do the rounding, padding and width checks. They report failure by
 * throwing, so a builder returns either the complete content or nothing. No state is kept between
 * calls, and nothing is written to disk here.
 */
#include "outside/OrdiniFornitore.h"

#include "platform/core/Money.h"
#include "platform/io/FixedWidth.h"

#include <cmath>

namespace outside {

namespace {

// Quantities and amounts round halves away from zero, on the value as stored; one that cannot be
// written whole refuses the file by its field.
qint64 Arrotondato(double valore, int decimali, const QString &campo)
{
    const std::optional<qint64> n = RoundedToUnits(valore, decimali);
    if (!n) throw CampoTroppoLungo(campo);
    return *n;
}
qint64 Unita(double quantita, const QString &campo)
{
    return Arrotondato(quantita, 0, campo);
}
qint64 Centesimi(double valore, const QString &campo)
{
    return Arrotondato(valore, 2, campo);
}

// Pads with blanks to exactly `larghezza` characters, on the left when `destra` is true. Longer
// text is refused rather than cut, because a shortened code or number would still look valid.
QString Giusto(const QString &testo, int larghezza, const QString &campo, bool destra)
{
    if (testo.size() > larghezza) throw CampoTroppoLungo(campo);
    return destra ? testo.rightJustified(larghezza, u' ') : testo.leftJustified(larghezza, u' ');
}

// A value written as it is, at most `larghezza` characters.
QString Corto(const QString &testo, int larghezza, const QString &campo)
{
    if (testo.size() > larghezza) throw CampoTroppoLungo(campo);
    return testo;
}

QString Zeri(qint64 valore, int larghezza, const QString &campo)
{
    // A minus sign would end up behind the padding zeros, as in "00-5", so negatives are refused.
    if (valore < 0) throw CampoTroppoLungo(campo);
    // The zeros go in first, so Giusto only checks the width: with width 3, 7 gives "007" and 1000
    // throws.
    return Giusto(QString::number(valore).rightJustified(larghezza, u'0'), larghezza, campo, true);
}

// A quantity as plain Italian text: no decimals when whole.
QString Semplice(double quantita)
{
    QString testo = QString::number(RoundHalfAwayFromZero(quantita, 6), 'f', 6);
    // Requiring the point protects the zeros of whole numbers: "10.000000" shrinks to "10." and
    // then "10", where the loop stops. 2.5 ends as "2,5".
    while (testo.contains(u'.') && (testo.endsWith(u'0') || testo.endsWith(u'.')))
        testo.chop(1);
    return testo.replace(u'.', u',');
}

QByteArray Riga(const QString &testo)
{
    return io::ToWindows1252(testo) + "\r\n";
}

} // namespace

QByteArray TracciatoOrdineSony(const QString &idCli, int numDoc, const QList<RigaTracciato> &righe)
{
    // The heading is written even when no row follows.
    QByteArray file = Riga(Giusto(idCli, 6, QStringLiteral("Id_Cli"), false) + u'1' +
                           Giusto(QString::number(numDoc), 6, QStringLiteral("NumDoc"), false) +
                           QStringLiteral("RIC ") + QString(200, u' '));
    int scritte = 0;
    for (const RigaTracciato &r : righe) {
        if (r.prodotto.isEmpty()) continue;
        // Counts written rows only, so skipped ones leave no gap in the numbering. The three-digit
        // field makes the 1000th row throw.
        ++scritte;
        // The quantity keeps its decimals and the comma takes one of the five places: 2.5 fits as
        // "  2,5", while 1234.5 needs six characters and throws.
        file += Riga(u'1' + Zeri(scritte, 3, QStringLiteral("Riga")) + u'0' +
                     Corto(r.prodotto, 9, QStringLiteral("Prodotto")) +
                     Giusto(Semplice(r.quantita), 5, QStringLiteral("Quantita"), true) +
                     QStringLiteral("      0                "));
    }
    return file;
}

QByteArray TracciatoOrdineRamu(const QString &idCli, const QDate &data, int numDoc,
                               const QList<RigaTracciato> &righe)
{
    QByteArray file;
    for (const RigaTracciato &r : righe) {
        if (r.prodotto.isEmpty()) continue;
        // The quantity is rounded to a whole number before padding, so 2.5 becomes "0003"; a
        // negative one is refused by Zeri.
        file += Riga(idCli + data.toString(QStringLiteral("dd/MM/yy")) +
                     Zeri(numDoc, 5, QStringLiteral("NumDoc")) +
                     Giusto(r.prodotto, 12, QStringLiteral("Prodotto"), false) + u' ' +
                     Zeri(Unita(r.quantita, QStringLiteral("Quantita")), 4, QStringLiteral("Quantita")) +
                     (r.scheda ? u'S' : u'R'));
    }
    return file;
}

QByteArray TracciatoOrdineLettore(const Penna &penna, const QList<RigaTracciato> &righe)
{
    // The fill beside the quantity is at most ten blanks.
    const int riempi = std::min(penna.lunghezzaQuantita, 10);
    QByteArray file;
    for (const RigaTracciato &r : righe) {
        // The EAN takes precedence, and the document's code is used only when it is empty.
        const QString base = !r.ean.isEmpty() ? r.ean : r.codice;
        if (base.isEmpty()) continue;
        const int lunghezza = std::max(penna.lunghezzaCodice, 0);
        if (base.size() > lunghezza) throw CampoTroppoLungo(QStringLiteral("Codice"));
        // Blanks are added first and the surplus cut: an 8-character code with length 13 grows to
        // 21, then is cut to 13. The check above ensures that only blanks are lost.
        const QString codice = QString(base + QString(13, u' ')).left(lunghezza);
        // With a fill of 5, a quantity of 3 becomes "3    " after the comma for Formula73x and "
        // 3@" for ASAC Tiddy; other models get the bare digits.
        const QString quantita = QString::number(Unita(r.quantita, QStringLiteral("Quantita")));
        QString riga;
        if (penna.modello == QLatin1String("Formula73x"))
            riga = codice + u',' + quantita.leftJustified(std::max<qsizetype>(riempi, quantita.size()), u' ');
        else if (penna.modello == QLatin1String("ASAC Tiddy"))
            riga =
                codice + quantita.rightJustified(std::max<qsizetype>(riempi, quantita.size()), u' ') + u'@';
        else
            riga = codice + quantita;
        file += Riga(riga);
    }
    return file;
}

QString FileOrdineLettore(const QString &pathSmtp, const QString &email, int numDoc, int magazzino)
{
    // Only eight digits keep the five the name takes from the order number.
    if (numDoc < 0 || numDoc > 99999999) throw CampoTroppoLungo(QStringLiteral("NumDoc"));
    if (magazzino < 0 || magazzino > 99) throw CampoTroppoLungo(QStringLiteral("Magazzino"));
    // Order 12345678 contributes "45678" and order 42 contributes "00042". Nothing is inserted
    // between path and address, so `pathSmtp` must bring its own separator.
    return pathSmtp + email + QStringLiteral("#F#Ord") +
           QString::number(numDoc).rightJustified(8, u'0').mid(3, 5) + QStringLiteral("Pdv") +
           QString::number(magazzino).rightJustified(2, u'0') + QStringLiteral(".txt");
}

QByteArray TracciatoDocumentoTesto(const QList<RigaTracciato> &righe)
{
    QByteArray file;
    for (const RigaTracciato &r : righe) {
        if (r.codiceArticolo <= 0) continue;
        // Each row has 74 characters before the line end. The price is in cents without a
        // separator: 12.5 becomes "00001250".
        file += Riga(
            QStringLiteral("B       ") + Giusto(r.codice, 15, QStringLiteral("Codice"), false) +
            Giusto(r.ean, 34, QStringLiteral("Ean"), false) +
            Zeri(Unita(r.quantita, QStringLiteral("Quantita")), 6, QStringLiteral("Quantita")) +
            QStringLiteral("   ") +
            Zeri(Centesimi(r.unitarioIE, QStringLiteral("UnitarioIE")), 8, QStringLiteral("UnitarioIE")));
    }
    return file;
}

QString FileDocumentoTesto(int numDoc)
{
    return QStringLiteral("C:\\FA") + QString::number(numDoc).rightJustified(6, u'0') +
           QStringLiteral(".DOC");
}

QByteArray TracciatoMovtot(const QDate &data, const QList<RigaTracciato> &righe)
{
    QByteArray file;
    for (const RigaTracciato &r : righe) {
        if (r.codiceArticolo <= 0) continue;
        // "########.000": no leading zero before the point.
        QString quantita = QString::number(RoundHalfAwayFromZero(r.quantita, 3), 'f', 3);
        if (quantita.startsWith(QStringLiteral("0.")))
            quantita.remove(0, 1);
        else if (quantita.startsWith(QStringLiteral("-0.")))
            quantita.remove(1, 1);
        // The product uses the unrounded quantity and is rounded once, to cents: 2 at 1.25 gives
        // "250". Zero leaves the field blank, and negative values are accepted because the padding
        // is blanks, not zeros.
        const qint64 valore = Centesimi(r.quantita * r.unitarioIC, QStringLiteral("Valore"));
        file += Riga(
            data.toString(QStringLiteral("yyMMdd")) +
            Giusto(r.prodotto, 13, QStringLiteral("Prodotto"), false) + QStringLiteral("000 ") +
            Giusto(quantita, 12, QStringLiteral("Quantita"), true) +
            Giusto(valore == 0 ? QString() : QString::number(valore), 12, QStringLiteral("Valore"), true) +
            QStringLiteral("20"));
    }
    return file;
}

} // namespace outside
