/*
 * Checks how dates are read and written as day/month/year text, how the Italian locale becomes the
 * process default, and how a boolean maps to S and N. Tables of inputs go through the free
 * functions, and one case feeds formatted text back to the parser. The only shared state is Qt's
 * default locale, which one test replaces and then restores.
 */
#include "platform/core/Italian.h"
#include "platform/core/YesNo.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(Italian, ParseDateAcceptsTheTypedForms)
{
    // Two-digit years split at 50: "31/12/49" is 2049, while "1/1/50" is 1950.
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)},   {"5/3/24", QDate(2024, 3, 5)},
        {" 05/03/2024 ", QDate(2024, 3, 5)}, {"05032024", QDate(2024, 3, 5)},
        {"1/1/00", QDate(2000, 1, 1)},       {"31/12/49", QDate(2049, 12, 31)},
        {"1/1/50", QDate(1950, 1, 1)},       {"31/12/99", QDate(1999, 12, 31)},
        {"29/02/2024", QDate(2024, 2, 29)},  {"05/3/1999", QDate(1999, 3, 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDate(QString::fromUtf8(c.text)), c.date);
    }
    // Without slashes all eight digits are required, so "050324" fails although "5/3/24" is
    // accepted.
    for (const char *text : {"", "  /  /    ", "31/02/2024", "29/02/2023", "32/01/2024", "01/13/2024",
                             "5-3-2024", "050324", "5/3/124", "2024/03/05", "5/3", "aa/bb/cccc", "0503202"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDate(QString::fromUtf8(text)).isValid());
    }
}

TEST(Italian, FormatDateWritesDayMonthYear)
{
    EXPECT_EQ(FormatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(FormatDate(QDate()), QString());
    EXPECT_EQ(ParseDate(FormatDate(QDate(1987, 11, 30))), QDate(1987, 11, 30));
}

TEST(Italian, InstalledLocaleUsesItalianSeparators)
{
    // A default-constructed QLocale copies the current default, so it must be taken before the
    // installation.
    const QLocale previous;
    InstallItalianLocale();
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    QLocale::setDefault(previous);
}

TEST(Italian, OnlySMeansYes)
{
    for (const char *yes : {"S", "s", " S "})
        EXPECT_TRUE(IsYes(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"N", "", "SI", "Y", "1"})
        EXPECT_FALSE(IsYes(QString::fromUtf8(no))) << no;
    EXPECT_EQ(YesNo(true), QStringLiteral("S"));
    EXPECT_EQ(YesNo(false), QStringLiteral("N"));
}

} // namespace
