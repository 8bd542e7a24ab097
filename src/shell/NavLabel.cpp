/*
 * Text labels that work as buttons by mouse and keyboard, and the panel that lies behind them. The
 * label's setters store or change one part of its look and then call Apply, which rebuilds palette
 * and fill from the stored colours and availability. A label accepts its mouse events so that they
 * don't travel up to the panel, whose own signals stand for the area around the labels.
 */
#include "shell/NavLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

NavLabel::NavLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // A caption holding something like "<b>" is shown as written, not taken for rich text.
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
    Apply();
}

void NavLabel::SetLook(const QColor &text, bool bold, bool underline)
{
    m_text = text;
    QFont f = font();
    f.setBold(bold);
    f.setUnderline(underline);
    setFont(f);
    Apply();
}

void NavLabel::SetBackground(const QColor &colour)
{
    m_background = colour;
    Apply();
}

// The widget itself stays enabled, so an unavailable label still receives clicks and keeps them
// from the panel. Changing the focus policy doesn't take away a focus already held, which is why
// the key handler tests m_available too.
void NavLabel::SetAvailable(bool available)
{
    m_available = available;
    setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(available ? Qt::StrongFocus : Qt::NoFocus);
    Apply();
}

void NavLabel::Apply()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_available ? m_text : QColor(0x80, 0x80, 0x80));
    if (m_background.isValid()) p.setColor(QPalette::Window, m_background);
    setPalette(p);
    // An invalid colour turns the fill off and lets the parent show through.
    setAutoFillBackground(m_background.isValid());
}

void NavLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (m_available) emit Entered();
}

void NavLabel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept(); // the panel behind must not take a move over the label for one over itself
}

// Clicks stay with the label: the panel behind it has a click of its own (the navigation bar
// folds the window).
void NavLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void NavLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The label that took the press also gets the release when the pointer has left it: on a label
    // 100 wide, letting go at x = 120 is no click.
    if (m_available && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

void NavLabel::keyPressEvent(QKeyEvent *event)
{
    // Shift is not tested, so Shift+Enter still clicks.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        if (m_available) emit Clicked();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        event->accept();
        // Follows the tab order, not the position on screen.
        focusNextChild();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        event->accept();
        focusPreviousChild();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

// The focus shows as the mouse over the entry does, with the usual focus frame around it.
void NavLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    if (m_available) emit Entered();
    // Repaints because paintEvent draws the frame only while the label has the focus.
    update();
}

void NavLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}

void NavLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The frame starts halfway into the left margin: with a margin of 20 the contents begin at 20
    // and the frame at 10.
    option.rect = contentsRect().adjusted(-contentsMargins().left() / 2, 0, 0, 0);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

NavPanel::NavPanel(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and Hovered with them.
    setMouseTracking(true);
}

void NavPanel::SetBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void NavPanel::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // Sent again at every move, so whatever is connected must bear repeated calls.
    emit Hovered();
}

void NavPanel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit Hovered();
}

void NavPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit Clicked();
}
