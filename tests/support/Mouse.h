#pragma once

#include <QPoint>

class QWidget;

namespace test {

// A double click as the window system delivers it: press, release, press, double click, release.
// QTest::mouseDClick sends the double click alone, which a view takes for a press on a cell it
// was not pressed on.
void DoubleClick(QWidget *widget, QPoint position);

// Turns the wheel over the middle of `widget` by `notches` (negative: towards the user), as the
// window system delivers it: the focus policies apply and a widget that leaves the wheel passes it
// to its parent. An event sent by hand does neither.
void Wheel(QWidget *widget, int notches);

} // namespace test
