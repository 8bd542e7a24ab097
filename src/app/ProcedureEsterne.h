#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace app {

// "Procedure esterne": a program named in the settings, run in a modal window that waits for it
// and for the user. The point of sale owns the window and sets the hook when it registers its
// forms; while the hook is empty its callers keep their command disabled. The result is false
// when the program could not be started (the window has said why).
struct ProcedureEsterne {
    static inline std::function<bool(QWidget *owner, const QString &caption, const QString &programma)>
        Esegui;
};

} // namespace app
