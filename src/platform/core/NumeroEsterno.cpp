/*
 * Strict reading of numbers from text and from typed table cells. Both text readers strip spaces,
 * take one sign and then demand plain digits, so a second sign or a blank after the sign is
 * refused. The cell functions choose by the type the cell holds and pass strings to the same text
 * readers. Failure is an empty optional, with no distinction between malformed and out of range.
 */
#include "platform/core/NumeroEsterno.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// QChar's own digit test accepts the digits of other scripts, which would break the subtraction of
// '0' and the Latin-1 conversion further down.
bool Cifra(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Returns a view into the caller's text, which must outlive it.
QStringView SenzaSpazi(QStringView testo)
{
    qsizetype inizio = 0, fine = testo.size();
    while (inizio < fine && testo.at(inizio) == u' ')
        ++inizio;
    while (fine > inizio && testo.at(fine - 1) == u' ')
        --fine;
    return testo.mid(inizio, fine - inizio);
}

// The sign, if any, taken off the front.
bool Segno(QStringView &testo)
{
    if (testo.isEmpty()) return false;
    const bool negativo = testo.front() == u'-';
    if (negativo || testo.front() == u'+') testo = testo.mid(1);
    return negativo;
}

// Empty counts as failure, which is what refuses a lone sign or a separator with nothing beside
// it.
bool SoloCifre(QStringView testo)
{
    if (testo.isEmpty()) return false;
    for (QChar c : testo)
        if (!Cifra(c)) return false;
    return true;
}

} // namespace

bool TestoVuoto(QStringView testo)
{
    return SenzaSpazi(testo).isEmpty();
}

std::optional<qint64> LeggiIntero(QStringView testo)
{
    testo = SenzaSpazi(testo);
    const bool negativo = Segno(testo);
    if (!SoloCifre(testo)) return std::nullopt;
    // Counted negative, so that the lowest 64-bit value reads too.
    qint64 valore = 0;
    for (QChar c : testo) {
        const int cifra = c.unicode() - u'0';
        // The bound truncates towards zero: after -922337203685477580 a final 8 is accepted and
        // reaches the lowest value, while a 9 is refused.
        if (valore < (std::numeric_limits<qint64>::min() + cifra) / 10) return std::nullopt;
        valore = valore * 10 - cifra;
    }
    if (!negativo) {
        // The lowest value cannot be negated, so 9223372036854775808 is refused without a minus
        // and read with one.
        if (valore == std::numeric_limits<qint64>::min()) return std::nullopt;
        valore = -valore;
    }
    return valore;
}

std::optional<double> LeggiDecimale(QStringView testo, SeparatoreDecimale separatore)
{
    testo = SenzaSpazi(testo);
    const bool negativo = Segno(testo);
    const QChar punto = separatore == SeparatoreDecimale::Punto ? QLatin1Char('.') : QLatin1Char(',');
    const qsizetype posizione = testo.indexOf(punto);
    QStringView intera = posizione < 0 ? testo : testo.left(posizione);
    // Declared outside the block because intera becomes a view into it and is used until the
    // conversion.
    QString senzaMigliaia;
    if (separatore == SeparatoreDecimale::Italiano && intera.contains(QLatin1Char('.'))) {
        const auto gruppi = intera.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < gruppi.size(); ++i) {
            const qsizetype cifre = gruppi.at(i).size();
            // The first group has one to three digits and the others exactly three: "1.234.567"
            // passes, "1.5" and "1234.567" do not.
            if (i == 0 ? (cifre < 1 || cifre > 3) : cifre != 3) return std::nullopt;
            senzaMigliaia += gruppi.at(i);
        }
        intera = senzaMigliaia;
    }
    const QStringView decimali = posizione < 0 ? QStringView() : testo.mid(posizione + 1);
    // A second separator lands in the decimals and fails here, as does a dot in the whole part
    // under Virgola.
    if (!SoloCifre(intera) || (posizione >= 0 && !SoloCifre(decimali))) return std::nullopt;
    // The digits as plain ASCII for the conversion, which reads exactly this form.
    QByteArray cifre;
    // from_chars ignores the locale and accepts a leading minus but not a plus, which Segno has
    // already removed.
    if (negativo) cifre.append('-');
    cifre.append(intera.toLatin1());
    if (!decimali.isEmpty()) cifre.append('.').append(decimali.toLatin1());
    double valore = 0;
    const auto letto = std::from_chars(cifre.constData(), cifre.constData() + cifre.size(), valore);
    // The same error code covers too large and too small, so the whole part decides: any nonzero
    // digit there means too large.
    if (letto.ec == std::errc::result_out_of_range) {
        // Too small for a double is as good as zero; too large (whole units) has no double.
        for (QChar c : intera)
            if (c != u'0') return std::nullopt;
        return negativo ? -0.0 : 0.0;
    }
    if (letto.ec != std::errc() || letto.ptr != cifre.constData() + cifre.size() || !std::isfinite(valore))
        return std::nullopt;
    return valore;
}

bool CellaVuota(const QVariant &cella)
{
    if (!cella.isValid() || cella.isNull()) return true;
    return cella.typeId() == QMetaType::QString && TestoVuoto(cella.toString());
}

namespace {

// ULongLong is left out because its upper half does not fit in qint64; InteroDaCella checks that
// bound itself.
bool Intera(const QVariant &cella)
{
    switch (cella.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<qint64> InteroDaCella(const QVariant &cella)
{
    if (Intera(cella)) return cella.toLongLong();
    if (cella.typeId() == QMetaType::ULongLong) {
        const qulonglong n = cella.toULongLong();
        if (n > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(n);
    }
    if (cella.typeId() == QMetaType::Double) {
        const double n = cella.toDouble();
        // Within (-2^63, 2^63) and whole: exact as a 64-bit integer.
        if (!std::isfinite(n) || n != std::trunc(n) || std::abs(n) >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(n);
    }
    if (cella.typeId() == QMetaType::QString) return LeggiIntero(cella.toString());
    return std::nullopt;
}

// The separator matters only for text cells. Integers beyond 2^53 may come back as the nearest
// double.
std::optional<double> DecimaleDaCella(const QVariant &cella, SeparatoreDecimale separatore)
{
    if (Intera(cella) || cella.typeId() == QMetaType::ULongLong) return cella.toDouble();
    if (cella.typeId() == QMetaType::Double) {
        const double n = cella.toDouble();
        if (!std::isfinite(n)) return std::nullopt;
        return n;
    }
    if (cella.typeId() == QMetaType::QString) return LeggiDecimale(cella.toString(), separatore);
    return std::nullopt;
}
