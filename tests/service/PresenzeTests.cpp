// Attendance spans: pricing, the sheet's filter, reading and writing a day, the cost summaries
// and the calendar grids, on a small company.

#include "StaffFixture.h"

#include "platform/core/OraDelGiorno.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"
#include "service/Riepilogo.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using service::TariffaRiga;

// Pure functions with no database behind them: text to minutes of the day, minutes back to text,
// and the length of a span.
TEST(PresenzeRegole, TimesOfDayAndSpans)
{
    // Minutes count from midnight, so 8 * 60 + 30 = 510. A dot and a colon are both accepted as
    // separators.
    EXPECT_EQ(MinutiDelGiorno(QStringLiteral("08.30")), 510);
    EXPECT_EQ(MinutiDelGiorno(QStringLiteral("17:00")), 1020);
    // Each entry breaks one rule: an hour past 23, a minute past 59, a missing leading zero,
    // letters, no text at all, and a separator that is neither dot nor colon.
    for (const char *cattiva : {"24.00", "08.60", "8.30", "ab.cd", "", "08-30"})
        EXPECT_FALSE(MinutiDelGiorno(QLatin1String(cattiva))) << cattiva;
    // These are the Arabic-Indic digits for 08. They count as digits in Unicode, so a parser
    // relying on a general digit test would let them through; only ASCII digits may pass.
    EXPECT_FALSE(MinutiDelGiorno(QStringLiteral("\u0660\u0668.30")));
    // What is written reads back.
    for (const int minuti : {0, 510, 1439})
        EXPECT_EQ(MinutiDelGiorno(TestoOra(minuti)), minuti);
    // Writing uses the dot and pads the hour to two digits, which the strict reader needs.
    EXPECT_EQ(TestoOra(510), QStringLiteral("08.30"));
    // 12.30 is minute 750 and 08.00 is minute 480, so the span is 270 minutes.
    EXPECT_EQ(service::MinutiSpan(QStringLiteral("08.00"), QStringLiteral("12.30")), 270);
    // A duration, unlike a time of day, has no leading zero on its hours: 270 = 4 * 60 + 30.
    EXPECT_EQ(service::OreMinuti(270), QStringLiteral("4.30"));
    // An input mask left blank is not a time; the span then counts as 0 instead of failing.
    EXPECT_EQ(service::MinutiSpan(QStringLiteral("08.00"), QStringLiteral("__.__")), 0);
}

// A table of cases for PrezzaRiga, which takes the typed amount, the rate and the two times, and
// returns the amount the row should carry.
TEST(PresenzeRegole, PricingOfASpan)
{
    const TariffaRiga oraria{true, service::TariffaOraria, QStringLiteral("EUR"), 10, 10};
    // The last two numbers differ on purpose: 100 in dollars is 80 after conversion, and the
    // expected price of 80 shows that the converted one is used.
    const TariffaRiga intera{true, service::TariffaIntera, QStringLiteral("USD"), 100, 80};
    const TariffaRiga pagamento{true, service::Pagamento, QStringLiteral("EUR"), 0, 0};
    // The amounts are not zero, so the expected 0 can come only from the missing currency.
    const TariffaRiga senzaDivisa{true, service::TariffaIntera, QString(), 100, 100};
    // From 08.30 to 17.00 is 510 minutes, or 8.5 hours, which at 10 an hour gives the 85 of the
    // first case.
    const QString a = QStringLiteral("08.30"), b = QStringLiteral("17.00");
    struct Caso {
        const char *nome;
        double importo;
        TariffaRiga tariffa;
        double atteso;
    } casi[] = {
        {"hourly 08.30-17.00 at 10", 0, oraria, 85},
        {"full rate converted, whatever the times", 0, intera, 80},
        {"typed amount kept", 12, oraria, 12},
        {"payment made negative", 50, pagamento, -50},
        {"negative payment stays", -50, pagamento, -50},
        {"rate without currency prices nothing", 0, senzaDivisa, 0},
    };
    // The typed amount comes first: 12 stays 12 although the hourly rate would give 85. A payment
    // always ends up negative, whichever sign was typed, so -50 is not flipped back to 50.
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(service::PrezzaRiga(c.importo, c.tariffa, a, b), c.atteso) << c.nome;
}

TEST(PresenzeRegole, SheetFilterCombinesTheBoxes)
{
    using O = service::OpzioniFiltro;
    struct Riga {
        double importo;
        const char *lavoro;
        bool attivita;
    };
    // All eight combinations, in a fixed order that the expected strings rely on: four activities,
    // then four attendance rows, and within each group amount 0 before 5 and no job before L1.
    const Riga righe[] = {{0, "", true},  {0, "L1", true},  {5, "", true},  {5, "L1", true},
                          {0, "", false}, {0, "L1", false}, {5, "", false}, {5, "L1", false}};
    struct Caso {
        const char *nome;
        // The flags stand for not valued, without job, activities and attendance, in that order.
        // With one of the first two ticked, the kind narrows it. With both ticked, the kind
        // narrows only the job side: in the last case the unvalued attendance rows 5 and 6 still
        // show, while row 7, valued and without job, does not.
        O opzioni;
        QString attese; // one character per row: x shown
    } casi[] = {
        {"nothing ticked", O{}, QStringLiteral("xxxxxxxx")},
        {"not valued and activities", O{true, false, true, false}, QStringLiteral("xx......")},
        {"not valued or without job", O{true, true, false, false}, QStringLiteral("xxx.xxx.")},
        {"without job, attendance only", O{false, true, false, true}, QStringLiteral("....x.x.")},
        {"not valued or (without job and activity)", O{true, true, true, false}, QStringLiteral("xxx.xx..")},
    };
    for (const Caso &c : casi) {
        QString visti;
        for (const Riga &r : righe)
            visti += service::RigaVisibile(c.opzioni, r.importo, QLatin1String(r.lavoro), r.attivita)
                         ? QLatin1Char('x')
                         : QLatin1Char('.');
        // Comparing the whole string shows at once which of the eight rows went wrong.
        EXPECT_EQ(visti, c.attese) << c.nome;
    }
}

TEST(PresenzeRegole, CalendarRules)
{
    // The week starts on Monday, so a Sunday belongs to the week begun six days earlier, not to
    // the one starting the next day.
    EXPECT_EQ(service::LunediDellaSettimana(QDate(2026, 3, 8)), QDate(2026, 3, 2)); // Sunday
    EXPECT_EQ(service::LunediDellaSettimana(QDate(2026, 3, 2)), QDate(2026, 3, 2)); // Monday
    EXPECT_EQ(service::LunediDellaSettimana(QDate(2026, 3, 7)), QDate(2026, 3, 2)); // Saturday
    // A row whose rate has no known type still counts as attendance.
    EXPECT_TRUE(service::ContaNelMensile(QStringLiteral("Presenze"), std::nullopt));
    EXPECT_TRUE(service::ContaNelMensile(QStringLiteral("Presenze"), 1));
    // Type 4 is the activity type: it is left out of the attendance grid and is accepted by the
    // activity grid below, so the two do not overlap on it.
    EXPECT_FALSE(service::ContaNelMensile(QStringLiteral("Presenze"), 4));
    EXPECT_FALSE(service::ContaNelMensile(QStringLiteral("Attività"), 0));
    EXPECT_TRUE(service::ContaNelMensile(QStringLiteral("Attività"), 4));
    EXPECT_EQ(service::DescrizioneTipo(4), QStringLiteral("Attività"));
    // Months are numbered from 1, as in QDate.
    EXPECT_EQ(service::NomeMese(2), QStringLiteral("Febbraio"));
}

// The full round trip of a day: server rows are copied to a local sheet in the chosen currency,
// changed there, and written back in place of the old ones.
TEST_F(PresenzeTest, ADayIsReadConvertedAndWrittenBackConverted)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40);
    Presenza(giorno, 2, QStringLiteral("GIO"), 100, QStringLiteral("USD"));
    // A job-site report's row of the same day.
    Presenza(giorno, 2, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L1"),
             QStringLiteral("13.00"), 3, QString(), 77);
    // A row of the next day, which must stay out of the count of 3 read below.
    Presenza(giorno.addDays(1), 1, QStringLiteral("ORA"), 10);
    auto foglio = Copia(QStringLiteral("PresMov"), QStringLiteral("PresTest1"));
    // Filled by LeggiGiornata and handed to RegistraGiornata, so the two calls must share the same
    // object.
    service::PresenzeLette lette;
    ASSERT_EQ(service::LeggiGiornata(*m_dati, foglio->Nome(), giorno, QStringLiteral("EUR"), lette), 3);
    // At the fixture's rate of 0.8 euro to the dollar, 100 USD reads as 80 EUR.
    EXPECT_EQ(
        Loc(QStringLiteral("SELECT Importo FROM PresTest1 WHERE Cod_Cli = 2 AND Cod_Tar = 'GIO'")).toDouble(),
        80);
    EXPECT_EQ(Loc(QStringLiteral("SELECT Nominativo FROM PresTest1 WHERE Cod_Tar = 'ORA'")).toString(),
              QStringLiteral("Neri Luca"));
    EXPECT_TRUE(Loc(QStringLiteral("SELECT Attivita FROM PresTest1 WHERE Cod_Tar = 'ATT'")).toBool());

    // Read into dollars, change nothing: written back in dollars, the euro row converted.
    ASSERT_EQ(service::LeggiGiornata(*m_dati, foglio->Nome(), giorno, QStringLiteral("USD"), lette), 3);
    // The stored 40 EUR becomes 40 / 0.8 = 50 USD. Reading again into the same sheet replaces its
    // rows, or the write-back below would count more than 4.
    EXPECT_EQ(Loc(QStringLiteral("SELECT Importo FROM PresTest1 WHERE Cod_Tar = 'ORA'")).toDouble(), 50);
    // A new row.
    m_dati->Database3->ExecSQL(
        QStringLiteral("INSERT INTO PresTest1 (Cod_Cli, Cod_Tar, Inizio, Fine, Importo, "
                       "Divisa, Serie) VALUES (1, 'PAG', '00.00', '00.00', -50, 'USD', 0)"));
    // The three rows read plus the one inserted.
    EXPECT_EQ(service::RegistraGiornata(*m_dati, foglio->Nome(), giorno, lette), 4);
    // After a successful write both the sheet and the remembered rows are emptied, so the same day
    // cannot be written twice from them.
    EXPECT_EQ(LocCount(QStringLiteral("PresTest1")), 0);
    EXPECT_TRUE(lette.righe.isEmpty());
    // Four rows and not seven: the day's old rows are replaced, not added to.
    EXPECT_EQ(Count(QStringLiteral("PRESENZE"), QStringLiteral("DATA = '2026-03-04'")), 4);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IMPORTO FROM PRESENZE WHERE COD_TAR = 'ORA' AND DATA = "
                                          "'2026-03-04'"))
                         .toDouble(),
                     50);
    // The dollar row went through euros on the first read, yet keeps its own currency in the end.
    EXPECT_EQ(Value(QStringLiteral("SELECT DIVISA FROM PRESENZE WHERE COD_TAR = 'GIO'")).toString(),
              QStringLiteral("USD"));
    // The link to the job-site report's row must survive the rewrite.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEPRIMA FROM PRESENZE WHERE COD_TAR = 'ATT'")).toInt(), 77);
}

TEST_F(PresenzeTest, AFailedWriteBackWritesNothingAndKeepsTheSheet)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40);
    auto foglio = Copia(QStringLiteral("PresMov"), QStringLiteral("PresTest2"));
    service::PresenzeLette lette;
    service::LeggiGiornata(*m_dati, foglio->Nome(), giorno, QStringLiteral("EUR"), lette);
    // A valid change to the first row, which must be undone together with the refused second one.
    m_dati->Database3->ExecSQL(QStringLiteral("UPDATE PresTest2 SET Importo = 99"));
    // A second row whose job code is longer than the server column: the server refuses it.
    m_dati->Database3->ExecSQL(
        QStringLiteral("INSERT INTO PresTest2 (Cod_Cli, Cod_Tar, Rif_Op, Serie) VALUES (1, "
                       "'ORA', 'TROPPOLUNGO', 0)"));
    EXPECT_THROW(service::RegistraGiornata(*m_dati, foglio->Nome(), giorno, lette), db::Error);
    // Both local rows are still there, so the user's work is not lost and can be corrected.
    EXPECT_EQ(LocCount(QStringLiteral("PresTest2")), 2);
    // Still 40 and not 99, and still a single row: neither the removal of the old row nor the
    // first write outlives the failure.
    EXPECT_EQ(Value(QStringLiteral("SELECT IMPORTO FROM PRESENZE")).toDouble(), 40);
    EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 1);
}

TEST_F(PresenzeTest, ACopyIsHeldAndTheTemplateNeverEmptied)
{
    // A row in the template itself, to tell whether copying carries it over or cleaning up deletes
    // it.
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO PresMov (Cod_Cli) VALUES (9)"));
    {
        auto foglio = Copia(QStringLiteral("PresMov"), QStringLiteral("PresTest3"));
        EXPECT_EQ(LocCount(QStringLiteral("PresTest3")), 0);
        // While the first copy is held, its name is taken and a second copy under it is refused.
        EXPECT_THROW(Copia(QStringLiteral("PresMov"), QStringLiteral("PresTest3")), db::Error);
    }
    // The local table lives as long as the object returned by Copia; leaving the block drops it.
    EXPECT_FALSE(m_dati->Database3->TableExists(QStringLiteral("PresTest3")));
    EXPECT_EQ(LocCount(QStringLiteral("PresMov")), 1);
}

// 2019 to 2026: a balance before the period, payments after it, rates of every type.
class RiepilogoTest : public PresenzeTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since the rows below are added to its data.
        PresenzeTest::SetUp();
        // For worker 1 the balance is 30 - 10 = 20. The cost summary ignores the payment and so
        // starts from 30.
        Presenza(QDate(2019, 2, 28), 1, QStringLiteral("ORA"), 30);  // balance
        Presenza(QDate(2019, 1, 10), 1, QStringLiteral("PAG"), -10); // balance
        Presenza(QDate(2019, 3, 1), 1, QStringLiteral("ORA"), 40, QStringLiteral("EUR"),
                 QStringLiteral("L1"));
        Presenza(QDate(2019, 3, 5), 1, QStringLiteral("GIO"), 100, QStringLiteral("USD")); // 80 EUR
        Presenza(QDate(2019, 3, 6), 1, QStringLiteral("ATT"), 7);                          // activity
        Presenza(QDate(2019, 3, 7), 1, QStringLiteral("RIP"), 5);
        Presenza(QDate(2019, 3, 8), 1, QStringLiteral("PAG"), -20);
        Presenza(QDate(2023, 6, 1), 1, QStringLiteral("PAG"), -200); // later payment
        // Work after the period, unlike the payment above it, must appear in no figure; a stray
        // 1000 would be easy to spot.
        Presenza(QDate(2026, 1, 2), 1, QStringLiteral("ORA"), 1000); // later work
        Presenza(QDate(2019, 3, 2), 2, QStringLiteral("ORA"), 60, QStringLiteral("EUR"),
                 QStringLiteral("L1"));
        Presenza(QDate(2019, 3, 3), 2, QStringLiteral("PAG"), -15);
    }
    // The period is fixed from 1 March to 31 December 2019, so the balance caption carries the day
    // before its start, 28/02/2019. Worker 0 means all workers.
    service::ParametriRiepilogo Parametri(int lavoratore, const QString &lavoro = QString(),
                                          const QString &divisa = QStringLiteral("EUR"))
    {
        return {lavoratore, lavoro, divisa, QDate(2019, 3, 1), QDate(2019, 12, 31)};
    }
};

TEST_F(RiepilogoTest, PayAndCostModes)
{
    struct Caso {
        const char *nome;
        service::ParametriRiepilogo p;
        // Amounts before the period, payments after it with their sign turned (-200 is expected as
        // 200), and amounts within it. In dollars each is divided by 0.8: 20 becomes 25, 200
        // becomes 250 and 112 becomes 140. With job L1 only the row of 40 is left, because the
        // payments carry no job.
        double riporto, successivi, periodo;
        const char *didascaliaRiporto;
        const char *didascaliaTotale;
    } casi[] = {
        // Pay: every rate flagged for pay, payments included; the 2023 payment counted later.
        {"pay", Parametri(1), 20, 200, 40 + 80 + 7 + 5 - 20, "Riporto al 28/02/2019",
         "Competenze al 31/12/2019"},
        {"pay, one job", Parametri(1, QStringLiteral("L1")), 0, 0, 40, "Riporto al 28/02/2019",
         "Competenze al 31/12/2019"},
        {"pay in dollars", Parametri(1, QString(), QStringLiteral("USD")), 25, 250,
         (40 + 80 + 7 + 5 - 20) / 0.8, "Riporto al 28/02/2019", "Competenze al 31/12/2019"},
        // Cost: every worker, types 0 and 1 only.
        {"cost", Parametri(0), 30, 0, 40 + 80 + 60, "Costo al 28/02/2019", "Costo al 31/12/2019"},
    };
    for (const Caso &c : casi) {
        const service::EsitoRiepilogo e = service::CalcolaRiepilogo(*m_dati, c.p);
        // A tolerance is used because the currency conversion leaves rounding in the sums.
        EXPECT_NEAR(e.riporto, c.riporto, 1e-9) << c.nome;
        EXPECT_NEAR(e.successivi, c.successivi, 1e-9) << c.nome;
        EXPECT_NEAR(e.periodo, c.periodo, 1e-9) << c.nome;
        // The total is balance plus period, for example 20 + 112 = 132 for pay; later payments are
        // reported apart and not taken off.
        EXPECT_NEAR(e.totale, c.riporto + c.periodo, 1e-9) << c.nome;
        EXPECT_EQ(e.didascaliaRiporto, QLatin1String(c.didascaliaRiporto)) << c.nome;
        EXPECT_EQ(e.didascaliaTotale, QLatin1String(c.didascaliaTotale)) << c.nome;
    }
}

TEST_F(PresenzeTest, MonthlyGridKeepsTheFirstCodeAndAnyMemo)
{
    // Two rows on one day: the earlier has no memo, the later has one. The cell must take its code
    // from the first and its memo mark from either.
    Presenza(QDate(2026, 3, 4), 1, QStringLiteral("ORA"), 0, QStringLiteral("EUR"), QString(),
             QStringLiteral("08.00"));
    Presenza(QDate(2026, 3, 4), 1, QStringLiteral("GIO"), 0, QStringLiteral("USD"), QString(),
             QStringLiteral("14.00"), 1, QStringLiteral("pioggia"));
    Presenza(QDate(2026, 3, 5), 1, QStringLiteral("ATT"), 0);
    // Outside March, so it must not show up as day 1 of the grid.
    Presenza(QDate(2026, 4, 1), 1, QStringLiteral("ORA"), 0);
    auto mensile = Copia(QStringLiteral("Mensile"), QStringLiteral("MensTest"));
    for (int giro = 0; giro < 2; ++giro) // a second run replaces the first
        service::RiempiMensile(*m_dati, mensile->Nome(), QStringLiteral("Presenze"), 3, 2026, true);
    // Two rows although only worker 1 has attendance: with the last argument true, a worker
    // without entries is listed too.
    EXPECT_EQ(LocCount(QStringLiteral("MensTest")), 2);
    EXPECT_EQ(Loc(QStringLiteral("SELECT G_4 FROM MensTest WHERE COD_CLI = 1")).toString(),
              QStringLiteral("ORA"));
    EXPECT_TRUE(Loc(QStringLiteral("SELECT M_4 FROM MensTest WHERE COD_CLI = 1")).toBool());
    // Day 5 holds only an activity, which the attendance grid skips; an empty day is null, not an
    // empty text.
    EXPECT_TRUE(Loc(QStringLiteral("SELECT G_5 FROM MensTest WHERE COD_CLI = 1")).isNull());
    EXPECT_TRUE(Loc(QStringLiteral("SELECT G_1 FROM MensTest WHERE COD_CLI = 1")).isNull());

    service::RiempiMensile(*m_dati, mensile->Nome(), QStringLiteral("Attività"), 3, 2026, false);
    // With the last argument false only the worker who has an activity is listed.
    EXPECT_EQ(LocCount(QStringLiteral("MensTest")), 1);
    EXPECT_EQ(Loc(QStringLiteral("SELECT G_5 FROM MensTest")).toString(), QStringLiteral("ATT"));
    // The codes of the earlier attendance run are gone from day 4, so changing the kind leaves
    // nothing behind.
    EXPECT_TRUE(Loc(QStringLiteral("SELECT G_4 FROM MensTest")).isNull());
}

TEST_F(PresenzeTest, WeeklyGridTakesActivitiesMondayToSaturday)
{
    // The week of Sunday 08/03/2026 runs from Monday 02/03 to Saturday 07/03.
    Presenza(QDate(2026, 3, 2), 1, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L1"),
             QStringLiteral("08.00"), 1, QString(), 0, QStringLiteral("via Roma"));
    Presenza(QDate(2026, 3, 7), 1, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L2"));
    // Attendance on Tuesday, which must leave the second day's column empty.
    Presenza(QDate(2026, 3, 3), 1, QStringLiteral("ORA"), 0, QStringLiteral("EUR"), QStringLiteral("L2"));
    // The Sunday asked for is itself outside the grid, which ends on Saturday.
    Presenza(QDate(2026, 3, 8), 1, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L2"));
    Presenza(QDate(2026, 3, 4), 2, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L1"),
             QStringLiteral("08.00"), 3);
    auto settimana = Copia(QStringLiteral("Settimana"), QStringLiteral("SetTest"));
    // The return value is the Monday actually used, whichever day of the week was passed. The last
    // argument 0 sets no restriction, so both workers appear.
    EXPECT_EQ(service::RiempiSettimana(*m_dati, settimana->Nome(), QDate(2026, 3, 8), 0), QDate(2026, 3, 2));
    EXPECT_EQ(LocCount(QStringLiteral("SetTest")), 2);
    // Lav1 to Lav6 run from Monday to Saturday. IFNULL is needed because joining a null would make
    // the whole text null.
    EXPECT_EQ(
        Loc(QStringLiteral(
                "SELECT Lav1 || '/' || Note1 || '/' || Lav6 || '/' || IFNULL(Lav2, '') FROM SetTest WHERE "
                "Cod_Cli = 1"))
            .toString(),
        QStringLiteral("L1/via Roma/L2/"));
    // The 3 matches the value given to worker 2's Wednesday row, so only that row is left, in the
    // third column, and worker 1 disappears from the refilled table.
    service::RiempiSettimana(*m_dati, settimana->Nome(), QDate(2026, 3, 8), 3);
    EXPECT_EQ(LocCount(QStringLiteral("SetTest")), 1);
    EXPECT_EQ(Loc(QStringLiteral("SELECT Lav3 FROM SetTest")).toString(), QStringLiteral("L1"));
}

} // namespace
} // namespace test
