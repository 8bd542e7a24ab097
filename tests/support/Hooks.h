#pragma once

#include <functional>
#include <vector>

namespace test {

// The hooks through which a folder reaches the forms of later ones (app::Aperture, app::Cassa,
// documents::Richiami, ...), as they stand when it is made. The registration functions of the
// folders fill them; a fixture that calls those functions puts the hooks back with Restore(), so
// that the suites after it in the same test program meet them as they found them.
class Hooks {
public:
    Hooks();
    void Restore();

private:
    template <class Hook> void Keep(Hook &hook)
    {
        m_restore.push_back([&hook, saved = hook] { hook = saved; });
    }

    std::vector<std::function<void()>> m_restore;
};

} // namespace test
