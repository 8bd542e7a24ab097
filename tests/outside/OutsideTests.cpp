#include "outside/Outside.h"

#include <gtest/gtest.h>

namespace {

// Registering twice must be harmless: the program and several test suites both call it.
TEST(OutsideFolder, RegistersTwiceWithoutHarm)
{
    outside::RegisterOutsideForms();
    outside::RegisterOutsideReports();
    outside::RegisterOutsideForms();
    outside::RegisterOutsideReports();
}

} // namespace
