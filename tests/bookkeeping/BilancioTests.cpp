/*
 * Checks the printed balance sheet against text files of expected pages. The fixture posts a small
 * year of registrations, builds the balances up to a fixed date, prepares the report and turns its
 * pages into text. Entries dated after the balance date and balances that round to zero are part
 * of the data, so the tests also show what must stay out.
 */
#include "PrimanotaFixture.h"

#include "bookkeeping/Bilancio.h"
#include "bookkeeping/RepBil.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"

#include <QFile>

#include "support/TestPaths.h"
#include <gtest/gtest.h>

using namespace bookkeeping;

namespace test {
namespace {

// The date the balances are drawn up to; a registration of the next day, 1 January 2027, must not
// count.
const QDate Fine(2026, 12, 31);

// A year with both sides of both sections: customers and cash on the left of the balance sheet,
// suppliers (one of them with a debit balance), VAT and an agents' group on the right; revenues
// and costs in the income statement; a bank and an exempt-sales account of 0.004 each.
class BilancioTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (9, 'Costi', 'Sottoconti', "
                 "'Economico')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (10, 'Provvigioni agenti', "
                 "'Agenti', "
                 "'Patrimoniale')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (901, 9, 'Acquisti')",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (12, 'Rossi Anna')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (21, 'F21', 'Gialli Spa')",
                 "UPDATE PUNTATORI SET USER_LOGO = 'Ditta Prova Srl'",
             })
            Exec(QString::fromUtf8(sql));
        // The company name was changed directly in the database, so the open dataset is read again
        // to pick it up.
        m_dati->Puntatori->Refresh();
    }
    struct Riga {
        const char *segno;
        double importo;
        int codMas, codSub;
    };
    // Writes one registration and its lines under fresh keys. Nothing checks that debits equal
    // credits, so the caller must pass balanced lines.
    void Registra(const QDate &data, const QList<Riga> &righe)
    {
        const int protocollo = ++m_protocollo;
        Exec(
            QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA, TIPOREG) VALUES (?, ?, 'EUR', "
                           "'Generico')"),
            {protocollo, QDateTime(data, QTime(9, 0))});
        for (const Riga &r : righe)
            Exec(QStringLiteral(
                     "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                     "VALUES (?, ?, ?, ?, ?, ?)"),
                 {++m_serieprima, protocollo, r.codMas, r.codSub, QLatin1String(r.segno), r.importo});
    }
    // Up to the balance date the lines touch eleven sub-accounts. Sales end at 100 + 50 + 200 =
    // 350 credit, cash at 200 - 15 = 185 debit and costs at 80 + 12 = 92 debit; supplier 21 has
    // just a payment of 15, hence its debit balance.
    void Anno()
    {
        Registra(QDate(2026, 3, 1), {{"D", 122, 1, 10}, {"A", 100, 3, 301}, {"A", 22, 4, 401}});
        Registra(QDate(2026, 3, 2), {{"D", 50, 1, 12}, {"A", 50, 3, 301}});
        Registra(QDate(2026, 3, 3), {{"D", 200, 6, 601}, {"A", 200, 3, 301}});
        Registra(QDate(2026, 4, 1), {{"D", 80, 9, 901}, {"A", 80, 2, 20}});
        Registra(QDate(2026, 4, 2), {{"D", 15, 2, 21}, {"A", 15, 6, 601}});
        Registra(QDate(2026, 4, 3), {{"D", 12, 9, 901}, {"A", 12, 10, 30}});
        Registra(QDate(2026, 4, 4), {{"D", 0.004, 5, 501}, {"A", 0.004, 3, 303}});
        Registra(QDate(2027, 1, 1), {{"D", 1000, 6, 601}, {"A", 1000, 3, 301}}); // after the date
    }
    // The balances must be built before the report is created, because the report is given only
    // the date. The callback keeps the last progress number, which ends up as the count of
    // sub-accounts walked.
    QString Stampa(const OpzioniBilancio &opzioni, int *walked = nullptr)
    {
        int fatti = 0;
        CostruisciBilancio(*m_dati, Fine, opzioni, [&](int n, int) { fatti = n; });
        if (walked != nullptr) *walked = fatti;
        TRepBil report(nullptr, FormatDate(Fine));
        const rep::PreparedReport prepared = rep::Prepare(report.QuickRep1);
        QString text;
        for (const rep::PreparedPage &page : prepared.pages)
            text += rep::PageText(page) + QStringLiteral("\f\n");
        // The day of printing changes from run to run, so it is replaced with the fixed mark that
        // the expected files contain.
        return text.replace(FormatDate(QDate::currentDate()), QStringLiteral("<oggi>"));
    }
    QString Atteso(const QString &name)
    {
        QFile file(test::DataDir() + QStringLiteral("/") + name);
        // A missing file gives a text with its name, so the comparison fails and says which file
        // was not found.
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing ") + name + QLatin1Char('>');
        return QString::fromUtf8(file.readAll());
    }
    int m_protocollo = 100, m_serieprima = 1000;
};

TEST_F(BilancioTest, BalanceSheetPages)
{
    Anno();
    struct Case {
        const char *file;
        OpzioniBilancio opzioni;
    } cases[] = {
        {"bilancio_46_dettaglio.txt", {true, false}},
        {"bilancio_46_mastri.txt", {true, true}},
        {"bilancio_46_senza_clienti.txt", {false, false}},
    };
    // Each case rebuilds the balances from the same registrations, so amounts left over from the
    // previous build would show up in the pages.
    for (const Case &c : cases) {
        int walked = 0;
        EXPECT_EQ(Stampa(c.opzioni, &walked), Atteso(QLatin1String(c.file))) << c.file;
        // Every sub-account with a balance is walked, whether it is printed or not.
        EXPECT_EQ(walked, 9) << c.file;
    }
}

// The single registration falls after the balance date, so there is data in the journal but no
// balance to print.
TEST_F(BilancioTest, NoBalancesPrintNoSection)
{
    Registra(QDate(2027, 1, 1), {{"D", 5, 6, 601}, {"A", 5, 3, 301}});
    EXPECT_EQ(Stampa({}), Atteso(QStringLiteral("bilancio_46_vuoto.txt")));
}

} // namespace
} // namespace test
