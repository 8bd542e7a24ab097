#include "outside/Outside.h"

#include "outside/Email.h"
#include "outside/Importa.h"

namespace outside {

void RegisterOutsideForms()
{
    RegistraImporta();
    RegistraPosta();
}

void RegisterOutsideReports() {}

} // namespace outside
