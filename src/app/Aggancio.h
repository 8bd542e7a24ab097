#pragma once

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace app {

// Binds a command of a form to a hook of a later folder. The command is enabled while the hook is
// set (`impostato`, read when the form is built: folders set their hooks before any form opens).
// Triggered, it runs `chiama` for `owner`, reporting a failure with the system's messages, and
// only while the owner's window is still open: a command fired after its form closed (a queued
// shortcut, a deferred call) does nothing.
void Aggancia(QAction *action, bool impostato, QWidget *owner, std::function<void()> chiama);
void Aggancia(QAbstractButton *button, bool impostato, QWidget *owner, std::function<void()> chiama);

// Runs `chiama` when `owner` is still open; returns whether it ran.
bool ChiamaSeAperto(QWidget *owner, const std::function<void()> &chiama);

} // namespace app
