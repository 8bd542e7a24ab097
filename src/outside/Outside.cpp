#include "outside/Outside.h"

namespace outside {

void RegisterOutsideForms() {}

void RegisterOutsideReports() {}

} // namespace outside
