// What the company database gives the update packets: the packet number, the record of deleted
// registrations and the articles changed since a date.

#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Builds a fresh company database from the schema scripts for each test and checks how its SQL
// side behaves, without any exchange code in between. Each test writes its rows with plain SQL,
// triggers one procedure or one delete, then reads the outcome back through SelectValue or Rows.
// The expected results rest on boundary values placed just before, on and after each limit.
class PacchettiSchemaTest : public test::DataFolderTest {
protected:
    void SetUp() override { m_company = test::MakeCompany(CompanySchemaScripts()); }
    db::Database &Main() { return *m_company.varnetica; }
    // Values are copied out by position, in the order of the select list, so callers index them as
    // rows[record][column]. A query without records gives an empty list.
    QList<QVariantList> Rows(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q = Main().Run(sql, params);
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        return rows;
    }
    test::Company m_company;
};

TEST_F(PacchettiSchemaTest, PacketNumberWrapsAt9000ForEveryTaker)
{
    // The updates in the loop have no WHERE clause and change nothing on an empty table, so a row
    // has to be there first.
    Main().ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
    struct Case {
        QVariant stored;
        int taken;
    };
    // 8999 still gives 9000, while a stored 9000 starts again at 1. A value already past the
    // limit, such as 9500, also gives 1 and not 501, and null counts like 0.
    const QList<Case> cases{{QVariant(), 1}, {0, 1},    {57, 58}, {8998, 8999},
                            {8999, 9000},    {9000, 1}, {9500, 1}};
    for (const Case &c : cases) {
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET AGGIORNAMENTO = ?"), {c.stored});
        EXPECT_EQ(Main().SelectValue(QStringLiteral("EXECUTE PROCEDURE PUNTATORE('Aggiornamento')")).toInt(),
                  c.taken)
            << c.stored.toInt();
        // The number handed out must also be the one stored, or the next taker would receive it
        // again.
        EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), c.taken);
    }
    // The other counters keep counting past it.
    Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET PROTOCOLLO = 9500"));
    // The counter's name is in lower case here and capitalised above, so the procedure has to
    // accept both spellings.
    EXPECT_EQ(Main().SelectValue(QStringLiteral("EXECUTE PROCEDURE PUNTATORE('protocollo')")).toInt(), 9501);
}

TEST_F(PacchettiSchemaTest, DeletedRegistrationsThatTravelledAreRecorded)
{
    Main().ExecSQL(
        QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, IDTX) VALUES (1, '2024-03-01', '01-5')"));
    Main().ExecSQL(
        QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, IDTX) VALUES (2, '2024-03-02', NULL)"));
    Main().ExecSQL(
        QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, IDTX) VALUES (3, '2024-03-03', ' ')"));
    Main().ExecSQL(QStringLiteral("DELETE FROM REGISTRO"));
    const QList<QVariantList> rows = Rows(QStringLiteral("SELECT IDTX, DATAREG FROM CESTINO"));
    // Only the first registration has a usable IDTX; the null and the blank one leave no record.
    // The assertion stops the test before rows[0] is read from an empty list.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("01-5"));
    EXPECT_EQ(rows[0][1].toDateTime().date(), QDate(2024, 3, 1));
}

TEST_F(PacchettiSchemaTest, ArticlesChangedSinceADateByThemselvesTheirCodesOrPrices)
{
    // 1 changed itself, 2 a code row, 3 a price row, 4 nothing since the date, 5 never.
    for (const auto &[art, var] : {std::pair{1, "2024-03-01"}, std::pair{2, "2024-01-01"},
                                   std::pair{3, "2024-01-01"}, std::pair{4, "2024-02-28"}, std::pair{5, ""}})
        Main().ExecSQL(
            QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, ULT_VAR) VALUES (?, ?, ?)"),
            {art, QStringLiteral("A%1").arg(art),
             *var ? QVariant(QDateTime(QDate::fromString(QLatin1String(var), Qt::ISODate), QTime(12, 0)))
                  : QVariant()});
    Main().ExecSQL(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, ULTVAR) VALUES (1, 2, 'X', '2024-03-05')"));
    Main().ExecSQL(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, ULTVAR) VALUES (2, 4, 'Y', '2024-01-05')"));
    Main().ExecSQL(
        QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ULTVAR) VALUES (3, 1, '2024-03-01')"));
    // The limit is midnight of 1 March: article 3's price row, dated that same day, must still be
    // included, while article 4, with dates of 28 February and 5 January, stays out.
    const QList<QVariantList> rows =
        Rows(QStringLiteral("SELECT ART FROM AGGIORNAMENTI(?)"), {QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
    QList<int> arts;
    for (const QVariantList &row : rows)
        arts << row[0].toInt();
    EXPECT_EQ(arts, (QList<int>{1, 2, 3}));
}

} // namespace
