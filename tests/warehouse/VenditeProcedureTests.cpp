// The sale lines of a period and the document lines of one partner, as the sales analyses read
// them from the server.

#include "support/Archivio.h"

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace test {
namespace {

// Checks two server-side table functions, venditeper and vendite, against five small documents
// that are stored afresh before each test. SetUp runs the base fixture first and then calls Riga
// once per document, which registers a header and its single movement. The tests pass SQL and
// bound parameters to Righe, which turns the result into sorted text rows for comparison with
// literal lists.
class VenditeProcedureTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Sales on the first and last day of March and the day after, one in deposit 2, one
        // line that does not count in stock, and a purchase.
        Riga(1, QDate(2026, 3, 1), QStringLiteral("VEN"), 100, 2, 10);
        Riga(2, QDate(2026, 3, 31), QStringLiteral("VEN"), 101, 3, 5, 2);
        Riga(3, QDate(2026, 4, 1), QStringLiteral("VEN"), 100, 1, 10);
        Riga(4, QDate(2026, 3, 15), QStringLiteral("VEN"), 100, 7, 10);
        // Has to follow the insert of movement 4, since an update that matches no row would leave
        // that line counted.
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N' WHERE SERIEMAG = 4"));
        Riga(5, QDate(2026, 3, 10), QStringLiteral("ACQ"), 100, 20, 4);
    }
    // The number n becomes both document and movement key, so it must differ on each call;
    // serieprima ties the two records together.
    void Riga(int n, const QDate &data, const QString &causale, int codArt, double quantita, double prezzo,
              int deposito = 1)
    {
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = n,
                     .serieprima = n,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? 20 : 10,
                     .numDoc = n,
                     .data = data});
        Registra(Mov{.seriemag = n,
                     .serieprima = n,
                     .codArt = codArt,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = prezzo,
                     .magazzino = deposito});
    }
    QStringList Righe(const QString &sql, const QVariantList &params)
    {
        QStringList righe;
        QSqlQuery q = m_dati->Database2->Run(sql, params);
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << q.value(i).toString();
            righe << campi.join(QLatin1Char(' '));
        }
        // Sorting as text frees the tests from the server's row order, but expected lists must be
        // in text order too.
        righe.sort();
        return righe;
    }
};

TEST_F(VenditeProcedureTest, PeriodSalesIncludeBothEndDaysSignedAsUnloads)
{
    EXPECT_EQ(Righe(QStringLiteral("select codice,quantita,valore,causale,pdv from venditeper(?, ?)"),
                    {QDate(2026, 3, 1), QDate(2026, 3, 31)}),
              (QStringList{QStringLiteral("100 -2 -20 VEN 1"), QStringLiteral("101 -3 -15 VEN 2")}));
    EXPECT_EQ(
        Righe(QStringLiteral("select codice from venditeper(?, ?)"), {QDate(1, 1, 1), QDate(2026, 12, 31)})
            .size(),
        3);
}

TEST_F(VenditeProcedureTest, PartnerLinesCarryUnsignedQuantitiesOfEveryCausale)
{
    EXPECT_EQ(Righe(QStringLiteral(
                        "select cast(datadoc as date),quantita,id_mag,codicearticolo from vendite(?, ?)"),
                    {QStringLiteral("Clienti"), 10}),
              (QStringList{QStringLiteral("2026-03-01 2 VEN 100"), QStringLiteral("2026-03-31 3 VEN 101"),
                           QStringLiteral("2026-04-01 1 VEN 100")}));
    // The purchase appears here, though venditeper omits it.
    EXPECT_EQ(
        Righe(QStringLiteral("select quantita,id_mag from vendite(?, ?)"), {QStringLiteral("Fornitori"), 20}),
        (QStringList{QStringLiteral("20 ACQ")}));
}

} // namespace
} // namespace test
