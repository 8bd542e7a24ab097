/*
 * Runs tables, queries, stored procedures and the grid model against real databases; the
 * DatasetTest cases run once on Firebird and once on SQLite. SetUp builds a new database with the
 * same four customers and three orders for each test, and the names and counts expected below
 * depend on those rows. A test moves and edits through a dataset, then asks the database by SQL
 * what was stored. Changes by another user are imitated with SQL run directly on the Database,
 * which the open dataset does not see until it reads again.
 */
#include "platform/db/Dataset.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Schema.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

// A scratch database of either engine with two small tables: customers (key COD) and their
// orders (key NUM, detail of COD), plus a table without a primary key.
class DatasetTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.engine = GetParam();
        alias.user = QStringLiteral("SYSDBA");
        // The Firebird file has to be created before Open, while for SQLite only the path is set
        // here.
        if (alias.engine == Engine::Firebird) {
            alias.database = m_dir.filePath(QStringLiteral("t.fdb"));
            CreateFirebirdDatabase(alias);
            // A scratch database needs no synchronous writes: its commits need not wait for the disk.
            SetForcedWrites(alias, false);
        } else {
            alias.database = m_dir.filePath(QStringLiteral("t.sqlite"));
        }
        m_db = std::make_unique<Database>(QStringLiteral("Varnetica"));
        m_db->SetAlias(alias);
        m_db->Open();
        const bool fb = alias.engine == Engine::Firebird;
        // Only the type of the long text column differs between the engines, so the tests can
        // share the same statements and expected values.
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE CLIENTI (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                           "CITTA VARCHAR(20), FIDO DOUBLE PRECISION, NOTE %1, NATO DATE)")
                .arg(fb ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("TEXT")));
        m_db->ExecSQL(QStringLiteral("CREATE TABLE ORDINI (NUM INTEGER NOT NULL PRIMARY KEY, COD INTEGER, "
                                     "IMPORTO DOUBLE PRECISION)"));
        m_db->ExecSQL(QStringLiteral("CREATE TABLE SENZACHIAVE (A INTEGER, B VARCHAR(10))"));
        // The data is chosen for the searches below: two customers share a city, and the names of
        // customers 1 and 4 begin with the same letters in different case. NOTE and NATO are not
        // given and stay null.
        const QList<QVariantList> clients = {
            {1, QStringLiteral("Rossi"), QStringLiteral("Milano"), 100.5},
            {2, QStringLiteral("Bianchi"), QStringLiteral("Roma"), 200.0},
            {3, QStringLiteral("Verdi"), QStringLiteral("Milano"), 0.0},
            {4, QStringLiteral("rossetti"), QStringLiteral("Torino"), 50.0},
        };
        for (const QVariantList &row : clients)
            m_db->ExecSQL(QStringLiteral("INSERT INTO CLIENTI (COD, NOME, CITTA, FIDO) VALUES (?, ?, ?, ?)"),
                          row);
        // Customer 1 has two orders, customer 2 has one, and 3 and 4 have none; the master-detail
        // test walks through these three situations.
        const QList<QVariantList> orders = {{10, 1, 5.0}, {11, 1, 7.5}, {12, 2, 1.0}};
        for (const QVariantList &row : orders)
            m_db->ExecSQL(QStringLiteral("INSERT INTO ORDINI (NUM, COD, IMPORTO) VALUES (?, ?, ?)"), row);
    }

    // Moves the dataset: it ends at Eof with the last row current, and callers that need another
    // row must position again. The dataset must have a NOME field.
    QStringList Names(Dataset &ds)
    {
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.FieldByName(QStringLiteral("NOME")).AsString();
        return names;
    }

    QTemporaryDir m_dir;
    // Destroyed before m_dir, because members go in reverse order of declaration.
    std::unique_ptr<Database> m_db;
};

TEST_P(DatasetTest, NavigatesInKeyOrderWithEofAndBof)
{
    // The table name is in lower case here, as is a field name further down, to check that names
    // are matched without regard to case.
    Table table(m_db.get(), QStringLiteral("clienti"));
    table.Open();
    EXPECT_TRUE(table.Bof());
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(Names(table), (QStringList{"Rossi", "Bianchi", "Verdi", "rossetti"}));
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 4); // stays on the last row
    // At Eof the current row is still row 4, so a single Prior lands on row 3 and not on the last
    // row again.
    table.Prior();
    EXPECT_EQ(table.FieldByName(QStringLiteral("cod")).AsInteger(), 3);
    table.Last();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecordCount(), 4);
    // Changing the order of an open table takes effect without closing it. The two Milano rows
    // come first, sorted by name, then Roma, then Torino.
    table.SetIndexFieldNames(QStringLiteral("CITTA;NOME"));
    EXPECT_EQ(Names(table), (QStringList{"Rossi", "Verdi", "Bianchi", "rossetti"}));
}

TEST_P(DatasetTest, PostCancelDeleteWriteThroughWithTheirEvents)
{
    Table table(m_db.get(), QStringLiteral("CLIENTI"));
    QStringList events;
    // Runs while the new row is being set up, before the caller fills anything in, so it can
    // supply defaults. CITTA is never set below, and "Bari" still has to reach the database.
    table.OnNewRecord = [&](Dataset &ds) {
        events << "new";
        ds.FieldByName(QStringLiteral("CITTA")).SetAsString(QStringLiteral("Bari"));
    };
    table.BeforePost = [&](Dataset &) { events << "beforePost"; };
    table.AfterPost = [&](Dataset &) { events << "afterPost"; };
    table.BeforeDelete = [&](Dataset &) { events << "beforeDelete"; };
    table.Open();

    table.Append();
    table.FieldByName(QStringLiteral("COD")).SetAsInteger(9);
    table.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Neri"));
    // Text is read in the Italian format, where the point groups thousands and the comma starts
    // the decimals: "1.234,5" is 1234.5.
    table.FieldByName(QStringLiteral("FIDO")).SetAsString(QStringLiteral("1.234,5"));
    table.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("àèì memo"));
    table.FieldByName(QStringLiteral("NATO")).SetAsString(QStringLiteral("31/12/1999"));
    table.Post();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT CITTA FROM CLIENTI WHERE COD = 9")).toString(),
              "Bari");
    EXPECT_DOUBLE_EQ(m_db->SelectValue(QStringLiteral("SELECT FIDO FROM CLIENTI WHERE COD = 9")).toDouble(),
                     1234.5);

    // Reads the rows again, so the memo, the date and the amount are checked as they come back
    // from the database and not as they were typed.
    table.Refresh();
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 9));
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("àèì memo"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("NATO")).AsDate(), QDate(1999, 12, 31));
    EXPECT_EQ(table.FieldByName(QStringLiteral("FIDO")).AsMoney(),
              Money::FromString(QStringLiteral("1234,5")));

    // Cancel must bring back the old value in memory and write nothing, hence the check on both
    // the field and the stored column.
    table.Edit();
    table.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Neri bis"));
    table.Cancel();
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOME")).AsString(), "Neri");
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT NOME FROM CLIENTI WHERE COD = 9")).toString(), "Neri");

    table.Insert();
    table.Cancel(); // a cancelled insert leaves no row
    EXPECT_EQ(table.RecordCount(), 5);

    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 9));
    table.Delete();
    EXPECT_FALSE(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE COD = 9")).toInt() > 0);
    EXPECT_EQ(table.RecordCount(), 4);
    // The second "new" belongs to the insert that was cancelled. The cancelled edit adds no entry,
    // so the post events appear once only.
    EXPECT_EQ(events, (QStringList{"new", "beforePost", "afterPost", "new", "beforeDelete"}));
}

TEST_P(DatasetTest, RequiredFieldsValidationAndRangesRefuse)
{
    Table table(m_db.get(), QStringLiteral("CLIENTI"));
    // Fields can be given rules before Open. CITTA and COD are not added here and are still found
    // by name once the table is open.
    table.AddField(QStringLiteral("NOME"), FieldType::Unknown)
        .SetRequired(true)
        .SetDisplayLabel("Nominativo");
    table.AddField(QStringLiteral("FIDO"), FieldType::Float).SetRange(0, 1000);
    table.Open();
    Field &city = table.FieldByName(QStringLiteral("CITTA"));
    // The handler gets the proposed value before it is stored and refuses it by throwing; the
    // Error comes out of the setter that was called.
    city.OnValidate = [](Field &, const QVariant &value) {
        if (value.toString() == QLatin1String("Atlantide")) throw Error(QStringLiteral("Città inesistente"));
    };

    EXPECT_THROW(city.SetAsString(QStringLiteral("Roma")), Error); // not editing: typing changes nothing
    table.Edit();
    try {
        city.SetAsString(QStringLiteral("Atlantide"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.Message(), "Città inesistente");
    }
    EXPECT_EQ(city.AsString(), "Milano"); // the refused value is not stored
    // Just over the upper limit of 1000 set above. The refusal comes when the value is set,
    // without waiting for Post.
    EXPECT_THROW(table.FieldByName(QStringLiteral("FIDO")).SetAsFloat(1000.01), Error);
    table.Cancel();

    table.Append();
    table.FieldByName(QStringLiteral("COD")).SetAsInteger(20);
    try {
        // NOME was never filled in, so Post refuses the row, and the message uses the display
        // label instead of the column name.
        table.Post();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.Message(), "Il campo 'Nominativo' deve avere un valore.");
    }
    // A refused Post leaves the row in insert state, so the user can correct it and try again;
    // here Cancel has to end it.
    EXPECT_EQ(table.State(), DataSetState::Insert);
    table.Cancel();
}

TEST_P(DatasetTest, FiltersLocateAndLookup)
{
    Table table(m_db.get(), QStringLiteral("CLIENTI"));
    table.Filter = [](Dataset &ds) { return ds.FieldByName(QStringLiteral("CITTA")).AsString() == "Milano"; };
    table.Open();
    // Assigning a filter hides nothing by itself: all four rows are counted until SetFiltered
    // turns it on.
    EXPECT_EQ(table.RecordCount(), 4);
    table.SetFiltered(true);
    EXPECT_EQ(Names(table), (QStringList{"Rossi", "Verdi"}));
    table.SetFiltered(false);

    struct Case {
        QString fields;
        QVariantList values;
        LocateOptions options;
        int expected; // COD found, 0 for none
    };
    // The first option ignores case and the second accepts the beginning of a text. "ross" with
    // both on matches customers 1 and 4 and must stop at the first in key order. "rosse" with case
    // respected matches only 4. The text "200" must find the number 200.0.
    const QList<Case> cases = {
        {"CITTA;NOME", {"Milano", "Verdi"}, {}, 3},
        {"CITTA;NOME", {"Milano", "verdi"}, {}, 0},
        {"CITTA;NOME", {"Milano", "verdi"}, {true, false}, 3},
        {"NOME", {"ross"}, {true, true}, 1},
        {"NOME", {"rosse"}, {false, true}, 4},
        {"FIDO", {"200"}, {}, 2},
        {"COD", {99}, {}, 0},
    };
    for (const Case &c : cases) {
        // Starts each search from the same row, so a case does not depend on where the one before
        // it ended.
        table.First();
        const bool found = table.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expected != 0) << c.fields.toStdString();
        if (found) {
            EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), c.expected)
                << c.fields.toStdString();
        }
    }
    table.First();
    // One result field gives a plain value, while several separated by semicolons give a list in
    // the order asked.
    EXPECT_EQ(table.Lookup(QStringLiteral("COD"), 2, QStringLiteral("NOME")).toString(), "Bianchi");
    EXPECT_EQ(table.Lookup(QStringLiteral("COD"), 2, QStringLiteral("NOME;CITTA")).toList(),
              (QVariantList{"Bianchi", "Roma"}));
    EXPECT_EQ(table.RecNo(), 1); // Lookup does not move
}

TEST_P(DatasetTest, MasterDetailLookupAndCalculatedFields)
{
    Table clients(m_db.get(), QStringLiteral("CLIENTI"));
    clients.Open();
    Table orders(m_db.get(), QStringLiteral("ORDINI"));
    // The linked column leads the index, and NUM then orders the rows of one customer. Customer 1
    // therefore starts at order 10, whose IMPORTO of 5.0 gives the DOPPIO of 10.0 expected below.
    orders.SetIndexFieldNames(QStringLiteral("COD;NUM"));
    orders.SetMasterFields(&clients, QStringLiteral("COD"));
    // The order's COD is looked up in the COD of the customers and NOME is shown. The customers
    // are also the master here, so the lookup must not move their current row, or the detail rows
    // would change with it.
    orders.AddLookupField(QStringLiteral("CLIENTE"), FieldType::String, 30, &clients, QStringLiteral("COD"),
                          QStringLiteral("COD"), QStringLiteral("NOME"), true);
    orders.AddCalcField(QStringLiteral("DOPPIO"), FieldType::Float);
    orders.OnCalcFields = [](Dataset &ds) {
        ds.FieldByName(QStringLiteral("DOPPIO"))
            .SetAsFloat(ds.FieldByName(QStringLiteral("IMPORTO")).AsFloat() * 2);
    };
    orders.Open();
    EXPECT_EQ(orders.RecordCount(), 2);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("CLIENTE")).AsString(), "Rossi");
    EXPECT_DOUBLE_EQ(orders.FieldByName(QStringLiteral("DOPPIO")).AsFloat(), 10.0);
    // Only the master is moved; the detail must follow without a call of its own, first to the
    // single order of customer 2 and then to none.
    clients.Next();
    EXPECT_EQ(orders.RecordCount(), 1);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("NUM")).AsInteger(), 12);
    clients.Next();
    EXPECT_TRUE(orders.IsEmpty());
    orders.Append(); // a new detail row takes the master's key
    orders.FieldByName(QStringLiteral("NUM")).SetAsInteger(13);
    orders.FieldByName(QStringLiteral("IMPORTO")).SetAsFloat(4.0);
    EXPECT_DOUBLE_EQ(orders.FieldByName(QStringLiteral("DOPPIO")).AsFloat(),
                     8.0); // recalculated while editing
    orders.Post();
    // COD was never set on the new order. The 3 comes from the master's current row.
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COD FROM ORDINI WHERE NUM = 13")).toInt(), 3);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("CLIENTE")).AsString(), "Verdi");
    EXPECT_THROW(orders.FieldByName(QStringLiteral("CLIENTE")).SetAsString("x"), Error);

    // Without index fields the detail links by the master's field names.
    Table unordered(m_db.get(), QStringLiteral("ORDINI"));
    unordered.SetMasterFields(&clients, QStringLiteral("COD"));
    unordered.Open();
    EXPECT_EQ(unordered.RecordCount(), 1) << "only Verdi's new order";
    EXPECT_EQ(unordered.FieldByName(QStringLiteral("NUM")).AsInteger(), 13);
}

// A calculated text field narrower than the column it copies shows what fits, while browsing
// and while the row is edited; a data field still refuses a text longer than its column.
TEST_P(DatasetTest, CalculatedTextFieldsShowWhatFits)
{
    // The name has 26 characters, which fits the column of 30 but neither of the calculated fields
    // below.
    m_db->ExecSQL(QStringLiteral("UPDATE CLIENTI SET NOME = 'Ferramenta Bianchi e Figli' WHERE COD = 2"));
    Table clients(m_db.get(), QStringLiteral("CLIENTI"));
    clients.SetIndexFieldNames(QStringLiteral("COD"));
    clients.AddCalcField(QStringLiteral("BREVE"), FieldType::String, 10);
    clients.AddCalcField(QStringLiteral("LUOGO"), FieldType::String, 12);
    clients.OnCalcFields = [](Dataset &ds) {
        // One field is filled with SetValue and the other with SetAsString, so both ways of
        // setting a calculated text have to cut it.
        ds.FieldByName(QStringLiteral("BREVE")).SetValue(ds.FieldByName(QStringLiteral("NOME")).Value());
        ds.FieldByName(QStringLiteral("LUOGO"))
            .SetAsString(ds.FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral(", ") +
                         ds.FieldByName(QStringLiteral("CITTA")).AsString());
    };
    clients.Open();
    // BREVE keeps 10 characters and LUOGO 12. For customer 1, "Rossi, Milano" has 13 characters
    // and loses its last letter; for customer 2, the name alone fills LUOGO and the city does not
    // appear.
    const struct {
        int cod;
        const char *breve, *luogo;
    } cases[] = {
        {1, "Rossi", "Rossi, Milan"}, {2, "Ferramenta", "Ferramenta B"}, {4, "rossetti", "rossetti, To"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(clients.Locate(QStringLiteral("COD"), c.cod)) << c.cod;
        EXPECT_EQ(clients.FieldByName(QStringLiteral("BREVE")).AsString(), c.breve) << c.cod;
        EXPECT_EQ(clients.FieldByName(QStringLiteral("LUOGO")).AsString(), c.luogo) << c.cod;
    }
    clients.Edit();
    clients.FieldByName(QStringLiteral("CITTA")).SetAsString(QStringLiteral("Roma"));
    // Still in the edit, before any Post: the new city must show through the recalculated field at
    // once, cut again at 12 characters.
    EXPECT_EQ(clients.FieldByName(QStringLiteral("LUOGO")).AsString(), "rossetti, Ro");
    // One character more than the 20 of the column.
    EXPECT_THROW(clients.FieldByName(QStringLiteral("CITTA")).SetAsString(QString(21, QLatin1Char('x'))),
                 Error);
    clients.Cancel();
}

TEST_P(DatasetTest, QueryParametersLinesAndExecSQL)
{
    Query query(m_db.get());
    // The colon inside the quotes is part of a text and must not be taken as a parameter, so
    // :citta is the only one. It is then set under an upper-case name.
    query.SetSQL(
        QStringLiteral("select * from clienti\nwhere citta = :citta and nome <> ':finto'\norder by cod"));
    query.ParamByName(QStringLiteral("CITTA")).SetAsString(QStringLiteral("Milano"));
    query.Open();
    EXPECT_EQ(Names(query), (QStringList{"Rossi", "Verdi"}));
    EXPECT_THROW(query.Edit(), Error); // a plain query is read-only
    // Lines count from zero, so 2 is the "order by" line. The query is opened again without a
    // Close in between and must run the new text.
    query.SetSQLLine(2, QStringLiteral("order by cod desc"));
    query.Open(); // the parameter keeps its value across the change of line
    EXPECT_EQ(Names(query), (QStringList{"Verdi", "Rossi"}));
    EXPECT_THROW(query.ParamByName(QStringLiteral("manca")), Error);

    Query update(m_db.get(), QStringLiteral("update clienti set fido = fido + :d where citta = :c"));
    update.ParamByName(QStringLiteral("d")).SetAsFloat(1.5);
    update.ParamByName(QStringLiteral("c")).SetAsString(QStringLiteral("Milano"));
    // The result is the number of rows changed, here the two customers of Milano. This raises the
    // FIDO of customer 3 from 0.0 to 1.5, which the live query below starts from.
    EXPECT_EQ(update.ExecSQL(), 2);

    Query live(m_db.get(), QStringLiteral("select * from clienti where cod = :cod"));
    // Makes the result editable, unlike the query above whose Edit is refused. Post must then
    // write the change to the table the rows come from.
    live.SetRequestLive(true);
    live.ParamByName(QStringLiteral("cod")).SetAsInteger(3);
    live.Open();
    EXPECT_DOUBLE_EQ(live.FieldByName(QStringLiteral("FIDO")).AsFloat(), 1.5);
    live.Edit();
    live.FieldByName(QStringLiteral("FIDO")).SetAsFloat(2.0);
    live.Post();
    EXPECT_DOUBLE_EQ(m_db->SelectValue(QStringLiteral("SELECT FIDO FROM CLIENTI WHERE COD = 3")).toDouble(),
                     2.0);
}

TEST_P(DatasetTest, BadStatementCarriesTheServerMessage)
{
    Query query(m_db.get(), QStringLiteral("select * from tabella_che_non_esiste"));
    try {
        query.Open();
        FAIL();
    } catch (const Error &e) {
        // Firebird turns unquoted names to upper case and SQLite keeps them as written, so the
        // name is compared without regard to case.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TABELLA_CHE_NON_ESISTE"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(query.Active());
}

// The server refuses a value longer than the column it is compared with; the grid over the
// query shows nothing and never asks the failed cursor for rows while the error is shown.
TEST_P(DatasetTest, OpenThatFailsLeavesItsViewsEmptyAndNeverFetchesAgain)
{
    if (GetParam() != Engine::Firebird) GTEST_SKIP() << "SQLite compares texts of any length";
    Query query(m_db.get(), QStringLiteral("select cod, nome from clienti where citta = :citta"));
    // The model is attached before Open, so it goes through the failed opening just as a grid
    // already on screen would.
    DatasetModel model(&query);
    // The column compared is VARCHAR(20), and this text has 21 characters.
    query.ParamByName(QStringLiteral("CITTA")).SetAsString(QString(21, QLatin1Char('T')));
    try {
        query.Open();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.Fault(), ServerFault::TooLong) << e.Message().toStdString();
    }
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
    // Called although canFetchMore said no: it must do nothing, not run into the error a second
    // time.
    EXPECT_NO_THROW(model.fetchMore({}));
}

// A row the server cannot compute fails its fetch: the rows read stay, the cursor is ended.
TEST_P(DatasetTest, FetchThatFailsEndsTheCursor)
{
    if (GetParam() != Engine::Firebird) GTEST_SKIP() << "SQLite divides by zero without an error";
    // The divisor is 2 for customer 1, 1 for customer 2 and 0 for customer 3, so two rows can be
    // computed and the third fails.
    Query query(m_db.get(), QStringLiteral("select cod, 10 / (3 - cod) as quota from clienti order by cod"));
    DatasetModel model(&query);
    query.Open();
    // Open has to succeed; the error comes from Last, which must read on to the end and so meets
    // the third row.
    EXPECT_THROW(query.Last(), Error);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_NO_THROW(model.fetchMore({}));
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_P(DatasetTest, StaleUpdateIsRefusedWhenRowsAreLocatedByChangedColumns)
{
    Table table(m_db.get(), QStringLiteral("CLIENTI"));
    // In this mode the UPDATE looks for the row by its key and by the old values of the columns
    // being changed, so a row altered in one of those columns by someone else is no longer found.
    table.SetUpdateMode(UpdateMode::WhereChanged);
    table.Open();
    // Another workstation changes the name meanwhile.
    m_db->ExecSQL(QStringLiteral("UPDATE CLIENTI SET NOME = 'Rossi Srl' WHERE COD = 1"));
    table.Edit();
    // The row in memory still has the old name 'Rossi', while the database now has 'Rossi Srl'.
    // The search for the old value matches no row, and Post must report that instead of
    // overwriting the other change.
    table.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Rossi Spa"));
    EXPECT_THROW(table.Post(), Error);
    table.Cancel();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT NOME FROM CLIENTI WHERE COD = 1")).toString(),
              "Rossi Srl");
    // A change of another column of the same row is not in the way.
    table.Edit();
    // Only CITTA is compared this time, and its old value still matches, although the name in
    // memory is out of date.
    table.FieldByName(QStringLiteral("CITTA")).SetAsString(QStringLiteral("Como"));
    table.Post();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT CITTA FROM CLIENTI WHERE COD = 1")).toString(),
              "Como");

    // Without a primary key, the row just appended must still be found for the update and the
    // delete. B is null when the edit starts, and in SQL a comparison B = NULL is never true, so
    // old values cannot be compared that simply.
    Table nokey(m_db.get(), QStringLiteral("SENZACHIAVE"));
    nokey.Open();
    nokey.Append();
    nokey.FieldByName(QStringLiteral("A")).SetAsInteger(1);
    nokey.Post();
    nokey.Edit();
    nokey.FieldByName(QStringLiteral("B")).SetAsString(QStringLiteral("x"));
    nokey.Post();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT B FROM SENZACHIAVE WHERE A = 1")).toString(), "x");
    nokey.Delete();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM SENZACHIAVE")).toInt(), 0);
}

TEST_P(DatasetTest, TransactionsRollBackPostedRowsAndKeepCursorsUsable)
{
    // Adds 300 orders to the 3 from SetUp, which gives the 303 counted below and more rows than
    // the cursor has read when the transaction ends.
    for (int i = 100; i < 400; ++i)
        m_db->ExecSQL(QStringLiteral("INSERT INTO ORDINI (NUM, COD, IMPORTO) VALUES (?, 5, 1)"), {i});
    m_db->StartTransaction();
    Table orders(m_db.get(), QStringLiteral("ORDINI"));
    orders.Open(); // a cursor inside the transaction, only partly read
    orders.Append();
    orders.FieldByName(QStringLiteral("NUM")).SetAsInteger(999);
    orders.Post();
    m_db->Rollback();
    EXPECT_EQ(orders.RecordCount(), 303); // rows read before the end stay readable, the rolled back one goes
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ORDINI WHERE NUM = 999")).toInt(), 0);
    orders.Refresh();
    EXPECT_EQ(orders.RecordCount(), 303);
    // A statement prepared in an ended transaction is not reused.
    m_db->StartTransaction();
    orders.Append();
    // The same columns are given as in the insert that was rolled back, so the same statement is
    // needed again, now in a new transaction.
    orders.FieldByName(QStringLiteral("NUM")).SetAsInteger(998);
    orders.Post();
    m_db->Commit();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ORDINI WHERE NUM = 998")).toInt(), 1);
}

TEST_P(DatasetTest, BookmarksRefreshAndControls)
{
    Table table(m_db.get(), QStringLiteral("CLIENTI"));
    table.Open();
    db::DatasetModel model(&table);
    QSignalSpy resets(&table, &Dataset::DataReset);
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 3));
    // Must identify the row by its key and not by its position, because a row before it is about
    // to disappear.
    const Bookmark mark = table.GetBookmark();
    // Deleted by SQL, unseen by the open table until the Refresh.
    m_db->ExecSQL(QStringLiteral("DELETE FROM CLIENTI WHERE COD = 2"));
    table.Refresh();
    EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 3); // kept by key, now row 2
    EXPECT_EQ(table.RecNo(), 2);
    table.First();
    table.GotoBookmark(mark);
    EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 3);

    int scrolls = 0;
    table.AfterScroll = [&](Dataset &) { ++scrolls; };
    QSignalSpy moves(&table, &Dataset::CurrentChanged);
    // Refresh may already have announced resets, so the count is taken here and only the
    // difference is checked below.
    const int resetsBefore = resets.count();
    table.DisableControls();
    // Silences only the signals to bound controls. It has to be paired with EnableControls, which
    // sends the one reset that brings the views up to date after both moves.
    table.First();
    table.Next();
    table.EnableControls();
    EXPECT_EQ(moves.count(), 0);                 // bound controls were not told while disabled
    EXPECT_EQ(resets.count(), resetsBefore + 1); // ... and are told once at the end
    EXPECT_EQ(scrolls, 2);                       // while events still run
    // The model shows the rows fetched so far, and after the reset it must agree with the table on
    // their number.
    EXPECT_EQ(model.rowCount(), table.FetchedCount());
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Rossi");
}

// A key searched among many rows: rows found on the server before the cursor reaches them, found
// again among the rows read, a key changed here and a row deleted here; the walk meets every row
// once.
TEST_P(DatasetTest, KeySearchesFollowTheRowsReadFoundChangedAndDeleted)
{
    // Keys 5 to 604, 600 rows beside the 4 from SetUp, enough for a search to run well ahead of
    // the cursor.
    for (int cod = 5; cod < 605; ++cod)
        m_db->ExecSQL(QStringLiteral("INSERT INTO CLIENTI (COD, NOME) VALUES (?, ?)"),
                      {cod, QStringLiteral("Cliente %1").arg(cod)});
    Table table(m_db.get(), QStringLiteral("CLIENTI"));
    table.Open();
    // The order matters: 500 is found far ahead, 450 comes before it in key order, 500 and 450 are
    // asked for again, and 2 lies near the start.
    for (int cod : {500, 450, 500, 2, 450}) {
        SCOPED_TRACE(cod);
        ASSERT_TRUE(table.Locate(QStringLiteral("COD"), cod));
        EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), cod);
    }
    const int read = table.FetchedCount();
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 500));
    EXPECT_EQ(table.FetchedCount(), read); // found among the rows read, not brought in again
    EXPECT_EQ(table.Lookup(QStringLiteral("COD"), 450, QStringLiteral("NOME")).toString(), "Cliente 450");

    // The row being edited is 500, since Lookup did not move away from it.
    table.Edit();
    table.FieldByName(QStringLiteral("COD")).SetAsInteger(9500);
    table.Post();
    EXPECT_TRUE(table.Locate(QStringLiteral("COD"), 9500));
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOME")).AsString(), "Cliente 500");
    // The old key must be forgotten along with the change, or a search would still lead to the row
    // that now has 9500.
    EXPECT_FALSE(table.Locate(QStringLiteral("COD"), 500));
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 3)); // read by the cursor already
    table.Edit();
    table.FieldByName(QStringLiteral("COD")).SetAsInteger(9600);
    table.Post();
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 450));
    table.Delete();
    EXPECT_FALSE(table.Locate(QStringLiteral("COD"), 450));

    QSet<int> seen;
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        seen.insert(table.FieldByName(QStringLiteral("COD")).AsInteger());
        ++rows;
    }
    // The three rows found ahead or changed must not come up a second time when the cursor reaches
    // their place. Of the 604 rows one was deleted, which leaves 603, and a set as large as the
    // count shows that no key was met twice.
    EXPECT_EQ(rows, 4 + 600 - 1);
    EXPECT_EQ(seen.size(), rows);
    EXPECT_TRUE(seen.contains(9500) && seen.contains(9600));
    EXPECT_FALSE(seen.contains(450) || seen.contains(3));
    EXPECT_TRUE(table.Locate(QStringLiteral("COD"), 604)); // every row read: found in place
}

TEST_P(DatasetTest, BatchCopyIntoALocalTableWithTheSameLayout)
{
    QTemporaryDir dir;
    Alias local;
    local.name = QStringLiteral("Local");
    local.engine = Engine::SQLite;
    local.database = dir.filePath(QStringLiteral("Local.sqlite"));
    Database localDb(QStringLiteral("Local"));
    localDb.SetAlias(local);
    localDb.Open();
    Query source(m_db.get(), QStringLiteral("select cod, nome, fido, nato from clienti order by cod"));
    // Opened before CreateTableLike, which takes the columns of the new table from it.
    source.Open();
    CreateTableLike(localDb, QStringLiteral("Copia1"), source);
    Table copy(&localDb, QStringLiteral("Copia1"));
    // Puts the whole copy in a single transaction, so the rows are committed together and not one
    // by one.
    localDb.StartTransaction();
    EXPECT_EQ(BatchAppend(source, copy), 4);
    localDb.Commit();
    copy.Close();
    // Gives the copy an explicit order, so the comparison of names does not depend on how the new
    // table returns its rows.
    copy.SetIndexFieldNames(QStringLiteral("COD"));
    copy.Open();
    EXPECT_EQ(Names(copy), (QStringList{"Rossi", "Bianchi", "Verdi", "rossetti"}));
    copy.Last();
    EXPECT_DOUBLE_EQ(copy.FieldByName(QStringLiteral("FIDO")).AsFloat(), 50.0);
}

// The name function adds the engine to the test name, so a failure tells which one it concerns. A
// further engine needs a name of its own here: whatever is not Firebird is called SQLite, and two
// equal names are not accepted.
INSTANTIATE_TEST_SUITE_P(Engines, DatasetTest, ::testing::Values(Engine::Firebird, Engine::SQLite),
                         [](const auto &info) {
                             return info.param == Engine::Firebird ? std::string("Firebird")
                                                                   : std::string("SQLite");
                         });

// Stored procedures exist on Firebird only.
TEST(StoredProcTest, ExecutesWithInputAndOutputParameters)
{
    QTemporaryDir dir;
    Alias alias;
    alias.name = QStringLiteral("System");
    alias.database = dir.filePath(QStringLiteral("p.fdb"));
    alias.user = QStringLiteral("SYSDBA");
    CreateFirebirdDatabase(alias);
    Database database(QStringLiteral("System"));
    database.SetAlias(alias);
    database.Open();
    // The procedure body contains semicolons, so SET TERM makes ^ the end of a statement
    // meanwhile. It is a script command and not SQL for the server, so ApplySchema has to act on
    // it when it splits the text.
    ApplySchema(database, {{QStringLiteral("001_proc.sql"),
                            QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE DOPPIO (X INTEGER, Y VARCHAR(5))\n"
                                           "RETURNS (R INTEGER, S VARCHAR(10)) AS\nBEGIN\n  R = X * 2;\n"
                                           "  S = Y || '!';\nEND^\nSET TERM ; ^\n")}});
    StoredProc proc(&database, QStringLiteral("doppio"));
    // Inputs can be reached by position, counted from zero, or by name; the outputs are read by
    // name after the call. The 21 is doubled to 42.
    proc.Input(0).SetAsInteger(21);
    proc.ParamByName(QStringLiteral("Y")).SetAsString(QStringLiteral("ciao"));
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName(QStringLiteral("R")).AsInteger(), 42);
    EXPECT_EQ(proc.ParamByName(QStringLiteral("S")).AsString(), "ciao!");
    // Naming an unknown procedure is not an error yet; the failure has to come when it is
    // executed.
    StoredProc missing(&database, QStringLiteral("NON_ESISTE"));
    EXPECT_THROW(missing.ExecProc(), Error);
}

} // namespace
