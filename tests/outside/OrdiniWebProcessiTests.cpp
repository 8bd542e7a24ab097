// Two workstations processing the same web order file at once, on the test server: the second
// starts while the first is halfway through its run (from the first one's progress report) and
// is refused before it writes anything; the first registers every order once, with one customer
// per buyer.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "datamodel/SchemaScripts.h"
#include "outside/Commercio.h"
#include "outside/OrdiniWeb.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/io/FixedWidth.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kOrdini = 20;

// Half the buyers with a VAT number, half with none; every other order's item is unknown, so
// that its document has no article row another run would meet locked.
QByteArray FileOrdini()
{
    QString testo = QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:00:00\r\n");
    for (int i = 1; i <= kOrdini; ++i)
        testo += QStringLiteral("%1|05/03/2024|3|Bonifico|Corriere|||0||10,00|0|0|0|0|1[#]").arg(i) +
                 QStringLiteral("Cliente %1|Web||Via Roma 1|20100|Milano|MI|%2|||c%1@x.it||||||[#]")
                     .arg(i)
                     .arg(i % 2 == 0 ? QString::number(20000000000LL + i) : QString()) +
                 QStringLiteral("1|%1|Articolo|2|0|0|0|1,00|||3|||\r\n")
                     .arg(i % 2 == 0 ? QStringLiteral("W1") : QStringLiteral("ZZ"));
    testo.replace(u'|', QChar(0x00A6));
    return io::ToWindows1252(testo);
}

outside::OpzioniWeb Opzioni(const QString &cartella, int &contatore)
{
    outside::OpzioniWeb o;
    o.modelloImp = QStringLiteral("IMP");
    o.hostDivisa = o.divisa = QStringLiteral("EUR");
    o.magRif = 1;
    o.hostUpload = QDir(cartella).filePath(QStringLiteral("risposta.nvq"));
    o.quando = QDateTime(QDate(2024, 3, 7), QTime(9, 0));
    o.contatore = [&contatore](const QString &) { return ++contatore; };
    return o;
}

TEST(OrdiniWebWorkerProcess, Elabora)
{
    const QString server = qEnvironmentVariable("V2K_ORDINIWEB_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    test::TempDataFolder cartella;
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(test::ServerAlias(server));
    main.Open();
    const std::unique_ptr<db::Database> local = test::MakeLocal();
    db::EnsureDatabase(*local, LocalSchemaScripts());
    outside::LeggiFileOrdini(*local, FileOrdini(), [](double v) { return v; });
    // Keys far from the other workstation's, so that a run let through would show as
    // duplicates rather than as key clashes.
    int contatore = 500000;
    const outside::OpzioniWeb o = Opzioni(cartella.Path(), contatore);
    EXPECT_THROW(outside::ElaboraOrdini(main, *local, o), outside::OrdiniInLavorazione);
    EXPECT_EQ(contatore, 500000) << "no counter taken";
    EXPECT_FALSE(QFile::exists(o.hostUpload));
    QSqlQuery segni = local->Run(QStringLiteral("select count(*) from EComOrd where Lav = '1'"));
    ASSERT_TRUE(segni.next());
    EXPECT_EQ(segni.value(0).toInt(), kOrdini);
}

TEST(OrdiniWebProcessi, ASecondWorkstationOnTheSameFileIsRefusedAndNothingIsDoubled)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("ordiniweb.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    for (const char *sql : {
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (1, 'A1', 'Vite', 1)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (11, 1, 1, 'W1', "
             "'FOR')",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IMP', 'Impegno', "
             "'Impegnativo', 'IMP')",
             "INSERT INTO CODMAG (ID_MAG, CAUSALE, TIPO_MOV) VALUES ('IMP', 'Impegno', 'Scarico')",
         })
        main.ExecSQL(QString::fromUtf8(sql));
    const std::unique_ptr<db::Database> local = test::MakeLocal();
    db::EnsureDatabase(*local, LocalSchemaScripts());
    outside::LeggiFileOrdini(*local, FileOrdini(), [](double v) { return v; });

    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    int contatore = 1000;
    outside::OpzioniWeb o = Opzioni(cartella.Path(), contatore);
    bool avviata = false;
    o.avanzamento = [&](int fatti, int) {
        // Halfway through this run, its documents and customers not yet committed.
        if (avviata || fatti < kOrdini / 2) return;
        avviata = true;
        std::vector<std::unique_ptr<QProcess>> altra;
        altra.push_back(test::AvviaPostazione(QStringLiteral("OrdiniWebWorkerProcess.*"),
                                              {{QStringLiteral("V2K_ORDINIWEB_WORKER_SERVER"), file}}));
        test::AttendiPostazioni(altra);
    };
    const outside::EsitoWeb esito = outside::ElaboraOrdini(main, *local, o);
    EXPECT_TRUE(avviata);
    EXPECT_EQ(esito.registrati, kOrdini) << outside::MessaggioFine(esito).toStdString();
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")).toInt(), kOrdini);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), kOrdini);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT NUMDOC) FROM FATTURE")).toInt(),
              kOrdini);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), kOrdini);

    // The same file processed again afterwards registers nothing and creates nobody.
    outside::LeggiFileOrdini(*local, FileOrdini(), [](double v) { return v; });
    o.avanzamento = {};
    EXPECT_EQ(outside::ElaboraOrdini(main, *local, o).gia, kOrdini);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")).toInt(), kOrdini);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), kOrdini);
}

} // namespace
