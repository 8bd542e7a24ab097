#pragma once

#include <QStringList>

class QWidget;

namespace test {

// The Alt+letters that more than one control of `window` claims right now (shown and enabled
// buttons, check and radio boxes, labels with a buddy, page tabs), one line per letter:
// "c: &Condizioni, &Conferma". Qt then only moves the focus between them on the key, without
// pressing any.
QStringList SharedAccelerators(QWidget *window);

} // namespace test
