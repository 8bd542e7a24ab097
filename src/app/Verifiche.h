#pragma once

#include <functional>

class QWidget;

namespace app {

// Checks of the shell that earlier folders run. The shell sets them in its registration.
struct Verifiche {
    // The archive link check with correction, run without showing its window (the update
    // packets run it after receiving). Errors reach the caller.
    static inline std::function<void(QWidget *owner)> ControlloCollegamenti;
};

} // namespace app
