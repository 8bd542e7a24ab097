/*
 * Decides, without touching a database, what an attendance span is worth and where it shows: its
 * length in minutes, its amount from the rate, whether it counts in daily and monthly totals, and
 * whether it passes the sheet's filter. The functions keep no state between calls and take what
 * they need as arguments, apart from UltimoAnnoMensile, which reads the system date. PrezzaRiga
 * builds on MinutiSpan for hourly rates.
 */
#include "service/PresenzeRegole.h"

#include "platform/core/OraDelGiorno.h"

#include <QStringList>

#include <cmath>

namespace service {

QString DescrizioneTipo(int tipo)
{
    switch (tipo) {
    case TariffaIntera:
        return QStringLiteral("Tariffa Giornaliera");
    case TariffaOraria:
        return QStringLiteral("Tariffa Oraria");
    case Pagamento:
        return QStringLiteral("Pagamenti");
    case Riporto:
        return QStringLiteral("Riporto");
    case Attivita:
        return QStringLiteral("Attività");
    default:
        return QString();
    }
}

int MinutiSpan(const QString &inizio, const QString &fine)
{
    const auto a = MinutiDelGiorno(inizio);
    const auto b = MinutiDelGiorno(fine);
    if (!a || !b) return 0;
    return *b - *a;
}

QString OreMinuti(int minuti)
{
    // The sign is kept apart because -30 / 60 is 0 and would lose it: -30 gives -0.30, and 65
    // gives 1.05 thanks to the two-digit padding.
    const int segno = minuti < 0 ? -1 : 1;
    const int assoluti = std::abs(minuti);
    return QStringLiteral("%1%2.%3")
        .arg(segno < 0 ? QStringLiteral("-") : QString())
        .arg(assoluti / 60)
        .arg(assoluti % 60, 2, 10, QLatin1Char('0'));
}

double PrezzaRiga(double importo, const TariffaRiga &tariffa, const QString &inizio, const QString &fine)
{
    if (!tariffa.trovata) return importo;
    // At an hourly 10, a zero amount over 270 minutes becomes 45; dividing by 60.0 keeps the half
    // hour that integer division would drop.
    if (importo == 0 && !tariffa.divisa.trimmed().isEmpty()) {
        if (tariffa.tipo == TariffaIntera)
            importo = tariffa.convertito;
        else if (tariffa.tipo == TariffaOraria)
            importo = MinutiSpan(inizio, fine) / 60.0 * tariffa.convertito;
    }
    // Applied to entered amounts as well: 50 becomes -50, and -50 stays.
    if (tariffa.tipo == Pagamento) importo = -std::abs(importo);
    return importo;
}

bool ContaNelCosto(const std::optional<int> &tipo)
{
    return !tipo || *tipo < 2;
}

bool RigaVisibile(const OpzioniFiltro &o, double importo, const QString &rifOp, bool attivita)
{
    if (!o.Attivo()) return true;
    const bool zero = importo == 0;
    const bool senzaLavoro = rifOp.trimmed().isEmpty();
    // With both type boxes ticked, soloAttivita wins.
    const bool tipo = o.soloAttivita ? attivita : o.soloPresenze ? !attivita : true;
    const bool conTipo = o.soloAttivita || o.soloPresenze;
    // "A or B and C" with the boxes that are ticked; "and" binds first.
    if (o.nonValorizzati && o.senzaLavoro) return zero || (senzaLavoro && tipo);
    if (o.nonValorizzati) return zero && tipo;
    if (o.senzaLavoro) return senzaLavoro && tipo;
    return conTipo ? tipo : true;
}

bool ContaNelMensile(const QString &modalita, const std::optional<int> &tipo)
{
    if (modalita == QStringLiteral("Attività")) return tipo && *tipo == Attivita;
    return !tipo || *tipo < 2;
}

// Sunday, day 7, goes back 6 days and Monday 0.
QDate LunediDellaSettimana(const QDate &data)
{
    // Qt numbers the days Monday 1 to Sunday 7.
    return data.addDays(1 - data.dayOfWeek());
}

QString NomeMese(int mese)
{
    static const QStringList nomi = {
        QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
        QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
        QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
        QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")};
    return mese >= 1 && mese <= 12 ? nomi.at(mese - 1) : QString();
}

int UltimoAnnoMensile()
{
    return QDate::currentDate().year() + 10;
}

} // namespace service
