#pragma once

#include <QList>

class QLayout;
class QWidget;

namespace ui {

// The fields of `container` in the order its layout shows them: row by row, left to right, a group,
// a page or a panel whole where it stands (the pages of a page control one after the other, after
// its tabs). A field is a widget that Tab stops on; widgets outside any layout are left out.
QList<QWidget *> FieldsAsLaidOut(QWidget *container);
QList<QWidget *> FieldsAsLaidOut(QLayout *layout);

// Sets the focus chain of the fields to the order above.
void TabAsLaidOut(QWidget *container);
void TabAsLaidOut(QLayout *layout);

// The window keeps the focus chain its form sets, an order its specification names in place of the
// layout's; the rule below passes it over.
void KeepOwnTabOrder(QWidget *window);
bool KeepsOwnTabOrder(const QWidget *window);

// From now on, every form and dialog takes Tab in the order its layout shows its fields, set each
// time it is shown: a chain left in the order the fields were made sent a value typed after Tab into
// a field that stands elsewhere. Installed once on the application.
void WindowsTabAsLaidOut();

} // namespace ui
