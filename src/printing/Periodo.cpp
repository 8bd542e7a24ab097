#include "printing/Periodo.h"

#include "platform/core/Italian.h"
#include "platform/db/Error.h"

namespace printing {

QDate InizioTuttiMovimenti()
{
    return QDate(1900, 1, 1);
}

QDate FineTuttiMovimenti()
{
    return QDate(9999, 12, 31);
}

QDate DataDelCampo(const QString &text)
{
    const QDate date = ParseDate(text);
    if (!date.isValid()) throw db::Error(QStringLiteral("'%1' non è una data valida").arg(text.trimmed()));
    return date;
}

Periodo CalcolaPeriodo(bool soloPeriodo, const QString &dal, const QString &al)
{
    if (!soloPeriodo)
        return {QDateTime(InizioTuttiMovimenti(), QTime(0, 0)), QDateTime(FineTuttiMovimenti(), QTime(0, 0))};
    const QDate inizio = DataDelCampo(dal);
    const QDate fine = DataDelCampo(al);
    return {QDateTime(inizio, QTime(0, 0)), QDateTime(fine, QTime(0, 0))};
}

QString ControlloInizio(const QString &dal, const QString &al)
{
    const QDate inizio = DataDelCampo(dal);
    return DataDelCampo(al) >= inizio ? QString() : QStringLiteral("Data maggiore di fine periodo.");
}

QString ControlloFine(const QString &dal, const QString &al)
{
    const QDate inizio = DataDelCampo(dal);
    return inizio > DataDelCampo(al) ? QStringLiteral("Data minore di inizio periodo.") : QString();
}

} // namespace printing
