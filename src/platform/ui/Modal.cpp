#include "platform/ui/Modal.h"

#include "platform/ui/KeyboardBack.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>

namespace ui {

namespace {
ModalDriver *g_currentDriver = nullptr;
}

namespace {

bool Usable(const QWidget *window)
{
    return window != nullptr && window->isVisible() && !window->isMinimized();
}

// The window itself when it is on screen, else the nearest window up its owners that is: a window
// that has just closed (a file dialog, a first box) hands over to the one it belonged to.
QWidget *ShownWindowOf(QWidget *window)
{
    while (window != nullptr && !Usable(window))
        window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    return window;
}

bool Owns(const QWidget *owner, QWidget *window)
{
    for (; window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr)
        if (window == owner) return true;
    return false;
}

} // namespace

// The window the user is in: the active one when it is shown, else the window a just-closed one
// belonged to. A form owned by a window that this one opened and the window manager has not
// activated yet (a form that asks its first question as soon as it is shown) goes back there.
KeyboardGivenBack::KeyboardGivenBack(const QWidget *form) : m_form(form)
{
    QWidget *window = KeyboardJustGivenBack();
    if (window == nullptr) window = ShownWindowOf(QApplication::activeWindow());
    if (window == nullptr) window = DialogOwner();
    QWidget *owner = form != nullptr && form->parentWidget() != nullptr
                         ? ShownWindowOf(form->parentWidget()->window())
                         : nullptr;
    if (owner != nullptr && owner != form && (window == nullptr || (owner != window && Owns(window, owner))))
        window = owner;
    m_window = window;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    m_before = QSet<QWidget *>(windows.begin(), windows.end());
}

KeyboardGivenBack::~KeyboardGivenBack()
{
    if (m_window.isNull() || m_window == m_form || !Usable(m_window)) return;
    // A window the modal form opened meanwhile keeps the keyboard.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !m_before.contains(window)) return;
    // The next box asked right away belongs to this window, whatever the window manager does.
    KeyboardReturnedTo(m_window);
    if (QApplication::activeWindow() != m_window) m_window->activateWindow();
}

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
