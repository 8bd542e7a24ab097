// The article list the exchange folder writes, read back into a document's lines.

#include "PennaFixture.h"
#include "app/Esportazioni.h"
#include "documents/Scambio.h"
#include "exchange/ListaArticoli.h"

#include <QDir>

namespace {

using ListaArticoliRitornoTest = test::RigheDaFileTest;

// Writer and reader are checked against each other, with no fixed file between them, so a change
// of format in only one of them fails here.
TEST_F(ListaArticoliRitornoTest, TheWrittenListComesBackAsLinesWithQuantitiesAddedUp)
{
    const QString cartella = QDir(m_dataFolder.Path()).filePath(QStringLiteral("upload"));
    QDir().mkpath(cartella);
    // PEN is listed twice, apart, with 2 and 3: it must come back as one line of 5, in the place
    // of its first appearance, ahead of QUA with 4.
    exchange::ScriviListaArticoli(cartella, {{QStringLiteral("PEN"), QStringLiteral("Penna"), 2},
                                             {QStringLiteral("QUA"), QStringLiteral("Quaderno"), 4},
                                             {QStringLiteral("PEN"), QStringLiteral("Penna"), 3}});
    documents::LettoreTxDoc lettore(*m_file);
    // Prices are left out, as only articles and quantities are compared.
    lettore.valorizza = false;
    lettore.Importa(cartella);
    const QList<QVariantHash> righe = Righe();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 1);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 5);
    EXPECT_EQ(righe[1].value("CodiceArticolo").toInt(), 2);
    EXPECT_DOUBLE_EQ(righe[1].value("Confezione").toDouble(), 4);
}

} // namespace
