#pragma once

#include "app/Commands.h"
#include "app/ReportRegistry.h"
#include "support/Hooks.h"

#include <map>
#include <set>

namespace test {

// The forms of the command registry, the report openers and the hooks between folders as they
// stand when it is made. A fixture that registers a program's forms and reports for its tests
// (which fills the hooks too) takes one first and puts them back when its suite ends, so that the
// suites after it in the same test program meet them as they found them.
class Registrations {
public:
    Registrations();
    // Back as they were: the commands registered since then unregistered, the ones replaced given
    // back their earlier form, the report codes registered since then taken away, each hook given
    // back its earlier function.
    void Restore();

private:
    std::map<app::Command, app::FormCommand> m_commands;
    std::set<int> m_reports;
    Hooks m_hooks;
};

// Registrations put back when the scope ends, however a test leaves it.
class ScopedRegistrations : public Registrations {
public:
    ScopedRegistrations() = default;
    ScopedRegistrations(const ScopedRegistrations &) = delete;
    ScopedRegistrations &operator=(const ScopedRegistrations &) = delete;
    ~ScopedRegistrations() { Restore(); }
};

} // namespace test
