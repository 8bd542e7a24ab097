#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"

#include <QStringList>
#include <qnamespace.h>

#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace ui {

// Shows a form modally and returns its result (mrOk, mrCancel, or the code it passed to
// done()); a rejected form (Esc, the close box) returns mrCancel. A busy cursor set by the
// caller is lifted while the form is up and put back afterwards. While a ModalDriver is
// installed the form is shown without blocking and handed to the driver instead.
int ShowModal(QDialog *form);

// Runs the action once the widget's window has the keyboard: at once when it has it, else when
// the window manager gives it back (a box has just closed). A drop-down opened before that opens
// in a window that has no keyboard, drawn as inactive, and keeps it from coming back. Dropped
// when the widget goes first.
void OnceActive(QWidget *widget, std::function<void()> action);

// From now on, for every window of the program: a window restored after being minimised (while
// something printed) is not shown again, so that the work a form does when it opens (the focus in
// its first field) is not done a second time and the focus stays where the user left it; and a
// window that is not modal gives the keyboard back, as it closes, to the window that opened it.
// Installed once.
void WindowsKeepTheKeyboard();

// The hourglass for a long job; the cursor comes back when the guard ends, also when an
// exception passes, or earlier through Restore().
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    void Restore();

private:
    bool m_active = true;
};

// Lifts every override cursor for its lifetime and then sets them again, so that a form or a
// message shown during a long job has the normal cursor.
class SuspendBusyCursor {
public:
    SuspendBusyCursor();
    ~SuspendBusyCursor();
    SuspendBusyCursor(const SuspendBusyCursor &) = delete;
    SuspendBusyCursor &operator=(const SuspendBusyCursor &) = delete;

private:
    std::vector<Qt::CursorShape> m_shapes; // innermost first
};

// While alive, ShowModal does not block: it shows the form, passes it to the next queued
// handler, which sets fields, clicks buttons and closes it (done, accept, reject), and returns
// the form's result. A form the handler leaves open is rejected. A modal form with no handler
// left, or of another class than Expect names, is recorded in Errors() and throws ScriptError.
class ModalDriver {
public:
    using Handler = std::function<void(QDialog &)>;

    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    ModalDriver &Then(Handler handler);
    // A handler for a form of the given class.
    template <class Form, class Function> ModalDriver &Expect(Function handler)
    {
        return Then([this, handler](QDialog &dialog) {
            auto *form = dynamic_cast<Form *>(&dialog);
            if (form == nullptr) FailWrongForm(dialog);
            handler(*form);
        });
    }

    // Class names of the forms shown, in order.
    const QStringList &ShownForms() const { return m_shown; }
    int Pending() const { return int(m_handlers.size()); }
    const QStringList &Errors() const { return m_errors; }

    static ModalDriver *Current();
    int Drive(QDialog &form); // used by ShowModal

private:
    [[noreturn]] void FailWrongForm(const QDialog &form);
    [[noreturn]] void Fail(const QString &message);

    std::deque<Handler> m_handlers;
    QStringList m_shown;
    QStringList m_errors;
    ModalDriver *m_previous = nullptr;
};

} // namespace ui
