#include "support/Integrita.h"

#include "app/Integrita.h"

#include <gtest/gtest.h>

namespace test {

void ControllaIntegrita(db::Database &database)
{
    for (const app::Violazione &violazione : app::VerificaIntegrita(database)) {
        const QStringList righe = violazione.righe.mid(0, 20);
        ADD_FAILURE() << "integrity rule broken: " << violazione.regola.toStdString() << "\n  rows ("
                      << violazione.righe.size() << "): " << righe.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace test
