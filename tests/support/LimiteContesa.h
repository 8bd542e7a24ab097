#pragma once

#include "app/Contesa.h"

#include <chrono>

namespace test {

// Shortens the bound of app::Contesa for the units of work started while it lives, so that a test
// of the refusal past the bound does not wait the program's half minute.
class LimiteContesa {
public:
    explicit LimiteContesa(std::chrono::milliseconds limite) { app::Contesa::ImpostaLimite(limite); }
    ~LimiteContesa() { app::Contesa::ImpostaLimite(std::nullopt); }
    LimiteContesa(const LimiteContesa &) = delete;
    LimiteContesa &operator=(const LimiteContesa &) = delete;
};

} // namespace test
