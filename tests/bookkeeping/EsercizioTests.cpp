/*
 * Checks the year-end closing of the books and of the warehouse, and the window that starts either
 * or both. Helpers write registrations, journal lines and stock lines straight into the tables,
 * numbering them from counters in the fixture; a test then runs a closing on m_dati and reads the
 * result back with SQL. Righe reads through m_observer, a second connection, which therefore sees
 * committed data and also plays the other workstation. Stock is compared in two forms, as stored
 * in GIACENZE and as recomputed from the remaining movement lines, so a closing that keeps one but
 * spoils the other is caught.
 */
#include "PrimanotaFixture.h"

#include "bookkeeping/Esercizio.h"
#include "bookkeeping/EsercizioForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "printing/CodeBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

using namespace bookkeeping;

namespace test {
namespace {

// Expected amounts are converted to Money so that results are compared as amounts and not as
// floating-point values.
Money M(double value)
{
    return Money::FromDouble(value);
}

// The closing date used throughout. A closing is registered on this day and the matching opening
// on the day after, 2026-01-01.
const QDate Fine(2025, 12, 31);

// The journal fixture with a result group (801 profit, 802 loss), a costs account (901), stock
// causali, a carry-forward model and three articles.
class EsercizioTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        // The rows are chosen to force decisions. Model AAA is reserved ('S') and sorts before
        // INV, so picking the first model would be wrong; INV has an empty series and its counter
        // stands at 4, so the next number is 5. LISTFOR gives a supplier code to articles 1 and 3
        // but not to 2.
        for (const char *sql : {
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (8, 'Risultato', 'Sottoconti', "
                 "'Patrimoniale')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (9, 'Costi', 'Sottoconti', "
                 "'Economico')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (801, 8, 'Utile')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (802, 8, 'Perdita')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (901, 9, 'Acquisti')",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('CAR', 'Carico', 1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('INC', 'Inventario', 1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('INS', 'Inventario', -1)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, RISERVATO) "
                 "VALUES "
                 "('AAA', 'Riservato', 'Carico', 'INC', 'RIS', 'B', 'S')",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, RISERVATO) "
                 "VALUES "
                 "('INV', 'Inventario', 'Carico', 'INC', 'INV', '', 'N')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('INV', 4)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22')",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA) VALUES (3, 'Ferramenta', 1)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (1, 'A1', 'Viti', 3)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (2, 'A2', 'Bulloni', 3)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (3, 'A3', 'Dadi', 3)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR) VALUES (11, 1, 20)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR) VALUES (31, 3, 20)",
             })
            Exec(QString::fromUtf8(sql));
        Exec(QStringLiteral("UPDATE PUNTATORI SET CAUSALEINV = 'INC', CAUSALEINV2 = 'INS'"));
        // The UPDATE bypasses the dataset, so it is reread here; otherwise code that takes the two
        // inventory causali from m_dati could still see the earlier values.
        m_dati->Puntatori->Refresh();
    }

    // A registration dated `data` in `divisa` with the lines given ("D"/"A", amount, group, sub-account).
    struct Riga {
        const char *segno;
        double importo;
        int codMas, codSub;
    };
    // Returns the new registration's number and leaves m_serieprima on the last journal line
    // written, which Movimento and several tests use to attach further rows. Nothing here checks
    // that debit equals credit: some tests need an unbalanced registration.
    int Registra(const QDate &data, const QList<Riga> &righe, const QString &divisa = QStringLiteral("EUR"))
    {
        const int protocollo = ++m_protocollo;
        // DATAREG carries a time of 10:30 while DATARIF is at midnight. A registration of 31
        // December is thus later than midnight of the closing date and must still be counted in
        // that year.
        Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) VALUES "
                            "(?, ?, ?, ?, 'Generico')"),
             {protocollo, QDateTime(data, QTime(10, 30)), QDateTime(data, QTime(0, 0)), divisa});
        for (const Riga &r : righe)
            Exec(QStringLiteral(
                     "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                     "VALUES (?, ?, ?, ?, ?, ?)"),
                 {++m_serieprima, protocollo, r.codMas, r.codSub, QLatin1String(r.segno), r.importo});
        return protocollo;
    }
    // A document with one stock line on its journal line.
    void Movimento(const QDate &data, int articolo, const char *causale, int deposito, double quantita,
                   double prezzo = 0)
    {
        // The journal side is a single debit line on 9/901, for example 10 * 5 = 50, with no
        // credit line. A movement with a price is therefore unbalanced, while one with price 0
        // writes an amount of 0 and leaves the books balanced.
        const int protocollo = Registra(data, {{"D", quantita * prezzo, 9, 901}});
        Exec(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DATADOC, SOGGETTO, CODICE, TIPODOC) "
                           "VALUES (?, ?, ?, 'Fornitori', 20, 'Fattura')"),
            {m_serieprima, protocollo, QDateTime(data, QTime(0, 0))});
        // The quantity goes into CONFEZIONE with COLLI fixed at 1, so the pieces moved equal
        // `quantita`. It is passed as a positive number even for a sale: the sign comes from the
        // causale's MOLTIPLICATORE, -1 for VEN.
        Exec(QStringLiteral(
                 "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                 "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, UNITARIOIE, DIVISA) "
                 "VALUES (?, ?, ?, ?, ?, 1, ?, 0, 0, 'S', ?, 'EUR')"),
             {++m_seriemag, m_serieprima, articolo, QLatin1String(causale), deposito, quantita, prezzo});
    }

    // Rows of a query as texts, one line each.
    QStringList Righe(const QString &sql, const QVariantList &params = {})
    {
        QStringList rows;
        // Running on the observer's connection means that changes left uncommitted by m_dati would
        // not appear in the result.
        QSqlQuery q = m_observer.varnetica->Run(sql, params);
        while (q.next()) {
            QStringList values;
            // A null becomes an empty text, so a row whose last column is null ends with a space;
            // expected rows must keep that space.
            for (int c = 0; c < q.record().count(); ++c)
                values << q.value(c).toString();
            rows << values.join(QLatin1Char(' '));
        }
        return rows;
    }
    QStringList Linee(int protocollo)
    {
        // Ordering by SERIEPRIMA gives the lines in numbering order, which lets a test ask which
        // line was written last.
        return Righe(
            QStringLiteral("SELECT COD_MAS, COD_SUB, SEGNO, IMPORTO, DESCRIZIONE FROM PRIMANOTA WHERE "
                           "PROTOCOLLO = ? ORDER BY SERIEPRIMA"),
            {protocollo});
    }
    // Debit minus credit of a registration.
    double Sbilancio(int protocollo)
    {
        // SUM over no rows is null, so COALESCE makes a registration without lines count as
        // balanced, as happens to the closing of an empty year.
        return Committed(QStringLiteral(
                             "SELECT COALESCE(SUM(DARE - AVERE), 0) FROM PRIMANOTA WHERE PROTOCOLLO = ?"),
                         {protocollo})
            .toDouble();
    }
    QStringList Giacenze()
    {
        // Zero rows are left out, so a deposit that was emptied looks the same as one that was
        // never used.
        return Righe(
            QStringLiteral("SELECT CODICEARTICOLO, DEPOSITO, GIACENZA FROM GIACENZE WHERE GIACENZA <> 0 "
                           "ORDER BY 1, 2"));
    }
    // The stock worked out again from the movement lines there are.
    QStringList Ricalcolate()
    {
        QStringList rows;
        // Articles ascend in the loop and deposits in the query, giving the same order and row
        // format as Giacenze, so the two lists can be compared directly. The CAST gives a type to
        // a parameter that stands alone in the select list.
        for (int articolo : {1, 2, 3, 4})
            for (const QString &row :
                 Righe(QStringLiteral(
                           "SELECT CAST(? AS INTEGER), RIF, GIA FROM CALCLIS(?) WHERE GIA <> 0 ORDER BY RIF"),
                       {articolo, articolo}))
                rows << row;
        return rows;
    }
    QList<int> Tabelle()
    {
        // Row counts reveal added or deleted rows but not changed values, so tests that care about
        // quantities compare Giacenze as well.
        QList<int> counts;
        for (const char *table : {"REGISTRO", "PRIMANOTA", "FATTURE", "MAGAZZINO", "STORICO", "SCADENZE"})
            counts << Count(QLatin1String(table));
        return counts;
    }
    // The warehouse year: article 1 bought and sold in two deposits, article 2 bought but
    // without a supplier code, article 3 loaded without a purchase, and a sale of the next year.
    void AnnoMagazzino()
    {
        // Article 1 in deposit 1 has 10 - 3 = 7 pieces at the closing date and 6 after the sale of
        // January 2026; deposit 2 goes to -5 because it sells without buying. The calls take
        // registrations 1001 to 1008 when they come first in a test.
        Movimento(QDate(2025, 3, 1), 1, "ACQ", 1, 10, 5);
        Movimento(QDate(2025, 6, 1), 1, "VEN", 1, 3);
        Movimento(QDate(2025, 7, 1), 1, "VEN", 2, 5);
        Movimento(QDate(2025, 4, 1), 2, "ACQ", 1, 4, 2);
        // Dated on the closing day itself, so it shows that the date limit includes that day.
        Movimento(QDate(2025, 12, 31), 3, "CAR", 1, 6);
        Movimento(QDate(2026, 1, 10), 1, "VEN", 1, 1);
        Movimento(QDate(2025, 5, 5), 2, "ACQ", 2, 3, 2);
        Movimento(QDate(2025, 5, 6), 2, "VEN", 2, 3); // back to 0: no line
    }

    // Incremented before use, so the first values are 1001, 10001 and 101. One test names
    // registration 1002 outright, so changing the start or the order of the movements changes
    // which row it locks.
    int m_protocollo = 1000, m_serieprima = 10000, m_seriemag = 100;
};

TEST_F(EsercizioTest, AccountingClosingCases)
{
    struct Case {
        const char *nome;
        // A function and not ready-made data, because the rows have to be inserted after the loop
        // has emptied the tables for this case.
        std::function<void()> anno;
        double risultato;
        QStringList chiusura, apertura;
    };
    // A result of 0 goes to the loss account as a debit of 0, even with no balances at all; the
    // opening registration therefore has at least one line in these cases. Closing lines repeat a
    // balance on the opposite side, and opening lines put it back on its own side.
    const QList<Case> cases{
        {"no balances", [] {}, 0, {}, {"8 802 D 0 Apertura di bilancio"}},
        {"result 0 on the loss account",
         [this] {
             Registra(QDate(2025, 5, 1), {{"D", 100, 6, 601}, {"A", 100, 5, 501}});
             Registra(QDate(2026, 1, 1), {{"D", 7, 6, 601}, {"A", 7, 5, 501}}); // after the date
         },
         0,
         {"6 601 A 100 Chiusura di bilancio", "5 501 D 100 Chiusura di bilancio"},
         {"6 601 D 100 Apertura di bilancio", "5 501 A 100 Apertura di bilancio",
          "8 802 D 0 Apertura di bilancio"}},
        {"profit",
         [this] {
             // Revenue 100 less the cost of 30 in the next registration gives a profit of 70.
             // Accounts 301 and 901 are closed but not reopened; the 70 credited to 801 takes
             // their place, so the opening balances: 122 in debit against 22 + 30 + 70 in credit.
             Registra(QDate(2025, 12, 31), {{"D", 122, 1, 10}, {"A", 100, 3, 301}, {"A", 22, 4, 401}});
             Registra(QDate(2025, 2, 1), {{"D", 30, 9, 901}, {"A", 30, 6, 601}});
         },
         70,
         {"1 10 A 122 Chiusura di bilancio", "3 301 D 100 Chiusura di bilancio",
          "4 401 D 22 Chiusura di bilancio", "9 901 A 30 Chiusura di bilancio",
          "6 601 D 30 Chiusura di bilancio"},
         {"1 10 D 122 Apertura di bilancio", "4 401 A 22 Apertura di bilancio",
          "6 601 A 30 Apertura di bilancio", "8 801 A 70 Apertura di bilancio"}},
        {"two currencies",
         [this] {
             Registra(QDate(2025, 3, 1), {{"D", 100, 1, 10}, {"A", 100, 3, 301}});
             // 33.33 USD at 0.8 is 26.664: cast to 26.66 for each side.
             Registra(QDate(2025, 3, 2), {{"D", 33.33, 1, 10}, {"A", 33.33, 3, 301}}, QStringLiteral("USD"));
         },
         126.66,
         {"1 10 A 126.66 Chiusura di bilancio", "3 301 D 126.66 Chiusura di bilancio"},
         {"1 10 D 126.66 Apertura di bilancio", "8 801 A 126.66 Apertura di bilancio"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        // Lines are deleted before their headers. This also removes the closing and opening
        // registrations of the previous case, which would otherwise enter the next one's balances.
        Exec(QStringLiteral("DELETE FROM PRIMANOTA"));
        Exec(QStringLiteral("DELETE FROM REGISTRO"));
        c.anno();
        QStringList stati;
        AvanzamentoChiusura a;
        a.stato = [&](const QString &s) { stati << s; };
        const EsitoContabile esito = ChiusuraContabile(*m_dati, Fine, 801, 802, a);
        EXPECT_EQ(esito.risultato, M(c.risultato));
        // Balance rows come in the server's order: compare as sets, the result line last.
        QStringList chiusura = Linee(esito.chiusura), attesa = c.chiusura;
        chiusura.sort();
        attesa.sort();
        EXPECT_EQ(chiusura, attesa);
        QStringList apertura = Linee(esito.apertura);
        // Calling last() on an empty list is not allowed, so the test stops here if no opening
        // line was written. The result line is checked before sorting, which would lose its
        // position.
        ASSERT_FALSE(apertura.isEmpty());
        EXPECT_EQ(apertura.last(), c.apertura.last());
        QStringList aperturaAttesa = c.apertura;
        apertura.sort();
        aperturaAttesa.sort();
        EXPECT_EQ(apertura, aperturaAttesa);
        // The sums come back as doubles, so they are compared with a tolerance.
        EXPECT_NEAR(Sbilancio(esito.chiusura), 0, 1e-9);
        EXPECT_NEAR(Sbilancio(esito.apertura), 0, 1e-9);
        // DATAREG is cast to a date because its time of day is not part of what is checked. Both
        // registrations are in EUR even when the year also holds another currency.
        EXPECT_EQ(Righe(QStringLiteral(
                            "SELECT CAST(DATAREG AS DATE), TIPOREG, DIVISA FROM REGISTRO WHERE PROTOCOLLO "
                            "IN (?, ?) ORDER BY DATAREG"),
                        {esito.chiusura, esito.apertura}),
                  (QStringList{QStringLiteral("2025-12-31 Documento EUR"),
                               QStringLiteral("2026-01-01 Documento EUR")}));
        EXPECT_EQ(stati.last(), QStringLiteral("Terminato."));
        // Closed: no account has a balance at the date any more.
        EXPECT_TRUE(SaldiAllaData(*m_dati->Database2, Fine).isEmpty());
    }
}

TEST_F(EsercizioTest, ChecksAndUnbalancedJournal)
{
    // A debit of 50 on 801 reads as -50: SaldoSottoconto counts credit minus debit.
    Registra(QDate(2025, 5, 1), {{"D", 50, 8, 801}, {"A", 50, 6, 601}});
    Registra(QDate(2025, 5, 2), {{"D", 10, 5, 501}}); // an unbalanced registration
    EXPECT_EQ(SaldoSottoconto(*m_dati->Database2, 801, Fine), M(-50));
    // The day before the registration gives 0, and so does an account without lines; neither is an
    // error.
    EXPECT_EQ(SaldoSottoconto(*m_dati->Database2, 801, QDate(2025, 4, 30)), M(0));
    EXPECT_EQ(SaldoSottoconto(*m_dati->Database2, 802, Fine), M(0));
    EXPECT_EQ(MastroDelSottoconto(*m_dati->Database2, 802), 8);

    // The invoice has two instalments, 60 and 40, hence the count of 2. At the closing date it
    // does not exist yet and gives 0; on its own day it is already included.
    FatturaCliente(2000, 20000, 100, {60, 40}, 700); // dated 2026-03-01
    EXPECT_EQ(ScadenzeDaChiudere(*m_dati->Database2, Fine), 0);
    EXPECT_EQ(ScadenzeDaChiudere(*m_dati->Database2, QDate(2026, 3, 1)), 2);
    EXPECT_EQ(
        esercizio::DomandaScadenze(2),
        QStringLiteral(
            "Esistono 2 scadenze collegate con movimenti contabili da chiudere. Vuoi continuare comunque?"));

    const QList<int> prima = Tabelle();
    // The lone debit of 10 on 501 has no counterpart, so the closing has to refuse. The unchanged
    // counts and the ended transaction show that the refusal leaves neither rows nor a half-open
    // transaction behind for the next operation.
    EXPECT_THROW(ChiusuraContabile(*m_dati, Fine, 801, 802), SezioniNonBilancianti);
    EXPECT_EQ(Tabelle(), prima);
    EXPECT_FALSE(m_dati->Database2->InTransaction());
}

TEST_F(EsercizioTest, WarehouseClosingCarriesTheStockForward)
{
    AnnoMagazzino();
    const QStringList giacenze = Giacenze();
    EXPECT_EQ(giacenze, (QStringList{"1 1 6", "1 2 -5", "2 1 4", "3 1 6"}));
    // A registration of the new year without stock lines, there to show that the purge goes by
    // date and spares it.
    const int altri = Registra(QDate(2026, 2, 1), {{"D", 1, 6, 601}, {"A", 1, 5, 501}});

    QStringList fasi;
    AvanzamentoChiusura a;
    a.fase = [&](const QString &f) { fasi << f; };
    const EsitoMagazzino esito = ChiusuraMagazzino(*m_dati, Fine, a);

    EXPECT_EQ(fasi, (QStringList{"Tempo rimanente fase 1/3", "Tempo rimanente fase 2/3",
                                 "Tempo rimanente fase 3/3"}));
    EXPECT_EQ(esito.numero, 5); // series A of the model's numbering, the model's series being empty
    // Two deposits of article 1, one of article 2 and one of article 3. Article 2 in deposit 2 is
    // back to 0 and gets no line.
    EXPECT_EQ(esito.righe, 4);
    // The document's journal line has amount 0, so carrying the stock forward does not move an
    // accounting balance.
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT CAST(r.DATAREG AS DATE), f.DOCUMENTO, f.NUMDOC, f.SERIE, f.TIPODOC, "
                             "f.SOGGETTO, p.COD_MAS, p.COD_SUB, p.SEGNO, p.DESCRIZIONE, p.IMPORTO "
                             "FROM REGISTRO r JOIN FATTURE f ON f.PROTOCOLLO = r.PROTOCOLLO "
                             "JOIN PRIMANOTA p ON p.SERIEPRIMA = f.SERIEPRIMA WHERE r.PROTOCOLLO = ?"),
              {esito.protocollo}),
        QStringList{"2026-01-01 INV 5 A Carico Fornitori 2 0 A Riporto giacenze 0"});
    // Quantities are those at the closing date, so article 1 carries 7 and not the current 6. Its
    // cost of 5 with 22% VAT gives 5 * 1.22 = 6.1 in UNITARIOIC. The -5 is written as a quantity
    // of 5 under INS, whose multiplier is -1.
    EXPECT_EQ(Righe(QStringLiteral(
                        "SELECT m.CODICEARTICOLO, m.MAGAZZINO, m.CONFEZIONE, m.COLLI, m.ID_MAG, "
                        "m.UNITARIOIE, m.UNITARIOIC, m.CODICEPRODOTTO, m.COD_REP, m.COD_IVA, m.RIGOLIBERO "
                        "FROM MAGAZZINO m JOIN FATTURE f ON f.SERIEPRIMA = m.SERIEPRIMA "
                        "WHERE f.PROTOCOLLO = ? ORDER BY 1, 2"),
                    {esito.protocollo}),
              (QStringList{
                  "1 1 7 1 INC 5 6.1 11 3 1 Viti",
                  "1 2 5 1 INS 5 6.1 11 3 1 Viti", // a negative stock is carried as an unload
                  "2 1 4 1 INC 2 2 0 0 0 ",        // no supplier code: no codes, no VAT
                  "3 1 6 1 INC 0 0 31 3 1 Dadi",   // never bought: no cost
              }));
    EXPECT_EQ(Committed(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'INV'")).toInt(), 5);
    // Only the carry-forward document, the next year's movement and the other registration remain.
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 3);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {altri}), 1);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("DATAREG < '2026-01-01'")), 0);
    // Four carried lines plus the sale of January 2026. FATTURE has two rows, one for each of
    // those documents, because the other registration has no document header.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 5);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 2);
    // The stock is what it was, and the remaining movements give it.
    EXPECT_EQ(Giacenze(), giacenze);
    // For article 1 in deposit 1 the recomputation now starts from the carried 7 and takes off the
    // later sale of 1, giving the same 6.
    EXPECT_EQ(Ricalcolate(), giacenze);
}

// Lines the stock rules treat apart: a transfer between deposits (with free goods), a line that
// does not count and a line without an article.
TEST_F(EsercizioTest, WarehouseClosingFollowsTheStockRulesOfEveryLine)
{
    Movimento(QDate(2025, 3, 1), 1, "ACQ", 1, 10, 5);
    Movimento(QDate(2025, 4, 1), 2, "CAR", 1, 8);
    // Adds a stock line to the journal line of the last Movimento, through m_serieprima. The
    // pieces are 1 * 4 plus 1 * 1 free, that is 5.
    auto riga = [this](int articolo, const char *causale, int corrispondente, const char *calcola) {
        Exec(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, "
                            "CORRISPONDENTE, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, "
                            "DIVISA) VALUES (?, ?, ?, ?, 1, ?, 1, 4, 1, 1, ?, 'EUR')"),
             {++m_seriemag, m_serieprima, articolo, QLatin1String(causale), corrispondente,
              QLatin1String(calcola)});
    };
    riga(1, "VEN", 3, "S"); // 5 pieces from deposit 1 to deposit 3
    // With CALCOLA 'N' these 5 pieces are ignored: article 2 stays at 8 and does not become 13.
    riga(2, "ACQ", 0, "N");
    riga(0, "ACQ", 0, "S");
    const QStringList giacenze = Giacenze();
    EXPECT_EQ(giacenze, (QStringList{"1 1 5", "1 3 5", "2 1 8"}));

    // One line for each non-zero stock: article 1 in deposits 1 and 3, article 2 in deposit 1. The
    // transfer itself is purged, so deposit 3 keeps its 5 pieces only through its own carried
    // line.
    EXPECT_EQ(ChiusuraMagazzino(*m_dati, Fine).righe, 3);
    EXPECT_EQ(Giacenze(), giacenze);
    EXPECT_EQ(Ricalcolate(), giacenze);
}

TEST_F(EsercizioTest, WarehouseClosingIsAllOrNothing)
{
    AnnoMagazzino();
    const QList<int> prima = Tabelle();
    const QStringList giacenze = Giacenze();
    const int numero = Committed(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'INV'")).toInt();

    // A fault in the deletion phase.
    Exec(QStringLiteral("CREATE EXCEPTION E_PROVA 'prova'"));
    // Deleting a registration now raises an error, so the closing fails after it has begun its
    // work and the rollback has something to undo.
    Exec(QStringLiteral("CREATE TRIGGER T_PROVA FOR REGISTRO BEFORE DELETE AS BEGIN EXCEPTION E_PROVA; END"));
    EXPECT_ANY_THROW(ChiusuraMagazzino(*m_dati, Fine));
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    EXPECT_EQ(Tabelle(), prima);
    EXPECT_EQ(Giacenze(), giacenze);
    // The trigger uses the exception, so it has to be dropped first.
    Exec(QStringLiteral("DROP TRIGGER T_PROVA"));
    Exec(QStringLiteral("DROP EXCEPTION E_PROVA"));

    // A registration another workstation is changing.
    m_observer.varnetica->StartTransaction();
    // Left uncommitted, this update keeps registration 1002, a sale of June 2025, locked by the
    // other connection. The closing needs to delete that row and must fail as a whole rather than
    // leave it behind.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE REGISTRO SET IDTX = 'x' WHERE PROTOCOLLO = 1002"));
    EXPECT_ANY_THROW(ChiusuraMagazzino(*m_dati, Fine));
    // Frees the row; otherwise the next attempt would fail on the lock and not on the absent
    // numbering row.
    m_observer.varnetica->Rollback();
    EXPECT_EQ(Tabelle(), prima);

    // No numbering row for the model.
    Exec(QStringLiteral("DELETE FROM PROGRESSIVI WHERE TIPO = 'INV'"));
    try {
        ChiusuraMagazzino(*m_dati, Fine);
        ADD_FAILURE() << "closed without a numbering row";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), esercizio::ProgressivoMancante);
    }
    EXPECT_EQ(Tabelle(), prima);
    // Confirms that a numbering row with a positive counter was there at the start, so the last
    // failure comes from deleting it.
    EXPECT_GT(numero, 0);
}

// The purge's deletion of one registration, as another caller runs it alone: a stock movement has
// no document header, its stock lines and their logistic details hang on its journal lines, and
// they go with it, taking back the stock they made.
TEST_F(EsercizioTest, DeletingARegistrationTakesTheStockLinesOfItsJournalLines)
{
    Movimento(QDate(2025, 3, 1), 1, "ACQ", 1, 10, 5); // a document: it stays
    // Two journal lines of amount 0 and no FATTURE row. m_serieprima now names the second line, on
    // which the stock lines below hang.
    const int movimento = Registra(QDate(2025, 4, 1), {{"D", 0, 9, 901}, {"A", 0, 2, 20}});
    for (int articolo : {1, 3}) {
        Exec(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, "
                            "COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, DIVISA) "
                            "VALUES (?, ?, ?, 'CAR', 1, 1, 4, 0, 0, 'S', 'EUR')"),
             {++m_seriemag, m_serieprima, articolo});
        Exec(QStringLiteral("INSERT INTO DETTAGLI (SERIEMAG, SERIEPRIMA, DETTAGLIO, QUANTITA) VALUES (?, ?, "
                            "'L1', 4)"),
             {m_seriemag, m_serieprima});
    }
    // Article 1 has the 10 of the document plus 4 from this movement; article 3 has just the 4.
    EXPECT_EQ(Giacenze(), (QStringList{"1 1 14", "3 1 4"}));

    Exec(QStringLiteral("EXECUTE PROCEDURE ELIMINAREGISTRO(?)"), {movimento});
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {movimento}), 0);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {movimento}), 0);
    // No journal line was added since, so m_serieprima still names the deleted registration's
    // second line.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = ?"), {m_serieprima}), 0);
    EXPECT_EQ(Count(QStringLiteral("DETTAGLI")), 0);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 1);
    // The 4 pieces of article 1 are taken back, 14 - 4 = 10, and article 3 returns to 0 and drops
    // out of the list.
    EXPECT_EQ(Giacenze(), QStringList{"1 1 10"});
    EXPECT_EQ(Ricalcolate(), Giacenze());
}

TEST_F(EsercizioTest, AnotherWorkstationKeepsItsStockTriggers)
{
    AnnoMagazzino();
    bool fatto = false;
    AvanzamentoChiusura a;
    // While the closing runs, another connection sells one piece of article 3 in the new year.
    a.passo = [&](int fatti, int, const QString &) {
        // Waits until some work has been done, so the sale falls inside the closing, and runs
        // once, since a second insert would repeat the same SERIEMAG.
        if (fatto || fatti == 0) return;
        fatto = true;
        m_observer.varnetica->ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, "
                           "COLLI, CONFEZIONE, "
                           "CALCOLA) VALUES (9999, 99999, 3, 'VEN', 1, 1, 1, 'S')"));
    };
    ChiusuraMagazzino(*m_dati, Fine, a);
    // Without this check the test could pass with the concurrent sale never made. Its effect is
    // article 3 going from 6 to 5, in the stored stock and in the recomputed one.
    EXPECT_TRUE(fatto);
    EXPECT_EQ(Giacenze(), (QStringList{"1 1 6", "1 2 -5", "2 1 4", "3 1 5"}));
    EXPECT_EQ(Ricalcolate(), Giacenze());
}

TEST_F(EsercizioTest, RemainingTime)
{
    // With nothing done yet there is no average to work from, and the answer is zero.
    EXPECT_EQ(TempoRimanente(0, 0, 10), QStringLiteral("0:00:00"));
    // One step of ten took 10 seconds, so the nine left need 90 seconds. In the next case one step
    // of three took an hour, leaving two hours.
    EXPECT_EQ(TempoRimanente(10000, 1, 10), QStringLiteral("0:01:30"));
    EXPECT_EQ(TempoRimanente(3600000, 1, 3), QStringLiteral("2:00:00"));
    EXPECT_EQ(TempoRimanente(5000, 10, 10), QStringLiteral("0:00:00"));
}

TEST_F(EsercizioTest, WindowStopsACompleteClosingWhenTheAccountsFail)
{
    AnnoMagazzino(); // its registrations are not balanced
    const QList<int> prima = Tabelle();
    // Created before the window so that it collects the messages of the presses below in order.
    ui::DialogScript script;
    TFEsercizio form(nullptr);
    form.show();
    form.RadioButton3->setChecked(true);
    form.MaskEdit1->setText(QStringLiteral("31/02/2025"));
    form.Button1Click();
    form.MaskEdit1->setText(QStringLiteral("31/12/2025"));
    // The date is now valid, so the check moves on to the accounts and stops at the first one not
    // chosen.
    form.Button1Click(); // no profit account
    form.DBLookupComboBox3->SetKeyValue(801);
    form.DBLookupComboBox4->SetKeyValue(802);
    form.Button1Click();
    // Three presses give four messages: the first two stop at one each, and the third reports the
    // unbalanced sections and then the failed accounting closing.
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("'31/02/2025' non è una data valida"), esercizio::MancaUtile,
                           esercizio::NonBilancianti, esercizio::ErroreContabile}));
    EXPECT_EQ(form.Label6->text(), QStringLiteral("Errore."));
    EXPECT_FALSE(form.Button1->isEnabled());
    // The warehouse closing did not run: nothing was purged.
    EXPECT_EQ(Tabelle(), prima);
}

// "&Continua" pressed by its key (Qt clicks it and leaves the focus in the field where the loss
// account's code is still being typed) closes with the account typed: before, the closing read the
// account shown before (here none, "Manca perdita"; over another account, that one).
TEST_F(EsercizioTest, TheLossAccountTypedThenContinuaByItsKeyIsTheOneUsed)
{
    Registra(QDate(2025, 3, 1), {{"D", 122, 1, 10}, {"A", 100, 3, 301}, {"A", 22, 4, 401}});
    ui::DialogScript script;
    TFEsercizio form(nullptr);
    form.show();
    form.RadioButton1->setChecked(true);
    form.MaskEdit1->setText(QStringLiteral("31/12/2025"));
    form.DBLookupComboBox3->SetKeyValue(801);
    form.DBLookupComboBox4->CodeEdit()->setFocus();
    QTest::keyClicks(form.DBLookupComboBox4->CodeEdit(), QStringLiteral("802"));
    // click() does not move the focus, so the code field gets no focus-out to turn the typed 802
    // into the chosen account; the window has to take it over itself.
    form.Button1->click();
    EXPECT_FALSE(script.Texts().contains(esercizio::MancaPerdita))
        << script.Texts().join(QLatin1Char('|')).toStdString();
    // The profit here is 100, so a line on the result accounts proves that the closing ran to its
    // postings.
    EXPECT_GT(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("COD_SUB IN (801, 802)")), 0);
}

// "Solo movimenti magazzino" purges the registrations up to the date: it runs only once an
// accounting closing carried their balances forward.
TEST_F(EsercizioTest, WarehouseOnlyClosingWaitsForTheAccountingClosing)
{
    Registra(QDate(2025, 3, 1), {{"D", 122, 1, 10}, {"A", 100, 3, 301}, {"A", 22, 4, 401}});
    Registra(QDate(2025, 4, 1), {{"D", 500, 5, 501}, {"A", 500, 3, 301}});
    // The price is 0, so this movement's journal line is 0 and the accounting closing further down
    // still finds a balanced journal.
    Movimento(QDate(2025, 5, 1), 3, "CAR", 1, 6);
    // Asks for the balance on 2 January 2026, after the opening of the 1st, so the same question
    // can be put before and after the closings. A debit balance comes out negative.
    const auto saldo = [this](int mastro, int conto) {
        return Committed(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"),
                         {mastro, conto, QDateTime(QDate(2026, 1, 2), QTime(0, 0))})
            .toDouble();
    };
    // Runs the window once from a fresh instance with real mouse and key events, and returns the
    // messages shown; an empty list means that it ran without objection. The pointer to member
    // selects which radio button is clicked.
    const auto chiudi = [this](QRadioButton *TFEsercizio::*modo, bool conti) {
        ui::DialogScript script;
        TFEsercizio form(nullptr);
        form.show();
        QTest::mouseClick(form.*modo, Qt::LeftButton);
        form.MaskEdit1->setFocus();
        form.MaskEdit1->selectAll();
        // Only digits are typed, over the selected content; the field supplies the separators of
        // 31/12/2025.
        QTest::keyClicks(form.MaskEdit1, QStringLiteral("31122025"));
        if (conti) {
            // Each account: its name's start typed, then taken from the F4 list.
            for (const auto &[conto, nome] :
                 {std::pair{form.DBLookupComboBox3, "Util"}, std::pair{form.DBLookupComboBox4, "Perd"}}) {
                QTest::keyClicks(conto->CodeEdit(), QString::fromLatin1(nome));
                QTest::keyClick(conto->CodeEdit(), Qt::Key_F4);
                // If F4 opened no list, this returns a text that matches no expected result, so
                // the test fails at the comparison instead of using a null pointer.
                if (conto->List() == nullptr) return QStringList{QStringLiteral("no list")};
                QTest::keyClick(conto->List(), Qt::Key_Return);
            }
            EXPECT_EQ(form.DBLookupComboBox3->KeyValue().toInt(), 801);
            EXPECT_EQ(form.DBLookupComboBox4->Text(), QStringLiteral("Perdita"));
        }
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        return script.Texts();
    };
    const QList<int> prima = Tabelle();
    // No accounting closing has been made yet, so purging would lose the balances: the window
    // answers with a message and changes nothing.
    EXPECT_EQ(chiudi(&TFEsercizio::RadioButton2, false), QStringList{esercizio::ContabilitaAperta(Fine)});
    EXPECT_EQ(Tabelle(), prima);
    EXPECT_DOUBLE_EQ(saldo(1, 10), -122);

    EXPECT_EQ(chiudi(&TFEsercizio::RadioButton1, true), QStringList{});
    EXPECT_EQ(chiudi(&TFEsercizio::RadioButton2, false), QStringList{});
    // The same request now passes and the old registrations are gone, including those that made up
    // the balances checked next.
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("DATAREG < '2026-01-01'")), 0);
    // The balances live on in the opening registration.
    EXPECT_DOUBLE_EQ(saldo(1, 10), -122);
    EXPECT_DOUBLE_EQ(saldo(5, 501), -500);
}

} // namespace
} // namespace test
