#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace test {

// The edge values every reader of numbers from outside files is run through, with what each
// kind of field must store: a whole number, a decimal with a point, a decimal with a comma.
// Nothing means the value is refused (naming file, row and field); a blank stores no value.
// The bounds (what a column or an amount holds) are added by each reader's test.
struct ValoreLimite {
    QString testo;
    std::optional<double> intero;
    std::optional<double> punto;
    std::optional<double> virgola;
    bool vuoto = false;
};

inline const std::vector<ValoreLimite> &ValoriLimite()
{
    static const std::vector<ValoreLimite> valori{
        {QStringLiteral("3.0"), {}, 3.0, {}},
        {QStringLiteral("3."), {}, {}, {}},
        {QStringLiteral("3e0"), {}, {}, {}},
        {QStringLiteral("0.3e1"), {}, {}, {}},
        {QStringLiteral("1,5"), {}, {}, 1.5},
        {QStringLiteral("1.5"), {}, 1.5, {}},
        {QStringLiteral("1.234,5"), {}, {}, {}},
        {QStringLiteral(" 12 "), 12.0, 12.0, 12.0},
        {QStringLiteral("+5"), 5.0, 5.0, 5.0},
        {QStringLiteral("-0"), 0.0, 0.0, 0.0},
        {QStringLiteral("-7"), -7.0, -7.0, -7.0},
        {QStringLiteral("+-5"), {}, {}, {}},
        {QStringLiteral("3\u00a0"), {}, {}, {}},
        {QStringLiteral("\u2007"
                        "3"),
         {},
         {},
         {}},
        {QStringLiteral("0x10"), {}, {}, {}},
        {QStringLiteral("nan"), {}, {}, {}},
        {QStringLiteral("inf"), {}, {}, {}},
        {QStringLiteral("abc"), {}, {}, {}},
        {QStringLiteral("22%"), {}, {}, {}},
        {QStringLiteral("\u0663"), {}, {}, {}},
        // A NUL inside, which a reader of C strings takes for the end: "1".
        {QStringLiteral("1\x00"
                        "2"),
         {},
         {},
         {}},
        {QStringLiteral("1e3"), {}, {}, {}},
        {QStringLiteral("1E3"), {}, {}, {}},
        // Digits of other scripts, Arabic-Indic and full-width, which Qt's digit test accepts.
        {QStringLiteral("\u0661\u0662"), {}, {}, {}},
        {QStringLiteral("\uff11\uff12"), {}, {}, {}},
        {QString(), {}, {}, {}, true},
        {QStringLiteral("   "), {}, {}, {}, true},
    };
    return valori;
}

} // namespace test
