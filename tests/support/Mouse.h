#pragma once

#include <QPoint>

class QWidget;

namespace test {

// A double click as the window system delivers it: press, release, press, double click, release.
// QTest::mouseDClick sends the double click alone, which a view takes for a press on a cell it
// was not pressed on.
void DoubleClick(QWidget *widget, QPoint position);

} // namespace test
