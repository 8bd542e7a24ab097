/*
 * Sends mouse input to widgets in the order and form a real pointer would, so that views and focus
 * handling react as they do for a user.
 */
#include "support/Mouse.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace test {

void DoubleClick(QWidget *widget, QPoint position)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
    QTest::mousePress(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

void Wheel(QWidget *widget, int notches)
{
    // The window system gives the wheel to the innermost widget under the pointer.
    QWidget *target = widget->childAt(widget->rect().center());
    // childAt finds nothing when no child covers the centre.
    if (target == nullptr) target = widget;
    const QPointF position = QPointF(target->mapFrom(widget, widget->rect().center()));
    // One notch is 120 units, so -2 notches give an angle delta of -240.
    QWheelEvent wheel(position, target->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // QApplication::notify applies focus policies and parent propagation only to a wheel marked
    // spontaneous.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

} // namespace test
