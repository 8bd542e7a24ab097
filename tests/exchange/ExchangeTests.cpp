#include "exchange/Exchange.h"

#include <gtest/gtest.h>

namespace {

// Registering twice must be harmless: the program and several test suites both call it.
TEST(ExchangeFolder, RegistersTwiceWithoutHarm)
{
    exchange::RegisterExchangeForms();
    exchange::RegisterExchangeReports();
    exchange::RegisterExchangeForms();
    exchange::RegisterExchangeReports();
}

} // namespace
