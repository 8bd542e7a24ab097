#pragma once

#include <functional>

// A report's preparation can hold the user-interface thread for many seconds (a list of
// hundreds of thousands of rows), so a request to end the program, which that thread reads,
// would wait for it. Long loops therefore ask, every so often, whether the program was asked to
// end; the program sets what answers (it ends itself from inside the check).
namespace rep {

// Installs the check (an empty function removes it). Not thread-safe: set it at start-up.
void SetEndRequestCheck(std::function<void()> check);

// Runs the check once every kEndRequestStride calls, so that a loop may call it for each item.
inline constexpr int kEndRequestStride = 64;
void CheckEndRequest();

} // namespace rep
