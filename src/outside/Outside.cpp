#include "outside/Outside.h"

#include "outside/Commerce.h"
#include "outside/Email.h"
#include "outside/FileEsterni.h"
#include "outside/Importa.h"
#include "outside/ToWeb.h"

namespace outside {

void RegisterOutsideForms()
{
    RegistraImporta();
    RegistraPosta();
    RegistraFileEsterni();
    RegistraCommercio();
    RegistraGiacenzeWeb();
}

void RegisterOutsideReports() {}

} // namespace outside
