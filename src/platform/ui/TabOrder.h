#pragma once

#include <QList>

class QLayout;
class QWidget;

namespace ui {

// The places Tab stops at in `container`, in the order its layout shows them: row by row, left
// to right, a group, a panel or a page whole where it stands (a page control's tabs, then its
// pages one after the other). A field that hands its focus to an inner widget is that widget.
// Widgets outside any layout of a container that has one are left out.
QList<QWidget *> FieldsAsLaidOut(QWidget *container);
QList<QWidget *> FieldsAsLaidOut(QLayout *layout);

// Chains Tab through those places in that order, once: a form calls it after building its
// fields, where the order they were made in is not the order they stand in.
void TabAsLaidOut(QWidget *container);
void TabAsLaidOut(QLayout *layout);

} // namespace ui
