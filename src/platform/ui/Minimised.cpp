#include "platform/ui/Minimised.h"

#include <QWidget>

namespace ui {

Minimised::Minimised(QWidget *widget)
{
    QWidget *window = widget != nullptr ? widget->window() : nullptr;
    // A window already minimised is left to the guard that minimised it: nested guards give it
    // back once, when the outermost ends.
    if (window == nullptr || !window->isVisible() || window->isMinimized()) return;
    m_window = window;
    m_state = window->windowState();
    window->setWindowState(m_state | Qt::WindowMinimized);
}

Minimised::~Minimised()
{
    if (m_window != nullptr) m_window->setWindowState(m_state);
}

} // namespace ui
