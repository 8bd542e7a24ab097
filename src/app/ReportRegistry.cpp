/*
 * Keeps one opener per report code in a process-wide map: subsystems fill it by registration, and
 * opening a report looks its code up there and runs what it finds.
 */
#include "app/ReportRegistry.h"

#include <map>
#include <stdexcept>

namespace app {

namespace {

std::map<int, ReportFactory> &Registry()
{
    // Built at the first call, so it exists whichever caller registers first.
    static std::map<int, ReportFactory> registry;
    return registry;
}

} // namespace

const QList<int> &CodesWithoutReport()
{
    static const QList<int> codes{0, 21, 22, 23, 24, 28, 33, 34, 142};
    return codes;
}

bool IsCodeWithoutReport(int code)
{
    return code < 0 || CodesWithoutReport().contains(code);
}

void RegisterReport(int code, ReportFactory factory)
{
    if (IsCodeWithoutReport(code))
        throw std::logic_error("report code " + std::to_string(code) + " has no report");
    if (!factory) throw std::logic_error("report code without opener");
    // emplace leaves an existing entry in place, so a refused second registration does not replace
    // the first opener.
    if (!Registry().emplace(code, std::move(factory)).second)
        throw std::logic_error("report code " + std::to_string(code) + " registered twice");
}

bool IsRegistered(int code)
{
    return Registry().count(code) != 0;
}

ReportFactory TakeReport(int code)
{
    const auto found = Registry().find(code);
    if (found == Registry().end()) return {};
    // Moved out before the erase, which destroys the map's entry.
    ReportFactory factory = std::move(found->second);
    Registry().erase(found);
    return factory;
}

ReportJob OpenReport(int code, const ReportContext &context)
{
    const auto found = Registry().find(code);
    if (found == Registry().end()) return {};
    return found->second(context);
}

} // namespace app
