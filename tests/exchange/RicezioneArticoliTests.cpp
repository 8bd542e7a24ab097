// Articles sent by one company and received by another: which local article a received one
// becomes, what its codes and prices end up as, a partial receipt, what the window is told, and
// a receiving process killed in the middle of an article.

#include "datamodel/SchemaScripts.h"
#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFileScrittura.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <csignal>

namespace {

// A fixed day for both sending and receiving, so that the expected dates do not depend on the
// clock.
const QDate Oggi(2024, 3, 20);

// Gives each row as its values joined by a bar, in the order of the query, so that a whole table
// compares with a list of strings. A null is written as <null> to keep it apart from an empty
// text, as in 611|60|<null>|8001|EAN.
QStringList Righe(db::Database &db, const QString &sql)
{
    QSqlQuery q = db.Run(sql);
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

void Esegui(db::Database &db, std::initializer_list<const char *> istruzioni)
{
    // The statements run in the order given. They are read as UTF-8 because some hold accented
    // letters, such as "Codice già usato".
    for (const char *sql : istruzioni)
        db.ExecSQL(QString::fromUtf8(sql));
}

// The sender: three articles changed since the 1st of March, one in a department whose 20% VAT
// rate the receiver lacks.
class RicezioneArticoliTest : public test::DataFolderTest {
protected:
    // Fills the sender, has Invia write packet 5 into m_cartelle, then copies its files to
    // m_copia: receiving a packet removes it from the folder, and a test that receives more than
    // once needs it again.
    void SetUp() override
    {
        m_mittente = test::MakeCompany(CompanySchemaScripts());
        Esegui(
            *m_mittente.varnetica,
            {"INSERT INTO PUNTATORI (DIVISA, MODEMID) VALUES ('EUR', '00')",
             "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'PZ', 'Pezzi')",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, REPARTO) VALUES (1, '20', 'Iva 20', 20, 2)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'NUO', 'Nuovo reparto', 1)",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'F01', 'Fornitore uno')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS, COD_REP, ULT_VAR) VALUES (1, 'X1', "
             "'Vite', 1, 1, '2024-03-10')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS, COD_REP, ULT_VAR) VALUES (2, 'B2', "
             "'Dado', 1, 1, '2024-03-10')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS, COD_REP, ULT_VAR) VALUES (3, "
             "'PRE-7', 'Bullone', 1, 1, '2024-03-10')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (11, 1, 1, 'V-1', "
             "'<Standard>')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (12, 1, 0, "
             "'8001', 'EAN')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (21, 2, 1, 'D-2', "
             "'<Standard>')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (31, 3, 1, 'P-7', "
             "'<Standard>')",
             "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER) VALUES (1, 1, 3.5, 0)",
             "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER) VALUES (3, 1, 9, 0)"});
        exchange::OpzioniInvio o;
        o.numero = 5;
        o.cartella = Cartella();
        // All three articles were changed on 10 March, after this date, so all three are in the
        // packet.
        o.dallaData = QDate(2024, 3, 1);
        o.oggi = Oggi;
        // The same value as MODEMID in the sender's PUNTATORI row.
        o.prefissoIdTx = QStringLiteral("00");
        o.eanPlu = true;
        o.movimenti = false;
        exchange::Invia(*m_mittente.varnetica, o);
        for (const QString &f : QDir(m_cartelle.path()).entryList(QDir::Files))
            QFile::copy(m_cartelle.filePath(f), m_copia.filePath(f));
    }
    // The packet back in the folder, as a transfer would put it again.
    void Rimetti()
    {
        for (const QString &f : QDir(m_copia.path()).entryList(QDir::Files)) {
            // QFile::copy does not overwrite, so a file still in the folder has to go first. After
            // a completed receipt there is nothing to remove and the failed removal does no harm.
            QFile::remove(m_cartelle.filePath(f));
            QFile::copy(m_copia.filePath(f), m_cartelle.filePath(f));
        }
    }
    // The folder is handed to the exchange functions with its final slash, here and in the other
    // tests.
    QString Cartella() const { return m_cartelle.path() + QLatin1Char('/'); }

    // The receiver, in the data folder the caller made current (test::TempDataFolder).
    test::Company Destinatario(std::initializer_list<const char *> istruzioni)
    {
        test::Company c = test::MakeCompany(CompanySchemaScripts());
        // The counters fix the numbers the tests expect: the first new article takes 123 and the
        // first new code row 701. The unit PZ exists under number 4 while the sender has it under
        // 1, so the internal numbers of the two companies do not agree.
        Esegui(*c.varnetica,
               {"INSERT INTO PUNTATORI (DIVISA, ARTICOLI, ALTERNATIVI) VALUES ('EUR', 122, 700)",
                "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (4, 'PZ', 'Pezzi')"});
        Esegui(*c.varnetica, istruzioni);
        return c;
    }

    QTemporaryDir m_cartelle;
    // Holds the untouched packet that Rimetti puts back.
    QTemporaryDir m_copia;
    test::Company m_mittente;
};

// X1 is found by its supplier code and takes the EAN another article held; B2's code is taken
// by an article no received code identifies, so B2 comes in under a generated code; the unknown
// 20% rate and department are created. Received twice, the data stay as after the first time.
TEST_F(RicezioneArticoliTest, FoundByCodeMovedEanGeneratedCodeAndNewVatCode)
{
    // Declared before the company so that it is destroyed after it: the databases live in this
    // folder.
    test::TempDataFolder altra;
    // Supplier F01 is number 30 here and 1 at the sender. Article 60 holds its code V-1, which
    // makes it the match for X1 despite the different ID_ART; article 61 holds EAN 8001; article
    // 50 uses B2 but has no code rows, so nothing ties it to the received B2.
    test::Company b = Destinatario(
        {"INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (30, 'F01', 'Fornitore uno')",
         "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (60, 'X1-LOCALE', 'Vecchia vite')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (601, 60, 30, "
         "'V-1', '<Standard>')",
         "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (61, 'Q', 'Altro con la EAN')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (611, 61, 0, "
         "'8001', 'EAN')",
         "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER) VALUES (60, 3, 7, 0)",
         "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (50, 'B2', 'Codice già usato')"});
    exchange::Scarico::OpzioniArticoli o;
    // With these options a generated code is the prefix followed by the article number on six
    // digits: number 123 gives A000123.
    o.prefissoCodice = QStringLiteral("A");
    o.creaCodice = true;
    o.cifreCodice = 6;
    // Articoli leaves the files in the folder, so the second pass reads the same packet without
    // Rimetti. By then Dado must be recognised by its supplier code D-2, or it would come in again
    // as a further article.
    for (int volta = 0; volta < 2; ++volta) {
        exchange::Scarico(*b.varnetica, Cartella(), 5, Oggi).Articoli(*b.system, o);
        // Article 60 takes the sender's code and description. Dado cannot have B2 and gets
        // A000123, while PRE-7 is free here and is kept even though creaCodice is on. Articles 50
        // and 61 keep their own data.
        EXPECT_EQ(Righe(*b.varnetica, QStringLiteral("SELECT COD_ART, ID_ART, DESCRIZ FROM ARTICOLI ORDER BY "
                                                     "COD_ART")),
                  (QStringList{"50|B2|Codice già usato", "60|X1|Vite", "61|Q|Altro con la EAN",
                               "123|A000123|Dado", "124|PRE-7|Bullone"}))
            << volta;
        // Supplier 1 of the sender has become 30 in the rows. Row 611 keeps its number and changes
        // only its article, from 61 to 60, and its supplier from 0 to null; the two codes new to
        // this company take 701 and 702.
        EXPECT_EQ(
            Righe(*b.varnetica,
                  QStringLiteral("SELECT COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE FROM LISTFOR ORDER "
                                 "BY COD_ALT")),
            (QStringList{"601|60|30|V-1|<Standard>", "611|60|<null>|8001|EAN", "701|123|30|D-2|<Standard>",
                         "702|124|30|P-7|<Standard>"}))
            << volta << ": the EAN moved to the received article";
        // Prices replaced whole: X1 loses its local list 3; B2 had none and has none.
        EXPECT_EQ(
            Righe(*b.varnetica,
                  QStringLiteral("SELECT COD_ART, COD_ALT, LISTINO, PREZZOIC FROM LISTCLI ORDER BY COD_ART")),
            (QStringList{"60|611|1|3.5", "124|702|1|9"}))
            << volta;
        // The sender's own code for the rate, 20, is not carried over: the rate gets a local code
        // and a description made from its percentage. One row after both passes shows that the
        // second found the rate created by the first.
        EXPECT_EQ(Righe(*b.varnetica, QStringLiteral("SELECT ID_IVA, DES_IVA, ALI_IVA FROM IVA")),
                  QStringList{"I2|Aliquota 20%|20"})
            << volta;
        // The join proves that the new department points at the local number of the new rate.
        EXPECT_EQ(
            Righe(*b.varnetica, QStringLiteral("SELECT R.ID_REP, R.DES_REP, I.ID_IVA FROM REPARTI R JOIN "
                                               "IVA I ON I.COD_IVA = R.COD_IVA")),
            QStringList{"NUO|Nuovo reparto|I2"})
            << volta;
        // DISTINCT leaves a single row only if the three received articles all carry the day of
        // the receipt.
        EXPECT_EQ(
            Righe(*b.varnetica, QStringLiteral("SELECT DISTINCT CAST(ULT_TX AS DATE) FROM ARTICOLI WHERE "
                                               "COD_ART IN (60, 123, 124)")),
            QStringList{"2024-03-20"})
            << "not sent back";
    }
}

// A partial receipt merges only the articles whose code starts with the prefix (all with an
// empty prefix) and never the suppliers; a code of a supplier unknown here keeps no supplier.
TEST_F(RicezioneArticoliTest, PartialReceiptByPrefixWithoutSuppliers)
{
    // In a partial receipt prefissoCodice chooses the articles to merge; in the full receipt above
    // the same option starts the generated codes. With PRE only PRE-7 passes, with an empty prefix
    // all three do.
    const struct {
        const char *prefisso;
        QStringList articoli;
    } casi[] = {
        {"PRE", {"PRE-7|Bullone"}},
        {"", {"B2|Dado", "PRE-7|Bullone", "X1|Vite"}},
    };
    for (const auto &caso : casi) {
        // The receipt of the previous case has emptied the folder.
        Rimetti();
        // A new folder and a new company for each case, so that articles merged by the first
        // cannot be counted in the second.
        test::TempDataFolder altra;
        test::Company b = Destinatario({});
        exchange::Scarico::OpzioniArticoli o;
        o.completo = false;
        o.prefissoCodice = QLatin1String(caso.prefisso);
        // Unlike Articoli alone, this merges the whole packet and then removes it from the folder,
        // as the last check of the loop confirms.
        exchange::RiceviPacchetto(*b.varnetica, *b.system, Cartella(), 5, o, Oggi);
        EXPECT_EQ(Righe(*b.varnetica, QStringLiteral("SELECT ID_ART, DESCRIZ FROM ARTICOLI ORDER BY ID_ART")),
                  caso.articoli)
            << caso.prefisso;
        EXPECT_EQ(Righe(*b.varnetica, QStringLiteral("SELECT COUNT(*) FROM FORNITORI")), QStringList{"0"})
            << caso.prefisso;
        // A null supplier counts as 0, so a single row 0 means that no merged standard code has a
        // supplier. Each case merges at least one such code, or the result would be empty.
        EXPECT_EQ(Righe(*b.varnetica, QStringLiteral("SELECT DISTINCT COALESCE(COD_FOR, 0) FROM LISTFOR "
                                                     "WHERE TIPOCODICE = '<Standard>'")),
                  QStringList{"0"})
            << caso.prefisso;
        EXPECT_TRUE(exchange::PacchettiInAttesa(Cartella()).isEmpty());
    }
}

// What the receiving window is told: the steps in order, the article being merged, and the rows
// of each step up to their total.
TEST_F(RicezioneArticoliTest, TheWindowIsToldEveryStepAndRow)
{
    test::TempDataFolder altra;
    test::Company b = Destinatario({});
    QStringList passi;
    QStringList articoli;
    QList<std::pair<int, int>> righe;
    // The callbacks write into the lists above, which must outlive the receipt.
    exchange::Avanzamento a;
    a.passo = [&](const QString &t) { passi << t; };
    a.articolo = [&](const QString &d) { articoli << d; };
    a.righe = [&](int fatte, int totale) { righe.append({fatte, totale}); };
    exchange::Scarico::OpzioniArticoli o;
    // Partial with no prefix: the three articles are merged and the supplier is skipped.
    o.completo = false;
    exchange::RiceviPacchetto(*b.varnetica, *b.system, Cartella(), 5, o, Oggi, a);
    // A step with the running count comes once for each article. The suppliers and customers are
    // announced even though this receipt merges none of either.
    EXPECT_EQ(passi,
              (QStringList{"Inizializzazione archivi in corso.......", "Aggiornamento fornitori.......",
                           "Aggiornamento prodotti.......", "Aggiornamento prodotti.......1 di 3",
                           "Aggiornamento prodotti.......2 di 3", "Aggiornamento prodotti.......3 di 3",
                           "Aggiornamento clienti.......", "Fatto."}));
    // The closing empty text clears the name of the last article, so a callback must be ready for
    // a description that names nothing.
    EXPECT_EQ(articoli, (QStringList{"Vite", "Dado", "Bullone", ""}));
    // One supplier (passed over, partial), three articles, no customer.
    ASSERT_FALSE(righe.isEmpty());
    // The total is 1 supplier + 3 articles + 0 customers = 4, and it is told with 0 done before
    // any row is handled. The skipped supplier still counts as one row, which lets the count end
    // exactly at the total.
    EXPECT_EQ(righe.first(), std::make_pair(0, 4));
    EXPECT_EQ(righe.at(1), std::make_pair(1, 4));
    EXPECT_EQ(righe.last(), std::make_pair(4, 4));
}

// Packets written by hand for the process test below: five articles with two codes and two
// prices each.
class ProcessoUccisoTest : public test::DataFolderTest {
protected:
    // Writes the tables directly with ScriviTabellaFile instead of sending them from another
    // company, so that the test knows every row of the packet.
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_company.varnetica->ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
        QList<QVariantList> art, acq, ven;
        // Puts the values in the field order of the table's layout, since the file takes them by
        // position. A field not given becomes null, and so does one whose name is misspelt here,
        // with no error.
        const auto riga = [](const char *tabella, const QHash<QString, QVariant> &valori) {
            QVariantList v;
            for (const io::CampoTabella &c : exchange::Tracciato(QLatin1String(tabella)).campi)
                v << valori.value(c.nome);
            return v;
        };
        for (int i = 1; i <= 5; ++i) {
            art << riga("TxArt", {{"Cod_Art", i},
                                  {"Id_Art", QStringLiteral("K%1").arg(i)},
                                  {"Descriz", QStringLiteral("Articolo %1").arg(i)},
                                  {"Iva", 22}});
            acq << riga("TxAcq", {{"Cod_Art", i},
                                  {"Id_For", QStringLiteral("EAN%1").arg(i)},
                                  {"TipoCodice", QStringLiteral("EAN")}});
            acq << riga("TxAcq", {{"Cod_Art", i},
                                  {"Id_For", QStringLiteral("PLU%1").arg(i)},
                                  {"TipoCodice", QStringLiteral("PLU")}});
            // The price is the article number plus the list number: article 3 costs 4 in list 1
            // and 5 in list 2.
            for (int listino = 1; listino <= 2; ++listino)
                ven << riga("TxVen", {{"Cod_Art", i}, {"Listino", listino}, {"PrezzoIC", i + listino}});
        }
        // The supplier and customer tables are written too, with no rows, so that the packet has
        // all five of its tables.
        for (const auto &[nome, righe] :
             {std::pair{"TxArt", art}, std::pair{"TxAcq", acq}, std::pair{"TxVen", ven},
              std::pair{"TxFor", QList<QVariantList>{}}, std::pair{"TxCli", QList<QVariantList>{}}})
            io::ScriviTabellaFile(exchange::FilePacchetto(Cartella(), QLatin1String(nome), 8),
                                  QLatin1String(nome), exchange::Tracciato(QLatin1String(nome)).campi, righe);
    }
    QString Cartella() const { return m_cartella.path() + QLatin1Char('/'); }

    test::Company m_company;
    QTemporaryDir m_cartella;
};

// The receiving process of the test below: merges packet 8 and kills itself once the row of
// the third article is written, before its code rows and prices.
TEST(RicezioneProcesso, MuoreAlTerzoArticolo)
{
    // KilledMidArticle sets this variable when it starts the process. In an ordinary run of the
    // tests it is missing and the test is skipped.
    const QString file = qEnvironmentVariable("V2K_RICEZIONE_DATABASE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as the process of KilledMidArticle";
    db::Alias alias;
    alias.name = QStringLiteral("Varnetica");
    alias.user = QStringLiteral("SYSDBA");
    alias.database = file;
    db::Database main(QStringLiteral("Varnetica"));
    db::Database system(QStringLiteral("System"));
    main.SetAlias(alias);
    // Both connections work on the one database file handed over by the parent.
    system.SetAlias(alias);
    main.Open();
    system.Open();
    exchange::Avanzamento a;
    a.articolo = [](const QString &descrizione) {
        // SIGKILL cannot be caught: no destructor runs and nothing is rolled back by the program.
        // Whatever was still uncommitted is left for the database to discard when it is next
        // opened.
        if (descrizione == QLatin1String("Articolo 3")) std::raise(SIGKILL);
    };
    exchange::RiceviPacchetto(main, system, qEnvironmentVariable("V2K_RICEZIONE_CARTELLA"), 8, {}, Oggi, a);
    // Reached only if the kill did not happen. The process then ends in the normal way, and the
    // parent fails on its exit status.
    ADD_FAILURE() << "the merge went past the third article";
}

TEST_F(ProcessoUccisoTest, KilledMidArticleLeavesWholeArticlesAndThePacketWaiting)
{
    // The child has no company fixture, so it gets the path of the database file from here through
    // its environment.
    const QString file = m_company.varnetica->GetAlias().ResolvedDatabase();
    // An embedded database is opened by one process at a time.
    m_company.varnetica->Close();
    m_company.system->Close();
    QProcess processo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("V2K_RICEZIONE_DATABASE"), file);
    env.insert(QStringLiteral("V2K_RICEZIONE_CARTELLA"), Cartella());
    processo.setProcessEnvironment(env);
    // Errors of the child go straight to the output of this test, while its standard output is
    // kept for the message of the check on the exit status.
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same test program, limited by the filter to the receiving test.
    processo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=RicezioneProcesso.MuoreAlTerzoArticolo")});
    ASSERT_TRUE(processo.waitForFinished(120000));
    // Death by a signal is reported as CrashExit. A child that was skipped, or that failed in a
    // normal way, would end with NormalExit, and the checks below would then prove nothing about
    // an interrupted merge.
    ASSERT_EQ(processo.exitStatus(), QProcess::CrashExit) << processo.readAllStandardOutput().toStdString();

    db::Database &main = *m_company.varnetica;
    main.Open();
    m_company.system->Open();
    // For each article, its code followed by the number of its code rows and of its prices. It is
    // a lambda because the same picture is taken after the kill and after the second receipt.
    const auto articoli = [&] {
        return Righe(main,
                     QStringLiteral("SELECT A.ID_ART, (SELECT COUNT(*) FROM LISTFOR L WHERE L.COD_ART = "
                                    "A.COD_ART), (SELECT COUNT(*) FROM LISTCLI C WHERE C.COD_ART = "
                                    "A.COD_ART) FROM ARTICOLI A ORDER BY A.ID_ART"));
    };
    // The row of the third article had been written when the process died, yet it is gone: an
    // article is committed together with its codes and prices or not at all.
    EXPECT_EQ(articoli(), (QStringList{"K1|2|2", "K2|2|2"})) << "nothing of the third";
    // Two articles with two codes each make 4. Counting the whole table also finds code rows left
    // without an article, which the query per article cannot show.
    EXPECT_EQ(Righe(main, QStringLiteral("SELECT COUNT(*) FROM LISTFOR")), QStringList{"4"});
    // A packet leaves the folder only after a complete merge, so an interrupted one can be
    // received again.
    EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{8});

    // The same packet from the start: K1 and K2 are recognised and keep two codes and two prices
    // each, and the other three are added.
    exchange::RiceviPacchetto(main, *m_company.system, Cartella(), 8, {}, Oggi);
    EXPECT_EQ(articoli(), (QStringList{"K1|2|2", "K2|2|2", "K3|2|2", "K4|2|2", "K5|2|2"}));
    // Five articles with two codes each are 10 rows, and 10 different codes mean that none came in
    // twice.
    EXPECT_EQ(Righe(main, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ID_FOR) FROM LISTFOR")),
              QStringList{"10|10"});
    EXPECT_TRUE(exchange::PacchettiInAttesa(Cartella()).isEmpty());
}

} // namespace
