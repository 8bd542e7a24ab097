/*
 * Runs a table of SQL texts through ToPositional and checks both the rewritten text, with ? for
 * each :name, and the names it returns.
 */
#include "platform/db/SqlParams.h"

#include <gtest/gtest.h>

using db::detail::ToPositional;

namespace {

struct Case {
    const char *sql;
    const char *positional;
    // One entry per ? in the result, in order: a ? already in the input gives an empty name, and
    // :A and :a stay two entries.
    QStringList names;
};

} // namespace

TEST(SqlParamsTest, NamedPlaceholdersBecomePositionalOutsideQuotesAndComments)
{
    // A doubled quote does not end its literal, an unclosed one runs to the end of the text, and
    // A::B, X:Y and :1 are no placeholders.
    const QList<Case> cases = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_2", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b_2"}},
        {"WHERE X = :RDB$X", "WHERE X = ?", {"RDB$X"}},
        {"WHERE A = :A OR A = :a", "WHERE A = ? OR A = ?", {"A", "a"}},
        {"VALUES (?, :N, ?)", "VALUES (?, ?, ?)", {"", "N", ""}},
        {"WHERE S = 'it''s :no' AND T = :SI", "WHERE S = 'it''s :no' AND T = ?", {"SI"}},
        {"WHERE S = 'a'':b'", "WHERE S = 'a'':b'", {}},
        {"SELECT \"A\"\":B\" FROM T", "SELECT \"A\"\":B\" FROM T", {}},
        {"SELECT 1 -- :commento\nFROM T WHERE A = :A", "SELECT 1 -- :commento\nFROM T WHERE A = ?", {"A"}},
        {"SELECT /* :x */ :Y FROM T", "SELECT /* :x */ ? FROM T", {"Y"}},
        {"SELECT '12:30', A::B, X:Y, :1 FROM T", "SELECT '12:30', A::B, X:Y, :1 FROM T", {}},
        {"WHERE S = 'non chiusa :x", "WHERE S = 'non chiusa :x", {}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        const db::detail::PositionalSql parsed = ToPositional(QString::fromUtf8(c.sql));
        // EXPECT lets the later cases run, so the input is printed to tell which one failed.
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.positional)) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}
