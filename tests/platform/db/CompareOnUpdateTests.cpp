#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

using namespace db;

namespace {

const QString ChangedByOther = QStringLiteral(
    "Il record è stato modificato da un altro utente: rileggere i dati e ripetere la modifica.");

// One column of every kind a table can have, and for each the value it is changed to and the
// "empty" value a form leaves behind (zero, an empty text) beside null and a set value.
struct Column {
    const char *name;
    const char *firebirdType;
    const char *sqliteType;
    QVariant empty, set, typed;
};

QList<Column> Columns()
{
    return {
        {"PICCOLO", "SMALLINT", "SMALLINT", 0, 7, 8},
        {"INTERO", "INTEGER", "INTEGER", 0, 7, 8},
        {"GRANDE", "BIGINT", "BIGINT", 0, qint64(7), qint64(8)},
        {"IMPORTO", "DOUBLE PRECISION", "DOUBLE", 0.0, 1.1, 2.35},
        {"SCALATO", "NUMERIC(15,2)", "NUMERIC(15,2)", 0.0, 1.1, 2.35},
        {"REALE", "FLOAT", "FLOAT", 0.0, 0.1, 0.3},
        {"TESTO", "VARCHAR(20)", "VARCHAR(20)", QString(), QStringLiteral("prima"), QStringLiteral("dopo")},
        {"FISSO", "CHAR(5)", "CHAR(5)", QString(), QStringLiteral("ab"), QStringLiteral("cd")},
        {"GIORNO", "DATE", "DATE", QDate(1899, 12, 30), QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {"MOMENTO", "TIMESTAMP", "TIMESTAMP", QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
         QDateTime(QDate(2024, 1, 31), QTime(10, 30)), QDateTime(QDate(2024, 2, 29), QTime(8, 0))},
        {"ORA", "TIME", "TIME", QTime(0, 0), QTime(10, 30), QTime(8, 15)},
        {"SCELTA", "BOOLEAN", "BOOLEAN", false, true, false},
        {"NOTE", "BLOB SUB_TYPE TEXT", "TEXT", QString(), QStringLiteral("una nota"),
         QStringLiteral("la prima nota è questa")},
        {"DATI", "BLOB SUB_TYPE 0", "BLOB", QByteArray(), QByteArray("\x01\x02", 2), QByteArray("\x03", 1)},
    };
}

enum class Old { Null, Empty, Set };

const char *OldName(Old old)
{
    return old == Old::Null ? "null" : old == Old::Empty ? "empty" : "set";
}

class CompareOnUpdateTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        QStringList definitions{QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY")};
        for (const Column &column : Columns())
            definitions << QStringLiteral("%1 %2").arg(
                QLatin1String(column.name),
                QLatin1String(IsFirebird() ? column.firebirdType : column.sqliteType));
        m_db->ExecSQL(QStringLiteral("CREATE TABLE VALORI (%1)").arg(definitions.join(QStringLiteral(", "))));
        m_other = Connect(QStringLiteral("System"));
    }

    // A row per column and old state, the column holding that old value and the others null.
    int AddRow(const Column &column, Old old)
    {
        const int id = ++m_lastId;
        m_db->ExecSQL(QStringLiteral("INSERT INTO VALORI (ID) VALUES (?)"), {id});
        if (old != Old::Null)
            m_db->ExecSQL(
                QStringLiteral("UPDATE VALORI SET %1 = ? WHERE ID = ?").arg(QLatin1String(column.name)),
                {old == Old::Empty ? column.empty : column.set, id});
        return id;
    }

    // The value the other workstation reads, through a dataset so that each engine's storage
    // (SQLite's dates as text) comes back as the field's type.
    ::testing::AssertionResult SameStored(const Column &column, int id, const QVariant &wanted) const
    {
        Table check(m_other.get(), QStringLiteral("VALORI"));
        check.Open();
        if (!check.Locate(QStringLiteral("ID"), id)) return ::testing::AssertionFailure() << "row gone";
        const Field &field = check.FieldByName(QLatin1String(column.name));
        const QVariant have = field.Value();
        bool same;
        if (field.IsNumeric())
            same = std::abs(have.toDouble() - wanted.toDouble()) < 1e-6;
        else if (field.DataType() == FieldType::Blob)
            same = have.toByteArray() == wanted.toByteArray();
        else if (wanted.metaType().id() == QMetaType::QString)
            same = field.AsString().trimmed() == wanted.toString();
        else if (field.DataType() == FieldType::Boolean)
            same = field.AsBoolean() == wanted.toBool();
        else // SQLite hands a time back as its text
            same = have == wanted || have.toString() == wanted.toString();
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "stored " << have.toString().toStdString() << ", wanted "
                                             << wanted.toString().toStdString();
    }

    static QString ErrorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Error &error) {
            return error.Message();
        }
        return QString();
    }

    std::unique_ptr<Database> m_other;
    int m_lastId = 0;
};

// Every column takes a new value whatever it held when read: null (a memo nobody wrote yet),
// empty or set.
TEST_P(CompareOnUpdateTest, EveryColumnTakesAValueWhateverItsOldValue)
{
    struct Case {
        Column column;
        Old old;
        int id;
    };
    QList<Case> cases;
    for (const Column &column : Columns())
        for (Old old : {Old::Null, Old::Empty, Old::Set})
            cases << Case{column, old, AddRow(column, old)};

    Table valori(m_db.get(), QStringLiteral("VALORI"));
    valori.Open();
    valori.RecordCount(); // SQLite lets no other connection read a table a cursor holds open
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column.name) + " " + OldName(c.old));
        ASSERT_TRUE(valori.Locate(QStringLiteral("ID"), c.id));
        valori.Edit();
        valori.FieldByName(QLatin1String(c.column.name)).SetValue(c.column.typed);
        EXPECT_EQ(ErrorOf([&] { valori.Post(); }), QString());
        if (valori.State() != DataSetState::Browse) valori.Cancel();
        EXPECT_TRUE(SameStored(c.column, c.id, c.column.typed));
    }
}

// The comparison still tells a row another workstation changed from one it did not: a memo is
// compared by its text, and a null old value by being null still.
TEST_P(CompareOnUpdateTest, ARowChangedElsewhereIsStillRefused)
{
    const Column note = Columns().at(12);
    ASSERT_STREQ(note.name, "NOTE");
    const int fromNull = AddRow(note, Old::Null);
    const int fromSet = AddRow(note, Old::Set);
    Table valori(m_db.get(), QStringLiteral("VALORI"));
    valori.Open();
    valori.RecordCount();
    for (int id : {fromNull, fromSet}) {
        SCOPED_TRACE(id);
        m_other->ExecSQL(QStringLiteral("UPDATE VALORI SET NOTE = 'altrui' WHERE ID = ?"), {id});
        ASSERT_TRUE(valori.Locate(QStringLiteral("ID"), id));
        valori.Edit();
        valori.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("mia"));
        EXPECT_EQ(ErrorOf([&] { valori.Post(); }), ChangedByOther);
        valori.Cancel();
        EXPECT_TRUE(SameStored(note, id, QStringLiteral("altrui")));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CompareOnUpdateTest, ::testing::Values(Engine::Firebird, Engine::SQLite),
                         test::EngineName);

} // namespace
