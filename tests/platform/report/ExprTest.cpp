/*
 * Checks the expression language of the reports: an Expr is parsed when it is built, reads field
 * values through a callback, and keeps running aggregates that are fed row by row and cleared on
 * demand.
 */
#include "ReportFixture.h"

#include "platform/report/DataSource.h"
#include "platform/report/Error.h"
#include "platform/report/Expr.h"

#include <gtest/gtest.h>

using namespace rep;

namespace {

QVariant Eval(const QString &text)
{
    TableSource row({{{"QTA", 3}, {"PREZZO", 2.5}, {"NOME", "vite"}, {"VUOTO", QVariant()}}});
    return Expr(text).Evaluate([&row](const QString &f) { return row.Value(f); });
}

TEST(ExprTest, EvaluatesArithmeticComparisonsAndIf)
{
    const std::pair<const char *, QVariant> cases[] = {
        {"1 + 2 * 3", 7.0},
        {"(1 + 2) * 3", 9.0},
        {"-QTA + 1", -2.0},
        {"QTA * PREZZO", 7.5},
        {"Righe.QTA * 2", 6.0},
        {"10 / 4", 2.5},
        {"10 / 0", 0.0},
        {"VUOTO + 1", 1.0},
        {"'a' + NOME + 'b'", "aviteb"},
        {"'it''s'", "it's"},
        {"QTA > 2", true},
        {"QTA <> 3", false},
        {"NOME = 'vite'", true},
        {"QTA >= 3 AND NOT (PREZZO < 1 OR FALSE)", true},
        {"IF(QTA > 2, 'molti', 'pochi')", "molti"},
        {"if(QTA < 2, 1, 2) + 1", 3.0},
    };
    // Division by zero and an empty field both count as 0 instead of failing, and a doubled quote
    // inside a text stands for one quote.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Eval(text), expected) << text;
}

TEST(ExprTest, RefusesBadSyntaxAndUnknownFunctions)
{
    // Parsing alone must throw, before any evaluation. The braces matter: Expr(text) as a
    // statement would declare a variable named text.
    for (const char *text : {"1 +", "(1", "'aperta", "FOO(1)", "IF(1, 2)", "SUM(SUM(QTA))", "1 2", "#"})
        EXPECT_THROW(Expr{text}, Error) << text;
}

TEST(ExprTest, SumAndCountAccumulateUntilReset)
{
    TableSource rows({{{"V", 0.1}}, {{"V", 0.2}}, {{"V", 0.3}}});
    Expr sum("SUM(V) * 10 + COUNT");
    auto read = [&rows](const QString &f) { return rows.Value(f); };
    for (rows.First(); !rows.Eof(); rows.Next())
        sum.Accumulate(read);
    // Evaluating adds nothing itself; it reads what Accumulate gathered: 0.6 x 10 + 3 rows = 9.
    EXPECT_EQ(sum.Evaluate(read).toDouble(), 6.0 + 3);
    sum.ResetAggregates();
    EXPECT_EQ(sum.Evaluate(read).toDouble(), 0.0);
}

} // namespace
