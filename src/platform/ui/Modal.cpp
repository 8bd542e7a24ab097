#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>

namespace ui {

namespace {
ModalDriver *g_currentDriver = nullptr;
}

namespace {

// The window the user was in gets the keyboard back when a modal form closes: left to the window
// manager it may go to any other window of the program (the main window). A window the modal
// form opened meanwhile keeps it.
class KeyboardGivenBack {
public:
    explicit KeyboardGivenBack(const QDialog *form) : m_form(form), m_window(QApplication::activeWindow())
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        m_before = QSet<QWidget *>(windows.begin(), windows.end());
    }
    ~KeyboardGivenBack()
    {
        if (m_window.isNull() || m_window == m_form || !m_window->isVisible() || m_window->isMinimized() ||
            QApplication::activeWindow() == m_window)
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !m_before.contains(window)) return;
        m_window->activateWindow();
    }
    KeyboardGivenBack(const KeyboardGivenBack &) = delete;
    KeyboardGivenBack &operator=(const KeyboardGivenBack &) = delete;

private:
    const QDialog *m_form;
    QPointer<QWidget> m_window;
    QSet<QWidget *> m_before;
};

} // namespace

int ShowModal(QDialog *form)
{
    SuspendBusyCursor normalCursor;
    const KeyboardGivenBack givenBack(form);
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
