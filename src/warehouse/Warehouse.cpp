#include "warehouse/Warehouse.h"

namespace warehouse {

void RegisterWarehouseForms() {}

void RegisterWarehouseReports() {}

} // namespace warehouse
