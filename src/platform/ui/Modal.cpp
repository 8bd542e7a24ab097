#include "platform/ui/Modal.h"

#include "platform/ui/AppFilter.h"
#include "platform/ui/KeyboardBack.h"
#include "platform/ui/Minimised.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <vector>

// Qt's own delivery of a key to a widget as the window system gives it (the shortcuts first), as
// its test library uses it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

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
    // A window the modal form opened meanwhile keeps the keyboard. A pop-up is not such a window:
    // a file dialog's completion list may still be up as Return takes the file.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !m_before.contains(window) && IsFormOrDialog(window)) return;
    // The next box asked right away belongs to this window, whatever the window manager does.
    KeyboardReturnedTo(m_window);
    if (QApplication::activeWindow() != m_window) m_window->activateWindow();
}

namespace {

const char kShownModal[] = "v2kShownModal";
const char kShownTurn[] = "v2kShownTurn";

// Waits for the window's activation, runs the action once and goes.
class ActivationWait : public QObject {
public:
    ActivationWait(QWidget *window, QWidget *widget, std::function<void()> action)
        : QObject(window), m_widget(widget), m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowActivate || watched != parent()) return false;
        // Run after the activation has given the window its focus.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_widget.isNull() && m_widget->window()->isActiveWindow()) m_action();
                deleteLater();
            },
            Qt::QueuedConnection);
        parent()->removeEventFilter(this);
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_action;
};

class KeyboardKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!IsFormOrDialog(widget)) return false;
        if (event->type() == QEvent::Show) {
            // A window restored from minimised is told it is shown again; forms take that for
            // their opening and put the focus back in their first field.
            if (event->spontaneous()) return true;
            widget->setProperty(kShownTurn, ++m_turn);
        } else if (event->type() == QEvent::Hide && !event->spontaneous() &&
                   // the window had the keyboard: it may already have left it as it was hidden
                   (widget->isActiveWindow() || QApplication::activeWindow() == nullptr) &&
                   widget->windowModality() == Qt::NonModal && !widget->property(kShownModal).toBool()) {
            QWidget *opener = widget->parentWidget() != nullptr ? widget->parentWidget()->window() : nullptr;
            // Asked once the window is gone, after the window manager has handed the keyboard on,
            // unless a window has been opened since (as the closing one went, or right after).
            const qint64 turn = widget->property(kShownTurn).toLongLong();
            if (opener != nullptr && Usable(opener) && !OpenedAfter(turn, widget))
                QMetaObject::invokeMethod(
                    opener,
                    [opener = QPointer<QWidget>(opener), turn] {
                        if (Usable(opener) && QApplication::activeModalWidget() == nullptr &&
                            !OpenedAfter(turn, nullptr))
                            opener->activateWindow();
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }

private:
    // A window shown after the one that closes (one it opened as it closes) takes the keyboard.
    static bool OpenedAfter(qint64 turn, const QWidget *closing)
    {
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window != closing && window->isVisible() && window->property(kShownTurn).toLongLong() > turn)
                return true;
        return false;
    }

    qint64 m_turn = 0;
};

// Whether a print has stepped the window aside, or a window it stands over (the window manager
// minimises a window's dialogs along with it).
bool StepsAside(const QWidget *window)
{
    for (; window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr)
        if (SteppedAside(*window)) return true;
    return false;
}

// While a form is modal the program waits on it, and a window manager that draws a minimise box
// on every window (as openbox does, whatever the window asks) would hide it with the windows it
// stands over: nothing on the screen is left to bring it back. A minimise is therefore undone at
// once, unless a print has stepped the form aside.
class StaysOnScreen : public QObject {
public:
    explicit StaysOnScreen(QDialog *form) : QObject(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowStateChange) return false;
        auto *form = static_cast<QWidget *>(watched);
        if (form->isMinimized() && !StepsAside(form))
            QMetaObject::invokeMethod(
                form,
                [form] {
                    if (form->isVisible() && form->isMinimized() && !StepsAside(form))
                        ShowAgain(*form, form->windowState());
                },
                Qt::QueuedConnection);
        return false;
    }
};

// Keys typed ahead as a modal window closes: the window system read them for the modal window,
// and they reach it once it is hidden, where they are lost (a time typed at once after a picker's
// Return lost its first digits, and the rest went into the column before). They are held and
// given, in their order, once the program is back in its event loop, to the widget that has the
// keyboard then: the field or cell the picker's owner has moved to.
class TypeAhead : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        if (!watched->isWidgetType()) return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->isVisible() || !window->property(kShownModal).toBool()) return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        QWidget *owner =
            window->parentWidget() != nullptr ? ShownWindowOf(window->parentWidget()->window()) : nullptr;
        m_held.push_back({key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                          key->count(), owner});
        if (m_held.size() == 1) QMetaObject::invokeMethod(this, &TypeAhead::Give, Qt::QueuedConnection);
        return true;
    }

private:
    struct Held {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        int count;
        QPointer<QWidget> owner;
    };

    // The widget with the keyboard: in the modal window opened since, else in the active window,
    // else in the window the closed one belonged to.
    static QWidget *Receiver(QWidget *owner)
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!Usable(window)) window = QApplication::activeWindow();
        if (!Usable(window)) window = KeyboardJustGivenBack();
        if (!Usable(window)) window = owner;
        if (!Usable(window)) return nullptr;
        QWidget *focus = window->focusWidget();
        return focus != nullptr && focus->isVisible() ? focus : window;
    }

    void Give()
    {
        const std::vector<Held> held = std::move(m_held);
        m_held.clear();
        for (const Held &k : held) {
            QWidget *receiver = Receiver(k.owner);
            if (receiver == nullptr) continue;
            if (k.type == QEvent::KeyPress &&
                qt_sendShortcutOverrideEvent(receiver, 0, k.key, k.modifiers, k.text, k.autoRepeat,
                                             ushort(k.count)))
                continue;
            QKeyEvent event(k.type, k.key, k.modifiers, k.text, k.autoRepeat, ushort(k.count));
            QApplication::sendEvent(receiver, &event);
        }
    }

    std::vector<Held> m_held;
};

} // namespace

void OnceActive(QWidget *widget, std::function<void()> action)
{
    if (widget == nullptr) return;
    QWidget *window = widget->window();
    if (window->isActiveWindow()) {
        action();
        return;
    }
    new ActivationWait(window, widget, std::move(action));
}

void WindowsKeepTheKeyboard()
{
    InstallAppFilterOnce<KeyboardKeeper>("v2kWindowsKeepTheKeyboard");
}

int ShowModal(QDialog *form)
{
    InstallAppFilterOnce<TypeAhead>("v2kTypeAhead");
    SuspendBusyCursor normalCursor;
    // Its closing is KeyboardGivenBack's, not that of a window the user leaves open.
    form->setProperty(kShownModal, true);
    const KeyboardGivenBack givenBack(form);
    const QPointer<StaysOnScreen> onScreen = new StaysOnScreen(form);
    const auto leaveOnScreen = qScopeGuard([&onScreen] { delete onScreen.data(); });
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
