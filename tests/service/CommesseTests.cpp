// The job-site report's work on its copies: importing a purchase document and the totals.

#include "StaffFixture.h"

#include "platform/db/Dataset.h"
#include "service/CommesseDati.h"
#include "service/PresenzeRegole.h"

#include <gtest/gtest.h>

namespace test {
namespace {

// Runs the job-site report's import and totals against rows the tests put in place themselves. The
// import test registers a purchase document with two stock lines, calls ImportaAcquisto on an open
// table over a copy of DocMov, and reads the copied rows back with SQL. The totals test fills
// three copies by hand and passes their names to CalcTotali.
class CommesseTest : public PresenzeTest {};

TEST_F(CommesseTest, ImportConvertsPricesAndMultipliesPacks)
{
    Doc acquisto;
    acquisto.protocollo = acquisto.serieprima = 5;
    acquisto.soggetto = QStringLiteral("Fornitori");
    acquisto.codSub = 20;
    acquisto.numDoc = 12;
    acquisto.data = QDate(2026, 2, 10);
    acquisto.divisa = QStringLiteral("USD");
    Registra(acquisto);
    Mov dollari;
    dollari.seriemag = 50;
    dollari.serieprima = 5;
    dollari.colli = 2;
    dollari.confezione = 3;
    dollari.unitario = 10;
    dollari.divisa = QStringLiteral("USD");
    dollari.rigoLibero = QStringLiteral("Vite zincata");
    Mov euro = dollari;
    euro.seriemag = 52;
    euro.codArt = 101;
    euro.colli = 1;
    euro.confezione = 5;
    euro.unitario = 4;
    euro.divisa = QStringLiteral("EUR");
    for (const Mov &m : {dollari, euro})
        Registra(m);

    auto copia = Copia(QStringLiteral("DocMov"), QStringLiteral("MovImporta"));
    db::Table righe(m_dati->Database3, copia->Nome());
    righe.Open();
    const QString fattura = QStringLiteral("Fattura");
    struct Caso {
        const char *nome;
        int fornitore;
        int numero;
        QDate data;
        int attese;
    } casi[] = {
        {"another supplier", 21, 12, QDate(2026, 2, 10), -1},
        {"another number", 20, 13, QDate(2026, 2, 10), -1},
        {"another date", 20, 12, QDate(2026, 2, 11), -1},
        {"the document", 20, 12, QDate(2026, 2, 10), 2},
    };
    // The three near misses run first, against the same table, and must return -1. The matching
    // call then reports 2 lines, and the text compared below has room for those two only, so a row
    // copied by a miss would show.
    for (const Caso &c : casi)
        EXPECT_EQ(service::ImportaAcquisto(*m_dati, c.fornitore, fattura, c.numero, c.data,
                                           QStringLiteral("EUR"), righe),
                  c.attese)
            << c.nome;
    // Dollar line: 2 packs of 3 give 6 pieces, and 10 USD is expected as 8 EUR, so 6 x 8 = 48.
    // Euro line: 1 pack of 5 at an unchanged 4 gives 20.
    EXPECT_EQ(
        Loc(QStringLiteral("SELECT GROUP_CONCAT(CodiceArticolo || '/' || Interno || '/' || Descrizione || "
                           "'/' || Confezione || '/' || UnitarioIE || '/' || TotaleFIE, ', ') FROM "
                           "(SELECT * FROM MovImporta ORDER BY IdRiga)"))
            .toString(),
        QStringLiteral("100/A100/Vite zincata/6.0/8.0/48.0, 101/A101/Vite zincata/5.0/4.0/20.0"));
}

TEST_F(CommesseTest, TotalsLeaveHiddenRowsOutAndCountWorkersOnce)
{
    auto mov = Copia(QStringLiteral("DocMov"), QStringLiteral("MovTotali"));
    auto pres = Copia(QStringLiteral("PresMov"), QStringLiteral("PresTotali"));
    auto pres0 = Copia(QStringLiteral("PresMov"), QStringLiteral("Pres0Totali"));
    db::Database &local = *m_dati->Database3;
    local.ExecSQL(QStringLiteral("INSERT INTO MovTotali (Visualizza, TotaleFIE) VALUES (1, 10), (0, 99)"));
    local.ExecSQL(
        QStringLiteral("INSERT INTO PresTotali (Visualizza, Cod_Cli, Minuti, Importo) VALUES (1, 1, 270, "
                       "90), (1, 1, 90, 30), (0, 2, 60, 500)"));
    local.ExecSQL(
        QStringLiteral("INSERT INTO Pres0Totali (Visualizza, Cod_Cli, Minuti, Importo) VALUES (1, -1, "
                       "60, 0)"));
    // Visible rows only: minutes 270 + 90 = 360, shown as 6.00, and cost 90 + 30 = 120. Both rows
    // carry Cod_Cli 1, so one worker is counted. The 60 minutes under Cod_Cli -1 in the third copy
    // change neither the hours nor the count.
    const service::TotaliCantiere t = service::CalcTotali(local, {mov->Nome(), pres->Nome(), pres0->Nome()});
    EXPECT_DOUBLE_EQ(t.materiale, 10);
    EXPECT_DOUBLE_EQ(t.personale, 120);
    EXPECT_EQ(t.risorse, 1);
    EXPECT_EQ(service::OreMinuti(t.minuti), QStringLiteral("6.00"));
}

} // namespace
} // namespace test
