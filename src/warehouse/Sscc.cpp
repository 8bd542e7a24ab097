/*
 * Builds and takes apart the codes by position: Costruisci lays out one fixed digit, seven of
 * prefix, seven of key and two of pallet before the check digit, and Leggi cuts the same positions
 * out again. Both pass the company code through Prefisso, so a code is accepted only under the
 * prefix it would be built with.
 */
#include "warehouse/Sscc.h"

#include <cmath>

namespace warehouse::sscc {

QString MessaggioChiaveOltre()
{
    return QStringLiteral("Documento non codificabile in SSCC (chiave oltre 9999999).");
}

QString MessaggioPalletOltre(int pallet)
{
    return QStringLiteral("Pallet %1 non codificabile in SSCC (numero oltre %2).")
        .arg(pallet)
        .arg(PalletMassimo);
}

QString Prefisso(const QString &indicod)
{
    return indicod.left(7).leftJustified(7, QLatin1Char('0'));
}

int CifraControllo(const QString &dati)
{
    int somma = 0;
    const int n = int(dati.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = dati.at(i);
        const int cifra = c.isDigit() ? c.digitValue() : 0;
        // The digit just before the check position weighs 3, then alternately 1 and 3.
        somma += ((n - i) % 2 == 1) ? 3 * cifra : cifra;
    }
    // The outer modulo turns a sum ending in 0 into 0 instead of 10. "12" sums to 1 + 3 * 2 = 7
    // and gives 3.
    return (10 - somma % 10) % 10;
}

QString Costruisci(const QString &indicod, int serieprima, int pallet)
{
    if (serieprima < 0 || serieprima > ChiaveMassima || pallet < 0 || pallet > PalletMassimo) return {};
    // The padding widens but does not cut, so the range check above is what keeps the data at 17
    // digits: key 123, pallet 4 become "0000123" and "04".
    const QString dati = QStringLiteral("1") + Prefisso(indicod) +
                         QStringLiteral("%1").arg(serieprima, 7, 10, QLatin1Char('0')) +
                         QStringLiteral("%1").arg(pallet, 2, 10, QLatin1Char('0'));
    return dati + QString::number(CifraControllo(dati));
}

Lettura Leggi(const QString &codice, const QString &indicod)
{
    Lettura l;
    if (codice.isEmpty()) {
        l.errore = QStringLiteral("Non è stato inserito il codice da cercare!");
        return l;
    }
    // The pallet sits at indexes 15 and 16, so 17 characters are the least that hold it.
    if (codice.size() <= 16) {
        l.errore = QStringLiteral("Codice formalmente non corretto!");
        return l;
    }
    const QString azienda = codice.mid(1, 7);
    if (azienda != Prefisso(indicod)) {
        l.errore =
            QStringLiteral("Codice identificativo aziendale (") + azienda + QStringLiteral(") non corretto!");
        return l;
    }
    l.nrId = codice.mid(15, 2);
    bool ok = false;
    const int chiave = codice.mid(8, 7).toInt(&ok);
    l.serieprima = ok ? chiave : 0;
    const int pallet = l.nrId.toInt(&ok);
    l.pallet = ok ? pallet : 0;
    return l;
}

std::optional<qint64> Colli(double quantita, double confezione)
{
    if (confezione == 0) return std::nullopt;
    // 5 / 2 = 2.5 gives 2, while 7 / 2 = 3.5 gives 4.
    return qint64(std::nearbyint(quantita / confezione)); // the default rounding mode: halves to even
}

} // namespace warehouse::sscc
