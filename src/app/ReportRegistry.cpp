#include "app/ReportRegistry.h"

#include <map>
#include <stdexcept>

namespace app {

namespace {

std::map<int, ReportFactory> &Registry()
{
    static std::map<int, ReportFactory> registry;
    return registry;
}

} // namespace

void RegisterReport(int code, ReportFactory factory)
{
    if (code <= 0 || !factory) throw std::logic_error("report code without opener");
    if (!Registry().emplace(code, std::move(factory)).second)
        throw std::logic_error("report code " + std::to_string(code) + " registered twice");
}

bool IsRegistered(int code)
{
    return Registry().count(code) != 0;
}

ReportJob OpenReport(int code, TQRDialog &dialog)
{
    const auto found = Registry().find(code);
    if (found == Registry().end()) return {};
    return found->second(dialog);
}

} // namespace app
