#include "ReportFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"

#include <QDate>
#include <QTemporaryDir>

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

// A report over a table of the data layer: fields show their display formats, also in the
// footer of a group that reads the row it ended on.
TEST(DataSourceTest, ReportOverADatasetUsesTheFieldsDisplayFormats)
{
    QTemporaryDir dir;
    db::Alias alias;
    alias.name = QStringLiteral("Local");
    alias.engine = db::Engine::SQLite;
    alias.database = dir.filePath(QStringLiteral("t.sqlite"));
    db::Database database(QStringLiteral("Local"));
    database.SetAlias(alias);
    database.Open();
    database.ExecSQL("CREATE TABLE CLIENTI (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                     "CITTA VARCHAR(20), FIDO DOUBLE PRECISION)");
    const QList<QVariantList> rows = {
        {1, "Rossi", "Milano", 1500.5}, {2, "Verdi", "Milano", 20.0}, {3, "Bianchi", "Roma", 0.25}};
    for (const QVariantList &row : rows)
        database.ExecSQL("INSERT INTO CLIENTI (COD, NOME, CITTA, FIDO) VALUES (?, ?, ?, ?)", row);
    db::Table table(&database, QStringLiteral("CLIENTI"));
    table.AddField("FIDO", db::FieldType::Float).SetDisplayFormat("###,##0.00");
    table.Open();
    DatasetSource source(table);

    Report report;
    Band &detail = report.SetDetail(&source, 5);
    detail.Add<DataField>("Nome", 0, 0, 30, 4, "NOME");
    detail.Add<DataField>("Fido", 40, 0, 30, 4, "FIDO").SetAlignment(Align::Right);
    Group &city = report.AddGroup("CITTA", 5);
    city.Header().Add<DataField>("Citta", 0, 0, 30, 4, "CITTA");
    Band &footer = city.AddFooter(5);
    footer.Add<DataField>("Ultimo", 0, 0, 30, 4, "FIDO");
    auto &sum = footer.Add<Expression>("Somma", 40, 0, 30, 4, "SUM(FIDO)");
    sum.SetMask("###,##0.00");
    sum.SetAlignment(Align::Right);
    sum.SetResetAfterPrint(true);
    EXPECT_EQ(PageText(Prepare(report).pages[0]), "Milano\nRossi\t1.500,50\nVerdi\t20,00\n20,00\t1.520,50\n"
                                                  "Roma\nBianchi\t0,25\n0,25\t0,25\n");
    EXPECT_TRUE(table.Eof());
}

} // namespace
