/*
 * Turns each violation found by the integrity audit into a test failure, or into a console line
 * when its rule is listed as known.
 */
#include "support/Integrita.h"

#include "app/Integrita.h"

#include <gtest/gtest.h>

#include <iostream>

namespace test {

void ControllaIntegrita(db::Database &database, const QStringList &noti)
{
    for (const app::Violazione &violazione : app::VerificaIntegrita(database)) {
        // Caps the printed rows only: with 35 broken rows the message says 35 and lists the first
        // 20.
        const QStringList righe = violazione.righe.mid(0, 20);
        if (noti.contains(violazione.regola)) {
            std::cout << "known integrity fault: " << violazione.regola.toStdString() << "\n";
            continue;
        }
        // ADD_FAILURE does not return, so the remaining rules are still reported.
        ADD_FAILURE() << "integrity rule broken: " << violazione.regola.toStdString() << "\n  rows ("
                      << violazione.righe.size() << "): " << righe.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace test
