#pragma once

#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <exception>

namespace ui {

// Runs one step of a form's handler and reports its failure to the user: a db::Abort (a step
// that stops silently, its message already shown) ends it quietly, any other failure is shown
// with ShowError. Returns whether the step ran through. A test's ScriptError is not a
// std::exception and passes through.
template <class Step> bool Guarded(Step &&step)
{
    try {
        step();
        return true;
    } catch (const db::Abort &) {
    } catch (const std::exception &error) {
        ShowError(error);
    }
    return false;
}

} // namespace ui
