/*
 * Checks the two row sources that feed reports, one over rows in memory and one over a database
 * table. Both are walked row by row and turn values into display text through a mask. The database
 * tests create a SQLite file in a temporary folder, fill it, declare field types and masks, open
 * the table and compare the texts it gives with those of the report layer. Numbers and dates are
 * expected in Italian form, such as 1.234,50 and 02/03/1970.
 */
#include "ReportFixture.h"

#include "platform/core/ValueText.h"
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
    // The rows have different columns. The field list takes them row by row, a map's keys coming
    // sorted: Fido and Nome from the first, then the new Nato from the second.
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
    // Moving past the last row sets Eof but keeps RecNo at 2 and the Bianchi values readable.
    rows.Next();
    EXPECT_TRUE(rows.Eof());
    EXPECT_EQ(rows.RecNo(), 2);
    EXPECT_EQ(rows.Value("NOME"), "Bianchi");
    // A column that no row has is an error, unlike one missing from the current row, which reads
    // as null above.
    EXPECT_THROW(rows.Value("COGNOME"), Error);
    rows.First();
    EXPECT_EQ(rows.Value("nome"), "Rossi");

    TableSource empty;
    empty.First();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecNo(), 0);
}

// Every field type and mask reads the same through the field (grids, labels), a report's detail
// line and a group footer that formats a value it kept.
TEST(DataSourceTest, ValuesReadTheSameInFieldsAndReports)
{
    // In masks, mm is the month in a date but the minutes after hh, so 14:05:09 with hh:mm gives
    // 14:05. A section after ';' formats negative numbers, so -3.0 becomes (3,00). Without a mask,
    // a time of midnight is left out.
    const struct {
        db::FieldType type;
        const char *column;
        QVariant value;
        const char *mask;
        const char *text;
    } cases[] = {
        {db::FieldType::String, "VARCHAR(20)", QStringLiteral("testo"), "", "testo"},
        {db::FieldType::Integer, "INTEGER", 42, "", "42"},
        {db::FieldType::Integer, "INTEGER", 7, "000", "007"},
        {db::FieldType::Integer, "INTEGER", 1234567, "###,###,##0", "1.234.567"},
        {db::FieldType::Float, "DOUBLE PRECISION", 12.345, "", "12,345"},
        {db::FieldType::Float, "DOUBLE PRECISION", -2.5, "", "-2,5"},
        {db::FieldType::Float, "DOUBLE PRECISION", 1234567.891, "###,###,##0.00", "1.234.567,89"},
        {db::FieldType::Currency, "DOUBLE PRECISION", 1234.5, "###,###,##0.00", "1.234,50"},
        {db::FieldType::Currency, "DOUBLE PRECISION", -3.0, "#,##0.00;(#,##0.00)", "(3,00)"},
        {db::FieldType::Date, "DATE", QDate(2006, 2, 3), "", "03/02/2006"},
        {db::FieldType::Date, "DATE", QDate(2006, 2, 3), "dd/mm/yy", "03/02/06"},
        {db::FieldType::Date, "DATE", QDate(2006, 2, 3), "mmmm yyyy", "febbraio 2006"},
        {db::FieldType::DateTime, "TIMESTAMP", QDateTime(QDate(2006, 2, 3), QTime(14, 5, 9)), "",
         "03/02/2006 14:05:09"},
        {db::FieldType::DateTime, "TIMESTAMP", QDateTime(QDate(2006, 2, 3), QTime(0, 0)), "", "03/02/2006"},
        {db::FieldType::DateTime, "TIMESTAMP", QDateTime(QDate(2006, 2, 3), QTime(14, 5, 9)),
         "dd/mm/yyyy hh:nn", "03/02/2006 14:05"},
        {db::FieldType::DateTime, "TIMESTAMP", QDateTime(QDate(2006, 2, 3), QTime(14, 5, 9)), "hh:mm",
         "14:05"},
        {db::FieldType::Boolean, "BOOLEAN", true, "", "True"},
        {db::FieldType::Float, "DOUBLE PRECISION", QVariant(), "###,##0.00", ""},
    };
    QTemporaryDir dir;
    db::Alias alias;
    alias.name = QStringLiteral("Local");
    alias.engine = db::Engine::SQLite;
    alias.database = dir.filePath(QStringLiteral("t.sqlite"));
    db::Database database(QStringLiteral("Local"));
    database.SetAlias(alias);
    database.Open();
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own table, V1, V2 and so on, because the column type differs.
        const QString table = QStringLiteral("V%1").arg(++n);
        SCOPED_TRACE(table.toStdString() + " " + c.text);
        database.ExecSQL(QStringLiteral("CREATE TABLE %1 (X %2)").arg(table, QString::fromLatin1(c.column)));
        database.ExecSQL(QStringLiteral("INSERT INTO %1 (X) VALUES (?)").arg(table), {c.value});
        db::Table rows(&database, table);
        rows.AddField(QStringLiteral("X"), c.type).SetDisplayFormat(QString::fromLatin1(c.mask));
        rows.Open();
        const db::Field &field = rows.FieldByName(QStringLiteral("X"));
        DatasetSource source(rows);
        EXPECT_EQ(field.DisplayText(), c.text);
        EXPECT_EQ(source.DisplayText(QStringLiteral("X")), c.text);
        EXPECT_EQ(source.DisplayTextOf(QStringLiteral("X"), field.Value()), c.text);
        // Uses the value from the case, not the one read back, so the round trip through SQLite
        // must not change the text.
        EXPECT_EQ(ValueText(c.value, QString::fromLatin1(c.mask)), c.text);
        // AsString is compared just for cases without a mask, where the plain and the display text
        // coincide.
        if (QByteArray(c.mask).isEmpty()) {
            EXPECT_EQ(field.AsString(), c.text);
        }
    }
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
    // The two Milano rows are adjacent, so the CITTA group breaks once, between Verdi and Bianchi.
    const QList<QVariantList> rows = {
        {1, "Rossi", "Milano", 1500.5}, {2, "Verdi", "Milano", 20.0}, {3, "Bianchi", "Roma", 0.25}};
    for (const QVariantList &row : rows)
        database.ExecSQL("INSERT INTO CLIENTI (COD, NOME, CITTA, FIDO) VALUES (?, ?, ?, ?)", row);
    db::Table table(&database, QStringLiteral("CLIENTI"));
    // FIDO alone is declared, to carry a mask; NOME and CITTA still resolve in the report.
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
    // Prints the FIDO of the row the group ended on: 20,00 for Milano, not the 0,25 of the row
    // that starts Roma.
    footer.Add<DataField>("Ultimo", 0, 0, 30, 4, "FIDO");
    auto &sum = footer.Add<Expression>("Somma", 40, 0, 30, 4, "SUM(FIDO)");
    sum.SetMask("###,##0.00");
    sum.SetAlignment(Align::Right);
    // Clears the sum after each footer: Milano shows 1500.5 + 20 = 1.520,50 and Roma 0,25. Without
    // the reset Roma would show 1.520,75.
    sum.SetResetAfterPrint(true);
    EXPECT_EQ(PageText(Prepare(report).pages[0]), "Milano\nRossi\t1.500,50\nVerdi\t20,00\n20,00\t1.520,50\n"
                                                  "Roma\nBianchi\t0,25\n0,25\t0,25\n");
    // Preparing the report moves the table itself, which is left at its end.
    EXPECT_TRUE(table.Eof());
}

TEST(ValueTextTest, DayTextLeavesTheTimeOut)
{
    EXPECT_EQ(DayText(QDateTime(QDate(2026, 3, 9), QTime(14, 30))), QStringLiteral("09/03/2026"));
    EXPECT_EQ(DayText(QDate(2026, 12, 31)), QStringLiteral("31/12/2026"));
    // A null date-time gives an empty text, and bytes that are no date pass through as UTF-8 text.
    EXPECT_EQ(DayText(QVariant(QMetaType::fromType<QDateTime>())), QString());
    EXPECT_EQ(DayText(QByteArray("nota città")), QStringLiteral("nota città"));
    EXPECT_EQ(
        ValueText(QDateTime(QDate(2026, 3, 9), QTime(14, 30, 5)), QStringLiteral("dd/mm/yyyy hh:nn:ss")),
        QStringLiteral("09/03/2026 14:30:05"));
}

} // namespace
