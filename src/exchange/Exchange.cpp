#include "exchange/Exchange.h"

#include "app/Commands.h"
#include "exchange/InviaForm.h"

namespace exchange {

void RegisterExchangeForms()
{
    app::CommandRegistry::Instance().Register(app::Command::Invia, app::Opens<TFInvia>());
}

void RegisterExchangeReports() {}

} // namespace exchange
