// Server procedures and stock triggers of a new company: every procedure answers, and the
// contracts the program relies on (stock, orders, credit, purchase and sale history, codes).

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Calls the stored procedures of a company database by plain SQL and compares their answers with
// figures worked out by hand. SetUp creates the company with two currencies, a counter row and
// four kinds of movement; the tests then add documents, journal lines and, through Movement, stock
// lines whose triggers keep the stock up to date. Main sends inputs by position to Call, which
// returns one output row as a list, and Stock reads a single deposit that way. Documents and their
// lines are tied by SERIEPRIMA, and some tests leave the document out on purpose. The last test
// uses three connections to the same company to see what each one's open transaction does to the
// others.
QVariant NullDate()
{
    // A null that still carries the date type, unlike a plain QVariant(), so it is bound as a
    // missing date.
    return QVariant(QMetaType::fromType<QDate>());
}

// The output row of a procedure: EXECUTE for executable ones, the first row of a SELECT for
// selectable ones.
QVariantList Call(db::Database &database, const QString &procedure, const QVariantList &inputs,
                  bool selectable = false)
{
    QStringList marks;
    for (int i = 0; i < inputs.size(); ++i)
        marks << QStringLiteral("?");
    // A procedure without inputs is called with no parentheses at all: CAMBIOAZIENDA stays a bare
    // name, while GIADEP with two inputs becomes "GIADEP(?, ?)".
    const QString arguments =
        marks.isEmpty() ? QString() : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery query =
        database.Run((selectable ? QStringLiteral("SELECT * FROM ") : QStringLiteral("EXECUTE PROCEDURE ")) +
                         procedure + arguments,
                     inputs);
    // Stays empty when the procedure gives no row. Callers that read value(0) then get an invalid
    // variant, which converts to 0, so a test that must tell "no row" from zero has to look at the
    // list itself.
    QVariantList row;
    // The driver must not be asked for a row of a procedure that returns nothing.
    if (query.record().count() > 0 && query.next())
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
    return row;
}

class ProcedureTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        Exec(QStringLiteral(
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)"));
        // The rate multiplies a dollar amount to give euro: 40 USD count as 20 EUR. The expected
        // values of the purchase, credit and balance tests rest on this 0.5.
        Exec(QStringLiteral(
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('USD', 'Dollaro', 0.5, 2)"));
        // The counters live in this one row. Those not named here start out null, which the
        // counter test relies on.
        Exec(QStringLiteral("INSERT INTO PUNTATORI (DIVISA, ARTICOLI) VALUES ('EUR', 0)"));
        // MOLTIPLICATORE is the sign a movement has on its own deposit: purchases add, sales and
        // transfers take away, orders leave the stock alone.
        for (const char *row : {"('ACQ', 'Acquisto', 1)", "('VEN', 'Vendita', -1)",
                                "('TRA', 'Trasferimento', -1)", "('ORD', 'Ordine', 0)"})
            Exec(QStringLiteral("INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ") +
                 QLatin1String(row));
    }

    void Exec(const QString &sql, const QVariantList &params = {})
    {
        m_company.varnetica->ExecSQL(sql, params);
    }
    QVariantList Main(const QString &procedure, const QVariantList &inputs, bool selectable = false)
    {
        // Outputs come back in the order the procedure declares them, and the tests pick them by
        // index. Adding or moving an output parameter therefore shifts the indexes used below.
        return Call(*m_company.varnetica, procedure, inputs, selectable);
    }
    double Stock(int article, int deposit)
    {
        return Main(QStringLiteral("GIADEP"), {article, deposit}).value(0).toDouble();
    }

    // A movement line of article 1.
    void Movement(int seriemag, int serieprima, const char *causale, int deposito, int colli,
                  double confezione, int colliOmaggio = 0, double confezioneOmaggio = 0,
                  const char *calcola = "S", int corrispondente = 0)
    {
        // The quantity moved is COLLI x CONFEZIONE plus the free COLLIOMAGGIO x CONFEZIONEOMAGGIO:
        // 2, 3, 1, 2 makes 6 + 2 = 8 pieces. CALCOLA 'N' keeps the line out of the stock, and
        // CORRISPONDENTE names the deposit that receives a transfer, 0 when there is none.
        Exec(QStringLiteral(
                 "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                 "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, CORRISPONDENTE) "
                 "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {seriemag, serieprima, QLatin1String(causale), deposito, colli, confezione, colliOmaggio,
              confezioneOmaggio, QLatin1String(calcola), corrispondente});
    }

    test::Company m_company;
};

TEST_F(ProcedureTest, EveryProcedureAnswers)
{
    // PROGRESSIVO is asked below for the SerieA number of type FAT, so that row is put in place
    // first.
    Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('FAT', 1)"));
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char *name;
        QVariantList inputs;
    };
    // The inputs need only fit each procedure's parameters in number, order and type, because the
    // results are not looked at. The cases run one after another on the same database, so a later
    // one meets whatever the earlier ones left behind.
    const QList<Case> company{
        {"PUNTATORE", {QStringLiteral("articoli")}},
        {"PROGRESSIVO", {QStringLiteral("FAT"), QStringLiteral("SerieA"), QStringLiteral("W")}},
        {"PRENDIPUNTATORI", {1, 2, 0, 1, 0}},
        {"AGGIUNGIGIACENZA", {1, 1, 5.0}},
        {"QUANTITAMOVIMENTO", {QStringLiteral("ACQ"), 1, 1.0, 0, 0.0, QStringLiteral("S")}},
        {"MUOVIGIACENZA", {1, 1, 0, QStringLiteral("ACQ"), 1, 1.0, 0, 0.0, QStringLiteral("S"), 1, 0}},
        {"GIACENZA", {1}},
        {"GIADEP", {1, 1}},
        {"CALCLIS", {1}},
        {"CAMBIOAZIENDA", {}},
        {"ORDINATO", {1}},
        {"VALOREORDINE", {1}},
        {"CREDITI", {1, 1, QStringLiteral("A")}},
        {"ACQUISTI", {1, 5.0, NullDate()}},
        {"VENDIULTIMO", {1, 1}},
        {"CODICEBARRE", {1, QStringLiteral("EAN")}},
        {"AGGIUNGICODICE", {QStringLiteral("F-1"), 1, 1, 1.0, 1, QStringLiteral("EUR")}},
        {"NUOVOREPARTO", {QStringLiteral("R1"), QStringLiteral("Reparto"), QString(), QString(), 1}},
        {"EANESISTE", {QStringLiteral("8001234567890"), 0}},
        {"CORREGGIMEMO", {1}},
        {"COMPATTA", {now}},
        {"PREZZOGRUPPO", {1}},
        {"ELIMINAPROTOCOLLO", {1}},
        {"UNISCI", {1, 2}},
        {"SCHEDA", {1, 1}},
        {"SALDOCONTO", {1, 1, now}},
        {"SALDOLIBRI", {1}},
        {"UNISCISOGGETTI", {1, 2, QStringLiteral("Clienti"), 0}},
        {"MODLISTVEN",
         {1, 10.0, 12.2, now, QStringLiteral("nota"), 1, QStringLiteral("S"), QStringLiteral("EUR"), 0, 0.0}},
        {"TRASFERISCI", {1, 1, 2}},
        {"UNIFICA", {1, 1, 2, 2}},
        {"TROVALISTINO", {1, 1, QDate::currentDate()}},
        {"TROVAPREZZO", {1, 1, 2, QDate::currentDate()}},
        {"ANNOMOV", {1}},
        {"SETTACQ", {1}},
        {"GIADEPSTO", {1, 1, now}},
        {"MODLISTACQ",
         {1, 1, 10.0, 12.2, now, QStringLiteral("EUR"), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0,
          QStringLiteral("<Standard>")}},
        {"GIALIS", {1}},
        {"STORIAARTICOLO", {QStringLiteral("Clienti"), QStringLiteral("Vendita"), 1, 1}},
        {"RICCLIART", {QStringLiteral("Vendita"), 1, 1}},
        {"RICFORART", {QStringLiteral("Acquisto"), 1, 1}},
        {"SALDI", {QDate::currentDate()}},
        {"AGGIUNGISTORICO", {1, 1, 5.0}},
        {"MAGMOV", {1}},
        {"ELIMINAMAGAZZINO", {1}},
        {"ELIMINAREGISTRO", {1}},
        {"AGGIORNAMENTI", {now}},
        {"MANUTENZIONE", {now}},
        {"MODIFICART", {now}},
        {"SOSPESI", {1}},
        {"MESEPROVV", {1}},
        {"MOVIMENTATO", {QDate::currentDate(), QDate::currentDate()}},
        {"VARACQ", {1}},
        {"IMPEGNATO", {1}},
        {"ESTRAIMOV", {1}},
        {"SETTMOV", {1}},
        {"MESEMOV", {1}},
        {"DOCACQ", {1}},
        {"MOVACQ", {1}},
        {"MOVVEN", {1}},
        {"GIACENZASTORICA", {1, now}},
        {"TAGLIADETTAGLIO", {1, 1}},
        {"ELIMINASCHEDA", {2026, 1, 1}},
        {"CONTROLLADETTAGLIO", {1}},
        {"TAGLIAORDINE", {1, 1}},
        {"SETTACQF", {1, 1}},
        {"NUMEROACQUISTI", {1}},
        {"VENDITEPER", {QDate::currentDate(), QDate::currentDate()}},
        {"VENDITE", {QStringLiteral("Clienti"), 1}},
        {"REGISTROVARIAZIONI",
         {QVariant(),
          QStringLiteral("N"),
          now,
          QStringLiteral("09:00:00"),
          QStringLiteral("8001234567890"),
          QStringLiteral("EAN"),
          1,
          1,
          QStringLiteral("I"),
          0,
          1,
          QString(),
          QStringLiteral("Vite"),
          1.5,
          QStringLiteral("PZ"),
          QString(),
          QStringLiteral("EUR"),
          22,
          1,
          QStringLiteral("NO")}},
        {"TRASMESSO", {QStringLiteral("09:00:00"), now, QStringLiteral("EAN")}},
        {"PULISCIMANUT", {now, QStringLiteral("09:00:00"), QStringLiteral("EAN")}},
        {"TRASMETTI", {1, 1}},
        {"MAGAGG", {1, 2, 5.0}},
        {"AZZERAPOS", {1, now}},
        {"ELIMINALISTINI", {1}},
        {"ELIARTORD", {QStringLiteral("ORF"), 1}},
        {"PREZZOLISTINO", {1}},
    };
    QSet<QString> called;
    for (const Case &c : company) {
        // Names listed here are read with SELECT, the rest run with EXECUTE PROCEDURE. A new
        // procedure that returns rows needs an entry here as well as a case above.
        static const QSet<QString> selectables = {
            QStringLiteral("CALCLIS"),      QStringLiteral("SCHEDA"),         QStringLiteral("TROVALISTINO"),
            QStringLiteral("TROVAPREZZO"),  QStringLiteral("ANNOMOV"),        QStringLiteral("SETTACQ"),
            QStringLiteral("GIALIS"),       QStringLiteral("STORIAARTICOLO"), QStringLiteral("RICCLIART"),
            QStringLiteral("RICFORART"),    QStringLiteral("SALDI"),          QStringLiteral("AGGIORNAMENTI"),
            QStringLiteral("MANUTENZIONE"), QStringLiteral("MODIFICART"),     QStringLiteral("MOVIMENTATO"),
            QStringLiteral("VARACQ"),       QStringLiteral("ESTRAIMOV"),      QStringLiteral("SETTMOV"),
            QStringLiteral("MESEMOV"),      QStringLiteral("DOCACQ"),         QStringLiteral("MOVACQ"),
            QStringLiteral("MOVVEN"),       QStringLiteral("SOSPESI"),        QStringLiteral("MESEPROVV"),
            QStringLiteral("SETTACQF"),     QStringLiteral("NUMEROACQUISTI"), QStringLiteral("VENDITEPER"),
            QStringLiteral("VENDITE"),      QStringLiteral("TRASMETTI")};
        const bool selectable = selectables.contains(QLatin1String(c.name));
        EXPECT_NO_THROW(Main(QLatin1String(c.name), c.inputs, selectable)) << c.name;
        // Recorded even when the call has thrown, since the expectation does not end the test. A
        // failing procedure is thus reported once, and not a second time as one without a case.
        called.insert(QLatin1String(c.name));
    }
    QSet<QString> defined;
    // Firebird pads the names in its system tables with blanks, so they are trimmed before being
    // compared. A null system flag is taken as 0, that is, as a user procedure.
    QSqlQuery names = m_company.varnetica->Run(QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (names.next())
        defined.insert(names.value(0).toString());
    // Comparing the two sets works both ways: it catches a procedure added to the schema without a
    // case, and a case whose procedure is no longer there.
    EXPECT_EQ(defined, called) << "every procedure of the company schema has a case here";

    db::Database support(QStringLiteral("Supporto"));
    db::EnsureDatabase(support, SupportSchemaScripts());
    // COMPATTA exists here too, but takes a second input. The support database gets these two
    // calls and no comparison with its list of procedures.
    EXPECT_NO_THROW(Call(support, QStringLiteral("COMPATTA"), {now, QStringLiteral("V1")}));
    EXPECT_NO_THROW(
        Call(support, QStringLiteral("DESCRIZIONESUPPORTO"), {QStringLiteral("P1"), QStringLiteral("V1")}));
}

TEST_F(ProcedureTest, StockFollowsMovementLinesByArticleAndDeposit)
{
    Movement(1, 1, "ACQ", 1, 10, 1);              // +10 in deposit 1
    Movement(2, 2, "ACQ", 2, 2, 3, 1, 2);         // +6 and 2 free in deposit 2
    Movement(3, 3, "VEN", 1, 3, 1);               // -3 in deposit 1
    Movement(4, 3, "VEN", 1, 1, 1, 0, 0, "N");    // does not count
    Movement(5, 3, "TRA", 2, 1, 1, 0, 0, "S", 1); // one piece from deposit 2 to deposit 1
    struct Case {
        int deposit;
        double stock;
    };
    // Deposit 1 holds 10 - 3 + 1 = 8, the last piece coming from the transfer. Deposit 2 holds 6 +
    // 2 - 1 = 7. Deposit 3 has never been touched and answers 0.
    for (const Case &c : {Case{1, 8}, Case{2, 7}, Case{3, 0}})
        EXPECT_EQ(Stock(1, c.deposit), c.stock) << c.deposit;
    // Without a deposit the answer is the sum over all of them, 8 + 7. The transfer cancels itself
    // out in that total.
    EXPECT_EQ(Main(QStringLiteral("GIACENZA"), {1}).value(0).toDouble(), 15);
    EXPECT_EQ(Main(QStringLiteral("GIACENZA"), {2}).value(0).toDouble(), 0);

    // Deleting a line undoes its effect. The sale gives 3 back to deposit 1, and the transfer is
    // reversed at both ends: 8 + 3 - 1 = 10 and 7 + 1 = 8.
    Exec(QStringLiteral("DELETE FROM MAGAZZINO WHERE SERIEMAG IN (3, 5)"));
    EXPECT_EQ(Stock(1, 1), 10);
    EXPECT_EQ(Stock(1, 2), 8);
    // An update must take out the old quantity and put in the new one. If it merely added the new
    // quantity, the stock would be 14 rather than 4.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COLLI = 4 WHERE SERIEMAG = 1"));
    EXPECT_EQ(Stock(1, 1), 4);
}

TEST_F(ProcedureTest, TransactionBypassLeavesStockUntouched)
{
    Movement(1, 1, "ACQ", 1, 10, 1);
    db::Database &main = *m_company.varnetica;
    main.StartTransaction();
    // The switch is a variable of the current transaction, so it must be set after
    // StartTransaction, on the same connection as the movements and before them. The stock
    // triggers then leave the stored quantity alone until the commit.
    main.SelectValue(
        QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1') "
                       "FROM RDB$DATABASE"));
    Movement(2, 2, "ACQ", 1, 5, 1);
    Exec(QStringLiteral("DELETE FROM MAGAZZINO WHERE SERIEMAG = 1"));
    main.Commit();
    EXPECT_EQ(Stock(1, 1), 10);
    // CALCLIS works the stock out again from the movement lines, where only the purchase of 5 in
    // deposit 1 is left, while the stored figure is still 10. The call reports the difference
    // without correcting it, as the next step depends on.
    EXPECT_EQ(Main(QStringLiteral("CALCLIS"), {1}, true), (QVariantList{1, 5.0})) << "the movements say 5";

    // The bypass ended with its transaction.
    Exec(QStringLiteral("DELETE FROM MAGAZZINO WHERE SERIEMAG = 2"));
    // The trigger takes the deleted 5 from the stored 10. The result is 5 although no movement is
    // left, which shows that the stock is carried forward by differences and not recounted.
    EXPECT_EQ(Stock(1, 1), 5);
}

TEST_F(ProcedureTest, OrdersCreditPurchasesAndLastSale)
{
    struct Document {
        int serieprima;
        const char *tipodoc, *soggetto;
        int codice;
        QDate data;
        QVariant inoltrato;
    };
    // The dates decide which purchase is the latest, and the codes 7 and 8 tell the suppliers
    // apart in the results. The 'D' in the last document marks the order as cancelled.
    for (const Document &d : {Document{1, "Fattura", "Fornitori", 7, {2024, 1, 10}, {}},
                              Document{2, "Fattura", "Fornitori", 8, {2024, 2, 10}, {}},
                              Document{3, "Fattura", "Clienti", 5, {2024, 3, 1}, {}},
                              Document{4, "Ordine", "Fornitori", 7, {2024, 3, 5}, {}},
                              Document{5, "Ordine", "Fornitori", 7, {2024, 3, 6}, QStringLiteral("D")}})
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, TIPODOC, SOGGETTO, CODICE, DATADOC, INOLTRATO) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {d.serieprima, QLatin1String(d.tipodoc), QLatin1String(d.soggetto), d.codice,
              QDateTime(d.data, QTime(0, 0)), d.inoltrato});
    Movement(1, 1, "ACQ", 1, 10, 1);
    Movement(2, 2, "ACQ", 1, 2, 3, 1, 2);
    Movement(3, 3, "VEN", 1, 3, 1);
    // Order lines carry CALCOLA 'N', yet they must still be counted as ordered: 4 x 2 = 8 pieces,
    // with the 100 of the cancelled order left aside.
    Movement(4, 4, "ORD", 1, 4, 2, 0, 0, "N");
    Movement(5, 5, "ORD", 1, 100, 1, 0, 0, "N");
    // Movement takes no prices, so they are filled in afterwards. The quantities stay as they
    // were.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET UNITARIOIE = 2, DIVISA = 'EUR' WHERE SERIEMAG = 1"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET UNITARIOIE = 4, SC1 = 10, DIVISA = 'USD' WHERE SERIEMAG = 2"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET UNITARIOIE = 5, PROVV = 2, DIVISA = 'EUR' WHERE SERIEMAG = 3"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET UNITARIOIE = 3, DIVISA = 'EUR' WHERE SERIEMAG = 4"));

    EXPECT_EQ(Main(QStringLiteral("ORDINATO"), {1}).value(0).toDouble(), 8)
        << "the cancelled order is left out";
    // The 8 pieces ordered at a price of 3 make 24.
    EXPECT_EQ(Main(QStringLiteral("VALOREORDINE"), {4}).value(0).toDouble(), 24);

    // The February purchase: 8 pieces (2 free) worth 2 x 3 x 4 USD less 10% = 21.6 USD = 10.8 EUR.
    const QVariantList all = Main(QStringLiteral("ACQUISTI"), {1, 12.0, NullDate()});
    ASSERT_EQ(all.size(), 6);
    EXPECT_DOUBLE_EQ(all.at(0).toDouble(), 10.8 + 4 * 2.0) << "LIFO: 8 of February, then 4 of January";
    // The unit cost is spread over the free pieces too: 10.8 EUR over 8 pieces is 1.35, where the
    // 6 charged pieces alone would give 1.80.
    EXPECT_DOUBLE_EQ(all.at(1).toDouble(), 1.35);
    EXPECT_EQ(all.at(2).toDate(), QDate(2024, 2, 10));
    // The two eights are different things: first the supplier's code, then the pieces of the
    // latest purchase. The final 12 is the quantity that could be valued.
    EXPECT_EQ(all.at(3).toInt(), 8);
    EXPECT_EQ(all.at(4).toDouble(), 8);
    EXPECT_EQ(all.at(5).toDouble(), 12);
    // A date limit hides the February purchase. Twelve pieces are asked for but only 10 had been
    // bought by then, so the value is 10 x 2 = 20 and the last output says 10, not 12.
    const QVariantList january = Main(QStringLiteral("ACQUISTI"), {1, 12.0, QDate(2024, 1, 31)});
    EXPECT_EQ(january, (QVariantList{20.0, 2.0, QDate(2024, 1, 10), 7, 10.0, 10.0}));

    const QVariantList sale = Main(QStringLiteral("VENDIULTIMO"), {1, 5});
    EXPECT_EQ(sale.at(0).toInt(), 3);
    EXPECT_EQ(sale.at(4).toDouble(), 5);
    EXPECT_EQ(sale.at(12).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(sale.at(13).toDouble(), 2);
    // A customer who never bought the article still gets a row, with 0 in its first output. The
    // at(0) here needs that row to exist.
    EXPECT_EQ(Main(QStringLiteral("VENDIULTIMO"), {1, 6}).at(0).toInt(), 0);

    // Registration 50 is in dollars, while 51, used by the second journal line, has no header at
    // all. Its due date can then be converted only at a rate of 1.
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (50, 'USD')"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO) VALUES (20, "
                        "50, 1, 5, 'A')"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO) VALUES (21, "
                        "51, 1, 6, 'A')"));
    for (const char *row : {"(1, 20, 50, 30)", "(2, 20, 50, 20)", "(3, 21, 51, 99)"})
        Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, RATA) VALUES ") +
             QLatin1String(row));
    struct Credit {
        int sub;
        const char *segno;
        double credit;
    };
    // Account 5 has (30 + 20) x 0.5 = 25 on the credit side. Asking for the debit side gives 0,
    // because the sign must match that of the journal line. Account 6 keeps its 99 unconverted.
    for (const Credit &c : {Credit{5, "A", 25}, Credit{5, "D", 0}, Credit{6, "A", 99}})
        EXPECT_EQ(Main(QStringLiteral("CREDITI"), {1, c.sub, QLatin1String(c.segno)}).value(0).toDouble(),
                  c.credit)
            << c.sub << c.segno;
}

// The document form's side panel: stock per deposit and one subject's history of an article.
TEST_F(ProcedureTest, StockPerDepositAndSubjectHistory)
{
    Exec(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')"));
    Exec(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, PDV) VALUES (2, 'Negozio', 'PDV2')"));
    // Code 5 is used for a customer and for a supplier, so a history that looked at the code
    // without the kind of subject would mix the two.
    for (const char *row :
         {"(1, 'Fattura', 'Clienti', 5, '2024-01-10')", "(2, 'Fattura', 'Clienti', 5, '2024-03-01')",
          "(3, 'Fattura', 'Clienti', 6, '2024-04-01')", "(4, 'Fattura', 'Fornitori', 5, '2024-02-01')",
          "(5, 'Preventivo', 'Clienti', 5, '2024-05-01')"})
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, TIPODOC, SOGGETTO, CODICE, DATADOC) VALUES ") +
             QLatin1String(row));
    Movement(1, 1, "VEN", 2, 2, 3);
    Movement(2, 2, "VEN", 2, 1, 4, 1, 2);
    Movement(3, 3, "VEN", 2, 5, 1);
    Movement(4, 4, "ACQ", 1, 20, 1);
    Movement(5, 5, "VEN", 2, 9, 1, 0, 0, "N");
    Exec(QStringLiteral(
        "UPDATE MAGAZZINO SET UNITARIOIE = 12.5, UNITARIOIC = 15.25, SC1 = 10, DIVISA = 'USD', "
        "VALOREOMAGGIOIE = 1 WHERE SERIEMAG = 2"));

    QSqlQuery stock = m_company.varnetica->Run(QStringLiteral("SELECT RIF, GIA FROM GIALIS(?)"), {1});
    QList<QPair<int, double>> rows;
    while (stock.next())
        rows.append({stock.value(0).toInt(), stock.value(1).toDouble()});
    EXPECT_EQ(rows, (QList<QPair<int, double>>{{1, 20}, {2, -6 - 6 - 5}})) << "per deposit, in deposit order";
    // Checked on the list rather than on a number: an article without movements must give no row,
    // not a row with 0.
    EXPECT_TRUE(Main(QStringLiteral("GIALIS"), {2}, true).isEmpty()) << "an article never moved";

    const auto history = [this](const char *procedure, const char *causale, int subject,
                                const QString &rows) {
        // The last argument is appended to the SELECT as it stands, which lets a test ask for
        // "rows 1". Columns are fetched by name, so the order of the outputs does not matter here.
        QSqlQuery query = m_company.varnetica->Run(
            QStringLiteral("select * from ") + QLatin1String(procedure) + QStringLiteral("(?, ?, ?) ") + rows,
            {QLatin1String(causale), 1, subject});
        QList<QVariantList> out;
        while (query.next())
            out.append({query.value(QStringLiteral("DATADOC")).toDate(),
                        query.value(QStringLiteral("QUANTITA")), query.value(QStringLiteral("OMAGGIO")),
                        query.value(QStringLiteral("VALOREIE")),
                        query.value(QStringLiteral("PUNTOVENDITA"))});
        return out;
    };
    // Customer 5's sales, newest first: the quote does not count, the supplier 5 is another subject.
    const QList<QVariantList> sales = history("RICCLIART", "Vendita", 5, QString());
    ASSERT_EQ(sales.size(), 2);
    // The quantity has the sign of the movement and includes the free pieces: -(1 x 4 + 1 x 2) =
    // -6, with the 2 free ones also given separately as a positive number. The price is the one on
    // the line, before its 10% discount.
    EXPECT_EQ(sales.at(0), (QVariantList{QDate(2024, 3, 1), -6.0, 2.0, 12.5, QStringLiteral("PDV2")}));
    EXPECT_EQ(sales.at(1).at(0).toDate(), QDate(2024, 1, 10));
    EXPECT_EQ(history("RICCLIART", "Vendita", 5, QStringLiteral("rows 1")).size(), 1);
    EXPECT_TRUE(history("RICCLIART", "Acquisto", 5, QString()).isEmpty()) << "another kind of causale";
    const QList<QVariantList> purchases = history("RICFORART", "Acquisto", 5, QString());
    ASSERT_EQ(purchases.size(), 1);
    EXPECT_EQ(purchases.at(0).at(1).toDouble(), 20.0) << "a load comes back positive";
    EXPECT_TRUE(purchases.at(0).at(4).isNull()) << "a deposit of no point of sale";

    // History is newest first, so the row read here is the sale of March, the one line that was
    // given prices, a discount and a currency.
    QSqlQuery full = m_company.varnetica->Run(QStringLiteral("select * from riccliart('Vendita', 1, 5)"));
    ASSERT_TRUE(full.next());
    EXPECT_EQ(full.value(QStringLiteral("DIVISA")).toString(), QStringLiteral("USD"))
        << "values in the line's currency";
    EXPECT_EQ(full.value(QStringLiteral("VALOREIC")).toDouble(), 15.25);
    EXPECT_EQ(full.value(QStringLiteral("SC1")).toDouble(), 10);
    EXPECT_EQ(full.value(QStringLiteral("VALOREOMAGGIOIE")).toDouble(), 1);
}

TEST_F(ProcedureTest, BarcodeOfAKind)
{
    struct Row {
        int codAlt;
        const char *idFor, *tipo, *eliminato;
    };
    // The first EAN is marked as deleted, so the lookup has to pass over it and return 8002. The
    // PLU row exists but its code is empty.
    for (const Row &r : {Row{1, "STD-1", "<Standard>", "N"}, Row{2, "8001", "EAN", "S"},
                         Row{3, "8002", "EAN", "N"}, Row{4, "", "PLU", "N"}})
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, ELIMINATO) VALUES "
                            "(?, 1, ?, ?, ?)"),
             {r.codAlt, QLatin1String(r.idFor), QLatin1String(r.tipo), QLatin1String(r.eliminato)});
    struct Case {
        int article;
        const char *tipo, *code;
    };
    for (const Case &c : {Case{1, "EAN", "8002"}, Case{1, "<Standard>", "STD-1"}, Case{1, "PLU", ""},
                          Case{1, "Gruppo", ""}, Case{2, "EAN", ""}}) {
        const QVariant code =
            Main(QStringLiteral("CODICEBARRE"), {c.article, QLatin1String(c.tipo)}).value(0);
        // "Nothing found" must arrive as an empty text, not as null. That holds for the empty PLU
        // code, for a kind the article lacks and for an article without codes.
        EXPECT_FALSE(code.isNull()) << c.tipo;
        EXPECT_EQ(code.toString(), QLatin1String(c.code)) << c.article << c.tipo;
    }
}

TEST_F(ProcedureTest, AccountBalanceBeforeADateInCompanyCurrency)
{
    struct Registration {
        int protocollo;
        QDate data;
        const char *divisa;
    };
    // Currency XXX has no row in DIVISE, which puts the fallback rate to the test.
    for (const Registration &r :
         {Registration{1, {2024, 1, 10}, "EUR"}, Registration{2, {2024, 2, 10}, "USD"},
          Registration{3, {2024, 3, 10}, "EUR"}, Registration{4, {2024, 2, 1}, "XXX"}})
        Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (?, ?, ?)"),
             {r.protocollo, QDateTime(r.data, QTime(0, 0)), QLatin1String(r.divisa)});
    struct Line {
        int serieprima, protocollo, mastro, conto;
        const char *segno;
        double importo;
    };
    // Credits add to the balance and debits lower it. The line of account 6 shares registration 1
    // and must not slip into account 5.
    for (const Line &l :
         {Line{1, 1, 10, 5, "A", 100}, Line{2, 1, 10, 5, "D", 30}, Line{3, 2, 10, 5, "D", 40},
          Line{4, 3, 10, 5, "A", 1000}, Line{5, 4, 10, 5, "A", 7}, Line{6, 1, 10, 6, "A", 55}})
        Exec(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {l.serieprima, l.protocollo, l.mastro, l.conto, QLatin1String(l.segno), l.importo});
    const auto balance = [&](int conto, QDate fine) {
        return Main(QStringLiteral("SALDOCONTO"), {10, conto, QDateTime(fine, QTime(0, 0))})
            .value(0)
            .toDouble();
    };
    // 100 - 30 in euro, 40 dollars at 0.5 as 20 euro, 7 of an unknown currency at rate 1.
    EXPECT_DOUBLE_EQ(balance(5, {2024, 3, 10}), 100 - 30 - 20 + 7) << "the date itself is left out";
    // One day later the registration of 10 March comes in: 57 + 1000. On 10 January the same rule
    // leaves out the first registration, and the balance is still 0.
    EXPECT_DOUBLE_EQ(balance(5, {2024, 3, 11}), 1057);
    EXPECT_DOUBLE_EQ(balance(5, {2024, 1, 10}), 0);
    EXPECT_DOUBLE_EQ(balance(7, {2030, 1, 1}), 0) << "no line, no balance";
}

TEST_F(ProcedureTest, CounterBlocksFollowTheSingleTakes)
{
    // Three starting points are covered: a counter in use at 41, one set to null, and two that
    // were never filled, SERIESCAD and SERIEPROVV.
    Exec(QStringLiteral("UPDATE PUNTATORI SET PROTOCOLLO = 41, SERIEPRIMA = NULL, SERIEMAG = 7"));
    const auto counters = [&] {
        QSqlQuery q = m_company.varnetica->Run(
            QStringLiteral("SELECT PROTOCOLLO, SERIEPRIMA, SERIEMAG, SERIESCAD, SERIEPROVV FROM PUNTATORI"));
        q.next();
        QVariantList row;
        for (int i = 0; i < 5; ++i)
            row << q.value(i);
        return row;
    };
    struct Case {
        QVariantList counts;
        QVariantList firsts; // null: nothing asked of that counter
        QVariantList after;  // null: the counter stayed empty
    };
    const QVariant none;
    // Each case starts from the counters the previous one left. Asking for 3 of an empty
    // SERIEPRIMA gives the block 1 to 3, so the first number is 1 and the counter becomes 3; the
    // next single take gets 4. A count of 0 or null returns null and does not move its counter.
    const QList<Case> cases{
        {{1, 3, 0, 2, 0}, {42, 1, none, 1, none}, {42, 3, 7, 2, none}},
        {{0, 1, 2, 0, 1}, {none, 4, 8, none, 1}, {42, 4, 9, 2, 1}},
        {{none, none, none, none, none}, {none, none, none, none, none}, {42, 4, 9, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counts.value(1).toInt());
        const QVariantList firsts = Main(QStringLiteral("PRENDIPUNTATORI"), c.counts);
        ASSERT_EQ(firsts.size(), 5);
        const QVariantList after = counters();
        for (int i = 0; i < 5; ++i) {
            // Null is compared on its own because toInt turns it into 0, which would hide the
            // difference between an empty counter and one that stands at zero.
            EXPECT_EQ(firsts[i].isNull(), c.firsts[i].isNull()) << i;
            EXPECT_EQ(firsts[i].toInt(), c.firsts[i].toInt()) << i;
            EXPECT_EQ(after[i].isNull(), c.after[i].isNull()) << i;
            EXPECT_EQ(after[i].toInt(), c.after[i].toInt()) << i;
        }
    }
    // A single take goes on after the block.
    EXPECT_EQ(Main(QStringLiteral("PUNTATORE"), {QStringLiteral("serieprima")}).value(0).toInt(), 5);
    // A negative count would move the counter back and hand out numbers already taken, so the
    // procedure has to raise an error.
    EXPECT_THROW(Main(QStringLiteral("PRENDIPUNTATORI"), {0, -1, 0, 0, 0}), db::Error);
    EXPECT_EQ(counters().value(1).toInt(), 5) << "a refused block changes nothing";
}

TEST_F(ProcedureTest, StockInADepositAtADateFromDatedDocuments)
{
    // The documents are timed at 9:30, while the tests ask for midnight of a day. A document of
    // the requested day must count all the same, so the procedure cannot simply compare the two
    // moments.
    for (const auto &[serieprima, data] : {std::pair{1, QDate(2024, 1, 10)}, std::pair{2, QDate(2024, 2, 10)},
                                           std::pair{3, QDate(2024, 3, 10)}})
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, DATADOC) VALUES (?, ?)"),
             {serieprima, QDateTime(data, QTime(9, 30))});
    Movement(1, 1, "ACQ", 1, 10, 1);              // January: +10 in deposit 1
    Movement(2, 2, "VEN", 1, 2, 2, 1, 1);         // February: -5 in deposit 1
    Movement(3, 2, "TRA", 1, 1, 3, 0, 0, "S", 2); // February: 3 from deposit 1 to deposit 2
    Movement(4, 3, "VEN", 1, 1, 1);               // March: -1
    Movement(5, 9, "ACQ", 1, 100, 1);             // no document: not dated
    Movement(6, 2, "ACQ", 1, 50, 1, 0, 0, "N");   // does not count
    struct Case {
        int deposit;
        QDate date;
        double stock;
    };
    // Up to 10 February deposit 1 has 10 - 5 - 3 = 2, the 5 being 2 x 2 sold and 1 free. Deposit 2
    // has the 3 transferred. In March one more is sold, leaving 1.
    for (const Case &c : {Case{1, {2023, 12, 31}, 0}, Case{1, {2024, 1, 10}, 10}, Case{1, {2024, 2, 10}, 2},
                          Case{2, {2024, 2, 10}, 3}, Case{1, {2024, 12, 31}, 1}, Case{3, {2024, 12, 31}, 0}})
        EXPECT_EQ(Main(QStringLiteral("GIADEPSTO"), {1, c.deposit, QDateTime(c.date, QTime(0, 0))})
                      .value(0)
                      .toDouble(),
                  c.stock)
            << c.deposit << c.date.toString().toStdString();
    EXPECT_EQ(Main(QStringLiteral("GIADEPSTO"), {1, 1, QVariant(QMetaType::fromType<QDateTime>())})
                  .value(0)
                  .toDouble(),
              1)
        << "no date: every dated document";
}

TEST_F(ProcedureTest, PurchaseConditionsGoToTheSuppliersRowsOfTheKind)
{
    struct Row {
        int codAlt, codFor;
        QVariant tipo;
        const char *eliminato;
        double lottoMin;
    };
    // Rows 1 and 2 are the ones to be updated. The others each differ in a single respect: row 3
    // in the kind of code, row 4 in the supplier, row 5 in being deleted.
    for (const Row &r :
         {Row{1, 7, QStringLiteral("<Standard>"), "N", 10}, Row{2, 7, QVariant(), "N", 0},
          Row{3, 7, QStringLiteral("Gruppo"), "N", 1}, Row{4, 8, QStringLiteral("<Standard>"), "N", 1},
          Row{5, 7, QStringLiteral("<Standard>"), "S", 1}})
        Exec(
            QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, TIPOCODICE, ELIMINATO, LOTTOMIN, "
                           "PREZZOIE, QNTOMAGGIO) VALUES (?, 1, ?, ?, ?, ?, 1, 3)"),
            {r.codAlt, r.codFor, r.tipo, QLatin1String(r.eliminato), r.lottoMin});
    const QDateTime data(QDate(2024, 5, 2), QTime(0, 0));
    // The order of the inputs is not that of the columns read below: the 5.0 after the currency is
    // SPESE, followed by the two discounts and the two money discounts. Then come 2 free pieces
    // and 20 charged ones.
    Main(QStringLiteral("MODLISTACQ"), {1, 7, 90.0, 109.8, data, QStringLiteral("EUR"), 5.0, 2.0, 1.0, 0.5,
                                        0.61, 2.0, 20.0, QStringLiteral("<Standard>")});
    QSqlQuery rows = m_company.varnetica->Run(
        QStringLiteral("SELECT COD_ALT, PREZZOIE, PREZZOIC, SCONTO1, SCONTO2, SPESE, SCONTOSOLDIIE, "
                       "SCONTOSOLDIIC, DIVISA, ULTVAR, QNTOMAGGIO FROM LISTFOR ORDER BY COD_ALT"));
    QMap<int, QVariantList> got;
    while (rows.next()) {
        QVariantList r;
        // Column 0 is the key of the map, so the stored lists are shifted by one: PREZZOIE is at 0
        // and QNTOMAGGIO at 9. The free quantity is kept out of the list comparison because it is
        // a calculated fraction that differs from row to row.
        for (int i = 1; i < 11; ++i)
            r << rows.value(i);
        got[rows.value(0).toInt()] = r;
    }
    const QVariantList updated{90.0, 109.8, 2.0, 1.0, 5.0, 0.5, 0.61, QStringLiteral("EUR"), data};
    EXPECT_EQ(got[1].mid(0, 9), updated);
    EXPECT_DOUBLE_EQ(got[1].at(9).toDouble(), 1) << "2 free on 20 is 1 on a minimum order of 10";
    EXPECT_EQ(got[2].mid(0, 9), updated) << "a code without kind is a supplier code";
    // With no minimum order the free quantity is worked out for a single piece: 2 / 20 = 0.1.
    EXPECT_DOUBLE_EQ(got[2].at(9).toDouble(), 0.1);
    for (int untouched : {3, 4, 5}) {
        EXPECT_DOUBLE_EQ(got[untouched].at(0).toDouble(), 1) << untouched;
        EXPECT_DOUBLE_EQ(got[untouched].at(9).toDouble(), 3) << untouched;
    }

    // The same supplier, now with kind Gruppo, reaches row 3. Free and charged quantities are both
    // 0, so there is no ratio to work out: the price changes to 80 and the free quantity remains
    // 3.
    Main(QStringLiteral("MODLISTACQ"), {1, 7, 80.0, 97.6, data, QStringLiteral("EUR"), 0.0, 0.0, 0.0, 0.0,
                                        0.0, 0.0, 0.0, QStringLiteral("Gruppo")});
    EXPECT_DOUBLE_EQ(
        m_company.varnetica->SelectValue(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 3"))
            .toDouble(),
        80);
    EXPECT_DOUBLE_EQ(
        m_company.varnetica->SelectValue(QStringLiteral("SELECT QNTOMAGGIO FROM LISTFOR WHERE COD_ALT = 3"))
            .toDouble(),
        3)
        << "no charged quantity keeps the free quantity";
}

TEST_F(ProcedureTest, PromotionWithoutEndRunsFromItsStart)
{
    // List 1 of article 1: the standing price 10 and a promotion at 8 (with VAT 12,20 and 9,76).
    const QDate oggi = QDate::currentDate();
    // The promotion started 30 days ago and its FINE is a null timestamp, which must be read as
    // "no end" and not as a failed comparison.
    Exec(QStringLiteral(
             "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE, PROMOZIONE) VALUES (1, ?, ?, 'Aperta')"),
         {QDateTime(oggi.addDays(-30), QTime(0, 0)), QVariant(QMetaType::fromType<QDateTime>())});
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC) "
                        "VALUES (1, 1, '', 0, 10, 12.2)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC) "
                        "VALUES (1, 1, '', 1, 8, 9.76)"));
    // Five years ahead the promotion still applies, while 31 days back falls one day before its
    // start and gets the standing price. The expected prices are those with VAT.
    struct Case {
        QDate data;
        double prezzo;
    } const cases[] = {{oggi, 9.76}, {oggi.addYears(5), 9.76}, {oggi.addDays(-31), 12.2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        const QVariantList listino = Main(QStringLiteral("TROVALISTINO"), {1, 1, c.data}, true);
        ASSERT_FALSE(listino.isEmpty());
        EXPECT_DOUBLE_EQ(listino.value(0).toDouble(), c.prezzo);
        const QVariantList prezzo = Main(QStringLiteral("TROVAPREZZO"), {1, 1, 2, c.data}, true);
        ASSERT_FALSE(prezzo.isEmpty());
        EXPECT_DOUBLE_EQ(prezzo.value(0).toDouble(), c.prezzo);
        // The second output says whether the price comes from a promotion, so it must change
        // together with the price.
        EXPECT_EQ(prezzo.value(1).toString(), c.prezzo == 9.76 ? QStringLiteral("SI") : QStringLiteral("NO"));
        EXPECT_TRUE(prezzo.value(3).isNull());
    }
}

} // namespace

// Workstations that keep the suppliers in memory read the sum of the change counts to know
// whether they changed: it must move when a change commits and only then, and writers of
// suppliers at the same time must not collide on the count.
TEST_F(ProcedureTest, SupplierChangesCountWhenTheyCommitWithoutCollidingWriters)
{
    // A separate connection, so the sum it reads shows what the other two have committed and not
    // their open changes.
    db::Database reader(QStringLiteral("Lettore"));
    reader.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    reader.Open();
    const auto sum = [&] {
        return reader.SelectValue(QStringLiteral("SELECT SUM(MODIFICHE) FROM VERSIONEFORNITORI"))
            .toLongLong();
    };
    Exec(QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'F1', 'Alfa')"));
    // The supplier just inserted has already been counted, so the later expectations are written
    // as differences from this value.
    const qint64 start = sum();
    EXPECT_GT(start, 0);

    db::Database &main = *m_company.varnetica;
    db::Database &system = *m_company.system;
    // Another workstation's open transaction holds every row of the count but one, wherever
    // this one's attachment would start.
    system.StartTransaction();
    // Setting MODIFICHE to itself locks the rows without altering the sum. Row 7 alone stays free,
    // so the first writer has to find its way to it instead of failing on a held row.
    system.ExecSQL(QStringLiteral("UPDATE VERSIONEFORNITORI SET MODIFICHE = MODIFICHE WHERE POSTO <> 7"));
    main.StartTransaction();
    main.ExecSQL(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = 'Alfa Nuova' WHERE COD_CLI = 1"));
    main.ExecSQL(
        QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'F2', 'Beta')"));
    EXPECT_EQ(sum(), start) << "a change still open is not counted";
    // The other workstation writes a supplier too, beside the first one's open changes.
    system.ExecSQL(
        QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (3, 'F3', 'Gamma')"));
    // A third writer finds every row held: the conflict reaches it rather than a change left
    // uncounted.
    reader.StartTransaction();
    EXPECT_THROW(reader.ExecSQL(QStringLiteral(
                     "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (4, 'F4', 'X')")),
                 db::Error);
    reader.Rollback();
    main.Commit();
    // One update and one insert make 2. The supplier written by the other connection is still
    // uncommitted and joins the sum only after the next commit.
    EXPECT_EQ(sum(), start + 2);
    system.Commit();
    EXPECT_EQ(sum(), start + 3);

    system.StartTransaction();
    system.ExecSQL(
        QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (5, 'F5', 'Delta')"));
    system.Rollback();
    EXPECT_EQ(sum(), start + 3) << "a change rolled back is not counted";
}
