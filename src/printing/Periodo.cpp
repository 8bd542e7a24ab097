#include "printing/Periodo.h"

#include "platform/core/Italian.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QScopeGuard>

#include <memory>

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

void AvvisiPeriodo(QLineEdit *dal, QLineEdit *al)
{
    // While one warning is shown and the focus goes back, the other field loses the focus in
    // turn: it must not answer with its own warning.
    auto avvisando = std::make_shared<bool>(false);
    const auto avvisa = [dal, al, avvisando](QLineEdit *lasciato, const QString &messaggio) {
        if (*avvisando) return;
        const QDate inizio = ParseDate(dal->text()), fine = ParseDate(al->text());
        if (!inizio.isValid() || !fine.isValid() || inizio <= fine) return;
        *avvisando = true;
        const auto finito = qScopeGuard([avvisando] { *avvisando = false; });
        ui::MessageDlg(messaggio, ui::DialogType::Warning, ui::mbOk);
        lasciato->setFocus();
    };
    // Each check lives as long as the other field: a field that loses the focus while its
    // window is being destroyed must not read a sibling already gone.
    QObject::connect(dal, &QLineEdit::editingFinished, al,
                     [dal, avvisa] { avvisa(dal, QStringLiteral("Data maggiore di fine periodo.")); });
    QObject::connect(al, &QLineEdit::editingFinished, dal,
                     [al, avvisa] { avvisa(al, QStringLiteral("Data minore di inizio periodo.")); });
}

} // namespace printing
