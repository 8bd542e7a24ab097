// The request to end the program as a long job reads it, without the event loop.

#include "shell/Termination.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TerminationRequestTest, AHeldSignalIsTakenOnceFromTheQueue)
{
    shell::BlockTerminationSignals();
    EXPECT_EQ(shell::TakeTerminationRequest(), 0);
    std::raise(SIGTERM); // held for this thread, so it waits in the queue
    EXPECT_EQ(shell::TakeTerminationRequest(), SIGTERM);
    EXPECT_EQ(shell::TakeTerminationRequest(), 0);
}

} // namespace
