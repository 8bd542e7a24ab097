/*
 * Walks a tree of widgets and layouts depth first, collects the widgets Tab stops at in the order
 * they are seen, and links them pairwise into Qt's tab chain. AddWidget sorts out what kind of
 * widget it has met, and the layout and loose-children walks call back into it for what they hold.
 * One list is passed by reference through the whole walk, and stops enter it through Append.
 */
#include "platform/ui/TabOrder.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace ui {

namespace {

void AddWidget(QWidget *widget, QList<QWidget *> &fields);

bool TakesTab(const QWidget *widget)
{
    // TabFocus is a single bit that StrongFocus and WheelFocus also contain, so those pass;
    // ClickFocus alone does not.
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// Where Tab really stops for a field that passes its focus on (a code field to its edit).
QWidget *Stop(QWidget *widget)
{
    while (widget->focusProxy() != nullptr)
        widget = widget->focusProxy();
    return widget;
}

void Append(QWidget *widget, QList<QWidget *> &fields)
{
    QWidget *stop = Stop(widget);
    // Two widgets that hand their focus to the same one give a single stop, at the place where it
    // was met first.
    if (TakesTab(stop) && !fields.contains(stop)) fields.append(stop);
}

void AddLayout(QLayout *layout, QList<QWidget *> &fields)
{
    struct Place {
        int row, column;
        QLayoutItem *item;
    };
    QList<Place> places;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *form = qobject_cast<QFormLayout *>(layout);
    auto *box = qobject_cast<QBoxLayout *>(layout);
    const bool backwards = box != nullptr && (box->direction() == QBoxLayout::RightToLeft ||
                                              box->direction() == QBoxLayout::BottomToTop);
    for (int i = 0; i < layout->count(); ++i) {
        // Such a box keeps its items in insertion order, the reverse of what is seen: three items
        // get rows 0, -1 and -2, and sorting puts the last one first.
        int row = backwards ? -i : i, column = 0, rows = 0, columns = 0;
        if (grid != nullptr) grid->getItemPosition(i, &row, &column, &rows, &columns);
        if (form != nullptr) {
            QFormLayout::ItemRole role{};
            form->getItemPosition(i, &row, &role);
            column = role == QFormLayout::FieldRole ? 1 : 0;
        }
        places.append({row, column, layout->itemAt(i)});
    }
    // Grid and form items may have been added in any order. The sort is stable, so items sharing a
    // cell stay as they were added.
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // A spacer is neither a layout nor a widget and falls through.
    for (const Place &place : std::as_const(places)) {
        if (QLayout *inner = place.item->layout())
            AddLayout(inner, fields);
        else if (QWidget *w = place.item->widget())
            AddWidget(w, fields);
    }
}

// The children of a container with no layout, in the order they stand.
void AddLooseChildren(QWidget *container, QList<QWidget *> &fields)
{
    QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget *w) { return w->isWindow(); });
    // Rows are told apart by the exact pixel: a field at y 11 follows one at y 10 wherever they
    // stand across.
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (QWidget *child : std::as_const(children))
        AddWidget(child, fields);
}

void AddContents(QWidget *container, QList<QWidget *> &fields)
{
    if (container->layout() != nullptr)
        AddLayout(container->layout(), fields);
    else
        AddLooseChildren(container, fields);
}

// Visibility and enabling are not looked at, so hidden pages and disabled fields get their place
// too; Qt passes over them when Tab is pressed.
void AddWidget(QWidget *widget, QList<QWidget *> &fields)
{
    if (widget->isWindow()) return;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        Append(tabs->tabBar(), fields);
        for (int i = 0; i < tabs->count(); ++i)
            AddWidget(tabs->widget(i), fields);
        return;
    }
    if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            AddWidget(stack->widget(i), fields);
        return;
    }
    // The splitter's handles are child widgets as well; going by index visits the panes alone.
    if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
        for (int i = 0; i < splitter->count(); ++i)
            AddWidget(splitter->widget(i), fields);
        return;
    }
    // This has to come before the QAbstractScrollArea test below, which would match too and never
    // look at the fields inside.
    if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
        Append(scroll, fields);
        if (scroll->widget() != nullptr) AddWidget(scroll->widget(), fields);
        return;
    }
    // A field is one stop whatever it is made of (a drop-down's edit, a grid's cells); a checkable
    // group takes Tab itself, before what it holds.
    if (qobject_cast<QAbstractScrollArea *>(widget) != nullptr ||
        (TakesTab(widget) && qobject_cast<QGroupBox *>(widget) == nullptr)) {
        Append(widget, fields);
        return;
    }
    Append(widget, fields);
    AddContents(widget, fields);
}

void ChainInOrder(const QList<QWidget *> &fields)
{
    // Each call puts the second widget right after the first, so the pairs must be linked from
    // front to back.
    for (qsizetype i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields.at(i - 1), fields.at(i));
}

} // namespace

QList<QWidget *> FieldsAsLaidOut(QWidget *container)
{
    QList<QWidget *> fields;
    // Starting from the contents leaves the container itself out, and lets it be a window, which
    // AddWidget would turn away.
    AddContents(container, fields);
    return fields;
}

QList<QWidget *> FieldsAsLaidOut(QLayout *layout)
{
    QList<QWidget *> fields;
    AddLayout(layout, fields);
    return fields;
}

void TabAsLaidOut(QWidget *container)
{
    ChainInOrder(FieldsAsLaidOut(container));
}

void TabAsLaidOut(QLayout *layout)
{
    ChainInOrder(FieldsAsLaidOut(layout));
}

} // namespace ui
