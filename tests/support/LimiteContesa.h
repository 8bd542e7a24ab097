#pragma once

#include "app/Contesa.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QVariantList>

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

// Another workstation's write under way: while it lives, `altra` holds the rows `sql` writes in a
// transaction not yet committed, and the bound of app::Contesa is kLimite, so that a unit of work
// meeting those rows waits for them and is refused past the bound. Rolled back when it ends.
class RigheTenute {
public:
    static constexpr std::chrono::milliseconds kLimite{1};

    RigheTenute(db::Database &altra, const QString &sql, const QVariantList &params = {})
        : m_limite(kLimite), m_scrittura(altra)
    {
        altra.ExecSQL(sql, params);
    }

private:
    LimiteContesa m_limite;
    db::Transaction m_scrittura;
};

} // namespace test
