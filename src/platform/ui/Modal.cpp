#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>

namespace ui {

namespace {
ModalDriver *g_currentDriver = nullptr;
}

int ShowModal(QDialog *form)
{
    SuspendBusyCursor normalCursor;
    const int result =
        ModalDriver::Current() != nullptr ? ModalDriver::Current()->Drive(*form) : form->exec();
    return result == QDialog::Rejected ? mrCancel : result;
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    Restore();
}

void BusyCursor::Restore()
{
    if (!m_active) return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

SuspendBusyCursor::SuspendBusyCursor()
{
    while (const QCursor *cursor = QApplication::overrideCursor()) {
        m_shapes.push_back(cursor->shape());
        QApplication::restoreOverrideCursor();
    }
}

SuspendBusyCursor::~SuspendBusyCursor()
{
    for (auto shape = m_shapes.rbegin(); shape != m_shapes.rend(); ++shape) {
        QApplication::setOverrideCursor(*shape);
    }
}

ModalDriver::ModalDriver() : m_previous(g_currentDriver)
{
    g_currentDriver = this;
}

ModalDriver::~ModalDriver()
{
    g_currentDriver = m_previous;
}

ModalDriver *ModalDriver::Current()
{
    return g_currentDriver;
}

ModalDriver &ModalDriver::Then(Handler handler)
{
    m_handlers.push_back(std::move(handler));
    return *this;
}

void ModalDriver::Fail(const QString &message)
{
    m_errors << message;
    throw ScriptError(message.toStdString());
}

void ModalDriver::FailWrongForm(const QDialog &form)
{
    Fail(QStringLiteral("form %1 was shown where the script expected another form")
             .arg(QString::fromLatin1(form.metaObject()->className())));
}

int ModalDriver::Drive(QDialog &form)
{
    const QString className = QString::fromLatin1(form.metaObject()->className());
    m_shown << className;
    if (m_handlers.empty()) Fail(QStringLiteral("no scripted handler for the modal form %1").arg(className));
    Handler handler = std::move(m_handlers.front());
    m_handlers.pop_front();

    form.setResult(QDialog::Rejected);
    form.show();
    try {
        handler(form);
    } catch (...) {
        form.hide();
        throw;
    }
    if (form.isVisible()) form.reject();
    return form.result();
}

} // namespace ui
