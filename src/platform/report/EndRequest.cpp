/*
 * Keeps one check and one counter for all callers; the check first runs on the 64th call after it
 * is installed.
 */
#include "platform/report/EndRequest.h"

namespace rep {

namespace {

std::function<void()> &Check()
{
    static std::function<void()> check;
    return check;
}

int calls = 0;

} // namespace

void SetEndRequestCheck(std::function<void()> check)
{
    Check() = std::move(check);
    calls = 0;
}

void CheckEndRequest()
{
    if (++calls < kEndRequestStride) return;
    calls = 0;
    if (const auto &check = Check()) check();
}

} // namespace rep
