// The fixed-width lines of the period movements file.

#include "platform/db/Error.h"
#include "warehouse/MovimentiPeriodo.h"

#include <gtest/gtest.h>

namespace {

using warehouse::ArticoloMovimentato;

TEST(MovimentiPeriodo, HeaderLineLaysOutCompanyPeriodAndDeposit)
{
    const QString riga =
        warehouse::RigaTestata({QStringLiteral("Ferramenta Rossi di Mario Rossi & C."), QDate(1, 1, 1),
                                QDate(9999, 1, 1), QStringLiteral(" Via Roma 1 "), QStringLiteral("53100"),
                                QStringLiteral("Siena"), QStringLiteral("SI")});
    EXPECT_EQ(riga, QStringLiteral("0GBFerramenta Rossi di 0101000101019999Via Roma 1") +
                        QString(30, QLatin1Char(' ')) + QStringLiteral("53100Siena") +
                        QString(25, QLatin1Char(' ')) + QStringLiteral("SI1     ") +
                        QString(28, QLatin1Char(' ')));
    EXPECT_EQ(riga.size(), 150);
}

TEST(MovimentiPeriodo, ArticleLineRoundsCentsAndCutsTexts)
{
    ArticoloMovimentato a;
    a.codice = QStringLiteral("A100");
    a.descrizione = QStringLiteral("Vite a testa svasata in acciaio inox A2 da 45");
    a.unita = QStringLiteral("PZ");
    a.fornitore = QStringLiteral("Verdi Srl");
    a.carico = 12.5;
    a.scarico = 3;
    a.valore = 1234.567;
    a.listino = 0.05;
    a.aliquota = 22;
    const QString riga = warehouse::RigaArticolo(a);
    EXPECT_EQ(riga.size(), 150);
    EXPECT_EQ(riga.left(29), QStringLiteral("2A100  ") + QString(22, QLatin1Char(' ')));
    EXPECT_EQ(riga.mid(29, 40), QStringLiteral("Vite a testa svasata in acciaio inox A2 "));
    EXPECT_EQ(riga.mid(69, 31), QStringLiteral("PZ       Verdi Srl             "));
    EXPECT_EQ(riga.mid(100, 30), QStringLiteral("      13     3  123457   00522"));
    EXPECT_EQ(riga.mid(130), QString(20, QLatin1Char(' ')));
}

TEST(MovimentiPeriodo, ANumberWiderThanItsFieldIsRefusedNamingArticleAndField)
{
    ArticoloMovimentato a;
    a.codice = QStringLiteral("A100");
    a.scarico = 1000000;
    try {
        warehouse::RigaArticolo(a);
        FAIL() << "a seven-digit quantity fits six positions";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Scarico"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("A100"))) << e.Message().toStdString();
    }
}

} // namespace
