#include "orders/Orders.h"

namespace orders {

void RegisterOrdersForms() {}

void RegisterOrdersReports() {}

} // namespace orders
