#include "printing/Periodo.h"

#include "platform/core/Italian.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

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

void EntraInData(QLineEdit *data)
{
    data->setFocus();
    data->selectAll();
}

void EntraInDataScelta(QAbstractButton *scelta, QLineEdit *data)
{
    EntraInData(data);
    QMetaObject::invokeMethod(
        data,
        [scelta = QPointer<QAbstractButton>(scelta), data] {
            if (scelta != nullptr && scelta->isChecked() && scelta->hasFocus() && data->isEnabled())
                EntraInData(data);
        },
        Qt::QueuedConnection);
}

bool ControllaData(QLineEdit *data)
{
    if (ParseDate(data->text()).isValid()) return true;
    ui::ShowError(db::Error(QStringLiteral("'%1' non è una data valida").arg(data->text().trimmed())));
    EntraInData(data);
    return false;
}

bool ControllaPeriodo(QLineEdit *dal, QLineEdit *al)
{
    if (!ControllaData(dal) || !ControllaData(al)) return false;
    if (ParseDate(dal->text()) <= ParseDate(al->text())) return true;
    ui::MessageDlg(QStringLiteral("Data maggiore di fine periodo."), ui::DialogType::Warning, ui::mbOk);
    EntraInData(dal);
    return false;
}

} // namespace printing
