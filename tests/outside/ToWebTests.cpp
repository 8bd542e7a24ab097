// Amounts in the web shop's format and the stock file of the published articles, byte for byte.

#include "datamodel/SchemaScripts.h"
#include "outside/ToWeb.h"
#include "platform/db/Database.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

namespace {

// Compares two outputs of the web export with literal text: single amounts from ImportoWeb, and
// the whole CSV that FileGiacenzeWeb builds from a company created for the test. The amounts need
// no database and come from a table of pairs. The stock file reads the articles inserted into
// ARTICOLI, but its quantities come from a callback, so an array in the test decides them.
TEST(ImportoWebTest, AtMostTwoDecimalsWithoutZerosOrGrouping)
{
    // 0.004 rounds to zero and zero is written as nothing, while 0.05 keeps both decimals and
    // loses the digit before the point.
    const std::pair<double, const char *> cases[] = {
        {0, ""},
        {0.5, ".5"},
        {0.004, ""},
        {12.2, "12.2"},
        {40000, "40000"},
        {1234.567, "1234.57"},
        {-2.5, "-2.5"},
        {0.05, ".05"},
        // Halves away from zero, on the value as stored.
        {1.005, "1.01"},
        {0.005, ".01"},
        {-0.005, "-.01"},
        {2.675, "2.68"},
    };
    for (const auto &[valore, atteso] : cases)
        EXPECT_EQ(outside::ImportoWeb(valore), QString::fromLatin1(atteso)) << valore;
}

class GiacenzeWebTest : public test::DataFolderTest {};

TEST_F(GiacenzeWebTest, PublishedArticlesByWebCodeOrOwnCodeWithWholeStock)
{
    const test::Company company = test::MakeCompany(CompanySchemaScripts());
    // Article 1 alone has an ID_WEB, article 3 has a quote in its own code, which the file must
    // double, and article 5 is the one not published.
    for (const char *sql : {
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, ID_WEB, DESCRIZ, INTERNET) VALUES (1, 'A1', 'W1', 'a', "
             "'S')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, INTERNET) VALUES (2, 'A2', 'b', 'S')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, INTERNET) VALUES (3, 'A\"3', 'c', 'S')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, INTERNET) VALUES (4, 'A4', 'd', 'S')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, INTERNET) VALUES (5, 'A5', 'e', 'N')",
         })
        company.varnetica->ExecSQL(QLatin1String(sql));
    // The callback indexes this by COD_ART minus one, so the codes inserted above must stay within
    // 1 to 5. 2.4 becomes 2, 2.5 becomes 3 and -1 becomes 0; the 7 belongs to the unpublished
    // article and must not appear.
    const double stock[] = {0, 2.4, 2.5, -1, 7};
    const QByteArray file =
        outside::FileGiacenzeWeb(*company.varnetica, [&](int articolo) { return stock[articolo - 1]; });
    EXPECT_EQ(file, QByteArray("\"Codice_articolo\",\"qta\"\r\n"
                               "\"W1\",\"0\"\r\n"
                               "\"A2\",\"2\"\r\n"
                               "\"A\"\"3\",\"3\"\r\n"
                               "\"A4\",\"0\"\r\n"));
}

} // namespace
