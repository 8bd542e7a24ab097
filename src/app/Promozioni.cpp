#include "app/Promozioni.h"

namespace app {

CondizioneSql PromozioneInCorso(const QString &alias, const QDate &giorno)
{
    // Inizio and Fine are timestamps: a period typed with a time still holds its whole days.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return {
        QStringLiteral("(cast(%1inizio as date)<=? and (%1fine is null or cast(%1fine as date)>=?))").arg(a),
        {giorno, giorno}};
}

bool PromozioneInCorso(const QDate &inizio, const QDate &fine, const QDate &giorno)
{
    return inizio.isValid() && inizio <= giorno && (fine.isNull() || giorno <= fine);
}

} // namespace app
