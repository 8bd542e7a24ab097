// The maintenance checks on a real company: key counters, links between tables, stock kept
// against stock calculated, stock lines without article, and the local clean-up.

#include "DatiFixture.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"
#include <QScopeGuard>

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "shell/CounterCheck.h"
#include "shell/LinkCheck.h"
#include "shell/LocalCleanup.h"
#include "shell/MovementCheck.h"
#include "shell/StockCheck.h"

#include <QSqlQuery>

namespace {

// Each test fills the company's tables with SQL through Exec, runs one maintenance check on m_dati
// and reads the tables back through Value, so the expectations rest on what is stored as well as
// on the report the check returns. Database1, Database2 and Database3 are separate connections,
// and a test has to look at the one its check works on when it asks whether a transaction was left
// open.
class MaintenanceTest : public test::DatiTest {
protected:
    // The base set-up comes first because m_dati is used right after it. Puntatori has to be open
    // before a test begins: SetCounter refreshes it, and the counter check is expected to leave it
    // in Browse state.
    void SetUp() override
    {
        DatiTest::SetUp();
        m_dati->OpenPuntatori();
    }
    // Reads the column from the table and not from the Puntatori dataset, so an edit that was
    // never posted cannot pass for a stored one. The column name goes into the SQL text because an
    // identifier cannot be a bound parameter; a NULL counter reads as 0.
    qint64 Counter(const QString &column)
    {
        return Value(QStringLiteral("SELECT %1 FROM PUNTATORI").arg(column)).toLongLong();
    }
    void SetCounter(const QString &column, int value)
    {
        Exec(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
        // The UPDATE goes round the dataset that SetUp opened, so the dataset has to read its row
        // again to see the new counter.
        m_dati->Puntatori->Refresh();
    }
    int Count(const QString &table) { return Value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // A stock line of `qty` pieces of the article in the deposit, loaded with causale "CAR".
    void Movement(int seriemag, int article, int product, double qty, int deposit = 1, int serieprima = 1)
    {
        // One package (colli 1) of `qty` pieces with no free goods, so the line's quantity is
        // `qty` itself. The price 10 and the text "riga <seriemag>" are fixed so that a test can
        // describe the same line again when it attributes it.
        Exec(QStringLiteral("INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, "
                            "id_mag, Magazzino, colli, confezione, colliomaggio, confezioneomaggio, Calcola, "
                            "UnitarioIE, RigoLibero) VALUES (?, ?, ?, ?, 'CAR', ?, 1, ?, 0, 0, 'S', 10, ?)"),
             {seriemag, serieprima, article, product, deposit, qty, QStringLiteral("riga %1").arg(seriemag)});
    }
    // Call it before Movement, whose lines use causale "CAR" and these deposits and articles. The
    // multiplier 1 makes a line add its quantity to the stock: 5 pieces loaded give a stock of 5.
    // There are three articles even where a test moves two, which is why a rebuild there still
    // reports 3.
    void StockFixture()
    {
        Exec(QStringLiteral("INSERT INTO CODMAG (id_mag, moltiplicatore) VALUES ('CAR', 1)"));
        for (int deposit : {1, 2, 3})
            Exec(QStringLiteral("INSERT INTO DEPOSITI (num_mag, Magazzino) VALUES (?, ?)"),
                 {deposit, QStringLiteral("Dep%1").arg(deposit)});
        for (int article : {1, 2, 3})
            Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art) VALUES (?, ?)"),
                 {article, QStringLiteral("A%1").arg(article)});
    }
};

// --- Key counters ---------------------------------------------------------------------------

TEST_F(MaintenanceTest, CountersBelowAboveAndEmptyTables)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (7)"));
    Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art) VALUES (3, 'A3')"));
    SetCounter(QStringLiteral("PROTOCOLLO"), 5); // below the highest key
    SetCounter(QStringLiteral("ARTICOLI"), 9);   // above it
    SetCounter(QStringLiteral("COD_SCHEMA"), 4); // MODPRIMA is empty

    // With false the check reports and writes nothing. The rows are found by position further
    // down, so the order of the labels is part of what is tested: 0 is Registro, 4 Articoli, 6
    // Modelli Primanota.
    const QList<shell::CounterCheckResult> plain = shell::VerificaPuntatori(*m_dati, false);
    ASSERT_EQ(plain.size(), 8);
    QStringList labels;
    for (const auto &row : plain)
        labels << row.label;
    EXPECT_EQ(labels, (QStringList{"Registro", "Primanota", "Provvigioni", "Scadenzario", "Articoli",
                                   "Listino Acquisto", "Modelli Primanota", "Magazzino"}));
    // Counter 5 is below key 7, so the row fails. Counter 9 against key 3 passes, and so does
    // counter 4 on an empty table, where the highest key counts as 0.
    EXPECT_FALSE(plain[0].ok);
    EXPECT_TRUE(plain[4].ok);
    EXPECT_TRUE(plain[6].ok);
    EXPECT_EQ(Counter("PROTOCOLLO"), 5) << "nothing changes without correction";

    const QList<shell::CounterCheckResult> corrected = shell::VerificaPuntatori(*m_dati, true);
    // After a correction `ok` tells the state reached, not the one found. The counter becomes 7,
    // the highest key itself and not the next free number.
    EXPECT_TRUE(corrected[0].ok);
    EXPECT_EQ(Counter("PROTOCOLLO"), 7);
    EXPECT_EQ(Counter("ARTICOLI"), 9) << "a counter above every key is never lowered";
    EXPECT_TRUE(corrected[4].ok);
    EXPECT_EQ(Counter("COD_SCHEMA"), 4);
    EXPECT_EQ(corrected[6].highest, 0);
}

TEST_F(MaintenanceTest, EmptyCounterIsRaisedFromZero)
{
    // A NULL counter has to be treated as 0, or it could not be compared with the highest key:
    // `before` is 0, the key is 2, and the counter ends at 2.
    Exec(QStringLiteral("UPDATE PUNTATORI SET COD_SCHEMA = NULL"));
    Exec(QStringLiteral("INSERT INTO MODPRIMA (Cod_Schema, Des_Schema) VALUES (2, 'x')"));
    m_dati->Puntatori->Refresh();
    const auto rows = shell::VerificaPuntatori(*m_dati, true);
    EXPECT_EQ(rows[6].before, 0);
    EXPECT_EQ(Counter("COD_SCHEMA"), 2);
}

TEST_F(MaintenanceTest, FailedCounterCheckRollsBackAndLeavesTheRow)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (7)"));
    // Set while the trigger does not exist yet: SetCounter updates PUNTATORI too, and the trigger
    // would refuse it.
    SetCounter(QStringLiteral("PROTOCOLLO"), 1);
    // The settings row refuses the change when it is posted.
    Exec(QStringLiteral("CREATE EXCEPTION E_TEST_PUNTATORI 'guasto'"));
    Exec(QStringLiteral("CREATE TRIGGER T_TEST_PUNTATORI FOR PUNTATORI BEFORE UPDATE AS BEGIN "
                        "EXCEPTION E_TEST_PUNTATORI; END"));
    try {
        // Key 7 over counter 1 forces a correction, so the check gets as far as posting the row
        // and meets the trigger there. Without a counter to raise, this test would not reach the
        // fault.
        shell::VerificaPuntatori(*m_dati, true);
        FAIL() << "the check should fail";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Errore durante la verifica dei puntatori."));
    }
    // A failure must leave nothing half done: no open transaction on Database1, the dataset out of
    // its edit, and the old counter still stored. The caller sees the check's general message in
    // place of the trigger's "guasto".
    EXPECT_FALSE(m_dati->Database1->InTransaction());
    EXPECT_EQ(m_dati->Puntatori->State(), db::DataSetState::Browse);
    EXPECT_EQ(Counter("PROTOCOLLO"), 1);
}

// --- Links ------------------------------------------------------------------------------------

TEST_F(MaintenanceTest, OrphanJournalLinesMakeTheirDocumentsOrphansInTheSameRun)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (1)"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, protocollo) VALUES (10, 1)"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, protocollo) VALUES (11, 2)")); // no registration
    Exec(QStringLiteral("INSERT INTO FATTURE (serieprima) VALUES (10)"));
    Exec(QStringLiteral("INSERT INTO FATTURE (serieprima) VALUES (11)"));
    Exec(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima) VALUES (1, 11)"));
    Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art) VALUES (1, 'A1')"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (Cod_Alt, Cod_Art) VALUES (1, 1)"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (Cod_Alt, Cod_Art) VALUES (2, 5)"));

    const shell::LinkCheckReport seen = shell::VerificaCollegamenti(*m_dati, false);
    ASSERT_EQ(seen.rows.size(), 8);
    EXPECT_EQ(seen.rows[0].label, QStringLiteral("Primanota"));
    EXPECT_EQ(seen.rows[0].orphans, 1);
    EXPECT_EQ(seen.rows[0].total, 2);
    EXPECT_EQ(seen.rows[1].orphans, 0) << "the journal line of document 11 still exists";
    EXPECT_EQ(seen.rows[6].orphans, 1);
    EXPECT_EQ(Count("PRIMANOTA"), 2);

    const shell::LinkCheckReport fixed = shell::VerificaCollegamenti(*m_dati, true);
    for (const auto &row : fixed.rows)
        EXPECT_EQ(row.orphans, 0) << row.label.toStdString();
    EXPECT_EQ(fixed.rows[1].total, 1) << "the document of the deleted journal line went with it";
    EXPECT_EQ(fixed.rows[3].total, 0);
    EXPECT_EQ(Count("FATTURE"), 1);
    EXPECT_EQ(Count("LISTFOR"), 1);
}

TEST_F(MaintenanceTest, FailedDeletionIsPassedOverAndCounted)
{
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, protocollo) VALUES (11, 2)"));
    // The main connection holds the orphan row changed: its deletion fails on the lock.
    db::Database &system = *m_dati->Database1;
    db::Database &main = *m_dati->Database2;
    // The update writes the value the row already has, yet it locks the row until the transaction
    // ends. The row stays an orphan, and a deletion from the other connection runs into the lock.
    main.StartTransaction();
    main.ExecSQL(QStringLiteral("UPDATE PRIMANOTA SET protocollo = 2 WHERE serieprima = 11"));
    const shell::LinkCheckReport report = shell::VerificaCollegamenti(*m_dati, true);
    // The check does not throw: the row it could not delete stays in the orphan count, and its own
    // transaction is closed all the same. The rollback below then frees the lock.
    EXPECT_EQ(report.rows[0].orphans, 1);
    EXPECT_FALSE(system.InTransaction());
    main.Rollback();
}

TEST_F(MaintenanceTest, BrokenPairRepairedAndOneLeft)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (1)"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, protocollo) VALUES (1, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, soggetto, documento, numdoc) VALUES (1, 'C', 'FT', 5)"));
    Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art) VALUES (1, 'A1')"));
    Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art) VALUES (2, 'A2')"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (Cod_Alt, Cod_Art) VALUES (11, 1)"));
    // The pair is article 1 with product code 99, which LISTFOR does not hold. The article's one
    // code there is 11, so the line can be given that code.
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, Calcola) "
        "VALUES (1, 1, 1, 99, 'N')")); // article 1 has code 11: repaired
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, Calcola) "
        "VALUES (2, 1, 2, 98, 'N')")); // article 2 has no code nor matching Id_For

    // Without correction both pairs count as broken. With it the count is of those left over, 2
    // found less 1 repaired, while stockLines covers both lines whether broken or not. A pair that
    // cannot be repaired keeps its code 98 and is not cleared.
    EXPECT_EQ(shell::VerificaCollegamenti(*m_dati, false).brokenPairs, 2);
    const shell::LinkCheckReport report = shell::VerificaCollegamenti(*m_dati, true);
    EXPECT_EQ(report.brokenPairs, 1);
    EXPECT_EQ(report.stockLines, 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceProdotto FROM MAGAZZINO WHERE Seriemag = 1")).toInt(), 11);
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceProdotto FROM MAGAZZINO WHERE Seriemag = 2")).toInt(), 98);
}

// --- Stock ----------------------------------------------------------------------------------

TEST_F(MaintenanceTest, StockDifferencesCountOnlyAtTheSecondDecimal)
{
    StockFixture();
    Movement(1, 1, 0, 5.0, 1);
    Movement(2, 2, 0, 3.0, 2);
    Movement(3, 3, 0, 4.0, 1);
    // No check has run yet: storing the line is enough to bring GIACENZE up to date. The test
    // relies on this, since it spoils rows that were right to begin with.
    ASSERT_EQ(Value(QStringLiteral("SELECT Giacenza FROM GIACENZE WHERE CodiceArticolo = 1")).toDouble(),
              5.0);
    Exec(QStringLiteral("UPDATE GIACENZE SET Giacenza = 5.001 WHERE CodiceArticolo = 1")); // beyond: no error
    Exec(QStringLiteral("UPDATE GIACENZE SET Giacenza = 3.01 WHERE CodiceArticolo = 2"));  // at the second
    Exec(QStringLiteral("DELETE FROM GIACENZE WHERE CodiceArticolo = 3"));                 // missing row

    QList<shell::StockCheckProgress> steps;
    // The callback is called once for each article, three times here, and its last call already
    // carries the final number of errors.
    const shell::StockCheckResult result =
        shell::VerificaGiacenze(*m_dati, false, [&](const shell::StockCheckProgress &p) { steps.append(p); });
    EXPECT_EQ(result.articles, 3);
    EXPECT_EQ(result.errors, 2);
    // Each difference adds three lines: an empty one, the article with its deposit, and the two
    // quantities with a decimal comma. A1 is absent because 5,001 and 5,00 agree at two decimals;
    // the deleted row of A3 counts as a stock of 0,00.
    EXPECT_EQ(result.lines,
              (QStringList{"", "Codice: A2 Deposito: 2", ">> Calcolata: 3,00   Riscontrata: 3,01", "",
                           "Codice: A3 Deposito: 1", ">> Calcolata: 4,00   Riscontrata: 0,00"}));
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps.back().done, 3);
    EXPECT_EQ(steps.back().total, 3);
    EXPECT_EQ(steps.back().errors, 2);
}

TEST_F(MaintenanceTest, RebuildRestoresTheStockAndAFailureLeavesItAsItWas)
{
    StockFixture();
    Movement(1, 1, 0, 5.0, 1);
    Movement(2, 2, 0, 3.0, 2);
    // A wrong value that tells the outcomes apart after the failure: 99 means everything was
    // rolled back, 5 that half a rebuild was kept, and no row that the deletion was.
    Exec(QStringLiteral("UPDATE GIACENZE SET Giacenza = 99 WHERE CodiceArticolo = 1"));

    // A fault injected on the second article's row stops the rebuild.
    Exec(QStringLiteral("CREATE EXCEPTION E_TEST_GIACENZE 'guasto'"));
    // Created after the movements, because storing the line of article 2 inserts into GIACENZE as
    // well and would be refused. The trigger names article 2 so that article 1 can be written
    // before the fault, which gives the rollback something to undo.
    Exec(QStringLiteral("CREATE TRIGGER T_TEST_GIACENZE FOR GIACENZE BEFORE INSERT AS BEGIN "
                        "IF (NEW.CodiceArticolo = 2) THEN EXCEPTION E_TEST_GIACENZE; END"));
    EXPECT_THROW(shell::VerificaGiacenze(*m_dati, true), db::Error);
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    EXPECT_EQ(Value(QStringLiteral("SELECT Giacenza FROM GIACENZE WHERE CodiceArticolo = 1")).toDouble(),
              99.0);
    EXPECT_EQ(Count("GIACENZE"), 2);

    Exec(QStringLiteral("DROP TRIGGER T_TEST_GIACENZE"));
    const shell::StockCheckResult rebuilt = shell::VerificaGiacenze(*m_dati, true);
    // All three articles are gone through, also article 3, which has no movement. The run without
    // correction below then has to agree with what the rebuild wrote.
    EXPECT_EQ(rebuilt.articles, 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT Giacenza FROM GIACENZE WHERE CodiceArticolo = 1")).toDouble(),
              5.0);
    EXPECT_EQ(shell::VerificaGiacenze(*m_dati, false).errors, 0);
}

TEST(StockTimes, RemainingTimeSplitsIntoHoursMinutesSeconds)
{
    // One article of 100 took 37 seconds: 3700 seconds in all, 3663 to go = 1 h 1 min 3 s.
    EXPECT_EQ(shell::TempoRimanente(37000, 1, 100), QStringLiteral("1.01.03"));
    // 3665 seconds are 1 hour, 1 minute and 5 seconds. Minutes and seconds take two digits, the
    // hours as many as they need.
    EXPECT_EQ(shell::FormatDuration(61 * 60 + 5), QStringLiteral("1.01.05"));
    EXPECT_EQ(shell::FormatDuration(0), QStringLiteral("0.00.00"));
    // With no article done there is no pace to reckon from, so the answer is zero and the division
    // by the articles done must not take place.
    EXPECT_EQ(shell::TempoRimanente(5000, 0, 10), QStringLiteral("0.00.00"));
}

// --- Stock lines without article --------------------------------------------------------------

TEST_F(MaintenanceTest, MovementAttachedToAnArticleAndRefusedForCodeZero)
{
    StockFixture();
    Exec(QStringLiteral("INSERT INTO FATTURE (serieprima, documento, numdoc) VALUES (1, 'FT', 5)"));
    Movement(1, 0, 0, 2.0, 1);
    // Counts with the program's own query, so the test follows the same idea of a line without
    // article as the list shown to the user.
    auto linesWithoutArticle = [&] {
        QSqlQuery q = m_dati->Database2->Run(shell::MovimentiSenzaArticoloSql(false).join(QLatin1Char('\n')));
        int n = 0;
        while (q.next())
            ++n;
        return n;
    };
    EXPECT_EQ(linesWithoutArticle(), 1);

    // Product code 0 is refused with false, before anything is stored: the line keeps article 0.
    // The values in braces describe the line as the list showed it, and must match what Movement
    // stored for the attribution below to go through.
    EXPECT_FALSE(shell::AttribuisciMovimento(*m_dati, {1, 1, 2, 10, QStringLiteral("riga 1")}, 2, 0));
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceArticolo FROM MAGAZZINO WHERE Seriemag = 1")).toInt(), 0);

    EXPECT_TRUE(shell::AttribuisciMovimento(*m_dati, {1, 1, 2, 10, QStringLiteral("riga 1")}, 2, 21));
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceProdotto FROM MAGAZZINO WHERE Seriemag = 1")).toInt(), 21);
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    EXPECT_EQ(linesWithoutArticle(), 0);

    try {
        // No line has the key 404. Unlike a refused code, this throws, so a caller has to handle
        // both the false and the exception; here too the transaction must be closed afterwards.
        shell::AttribuisciMovimento(*m_dati, {404, 1, 2, 10, QString()}, 2, 21);
        FAIL() << "a missing line is an error";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Errore durante la registrazione. Operazione annullata."));
    }
    EXPECT_FALSE(m_dati->Database2->InTransaction());
}

// Two workstations on the server with the list of lines without an article read: the line one
// gave to an article, or changed, keeps what it has when the other, list not read again, gives it
// to another article; the refusal names it.
TEST(MovimentiPostazioni, ALineGivenOrChangedElsewhereSinceTheListIsRefused)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("movimenti.fdb"), CompanySchemaScripts());
    // This connection plays the other workstation: it prepares each case, changes the line behind
    // the back of `dati`, and reads the outcome.
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    altra.ExecSQL(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, DOCUMENTO, NUMDOC) VALUES (1, 'FT', 5)"));
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    // Declared after `dati`, so it runs first on the way out, also when an ASSERT returns early:
    // the global pointer is cleared before the object it points to is destroyed.
    const auto via = qScopeGuard([] { Dati = nullptr; });
    // Drops the server part of "server:path" and passes the path. Without a colon indexOf gives
    // -1, and the whole name is passed.
    test::ApriPostazioneSuServer(dati, alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1));
    struct Caso {
        const char *nome;
        const char *altrove;
        const char *dopo; // CODICEARTICOLO/CONFEZIONE as the other workstation left them
    } casi[] = {
        {"given to an article", "UPDATE MAGAZZINO SET CODICEARTICOLO = 7, CODICEPRODOTTO = 70", "7/2"},
        {"quantity changed", "UPDATE MAGAZZINO SET CONFEZIONE = 3", "0/3"},
        {"deleted", "DELETE FROM MAGAZZINO", ""},
    };
    for (const Caso &c : casi) {
        // Each case starts from a single line. The statements in `altrove` have no WHERE clause
        // and count on that.
        altra.ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO"));
        altra.ExecSQL(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, COLLI, CONFEZIONE, "
            "COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, UNITARIOIE, RIGOLIBERO) VALUES (5, 1, 0, 0, 1, 2, 0, "
            "0, "
            "'S', 10, 'Calce sfusa')"));
        db::Query lista(dati.Database2);
        lista.SetSQL(shell::MovimentiSenzaArticoloSql(false));
        lista.Open();
        ASSERT_EQ(lista.RecordCount(), 1) << c.nome;
        // Keeps the line as the list read it, article 0 and quantity 2, before the other
        // workstation changes it. The attribution compares against this copy, so reading it after
        // the change would hide the conflict.
        const shell::MovimentoElencato letto = shell::MovimentoInLista(lista);
        altra.ExecSQL(QString::fromUtf8(c.altrove));
        try {
            shell::AttribuisciMovimento(dati, letto, 9, 90);
            // ADD_FAILURE goes on where FAIL would leave the test, so the stored line is still
            // checked and the other cases still run.
            ADD_FAILURE() << c.nome << ": attributed over the other workstation";
        } catch (const db::Error &e) {
            // An empty `dopo` stands for the deleted line, which gets the general error; a line
            // that is still there but differs gets the message that names it and asks for the list
            // to be read again.
            EXPECT_EQ(e.Message(),
                      QString::fromUtf8(c.dopo).isEmpty()
                          ? QStringLiteral("Errore durante la registrazione. Operazione annullata.")
                          : QStringLiteral("Il movimento \"Calce sfusa\" è stato attribuito o "
                                           "cambiato da un'altra postazione: aggiornare la lista."))
                << c.nome;
        }
        // Article and quantity in one text, such as "7/2". The cast drops the decimals of the
        // quantity, and a deleted line gives no value, which reads as the empty text of its case.
        EXPECT_EQ(altra
                      .SelectValue(
                          QStringLiteral("SELECT CODICEARTICOLO || '/' || CAST(CONFEZIONE AS INTEGER) FROM "
                                         "MAGAZZINO"))
                      .toString(),
                  QString::fromUtf8(c.dopo))
            << c.nome;
        EXPECT_FALSE(dati.Database2->InTransaction()) << c.nome;
    }
}

// --- Local clean-up ---------------------------------------------------------------------------

TEST(LocalCleanupNames, RunNumbersUnderAPrefix)
{
    struct Case {
        const char *table;
        const char *prefix;
        int number;
    };
    // A number counts when the name starts with the prefix, in either case, and the rest is all
    // digits, apart from a ".DB" ending. "SCAD12" under "SCA" leaves "D12" and gives 0, as does
    // "Pres4x" with its trailing letter. 0 means no run copy, so "Mov0" is not taken for one.
    for (const Case &c : {Case{"SCAD12", "SCAD", 12}, Case{"SCAD12", "SCA", 0}, Case{"INT", "INT", 0},
                          Case{"Int7", "INT", 7}, Case{"Mov0", "MOV", 0}, Case{"DocInt", "INT", 0},
                          Case{"TOT3.DB", "TOT", 3}, Case{"Pres4x", "PRES", 0}})
        EXPECT_EQ(shell::NumeroTemporaneo(QLatin1String(c.table), QLatin1String(c.prefix)), c.number)
            << c.table << " " << c.prefix;
}

TEST_F(MaintenanceTest, CleanupDropsRunTablesButNotTemplatesNorTablesInUse)
{
    db::Database &local = *m_dati->Database3;
    // The names are quoted to keep their mixed case. SCAD12 and Int5 are run copies and go; INT
    // has no number, Preferiti2x does not end in one, and Mov9 is saved by the callback.
    for (const char *name : {"SCAD12", "INT", "Int5", "Mov9", "Preferiti2x"})
        local.ExecSQL(QStringLiteral("CREATE TABLE \"%1\" (a INTEGER)").arg(QLatin1String(name)));
    // The callback answers true for a table still in use, which keeps it although its name is that
    // of a run copy. The result counts the tables dropped.
    const int dropped = shell::PuliziaLocale(local, [](const QString &name) { return name == "Mov9"; });
    EXPECT_EQ(dropped, 2);
    EXPECT_FALSE(local.TableExists(QStringLiteral("SCAD12")));
    EXPECT_FALSE(local.TableExists(QStringLiteral("Int5")));
    EXPECT_TRUE(local.TableExists(QStringLiteral("INT")));
    EXPECT_TRUE(local.TableExists(QStringLiteral("Mov9"))) << "a live copy stays";
    EXPECT_TRUE(local.TableExists(QStringLiteral("Preferiti")));
}

} // namespace
