// Two workstations on the Firebird server receive the same waiting packet: the second one, which
// starts while the first is merging, is told and writes nothing; the articles and codes come in
// once.

#include "datamodel/SchemaScripts.h"
#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFileScrittura.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

// The size of the packet and the base of the final counts: as many articles and prices, and twice
// as many code rows.
constexpr int kArticoli = 500;

// A workstation: opens the company, says "pronto", waits for "via", then receives. The first
// one stops inside its first article until told "avanti", so that the other tries while it holds
// the company's receiving slot.
TEST(RicezioneWorkerProcess, Riceve)
{
    // Set by the test below for its two workers; without it there is nothing to receive and the
    // test is skipped.
    const QString file = qEnvironmentVariable("V2K_RICEZIONE_PROCESSI_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of TheSecondWorkstationIsToldAndWritesNothing";
    db::Database main(QStringLiteral("Varnetica"));
    db::Database system(QStringLiteral("System"));
    main.SetAlias(test::ServerAlias(file));
    system.SetAlias(test::ServerAlias(file));
    main.Open();
    system.Open();
    // endl also flushes. The output is a pipe here, and a word left in the buffer would keep the
    // parent waiting until its timeout.
    std::cout << "pronto" << std::endl;
    std::string riga;
    std::getline(std::cin, riga);
    exchange::Avanzamento a;
    bool fermato = false;
    if (qEnvironmentVariableIntValue("V2K_RICEZIONE_PROCESSI_PRIMA") == 1)
        a.articolo = [&](const QString &descrizione) {
            // Stops at the first named article only; the empty description that clears the name is
            // not an article.
            if (fermato || descrizione.isEmpty()) return;
            fermato = true;
            std::cout << "dentro" << std::endl;
            std::string avanti;
            // The callback runs inside the merge, so this read suspends the receipt with the slot
            // still held.
            std::getline(std::cin, avanti);
        };
    // Both outcomes end with exit code 0; the parent tells them apart by the line printed.
    try {
        const QList<int> ricevuti = exchange::RiceviPacchetti(
            main, system, qEnvironmentVariable("V2K_RICEZIONE_PROCESSI_CARTELLA"), {}, QDate(2024, 3, 20), a);
        std::cout << "ricevuti " << ricevuti.size() << std::endl;
    } catch (const exchange::RicezioneInCorso &e) {
        std::cout << "occupata: " << e.what() << std::endl;
    }
}

TEST(RicezioneProcessi, TheSecondWorkstationIsToldAndWritesNothing)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("ricezione.fdb"), CompanySchemaScripts());
    db::Database setup(QStringLiteral("Varnetica"));
    setup.SetAlias(alias);
    setup.Open();
    setup.ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
    // The alias reads server:path, while the worker passes the bare path to ServerAlias, so the
    // part up to the first colon is dropped. With no colon indexOf gives -1, the start becomes 0
    // and the whole text is kept.
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);

    QTemporaryDir cartella;
    const QString percorso = cartella.path() + QLatin1Char('/');
    const auto riga = [](const char *tabella, const QHash<QString, QVariant> &valori) {
        QVariantList v;
        for (const io::CampoTabella &c : exchange::Tracciato(QLatin1String(tabella)).campi)
            v << valori.value(c.nome);
        return v;
    };
    // The rows of each table by name. TxFor and TxCli get no entry, and value() then gives an
    // empty list, so their files are written without rows.
    QHash<QString, QList<QVariantList>> t;
    for (int i = 1; i <= kArticoli; ++i) {
        t[QStringLiteral("TxArt")] << riga("TxArt", {{"Cod_Art", i},
                                                     {"Id_Art", QStringLiteral("K%1").arg(i)},
                                                     {"Descriz", QStringLiteral("Articolo %1").arg(i)},
                                                     {"Iva", 22}});
        // Two code rows for each article, EAN1 and PLU1 for the first, with no code repeated in
        // the packet.
        for (const char *tipo : {"EAN", "PLU"})
            t[QStringLiteral("TxAcq")] << riga("TxAcq", {{"Cod_Art", i},
                                                         {"Id_For", QStringLiteral("%1%2").arg(tipo).arg(i)},
                                                         {"TipoCodice", QLatin1String(tipo)}});
        t[QStringLiteral("TxVen")] << riga("TxVen", {{"Cod_Art", i}, {"Listino", 1}, {"PrezzoIC", i}});
    }
    for (const char *nome : {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli"})
        io::ScriviTabellaFile(exchange::FilePacchetto(percorso, QLatin1String(nome), 12), QLatin1String(nome),
                              exchange::Tracciato(QLatin1String(nome)).campi, t.value(QLatin1String(nome)));

    const auto avvia = [&](bool prima) {
        return test::AvviaPostazione(QStringLiteral("RicezioneWorkerProcess.Riceve"),
                                     {{QStringLiteral("V2K_RICEZIONE_PROCESSI_FILE"), file},
                                      {QStringLiteral("V2K_RICEZIONE_PROCESSI_CARTELLA"), percorso},
                                      {QStringLiteral("V2K_RICEZIONE_PROCESSI_PRIMA"), prima ? "1" : "0"}},
                                     QProcess::ForwardedErrorChannel);
    };
    // Reads until the word has arrived. The text builds up in letto because a word can come split
    // over two reads or together with the one before it, which is also why it is searched before
    // waiting. False means that no output came within two minutes or that the worker ended.
    const auto attendi = [](QProcess &worker, const QByteArray &parola, QByteArray &letto) {
        while (!letto.contains(parola)) {
            if (!worker.waitForReadyRead(120000)) return false;
            letto += worker.readAllStandardOutput();
        }
        return true;
    };
    auto prima = avvia(true);
    auto seconda = avvia(false);
    QByteArray dallaPrima, dallaSeconda;
    // Both have opened the company before either is let go, so the order of the receipts depends
    // only on the words sent from here.
    ASSERT_TRUE(attendi(*prima, "pronto", dallaPrima));
    ASSERT_TRUE(attendi(*seconda, "pronto", dallaSeconda));
    prima->write("via\n");
    // The second is released only once the first is known to be inside an article.
    ASSERT_TRUE(attendi(*prima, "dentro", dallaPrima));
    seconda->write("via\n");
    // The first is still waiting for its word, so the second can end only by being refused, not by
    // queueing for the slot.
    ASSERT_TRUE(seconda->waitForFinished(120000));
    dallaSeconda += seconda->readAllStandardOutput();
    EXPECT_EQ(seconda->exitCode(), 0);
    const QByteArray detto = "occupata: " + exchange::kRicezioneInCorso.toUtf8();
    EXPECT_TRUE(dallaSeconda.contains(detto)) << dallaSeconda.data();
    // Nothing of the second: no article besides the one the first is merging, no counter taken.
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COALESCE(ARTICOLI, 0) FROM PUNTATORI")).toInt(), 1);
    // Only now may the first one finish its merge.
    prima->write("avanti\n");
    ASSERT_TRUE(prima->waitForFinished(240000));
    dallaPrima += prima->readAllStandardOutput();
    EXPECT_EQ(prima->exitCode(), 0);
    EXPECT_TRUE(dallaPrima.contains("ricevuti 1")) << dallaPrima.data();
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")).toInt(), kArticoli);
    // Compared with the plain count above, this shows that no article code came in twice.
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT ID_ART) FROM ARTICOLI")).toInt(),
              kArticoli);
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COUNT(*) FROM LISTFOR")).toInt(), 2 * kArticoli);
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COUNT(*) FROM LISTCLI")).toInt(), kArticoli);
    EXPECT_TRUE(exchange::PacchettiInAttesa(percorso).isEmpty());
}

} // namespace
