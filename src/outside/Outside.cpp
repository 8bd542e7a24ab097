/*
 * Registers this folder's forms and reports by calling each module's own registration function,
 * with one entry point for the forms and another for the reports.
 */
#include "outside/Outside.h"

#include "outside/Commerce.h"
#include "outside/Email.h"
#include "outside/FileEsterni.h"
#include "outside/Importa.h"
#include "outside/RepTra.h"
#include "outside/ToWeb.h"
#include "outside/Transfer.h"

namespace outside {

void RegisterOutsideForms()
{
    RegistraImporta();
    RegistraPosta();
    RegistraFileEsterni();
    RegistraCommercio();
    RegistraGiacenzeWeb();
    RegistraTransfer();
}

void RegisterOutsideReports()
{
    RegistraRepTra();
}

} // namespace outside
