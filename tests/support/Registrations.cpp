/*
 * Takes a snapshot of the registered commands, report codes and hooks when constructed, and
 * Restore brings the global registries back by comparing them with it. Both passes walk the same
 * ranges of commands and codes.
 */
#include "support/Registrations.h"

namespace test {
namespace {

// Report codes in use: the program's below 163, the tests' and tools' above.
constexpr int kLastReportCode = 9999;

} // namespace

Registrations::Registrations()
{
    const app::CommandRegistry &registry = app::CommandRegistry::Instance();
    for (int i = 0; i < static_cast<int>(app::Command::Count); ++i)
        if (const app::FormCommand *form = registry.Find(static_cast<app::Command>(i)))
            m_commands.emplace(static_cast<app::Command>(i), *form);
    // Only the code numbers are kept, not their openers, so Restore can take away an added code
    // but cannot put back a removed one.
    for (int code = 0; code <= kLastReportCode; ++code)
        if (app::IsRegistered(code)) m_reports.insert(code);
}

void Registrations::Restore()
{
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    for (int i = 0; i < static_cast<int>(app::Command::Count); ++i) {
        const auto command = static_cast<app::Command>(i);
        const auto before = m_commands.find(command);
        if (before != m_commands.end())
            registry.Register(command, before->second);
        else
            registry.Unregister(command);
    }
    for (int code = 0; code <= kLastReportCode; ++code)
        if (app::IsRegistered(code) && m_reports.count(code) == 0) app::TakeReport(code);
    m_hooks.Restore();
}

} // namespace test
