#pragma once
// For the modal windows of this folder only (ShowModal and the boxes and file dialogs of Dialogs).

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace ui {

// Gives the keyboard back, when a modal window closes, to the window the user was in: left to
// the window manager it may go to any other window of the program (the main window), also when
// one modal window follows another (a file dialog and then its error box) or when a form asks
// its first question before the window manager has activated it. A window the modal window
// opened meanwhile keeps it. Every modal window of the program is shown inside one.
class KeyboardGivenBack {
public:
    explicit KeyboardGivenBack(const QWidget *form);
    ~KeyboardGivenBack();
    KeyboardGivenBack(const KeyboardGivenBack &) = delete;
    KeyboardGivenBack &operator=(const KeyboardGivenBack &) = delete;

private:
    const QWidget *m_form;
    QPointer<QWidget> m_window;
    QSet<QWidget *> m_before;
};

// The window a modal window gave the keyboard back to: the owner of a box asked before the window
// manager has activated it again (DialogOwner).
void KeyboardReturnedTo(QWidget *window);
// That window, while the program has not gone back to its event loop since; else null.
QWidget *KeyboardJustGivenBack();

} // namespace ui
