#pragma once

#include <Qt>

class QWidget;

namespace ui {

// A window steps aside (minimised) while something prints or previews, and gets its own state
// back afterwards, also when what runs in between fails. The window is the one the widget
// belongs to; a window not shown is left alone.
class Minimised {
public:
    explicit Minimised(QWidget *widget);
    ~Minimised();
    Minimised(const Minimised &) = delete;
    Minimised &operator=(const Minimised &) = delete;

private:
    QWidget *m_window = nullptr;
    Qt::WindowStates m_state;
};

} // namespace ui
