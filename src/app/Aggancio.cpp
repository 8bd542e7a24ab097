/*
 * Enables a command and connects it to its callback, or leaves it disabled and unconnected when
 * the hook is not set. The connected slot holds its owner weakly and goes through ChiamaSeAperto,
 * which looks at the window again at the moment the command fires.
 */
#include "app/Aggancio.h"

#include "platform/ui/Guarded.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QWidget>

namespace app {

bool ChiamaSeAperto(QWidget *owner, const std::function<void()> &chiama)
{
    if (owner == nullptr || !owner->window()->isVisible() || !chiama) return false;
    return ui::Guarded(chiama);
}

namespace {

std::function<void()> Guardia(QWidget *owner, std::function<void()> chiama)
{
    return [guard = QPointer<QWidget>(owner), chiama = std::move(chiama)] {
        // QPointer turns null when the widget is destroyed, so a late call does not reach a
        // deleted owner.
        if (guard) ChiamaSeAperto(guard, chiama);
    };
}

} // namespace

void Aggancia(QAction *action, bool impostato, QWidget *owner, std::function<void()> chiama)
{
    action->setEnabled(impostato);
    if (impostato) QObject::connect(action, &QAction::triggered, owner, Guardia(owner, std::move(chiama)));
}

void Aggancia(QAbstractButton *button, bool impostato, QWidget *owner, std::function<void()> chiama)
{
    button->setEnabled(impostato);
    if (impostato)
        QObject::connect(button, &QAbstractButton::clicked, owner, Guardia(owner, std::move(chiama)));
}

} // namespace app
