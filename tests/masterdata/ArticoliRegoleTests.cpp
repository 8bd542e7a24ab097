// The article record: codes of new articles, EAN rules, price pairs and costs, "&Conferma" under
// the settings, deletions and locks, on a real company.

#include "ArticoliFixture.h"

#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "masterdata/ArticoliRegole.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "support/TestDatabases.h"

#include <algorithm>
#include <memory>

namespace {

using masterdata::ArchivioArticoli;
using test::ArticoliTest;

TEST(CreaCodice, PadsTheCounterAfterThePrefixWithAtMostNineZeros)
{
    struct Case {
        int cifre;
        const char *atteso;
    } const cases[] = {{6, "A000123"}, {2, "A123"}, {3, "A123"}, {15, "A000000000123"}, {0, "A123"}};
    for (const Case &c : cases)
        EXPECT_EQ(masterdata::CreaCodice(QStringLiteral("A"), c.cifre, 123), QLatin1String(c.atteso))
            << c.cifre;
}

// A company at the schema as it stood before the script named by `prefix`, for a test of how that
// script upgrades rows a company stored before it; `rest` is that script and those after it.
void CompanyBeforeScript(const QString &prefix, test::Company &company, QList<db::SchemaScript> &rest)
{
    QList<db::SchemaScript> before = CompanySchemaScripts();
    const auto first = std::find_if(before.begin(), before.end(),
                                    [&](const db::SchemaScript &s) { return s.name.startsWith(prefix); });
    ASSERT_NE(first, before.end());
    rest = QList<db::SchemaScript>(first, before.end());
    before.erase(first, before.end());
    company = test::MakeCompany(before);
}

TEST(PrezziArticolo, NetCostMarginsAndMarkup)
{
    masterdata::CondizioniAcquisto acquisto;
    acquisto.prezzoIE = 100;
    acquisto.sconto1 = 10;
    acquisto.sconto2 = 5;
    acquisto.scontoSoldiIE = 0.5;
    acquisto.lottoMin = 10;
    acquisto.qntOmaggio = 2;
    acquisto.spese = 3;
    EXPECT_NEAR(masterdata::CostoNetto(acquisto, false, 22), 72.958, 0.001);
    // Bought with VAT: the same conditions on the VAT-included side give the cost with VAT.
    acquisto.prezzoIC = 122;
    acquisto.scontoSoldiIC = 0.61;
    EXPECT_NEAR(masterdata::CostoNetto(acquisto, true, 22), 72.958 * 1.22, 0.002);

    masterdata::CondizioniVendita vendita;
    vendita.prezzoIE = 12;
    vendita.nxm = 3;
    vendita.qntOmaggio = 1;
    EXPECT_DOUBLE_EQ(masterdata::PrezzoNetto(vendita, false, 22), 8);
    EXPECT_DOUBLE_EQ(*masterdata::Margine(10, 8), 25);
    EXPECT_FALSE(masterdata::Margine(10, 0).has_value()); // a cost of 0 leaves the margin empty
    EXPECT_DOUBLE_EQ(masterdata::PrezzoDaRicarico(8, 25), 10);
    EXPECT_DOUBLE_EQ(masterdata::PrezzoDaRicarico(3, 33.33333), 4); // to four decimals
}

class ArchivioTest : public ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        m_archivio = std::make_unique<ArchivioArticoli>();
    }
    void TearDown() override
    {
        m_archivio.reset();
        ArticoliTest::TearDown();
    }
    // A new article with a description and a department, still in insert.
    void NuovoArticolo(const QString &descriz = QStringLiteral("Martello"), int codRep = 1)
    {
        m_archivio->Table1->Append();
        m_archivio->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(descriz);
        if (codRep > 0) m_archivio->Table1->FieldByName(QStringLiteral("COD_REP")).SetAsInteger(codRep);
    }
    int CommittedCount(const QString &table, int codArt)
    {
        return Committed(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COD_ART = ?").arg(table), {codArt})
            .toInt();
    }
    int PendingCount(const QString &table, int codArt)
    {
        return Pending(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COD_ART = ?").arg(table), {codArt})
            .toInt();
    }
    std::unique_ptr<ArchivioArticoli> m_archivio;
};

TEST_F(ArchivioTest, NewArticleCodeFromPrefixAndCounterOrEmpty)
{
    m_archivio->Apri();
    NuovoArticolo();
    EXPECT_TRUE(m_archivio->Table1->FieldByName(QStringLiteral("ID_ART")).IsNull()); // CreaCodice off: typed
    EXPECT_EQ(m_archivio->Table1->FieldByName(QStringLiteral("DISTINTA")).AsString(), QStringLiteral("No"));
    EXPECT_EQ(m_archivio->Table1->FieldByName(QStringLiteral("SCORTAMIN")).AsFloat(), 1);
    const int first = m_archivio->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    m_archivio->Table1->Cancel();

    Setting(QStringLiteral("CREACODICE"), QStringLiteral("S"));
    Setting(QStringLiteral("PREFISSOCODICE"), QStringLiteral("A"));
    Setting(QStringLiteral("CIFRECODICE"), 6);
    NuovoArticolo();
    const int second = m_archivio->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    EXPECT_EQ(second, first + 1); // the abandoned article left its number behind
    EXPECT_EQ(m_archivio->Table1->FieldByName(QStringLiteral("ID_ART")).AsString(),
              masterdata::CreaCodice(QStringLiteral("A"), 6, second));
    m_archivio->Table1->Cancel();

    // A code longer than the column is refused whole, naming the field; no article is begun.
    Setting(QStringLiteral("PREFISSOCODICE"), QStringLiteral("ABCDEFGHIJKLMNOP"));
    try {
        NuovoArticolo();
        FAIL() << "code too long accepted";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Codice Interno"))) << error.what();
    }
    EXPECT_EQ(m_archivio->Table1->State(), db::DataSetState::Browse);
}

TEST_F(ArchivioTest, EanRulesCompleteRefuseAndKeepThePreviousValue)
{
    Articolo(1, QStringLiteral("M1"), QStringLiteral("Martello"), 1);
    Codice(10, 1, QStringLiteral("4006381333931"), QStringLiteral("EAN"));
    Codice(11, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    Articolo(2, QStringLiteral("C1"), QStringLiteral("Cacciavite"), 1);
    Codice(20, 2, QStringLiteral("C1"), QStringLiteral("<Standard>"));
    m_archivio->Apri();
    db::Table &codici = *m_archivio->Table2;
    ASSERT_TRUE(m_archivio->Table1->Locate(QStringLiteral("COD_ART"), 2));
    codici.Edit();
    db::Field &idFor = codici.FieldByName(QStringLiteral("ID_FOR"));
    db::Field &tipo = codici.FieldByName(QStringLiteral("TIPOCODICE"));

    // Switching the kind to EAN checks the code already there: "C1" is no EAN.
    EXPECT_THROW(tipo.SetAsString(QStringLiteral("EAN")), db::Error);
    EXPECT_EQ(tipo.AsString(), QStringLiteral("<Standard>"));
    idFor.SetAsString(QStringLiteral("212345"));
    tipo.SetAsString(QStringLiteral("EAN"));
    EXPECT_EQ(idFor.AsString(), QStringLiteral("2123450000005"));
    EXPECT_EQ(codici.FieldByName(QStringLiteral("PERIFERICA")).AsString(), QStringLiteral("POS"));

    struct Case {
        const char *typed;
        const char *error; // null: accepted
        const char *stored;
    } const cases[] = {
        {"400638133393?", "Codice Ean esistente!", "2123450000005"}, // completed, then another row's
        {"400638133393", "Check Digit non corretto.", "2123450000005"},
        {"96385074", nullptr, "96385074"},
        {"96385074", nullptr, "96385074"}, // its own code again
        {"212345", nullptr, "2123450000005"},
    };
    for (const Case &c : cases) {
        try {
            idFor.SetAsString(QLatin1String(c.typed));
            EXPECT_EQ(c.error, nullptr) << c.typed;
        } catch (const db::Error &error) {
            ASSERT_NE(c.error, nullptr) << c.typed << ": " << error.what();
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.error)) << c.typed;
        }
        EXPECT_EQ(idFor.AsString(), QLatin1String(c.stored)) << c.typed;
    }
    codici.Post();
    EXPECT_EQ(Pending(QStringLiteral("SELECT ID_FOR FROM LISTFOR WHERE COD_ALT = 20")).toString(),
              QStringLiteral("2123450000005"));
}

// The EAN code typed here passed the field's check; another workstation then stored it on another
// article. The database refuses the second, naming the field; other kinds of code, empty codes
// and codes stored twice before the database kept them unique stay as they were.
TEST_F(ArchivioTest, AnEanCodeAnotherWorkstationStoredMeanwhileIsRefusedByTheDatabase)
{
    Articolo(1, QStringLiteral("M1"), QStringLiteral("Martello"), 1);
    Articolo(2, QStringLiteral("C1"), QStringLiteral("Cacciavite"), 1);
    Codice(20, 2, QStringLiteral("C1"), QStringLiteral("<Standard>"));
    m_archivio->Apri();
    db::Table &codici = *m_archivio->Table2;
    ASSERT_TRUE(m_archivio->Table1->Locate(QStringLiteral("COD_ART"), 2));
    codici.Edit();
    codici.FieldByName(QStringLiteral("ID_FOR")).SetAsString(QStringLiteral("4006381333931"));
    codici.FieldByName(QStringLiteral("TIPOCODICE")).SetAsString(QStringLiteral("EAN"));
    Codice(10, 1, QStringLiteral("4006381333931"), QStringLiteral("EAN"));
    try {
        codici.Post();
        ADD_FAILURE() << "one EAN code on two articles";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Esiste già un record con lo stesso valore di Codice (4006381333931)."));
    }
    codici.Cancel();
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE ID_FOR = '4006381333931'")).toInt(), 1);

    struct Caso {
        const char *sql;
        bool accettato;
    } const casi[] = {
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (30, 2, ' 4006381333931 ', "
         "'EAN')",
         false},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (31, 2, '4006381333931', "
         "'<Standard>')",
         true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (32, 1, '', 'EAN')", true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (33, 2, '', 'EAN')", true},
        {"UPDATE LISTFOR SET TIPOCODICE = 'EAN' WHERE COD_ALT = 31", false},
        {"UPDATE LISTFOR SET ID_FOR = '96385074' WHERE COD_ALT = 33", true},
        {"UPDATE LISTFOR SET ID_FOR = '96385074' WHERE COD_ALT = 32", false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sql);
        bool accettato = true;
        try {
            m_observer.varnetica->ExecSQL(QString::fromLatin1(c.sql));
        } catch (const db::Error &error) {
            accettato = false;
            EXPECT_EQ(error.Fault(), db::ServerFault::Duplicate) << error.what();
        }
        EXPECT_EQ(accettato, c.accettato);
    }
}

// A supplier's own code typed on a second article, while another workstation stores it on the
// first: at the same moment (its insert still open) and seconds apart (committed). The database
// refuses the second, naming the fields; the same code of another supplier, a code without a
// supplier, the code on another row of its own article and the code kept on its own row stay
// accepted. A PLU code, like an EAN code, belongs
// to one code row whatever its supplier.
TEST_F(ArchivioTest, ASupplierCodeAnotherWorkstationStoresOnAnotherArticleIsRefused)
{
    Articolo(1, QStringLiteral("M1"), QStringLiteral("Martello"), 1);
    Articolo(2, QStringLiteral("C1"), QStringLiteral("Cacciavite"), 1);
    Codice(20, 2, QStringLiteral("C1"), QStringLiteral("<Standard>"), 2);
    m_archivio->Apri();
    db::Table &codici = *m_archivio->Table2;
    ASSERT_TRUE(m_archivio->Table1->Locate(QStringLiteral("COD_ART"), 2));
    const auto posta = [&codici]() -> QString {
        codici.Edit();
        codici.FieldByName(QStringLiteral("ID_FOR")).SetAsString(QStringLiteral("BX-500"));
        codici.FieldByName(QStringLiteral("COD_FOR")).SetAsInteger(1);
        try {
            codici.Post();
            return QStringLiteral("accettato");
        } catch (const db::Error &error) {
            codici.Cancel();
            return error.Message();
        }
    };
    db::Database &altra = *m_observer.varnetica;
    altra.StartTransaction();
    altra.ExecSQL(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) "
                                 "VALUES (10, 1, 'BX-500 ', '<Standard>', 1)"));
    EXPECT_NE(posta(), QStringLiteral("accettato"));
    altra.Commit();
    EXPECT_EQ(posta(),
              QStringLiteral("Esiste già un record con lo stesso valore di Codice, Fornitore (BX-500, 1)."));
    EXPECT_EQ(Committed(QStringLiteral("SELECT LIST(COD_ART) FROM LISTFOR WHERE TRIM(ID_FOR) = 'BX-500'"))
                  .toString(),
              QStringLiteral("1"));

    struct Caso {
        const char *sql;
        bool accettato;
    } const casi[] = {
        {"UPDATE LISTFOR SET ID_FOR = 'BX-500', COD_FOR = 2 WHERE COD_ALT = 20", true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (30, 2, 'BX-500', "
         "'<Standard>', 0)",
         true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (31, 2, 'BX-500', 'PLU')", true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (35, 1, ' BX-500', 'PLU')",
         false},
        {"UPDATE LISTFOR SET TIPOCODICE = 'PLU' WHERE COD_ALT = 30", false},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (32, 2, '', "
         "'<Standard>', 1)",
         true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (33, 2, '', "
         "'<Standard>', 1)",
         true},
        {"UPDATE LISTFOR SET PREZZOIE = 4 WHERE COD_ALT = 10", true},
        {"UPDATE LISTFOR SET COD_FOR = 1 WHERE COD_ALT = 30", false},
        {"UPDATE LISTFOR SET ID_FOR = ' BX-500' WHERE COD_ALT = 32", false},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (34, 1, 'BX-500', "
         "'Gruppo', 2)",
         false},
        // The article that holds the code takes it on another row, an offer beside the list
        // price; deleting the first row leaves the code held by the second.
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (36, 1, 'BX-500', "
         "'<Standard>', 1)",
         true},
        {"DELETE FROM LISTFOR WHERE COD_ALT = 10", true},
        {"INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (37, 2, 'BX-500', "
         "'<Standard>', 1)",
         false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sql);
        bool accettato = true;
        try {
            altra.ExecSQL(QString::fromLatin1(c.sql));
        } catch (const db::Error &error) {
            accettato = false;
            EXPECT_EQ(error.Fault(), db::ServerFault::Duplicate) << error.what();
        }
        EXPECT_EQ(accettato, c.accettato);
    }
}

// Supplier codes a company stored twice before the database kept them unique: the first keeps
// the key, the second is still edited as long as its code and supplier stay.
TEST(CodiciFornitore, CodesStoredTwiceBeforeStayEditable)
{
    test::TempDataFolder cartella;
    QList<db::SchemaScript> resto;
    test::Company company;
    ASSERT_NO_FATAL_FAILURE(CompanyBeforeScript(QStringLiteral("994_"), company, resto));
    db::Database &main = *company.varnetica;
    for (const char *sql : {
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (2, 1, 'BX-500', "
             "'<Standard>', 7)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (1, 2, 'BX-500 ', "
             "'<Standard>', 7)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (3, 3, 'BX-500', "
             "'<Standard>', 8)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (4, 3, 'BX-600', "
             "'<Standard>', 0)",
         })
        main.ExecSQL(QString::fromLatin1(sql));
    db::ApplySchema(main, resto);
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT LIST(COD_ALT || ':' || COALESCE(IDFORUNIVOCO || '/' || "
                                        "CODFORUNIVOCO, '-'), ' ') FROM (SELECT * FROM LISTFOR ORDER BY "
                                        "COD_ALT)"))
            .toString(),
        QStringLiteral("1:BX-500/7 2:- 3:BX-500/8 4:-"));
    EXPECT_EQ(main.ExecSQL(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 5 WHERE COD_ALT = 2")), 1);
    EXPECT_THROW(main.ExecSQL(QStringLiteral("UPDATE LISTFOR SET COD_FOR = 8 WHERE COD_ALT = 2")), db::Error);
}

// Codes a company stored twice before the database kept them unique: the first keeps the key,
// the second is still edited as long as its code stays, and cannot take another row's code.
TEST(CodiciEan, CodesStoredTwiceBeforeStayEditable)
{
    test::TempDataFolder cartella;
    QList<db::SchemaScript> resto;
    test::Company company;
    ASSERT_NO_FATAL_FAILURE(CompanyBeforeScript(QStringLiteral("895_"), company, resto));
    db::Database &main = *company.varnetica;
    for (const char *sql : {
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2, 1, '8001234999995', "
             "'EAN')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (1, 2, '8001234999995 ', "
             "'EAN')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (3, 3, '96385074', 'EAN')",
         })
        main.ExecSQL(QString::fromLatin1(sql));
    db::ApplySchema(main, resto);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT LIST(COD_ALT || ':' || COALESCE(EANUNIVOCO, '-'), ' ') "
                                              "FROM (SELECT * FROM LISTFOR ORDER BY COD_ALT)"))
                  .toString(),
              QStringLiteral("1:8001234999995 2:- 3:96385074"));
    EXPECT_EQ(main.ExecSQL(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 5 WHERE COD_ALT = 2")), 1);
    EXPECT_THROW(main.ExecSQL(QStringLiteral("UPDATE LISTFOR SET ID_FOR = '96385074' WHERE COD_ALT = 2")),
                 db::Error);
}

TEST_F(ArchivioTest, CodeRowCostAndSaleMarginsFollowTheWorkstationSide)
{
    Articolo(1, QStringLiteral("M1"), QStringLiteral("Martello"), 1);
    Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    Exec(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 100, SCONTO1 = 10, SCONTO2 = 5, SCONTOSOLDIIE = 0.5, "
                        "LOTTOMIN = 10, QNTOMAGGIO = 2, SPESE = 3 WHERE COD_ALT = 10"));
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC, NXM, "
        "QNTOMAGGIO) VALUES (1, 1, '', 0, 'EUR', 12, 14.64, 3, 1)"));
    // A group code row gives the group cost.
    Codice(11, 1, QStringLiteral("G-1"), QStringLiteral("Gruppo"), 2);
    Exec(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 5 WHERE COD_ALT = 11"));
    m_archivio->Apri();
    ASSERT_TRUE(m_archivio->Table1->Locate(QStringLiteral("COD_ART"), 1));
    m_archivio->CalcolaCosti();
    ASSERT_TRUE(m_archivio->Table2->Locate(QStringLiteral("COD_ALT"), 10));
    EXPECT_NEAR(m_archivio->Table2->FieldByName(QStringLiteral("FINITO")).AsFloat(), 72.958, 0.001);
    EXPECT_EQ(m_archivio->Table2->FieldByName(QStringLiteral("FORNITORE")).AsString(),
              QStringLiteral("Bianchi Forniture"));
    EXPECT_DOUBLE_EQ(m_archivio->CostoGruppo, 5);
    // The supplier catalogue's description of the code, when the settings ask for it.
    Prodotto(QStringLiteral("X-100"), QStringLiteral("MARTELLO DA CATALOGO"), QStringLiteral("F001"));
    EXPECT_EQ(m_archivio->DescrizioneSupporto(), QString());
    Setting(QStringLiteral("MOSTRADESCRIZIONE"), QStringLiteral("S"));
    EXPECT_EQ(m_archivio->DescrizioneSupporto(), QStringLiteral("MARTELLO DA CATALOGO"));
    m_archivio->Table3->Refresh();
    EXPECT_DOUBLE_EQ(m_archivio->Table3->FieldByName(QStringLiteral("FINITO")).AsFloat(), 8);
    EXPECT_DOUBLE_EQ(m_archivio->Table3->FieldByName(QStringLiteral("GRUPPO")).AsFloat(), 60);
    EXPECT_TRUE(m_archivio->Table3->FieldByName(QStringLiteral("ULTIMO")).IsNull()); // no purchase: no cost

    // "Ric.% Ultimo" 25 over a last cost of 8.
    m_archivio->Ricarico(8, 25);
    EXPECT_DOUBLE_EQ(m_archivio->Table3->FieldByName(QStringLiteral("PREZZOIE")).AsFloat(), 10);
    m_archivio->PrezzoIEUscita();
    EXPECT_NEAR(m_archivio->Table3->FieldByName(QStringLiteral("PREZZOIC")).AsFloat(), 12.2, 1e-9);
    m_archivio->Table3->Post();

    // A workstation that sells with VAT enters PrezzoIC: the other side is derived at the post.
    Preferito(QStringLiteral("VendConIva"), true);
    m_archivio->Table3->Edit();
    m_archivio->Table3->FieldByName(QStringLiteral("PREZZOIC")).SetAsFloat(24.4);
    m_archivio->Table3->Post();
    EXPECT_NEAR(Pending(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = 1")).toDouble(), 20,
                1e-9);
}

TEST_F(ArchivioTest, ChangingTheDepartmentDerivesEveryPriceAgain)
{
    Articolo(1, QStringLiteral("M1"), QStringLiteral("Martello"), 1); // VAT 22
    Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    Exec(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 50, PREZZOIC = 61 WHERE COD_ALT = 10"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) "
                        "VALUES (1, 1, '', 0, 'EUR', 10, 12.2)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) "
                        "VALUES (1, 2, '', 0, 'EUR', 20, 24.4)"));
    m_archivio->Apri();
    ASSERT_TRUE(m_archivio->Table1->Locate(QStringLiteral("COD_ART"), 1));
    m_archivio->Table1->Edit();
    m_archivio->Table1->FieldByName(QStringLiteral("COD_REP")).SetAsInteger(3); // VAT 10
    m_archivio->CambiaReparto();
    EXPECT_NEAR(
        Pending(QStringLiteral("SELECT PREZZOIC FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 1")).toDouble(),
        11, 1e-9);
    EXPECT_NEAR(
        Pending(QStringLiteral("SELECT PREZZOIC FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 2")).toDouble(),
        22, 1e-9);
    EXPECT_NEAR(
        Pending(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 2")).toDouble(),
        20, 1e-9);
    EXPECT_NEAR(Pending(QStringLiteral("SELECT PREZZOIC FROM LISTFOR WHERE COD_ALT = 10")).toDouble(), 55,
                1e-9);
}

TEST_F(ArchivioTest, ConfermaStopsOnMissingDescriptionOrDepartmentWritingNothing)
{
    m_archivio->Apri();
    NuovoArticolo(QString(), 1);
    EXPECT_EQ(m_archivio->Conferma(), ArchivioArticoli::Esito::SenzaDescrizione);
    EXPECT_EQ(m_archivio->Table1->State(), db::DataSetState::Insert); // the edit stays open
    m_archivio->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(QStringLiteral("Pinza"));
    m_archivio->Table1->FieldByName(QStringLiteral("COD_REP")).Clear();
    EXPECT_EQ(m_archivio->Conferma(), ArchivioArticoli::Esito::SenzaReparto);
    EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")).toInt(), 0);
}

TEST_F(ArchivioTest, ConfermaUnderTheThreeSettings)
{
    Setting(QStringLiteral("CREACODICE"), QStringLiteral("S"));
    Setting(QStringLiteral("PREFISSOCODICE"), QStringLiteral("A"));
    Setting(QStringLiteral("CIFRECODICE"), 4);
    Setting(QStringLiteral("INDICOD"), QStringLiteral("800"));
    m_archivio->Apri();

    // No setting: the article alone, committed, with Ult_Var stamped.
    NuovoArticolo(QStringLiteral("Pinza"));
    const int pinza = m_archivio->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    EXPECT_EQ(m_archivio->Conferma(), ArchivioArticoli::Esito::Confermato);
    EXPECT_EQ(CommittedCount(QStringLiteral("ARTICOLI"), pinza), 1);
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT CAST(ULT_VAR AS DATE) FROM ARTICOLI WHERE COD_ART = ?"), {pinza})
            .toDate(),
        QDate::currentDate());
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTFOR"), pinza), 0);

    // GeneraListini and CreaEan: a code row with the article's code, a sale row of list 1 at 0,
    // and an internal EAN row for the till.
    Setting(QStringLiteral("GENERALISTINI"), QStringLiteral("S"));
    Setting(QStringLiteral("CREAEAN"), QStringLiteral("S"));
    NuovoArticolo(QStringLiteral("Tenaglia"));
    const int tenaglia = m_archivio->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    const QString idArt = m_archivio->Table1->FieldByName(QStringLiteral("ID_ART")).AsString();
    EXPECT_EQ(m_archivio->Conferma(), ArchivioArticoli::Esito::Confermato);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ? AND ID_FOR = ? AND "
                                       "TIPOCODICE = '<Standard>'"),
                        {tenaglia, idArt})
                  .toInt(),
              1);
    const QString ean =
        Committed(QStringLiteral("SELECT ID_FOR FROM LISTFOR WHERE COD_ART = ? AND TIPOCODICE = 'EAN' AND "
                                 "PERIFERICA = 'POS'"),
                  {tenaglia})
            .toString();
    EXPECT_TRUE(ean.startsWith(QStringLiteral("800")) && TDati::EanCheck(ean)) << ean.toStdString();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = ? AND LISTINO = 1 AND "
                                       "PREZZOIE = 0 AND PREZZOIC = 0 AND DIVISA = 'EUR'"),
                        {tenaglia})
                  .toInt(),
              1);
    EXPECT_TRUE(Dati->Database2->InTransaction());

    // SegnalaFornitore: the article is committed, the rows made for it stay pending, the code
    // row is open for the supplier; the next confirm (with a supplier) commits them.
    Setting(QStringLiteral("SEGNALAFORNITORE"), QStringLiteral("S"));
    NuovoArticolo(QStringLiteral("Sega"));
    const int sega = m_archivio->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    EXPECT_EQ(m_archivio->Conferma(), ArchivioArticoli::Esito::SenzaFornitore);
    EXPECT_EQ(CommittedCount(QStringLiteral("ARTICOLI"), sega), 1);
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTFOR"), sega), 0);
    EXPECT_EQ(PendingCount(QStringLiteral("LISTFOR"), sega), 1);
    EXPECT_EQ(PendingCount(QStringLiteral("LISTCLI"), sega), 1);
    EXPECT_EQ(m_archivio->Table2->State(), db::DataSetState::Edit);
    m_archivio->Table2->FieldByName(QStringLiteral("COD_FOR")).SetAsInteger(1);
    EXPECT_EQ(m_archivio->Conferma(), ArchivioArticoli::Esito::Confermato);
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTFOR"), sega), 1); // no EAN: it had a code already
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTCLI"), sega), 1);
}

TEST_F(ArchivioTest, DeletionsRefusedByMovementsAndLocks)
{
    Articolo(1, QStringLiteral("M1"), QStringLiteral("Martello"), 1);
    Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    Codice(11, 1, QStringLiteral("X-101"), QStringLiteral("<Standard>"), 2);
    Articolo(2, QStringLiteral("C1"), QStringLiteral("Cacciavite"), 1);
    Codice(20, 2, QStringLiteral("C1"), QStringLiteral("<Standard>"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE) VALUES "
                        "(2, 1, '', 0, 'EUR', 3)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE) VALUES "
                        "(1, 1, 'X-101', 0, 'EUR', 3)"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, CALCOLA) VALUES "
        "(1, 1, 10, 'VEN', 'N')"));
    m_archivio->Apri();
    db::Table &articoli = *m_archivio->Table1;

    ASSERT_TRUE(articoli.Locate(QStringLiteral("COD_ART"), 1));
    try {
        articoli.Delete();
        FAIL() << "article with movements deleted";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), masterdata::kMovimentiCollegati);
    }
    // Its code row with movements is refused; the other goes with its linked sale row.
    ASSERT_TRUE(m_archivio->Table2->Locate(QStringLiteral("COD_ALT"), 10));
    EXPECT_THROW(m_archivio->Table2->Delete(), db::Error);
    app::CurrentSession().flags.bloccoListiniArticoli = true;
    ASSERT_TRUE(m_archivio->Table2->Locate(QStringLiteral("COD_ALT"), 11));
    EXPECT_THROW(m_archivio->Table2->Delete(), db::Abort);
    app::CurrentSession().flags.bloccoListiniArticoli = false;
    m_archivio->Table2->Delete();
    EXPECT_EQ(PendingCount(QStringLiteral("LISTFOR"), 1), 1);
    EXPECT_EQ(PendingCount(QStringLiteral("LISTCLI"), 1), 0);
    m_archivio->Annulla();

    // The article lock refuses the deletion of an article.
    app::CurrentSession().flags.bloccoAnagraficaArticoli = true;
    ASSERT_TRUE(articoli.Locate(QStringLiteral("COD_ART"), 2));
    EXPECT_THROW(articoli.Delete(), db::Abort);
    EXPECT_THROW(articoli.Edit(), db::Abort);
    EXPECT_EQ(CommittedCount(QStringLiteral("ARTICOLI"), 2), 1);
    app::CurrentSession().flags.bloccoAnagraficaArticoli = false;

    // Without movements: the article, its code rows and sale rows go, committed at once.
    articoli.Delete();
    EXPECT_EQ(CommittedCount(QStringLiteral("ARTICOLI"), 2), 0);
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTFOR"), 2), 0);
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTCLI"), 2), 0);
    EXPECT_EQ(CommittedCount(QStringLiteral("LISTFOR"), 1), 2);
    EXPECT_TRUE(Dati->Database2->InTransaction());
}

} // namespace
