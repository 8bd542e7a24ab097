/*
 * Turns the two date fields of a period into a range of date-times and keeps the user from
 * confirming or leaving them in a wrong order. CalcolaPeriodo works on plain texts and throws on a
 * bad one, while ControllaPeriodo and ControllaData work on the fields, show the message
 * themselves and return false. The check on leaving a field runs through an event filter, which
 * takes its verdict from OrdineInUscita and delays the warning until the focus move is over.
 */
#include "printing/Periodo.h"

#include "platform/core/Italian.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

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
    // Without the period choice the two texts are not read at all, so a blank or half typed date
    // cannot throw here.
    if (!soloPeriodo)
        return {QDateTime(InizioTuttiMovimenti(), QTime(0, 0)), QDateTime(FineTuttiMovimenti(), QTime(0, 0))};
    const QDate inizio = DataDelCampo(dal);
    const QDate fine = DataDelCampo(al);
    // Both bounds carry the time 00:00, the end included. Their order is not checked here;
    // ControllaPeriodo does that on the fields.
    return {QDateTime(inizio, QTime(0, 0)), QDateTime(fine, QTime(0, 0))};
}

QLineEdit *CampoData(QWidget *parent)
{
    auto *campo = new QLineEdit(parent);
    campo->setInputMask(QStringLiteral("99/99/9999;_"));
    return campo;
}

QString DataStampata(const QLineEdit &campo)
{
    const QString testo = campo.text();
    // The separators are removed from a copy, so the test sees just the digits while the caller
    // gets the text with its slashes. A half typed date counts as filled and is returned as it
    // stands.
    return QString(testo).remove(QLatin1Char('/')).trimmed().isEmpty() ? QString() : testo;
}

void EntraInData(QLineEdit *data)
{
    data->setFocus();
    data->selectAll();
}

void EntraInDataScelta(QAbstractButton *scelta, QLineEdit *data)
{
    EntraInData(data);
    // The call is queued with data as its context, so it is dropped if the date field is destroyed
    // first; the button may go separately and is held in a QPointer. If the first EntraInData kept
    // the focus, the button has none and nothing happens.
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
    // The start is checked first and stops the test, so two bad dates give one message, about the
    // start.
    if (!ControllaData(dal) || !ControllaData(al)) return false;
    // Equal dates pass: a period of one day is valid.
    if (ParseDate(dal->text()) <= ParseDate(al->text())) return true;
    ui::MessageDlg(QStringLiteral("Data maggiore di fine periodo."), ui::DialogType::Warning, ui::mbOk);
    EntraInData(dal);
    return false;
}

namespace {

// A date typed whole: a masked field's text keeps a year of two digits while the other two are
// still to come, which would read as a date of another century.
QDate DataIntera(const QString &text)
{
    static const QRegularExpression intera(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    return intera.match(text.trimmed()).hasMatch() ? ParseDate(text) : QDate();
}

// Watches both fields of a period for the loss of focus. It belongs to the start field and is
// destroyed with it.
class OrdineInUscitaFiltro : public QObject {
public:
    OrdineInUscitaFiltro(QLineEdit *dal, QLineEdit *al) : QObject(dal), m_dal(dal), m_al(al)
    {
        setObjectName(QLatin1String(kControlloPeriodo));
        dal->installEventFilter(this);
        al->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && (watched == m_dal || watched == m_al) &&
            DaControllare(static_cast<QFocusEvent *>(event)->reason())) {
            QLineEdit *lasciato = watched == m_dal ? m_dal : m_al;
            // The verdict is taken from the texts at the moment of leaving, and the queued call
            // carries it along; the texts are not read again later.
            const QString errore = OrdineInUscita(lasciato == m_dal, m_dal->text(), m_al->text());
            // After the focus has settled in the field the user went to, so that the warning and
            // the way back are not made in the middle of the move.
            if (!errore.isEmpty())
                QMetaObject::invokeMethod(
                    this,
                    [this, lasciato = QPointer<QLineEdit>(lasciato), errore] { Rifiuta(lasciato, errore); },
                    Qt::QueuedConnection);
        }
        // The focus event is passed on in any case, so the field still does its own work on losing
        // the focus.
        return QObject::eventFilter(watched, event);
    }

private:
    bool DaControllare(Qt::FocusReason reason) const
    {
        // Visibility is asked relative to the window, so a field counts as shown unless it or a
        // container between it and the window is hidden.
        for (QLineEdit *campo : {m_dal, m_al})
            if (!campo->isEnabled() || !campo->isVisibleTo(campo->window())) return false;
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) return true;
        // A click on a button acts by itself: cancelling, confirming with its own check, a choice.
        return reason == Qt::MouseFocusReason &&
               qobject_cast<QAbstractButton *>(QApplication::focusWidget()) == nullptr;
    }

    void Rifiuta(QLineEdit *lasciato, const QString &errore)
    {
        // Between the queuing and this call the field may have been destroyed, hidden or disabled,
        // and then it could not take the focus back.
        if (lasciato == nullptr || !lasciato->isVisible() || !lasciato->isEnabled()) return;
        ui::MessageDlg(errore, ui::DialogType::Warning, ui::mbOk);
        EntraInData(lasciato);
    }

    QLineEdit *m_dal, *m_al;
};

} // namespace

QString OrdineInUscita(bool dallInizio, const QString &dal, const QString &al)
{
    const QDate inizio = DataIntera(dal), fine = DataIntera(al);
    // With 05/03/2024 and 01/03/2024 the text depends on the field left; an incomplete date on
    // either side gives no error.
    if (!inizio.isValid() || !fine.isValid() || inizio <= fine) return {};
    return dallInizio ? QStringLiteral("Data maggiore di fine periodo.")
                      : QStringLiteral("Data minore di inizio periodo.");
}

void ControllaOrdineInUscita(QLineEdit *dal, QLineEdit *al)
{
    // The pointer is not kept, since dal owns the filter. Call this once for a pair of fields: a
    // second filter would show the warning twice.
    new OrdineInUscitaFiltro(dal, al);
}

} // namespace printing
