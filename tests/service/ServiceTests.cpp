#include "service/Service.h"

#include <gtest/gtest.h>

namespace {

// Registering twice must be harmless: the program and several test suites both call it.
TEST(ServiceFolder, RegistersTwiceWithoutHarm)
{
    service::RegisterServiceForms();
    service::RegisterServiceReports();
    service::RegisterServiceForms();
    service::RegisterServiceReports();
}

} // namespace
