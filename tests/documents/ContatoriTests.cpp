// Counters taken as a block on connections of their own, alongside single takes: no value is
// ever handed out twice and none is skipped.

#include "DocumentFixture.h"

#include "documents/Contatori.h"
#include "platform/db/Alias.h"
#include "platform/db/Error.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

class ContatoriTest : public test::DocumentTest {};

TEST_F(ContatoriTest, BlocksAndSingleTakesOnSeveralConnectionsNeverShareAValue)
{
    // Qt lets a database connection be used only from the thread that opened it, so the workers
    // share just this alias and each opens a TDati of its own.
    const db::Alias alias = m_dati->Database1->GetAlias();
    constexpr int threads = 4, rounds = 40;
    // Sized before the threads start and written one slot per worker, so the vectors need no lock.
    std::vector<std::vector<int>> values(threads);
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            try {
                TDati dati;
                dati.Database1->SetAlias(alias);
                dati.Database1->Open();
                for (int r = 0; r < rounds; ++r) {
                    documents::BloccoContatori quanti;
                    // The block size runs from 1 to 4 with round and worker: worker 2 in round 3
                    // asks for 1 + 5 % 4 = 2 values.
                    quanti.serieprima = 1 + (r + t) % 4;
                    quanti.seriescad = 1;
                    const documents::BloccoContatori primi =
                        documents::PrendiContatori(*dati.Database1, quanti);
                    // A block comes back as its first value only: 3 values from 10 stand for 10,
                    // 11 and 12.
                    for (int i = 0; i < quanti.serieprima; ++i)
                        values[t].push_back(primi.serieprima + i);
                    // The single take draws on the same counter as the block, from the same
                    // connection, so the two ways of taking meet in every round.
                    values[t].push_back(dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")));
                }
            } catch (const db::Error &error) {
                // An exception that left the thread's function would end the whole program, so the
                // message is kept and checked once the workers are joined.
                failures[t] = error.Message().toStdString();
            }
        });
    for (std::thread &worker : workers)
        worker.join();
    std::vector<int> all;
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], "");
        all.insert(all.end(), values[t].begin(), values[t].end());
    }
    std::sort(all.begin(), all.end());
    // Stops here when nothing was taken, since front() and back() need an element.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), 1);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a value was handed out twice";
    // With no duplicates and a first value of 1, a last value equal to the count leaves no room
    // for a gap. Each worker takes 100 values in blocks and 40 singly, so the four end at 560.
    EXPECT_EQ(all.back(), int(all.size())) << "a value was skipped";
    // Each round asks for one seriescad and the single takes leave it alone, so it ends at 4 x 40
    // = 160.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIESCAD FROM PUNTATORI ORDER BY ID")).toInt(), threads * rounds);
}

TEST_F(ContatoriTest, NothingAskedTakesNothingAndARefusedBlockTakesNothing)
{
    const documents::BloccoContatori nessuno = documents::PrendiContatori(*m_dati->Database1, {});
    EXPECT_EQ(nessuno.serieprima, 0);
    documents::BloccoContatori negativo;
    negativo.protocollo = 2;
    // One negative count refuses the whole block, the valid protocollo beside it included.
    negativo.serieprima = -1;
    EXPECT_THROW(documents::PrendiContatori(*m_dati->Database1, negativo), db::Error);
    EXPECT_FALSE(m_dati->Database1->InTransaction());
    documents::BloccoContatori uno;
    uno.protocollo = 1;
    const int preso = documents::PrendiContatori(*m_dati->Database1, uno).protocollo;
    // A block of one starts and ends on the same value, so the value handed out is the one the
    // counter now holds.
    EXPECT_EQ(preso, Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI ORDER BY ID")).toInt());
}

TEST_F(ContatoriTest, ADocumentNumberComesWithTheBlockAndFailsWithIt)
{
    // The two series start apart, so a number taken from the wrong column shows: SerieB must give
    // 8 and SerieA 42.
    Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB) VALUES ('FATTURE', 41, 7)"));
    documents::BloccoContatori quanti;
    quanti.protocollo = 1;
    documents::ProssimoNumero numero{QStringLiteral("FATTURE"), QStringLiteral("SerieB")};
    const int protocollo = documents::PrendiContatori(*m_dati->Database1, quanti, &numero).protocollo;
    EXPECT_EQ(numero.preso, 8);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEB FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 8);
    EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI ORDER BY ID")).toInt(), protocollo);

    // A number alone, and a number of a key without a row: the block is not taken either.
    documents::ProssimoNumero solo{QStringLiteral("FATTURE"), QStringLiteral("SerieA")};
    documents::PrendiContatori(*m_dati->Database1, {}, &solo);
    EXPECT_EQ(solo.preso, 42);
    documents::ProssimoNumero mancante{QStringLiteral("NESSUNO"), QStringLiteral("SerieA")};
    // The block still asks for a protocollo; the missing row must undo that take too, which the
    // unchanged counter below proves.
    EXPECT_THROW(documents::PrendiContatori(*m_dati->Database1, quanti, &mancante), db::Error);
    EXPECT_FALSE(m_dati->Database1->InTransaction());
    EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI ORDER BY ID")).toInt(), protocollo);
}

} // namespace
