#include "outside/Outside.h"

#include "outside/Importa.h"

namespace outside {

void RegisterOutsideForms()
{
    RegistraImporta();
}

void RegisterOutsideReports() {}

} // namespace outside
