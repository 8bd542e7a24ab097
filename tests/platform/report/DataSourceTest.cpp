#include "ReportFixture.h"

#include "platform/report/DataSource.h"
#include "platform/report/Error.h"

#include <QDate>

using namespace rep;

namespace {

TEST(DataSourceTest, TableSourceWalksRowsAndStaysOnTheLastAtEof)
{
    TableSource rows(
        {{{"Nome", "Rossi"}, {"Fido", 1234.5}}, {{"Nome", "Bianchi"}, {"Nato", QDate(1970, 3, 2)}}});
    rows.SetDisplayFormat("FIDO", "###,##0.00");
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_EQ(rows.DisplayText("fido"), "1.234,50");
    EXPECT_EQ(rows.FieldNames(), (QStringList{"Fido", "Nome", "Nato"}));
    rows.Next();
    EXPECT_FALSE(rows.Eof());
    EXPECT_TRUE(rows.Value("FIDO").isNull()); // a column the row does not have
    EXPECT_EQ(rows.DisplayText("nato"), "02/03/1970");
    rows.Next();
    EXPECT_TRUE(rows.Eof());
    EXPECT_EQ(rows.RecNo(), 2);
    EXPECT_EQ(rows.Value("NOME"), "Bianchi");
    EXPECT_THROW(rows.Value("COGNOME"), Error);
    rows.First();
    EXPECT_EQ(rows.Value("nome"), "Rossi");

    TableSource empty;
    empty.First();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecNo(), 0);
}

TEST(DataSourceTest, FormatsValuesTheItalianWay)
{
    const std::tuple<QVariant, const char *, const char *> cases[] = {
        {QVariant(), "", ""},
        {42, "", "42"},
        {1234567.891, "###,###,##0.00", "1.234.567,89"},
        {-2.5, "", "-2,5"},
        {7, "000", "007"},
        {QDate(2006, 2, 3), "", "03/02/2006"},
        {true, "", "True"},
        {QStringLiteral("testo"), "", "testo"},
    };
    for (const auto &[value, mask, expected] : cases)
        EXPECT_EQ(FormatValue(value, mask), expected) << expected;
}

} // namespace
