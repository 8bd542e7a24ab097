#include "outside/Outside.h"

#include "outside/Commerce.h"
#include "outside/Email.h"
#include "outside/FileEsterni.h"
#include "outside/Importa.h"

namespace outside {

void RegisterOutsideForms()
{
    RegistraImporta();
    RegistraPosta();
    RegistraFileEsterni();
    RegistraCommercio();
}

void RegisterOutsideReports() {}

} // namespace outside
