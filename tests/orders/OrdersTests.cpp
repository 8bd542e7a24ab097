#include "orders/Orders.h"

#include <gtest/gtest.h>

namespace {

// Registering twice must be harmless: the program and several test suites both call it.
TEST(OrdersFolder, RegistersTwiceWithoutHarm)
{
    orders::RegisterOrdersForms();
    orders::RegisterOrdersReports();
    orders::RegisterOrdersForms();
    orders::RegisterOrdersReports();
}

} // namespace
