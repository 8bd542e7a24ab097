#include "warehouse/Warehouse.h"

#include <gtest/gtest.h>

namespace {

// Registering twice must be harmless: the program and several test suites both call it.
TEST(WarehouseFolder, RegistersTwiceWithoutHarm)
{
    warehouse::RegisterWarehouseForms();
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    warehouse::RegisterWarehouseReports();
}

} // namespace
