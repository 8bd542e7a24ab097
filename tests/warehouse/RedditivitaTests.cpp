// The profitability of one article against hand-counted figures: the stock accounts of a year
// and the year before, the indices and their change, the sales by causale and the edge cases of
// a current year, a year without sales and a year before the article.

#include "support/Archivio.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "warehouse/Redditivita.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace test {
namespace {

using warehouse::Redditivita;

class RedditivitaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES (9, 'OM', "
                            "'Omaggio', 22, 'S')"));
    }
    void Riga(int numero, const QDate &data, const QString &causale, double quantita, double unitario,
              int iva = 0)
    {
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = numero,
                     .serieprima = numero,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? 20 : 10,
                     .numDoc = numero,
                     .data = data});
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = unitario});
        if (iva) Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = ? WHERE SERIEMAG = ?"), {iva, numero});
    }
    // Two years of article 100: 10 bought at 4 and 4 sold at 10 in 2024; 6 bought at 5 on
    // 1 January 2025, 2 free goods at 5 and 8 sold at 10 in 2025.
    void DueAnni()
    {
        Riga(1, QDate(2024, 3, 1), QStringLiteral("ACQ"), 10, 4);
        Riga(2, QDate(2024, 6, 1), QStringLiteral("VEN"), 4, 10);
        Riga(3, QDate(2025, 1, 1), QStringLiteral("ACQ"), 6, 5);
        Riga(4, QDate(2025, 2, 1), QStringLiteral("VEN"), 8, 10);
        Riga(5, QDate(2025, 3, 1), QStringLiteral("ACQ"), 2, 5, 9);
    }
    Redditivita Calcola(int anno, const QDate &oggi = QDate(2026, 6, 30))
    {
        return warehouse::CalcolaRedditivita(*m_dati->Database2, 100, anno, oggi);
    }
};

void Conto(const warehouse::ContoMagazzino &c, std::initializer_list<double> attesi, const char *nome)
{
    const double valori[] = {c.rimIniz, c.acquisti, c.vendite, c.altro, c.rimFinal};
    int i = 0;
    for (double atteso : attesi)
        EXPECT_NEAR(valori[i++], atteso, 1e-9) << nome << " column " << i;
}

TEST_F(RedditivitaTest, StockAccountsAndIndicesOfTwoYears)
{
    DueAnni();
    const Redditivita r = Calcola(2025);
    // The purchase of 1 January counts in the year, not in its opening stock.
    Conto(r.anno.quantita, {6, 8, -8, 0, 6}, "Q 2025");
    Conto(r.anno.valori, {24, 30, -80, 0, 30}, "V 2025");
    Conto(r.precedente.quantita, {0, 10, -4, 0, 6}, "Q 2024");
    Conto(r.precedente.valori, {0, 40, -40, 0, 24}, "V 2024");

    EXPECT_NEAR(r.anno.indici.costoMedio, 3.8571, 1e-9); // (30 + 24) / (6 + 8)
    EXPECT_NEAR(r.anno.indici.prezzoMedio, 10, 1e-9);
    EXPECT_NEAR(r.anno.indici.lordo, 233.3333, 1e-9); // cost of sales 24 + 30 - 30
    EXPECT_NEAR(r.anno.indici.netto, 233.3333, 1e-9);
    EXPECT_NEAR(r.anno.indici.rotazione, 1, 1e-9);
    EXPECT_NEAR(r.anno.indici.giorni, 136.875, 1e-9); // 30 / (80 / 365)
    EXPECT_NEAR(r.precedente.indici.costoMedio, 4, 1e-9);
    EXPECT_NEAR(r.precedente.indici.lordo, 150, 1e-9);
    // 214 selling days from the first sale (1 June) to the year's end.
    EXPECT_NEAR(r.precedente.indici.rotazione, 2.8427, 1e-4); // 40 / 24 × 365 / 214
    EXPECT_NEAR(r.precedente.indici.giorni, 128.4, 1e-9);     // 24 / (40 / 214)

    ASSERT_EQ(r.anno.causali.size(), 1);
    EXPECT_EQ(r.anno.causali.first().causale, QStringLiteral("Vendita"));
    EXPECT_NEAR(r.anno.causali.first().quantita, -8, 1e-9);
    EXPECT_NEAR(warehouse::Incidenza(-8, r.anno.venduto), 100, 1e-9);
    EXPECT_NEAR(warehouse::Mol(-8, -80, r.anno.indici.costoMedio), 159.2621, 1e-4);

    EXPECT_EQ(warehouse::Variazione(r.anno.indici.costoMedio, r.precedente.indici.costoMedio, false),
              QStringLiteral("-3,57"));
    EXPECT_EQ(warehouse::Variazione(-50, -100, true), QStringLiteral("50,00"));
    EXPECT_EQ(warehouse::Variazione(0, 4, false), QStringLiteral("n/d"));
}

TEST_F(RedditivitaTest, EdgeYears)
{
    DueAnni();
    const int corrente = QDate::currentDate().year();
    Riga(6, QDate(corrente, 1, 1), QStringLiteral("ACQ"), 10, 4);
    Riga(7, QDate(corrente, 1, 1), QStringLiteral("VEN"), 2, 10);
    const QDate oggi = QDate::currentDate();

    // A year before the article: nothing at all.
    const Redditivita prima = Calcola(2020);
    for (const warehouse::AnnoRedditivita *a : {&prima.anno, &prima.precedente}) {
        Conto(a->quantita, {0, 0, 0, 0, 0}, "Q");
        Conto(a->valori, {0, 0, 0, 0, 0}, "V");
        EXPECT_EQ(a->indici.costoMedio + a->indici.lordo + a->indici.rotazione + a->indici.giorni, 0);
    }
    EXPECT_EQ(warehouse::Variazione(prima.anno.indici.lordo, prima.precedente.indici.lordo, true),
              QStringLiteral("n/d"));

    // No sale in the year before: no selling days, so no turnover nor days of stock.
    const Redditivita primoAnno = Calcola(2024);
    EXPECT_EQ(primoAnno.precedente.indici.rotazione, 0);
    EXPECT_EQ(primoAnno.precedente.indici.giorni, 0);
    // No opening stock: the average cost is the purchases' alone.
    EXPECT_NEAR(primoAnno.anno.indici.costoMedio, 4, 1e-9);
    EXPECT_EQ(primoAnno.anno.valori.rimIniz, 0);

    // The current year ends today: D counts 1 January to today.
    const Redditivita adesso = Calcola(corrente, oggi);
    Conto(adesso.anno.quantita, {6, 10, -2, 0, 14}, "Q now");
    const double d = oggi.dayOfYear();
    // Closing stock 14 valued at the last purchases: 10 at 4, then 4 at 5.
    EXPECT_NEAR(adesso.anno.valori.rimFinal, 60, 1e-3);
    EXPECT_NEAR(adesso.anno.indici.giorni, adesso.anno.valori.rimFinal * d / 20, 1e-3);
}

TEST_F(RedditivitaTest, LocalTableHoldsOnlyTheLastComputation)
{
    DueAnni();
    warehouse::ScriviReddArt(*m_dati->Database3, Calcola(2025));
    warehouse::ScriviReddArt(*m_dati->Database3, Calcola(2025));
    QSqlQuery q = m_dati->Database3->Run(
        QStringLiteral("SELECT Anno, Tipo, Causale, RimIniz, Vendite FROM ReddArt ORDER BY Anno, Tipo"));
    QStringList righe;
    while (q.next())
        righe << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toString(), q.value(2).toString())
                     .arg(q.value(3).toDouble())
                     .arg(q.value(4).toDouble());
    EXPECT_EQ(righe,
              (QStringList{QStringLiteral("2024 Q  0 -4"), QStringLiteral("2024 R Vendita -4 -40"),
                           QStringLiteral("2024 V  0 -40"), QStringLiteral("2025 Q  6 -8"),
                           QStringLiteral("2025 R Vendita -8 -80"), QStringLiteral("2025 V  24 -80")}));
}

} // namespace
} // namespace test
