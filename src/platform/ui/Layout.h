#pragma once

#include <QList>
#include <QString>
#include <qnamespace.h>

class QAbstractButton;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QTabWidget;
class QWidget;

// Helpers for forms whose layout is built in code.
namespace ui {

// A label and its field on a new row; the label's mnemonic ("&Descrizione") focuses the field.
QLabel *AddLabelled(QFormLayout *layout, const QString &label, QWidget *field);
// The label at (row, column) and the field right of it, spanning columnSpan columns.
QLabel *AddLabelled(QGridLayout *layout, int row, int column, const QString &label, QWidget *field,
                    int columnSpan = 1);

// A row of buttons, at the right unless another alignment (left, centre) is asked for.
QHBoxLayout *ButtonRow(const QList<QAbstractButton *> &buttons, Qt::Alignment alignment = Qt::AlignRight);

// Esc anywhere in the form clicks the button (while it is enabled and not hidden), as the
// cancel button of a form does; a QDialog would otherwise just reject.
void SetCancelButton(QWidget *form, QAbstractButton *button);

// At least as wide as its caption needs in the window manager's title bar (the caption a little
// bolder than the form's font, and room for the frame's buttons), for a small window whose
// contents alone would cut its caption.
void WideEnoughForCaption(QWidget *window);

// A titled group holding the layout.
QGroupBox *Group(const QString &title, QLayout *content, QWidget *parent = nullptr);
// Ctrl+Tab and Ctrl+Shift+Tab walk the tabs shown, round from the last to the first, whatever field
// holds the focus (a drop-down in edit would keep the keys from the tab widget).
void CtrlTabWalksPages(QTabWidget *tabs);
// The first field the user can type in on the current page gets the focus.
void FocusFirstField(QTabWidget *tabs);

// A new tab page holding the layout; returns the page.
QWidget *AddPage(QTabWidget *tabs, const QString &title, QLayout *content);

} // namespace ui
