#pragma once

#include <QApplication>
#include <QLatin1String>
#include <QWidget>

namespace ui {

// Installs a `Filter` (a QObject made with the application as its parent) as an event filter of
// the whole application, once for its life: a second call finds it by `name` and does nothing.
// Nothing happens without an application.
template <typename Filter> void InstallAppFilterOnce(const char *name)
{
    if (qApp == nullptr || qApp->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new Filter(qApp);
    filter->setObjectName(QLatin1String(name));
    qApp->installEventFilter(filter);
}

// Whether `widget` is a window of the program's own, a form or a dialog, rather than a pop-up
// list, a menu or a tool tip: the windows the application's filters look after.
inline bool IsFormOrDialog(const QWidget *widget)
{
    return widget->isWindow() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
}

} // namespace ui
