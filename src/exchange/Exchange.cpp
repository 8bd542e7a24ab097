#include "exchange/Exchange.h"

namespace exchange {

void RegisterExchangeForms() {}

void RegisterExchangeReports() {}

} // namespace exchange
