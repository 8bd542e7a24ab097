#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

// Whether a Minimised guard keeps the window minimised now.
bool SteppedAside(const QWidget &window);

// Brings a minimised window back in the window manager's eyes as well as in Qt's, with the given
// state, and gives it the keyboard unless another modal window is up.
void ShowAgain(QWidget &window, Qt::WindowStates state);

// A window steps aside (minimised) while something prints or previews, and gets its own state
// back afterwards, also when what runs in between fails. The window is the one the widget
// belongs to; a window not shown is left alone.
class Minimised {
public:
    explicit Minimised(QWidget *widget);
    ~Minimised();
    Minimised(const Minimised &) = delete;
    Minimised &operator=(const Minimised &) = delete;
    // The window stays minimised when the guard ends (the user is left to bring it back).
    void Keep();

private:
    QPointer<QWidget> m_window; // the window may go while it is minimised
    QPointer<QWidget> m_linked; // the window whose link to the window it stands over is put back
    Qt::WindowStates m_state;
    unsigned m_over = 0; // the X window it stood over before it was minimised, 0 for none
};

} // namespace ui
