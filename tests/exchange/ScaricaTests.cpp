// Receiving the suppliers and customers of an update packet.

#include "datamodel/SchemaScripts.h"
#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFileScrittura.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Writes packet tables as files in a temporary folder, has the receiving code merge them into a
// fresh company database, and compares the rows that result. SetUp seeds the local rows that the
// packets will meet, Scrivi writes one table of a numbered packet, and Righe turns a query into
// strings that can be compared. Some tests call the steps of exchange::Scarico one by one; the
// others go through exchange::RiceviPacchetto, which merges a whole packet and removes its files
// when it succeeds. Several tests receive the same data twice, because a repeated receipt must
// leave the database as one receipt does.
class ScaricaTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        // The keys matter to the expected results. Supplier 101 has the VAT number under which F01
        // arrives, 102 is the carrier that customers name as V01, and VAT code '22' has key 4.
        // Customer C01 has a VALIDITA that its packet row leaves out.
        for (const char *sql : {
                 "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (4, '22', 22)",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA) VALUES (101, 'OLD', 'Vecchio "
                 "nome', "
                 "'01234567890')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (102, 'V01', 'Vettore locale')",
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, VALIDITA) VALUES (107, 'C01', 'Vecchio "
                 "cliente', "
                 "'2025-12-31')",
             })
            Main().ExecSQL(QLatin1String(sql));
    }
    db::Database &Main() { return *m_company.varnetica; }

    // A packet table with the given fields set and the others empty.
    void Scrivi(const QString &tabella, const QList<QHash<QString, QVariant>> &righe, int numero = 5)
    {
        // The columns come from the exchange's own layout, so each file has the full set in the
        // order the layout gives, whichever fields a test fills in.
        const exchange::TracciatoTabella &t = exchange::Tracciato(tabella);
        QList<QVariantList> valori;
        for (const auto &riga : righe) {
            QVariantList v;
            // The lookup goes from the layout to the row, so a key that is not spelt exactly as
            // the layout's column is dropped without an error and the column stays empty.
            for (const io::CampoTabella &c : t.campi)
                v << riga.value(c.nome);
            valori << v;
        }
        // With no rows this still writes a file holding only the columns. The tests rely on that
        // for the tables a packet must contain but has nothing to say in.
        io::ScriviTabellaFile(exchange::FilePacchetto(Cartella(), tabella, numero), tabella, t.campi, valori);
    }
    QString Cartella() const { return m_dir.path() + QLatin1Char('/'); }
    // Gives one string for each row with its columns joined by '|', for example "F09|Fornitore
    // nuovo|2|<null>". NULL is spelt out so that it cannot pass for an empty text or a 0. The
    // lists are compared by position, so a query that can return several rows needs an ORDER BY.
    QStringList Righe(const QString &sql)
    {
        QSqlQuery q = Main().Run(sql);
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    test::Company m_company;
    // Deleted together with the fixture, which is built anew for each test, so no packet file is
    // left for the next one.
    QTemporaryDir m_dir;
};

TEST_F(ScaricaTest, SuppliersByVatNumberOrCodeAndCustomersByCodeTwiceGiveTheSameData)
{
    // F01 has the VAT number of the local supplier OLD, so that row is renamed instead of a second
    // one being added. F09 matches nothing and is inserted. V01 is not in the packet and must stay
    // as it is.
    Scrivi(QStringLiteral("TxFor"), {{{"Id_Cli", "F01"},
                                      {"Nominativo", "Nuovo nome"},
                                      {"Part_Iva", "01234567890"},
                                      {"Informazioni", "memo"}},
                                     {{"Id_Cli", "F09"}, {"Nominativo", "Fornitore nuovo"}, {"Listino", 2}}});
    // The packet carries codes and the database stores keys: V01 becomes 102 and '22' becomes 4.
    // The carrier NONE and the absent Cod_Iva of C02 both end as 0. C01 sends no Validita, so its
    // stored 2025-12-31 survives.
    Scrivi(QStringLiteral("TxCli"),
           {{{"Id_Cli", "C01"}, {"Nominativo", "Cliente aggiornato"}, {"Vettore", "V01"}, {"Cod_Iva", "22"}},
            {{"Id_Cli", "C02"},
             {"Nominativo", "Cliente nuovo"},
             {"Vettore", "NONE"},
             {"Validita", "2024-06-30"}}});
    exchange::Scarico scarico(Main(), Cartella(), 5, QDate(2024, 3, 20));
    // On the second pass F09 and C02 are already there and must be updated; another insert would
    // lengthen the lists compared below.
    for (int volta = 0; volta < 2; ++volta) {
        scarico.Fornitori();
        scarico.Clienti();
        EXPECT_EQ(Righe(QStringLiteral(
                      "SELECT ID_CLI, NOMINATIVO, LISTINO, INFORMAZIONI FROM FORNITORI ORDER BY ID_CLI")),
                  (QStringList{"F01|Nuovo nome|<null>|memo", "F09|Fornitore nuovo|2|<null>",
                               "V01|Vettore locale|<null>|<null>"}))
            << volta;
        EXPECT_EQ(
            Righe(QStringLiteral("SELECT ID_CLI, NOMINATIVO, VETTORE, COD_IVA, CAST(VALIDITA AS DATE) FROM "
                                 "CLIENTI ORDER BY ID_CLI")),
            (QStringList{"C01|Cliente aggiornato|102|4|2025-12-31", "C02|Cliente nuovo|0|0|2024-06-30"}))
            << volta;
    }
}

TEST_F(ScaricaTest, ARowThatDoesNotFitRollsItsTableBackAndNamesIt)
{
    // The first row fits and the second has a code too long for its column. The good row comes
    // first on purpose: it has been handled by the time the error arises, so its absence
    // afterwards proves the rollback.
    Scrivi(QStringLiteral("TxFor"), {{{"Id_Cli", "F09"}, {"Nominativo", "Buono"}},
                                     {{"Id_Cli", "F10-CODICE-TROPPO-LUNGO"}, {"Nominativo", "Troppo"}}});
    exchange::Scarico scarico(Main(), Cartella(), 5);
    try {
        scarico.Fornitori();
        // FAIL() returns from the test, so the checks after the catch block run only when the
        // exception was thrown.
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        // The message names the packet number, the table and the row, counted from 1: the long
        // code is in the second row, hence "riga 2". What follows the colon is not compared.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Aggiornamento nr. 5, tabella TxFor, riga 2:")))
            << e.what();
    }
    EXPECT_EQ(
        Main().SelectValue(QStringLiteral("SELECT COUNT(*) FROM FORNITORI WHERE ID_CLI = 'F09'")).toInt(), 0);
    // A table file that is missing is an error too.
    EXPECT_THROW(scarico.Clienti(), std::runtime_error);
}

TEST_F(ScaricaTest, ClosingsByDateAndDeletionsByIdentity)
{
    // Registration 1 has a journal line and the IDTX that the packet deletes. Number 2 has another
    // IDTX, and number 3 has none, to meet the empty identity in the deletion table.
    for (const char *sql : {
             "INSERT INTO CHIUSURE (DATA, PREC_CONTANTI) VALUES ('2024-03-15', 1)",
             "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, IDTX) VALUES (1, '2024-03-01', '07-41')",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, IMPORTO) VALUES (10, 1, 5)",
             "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, IDTX) VALUES (2, '2024-03-02', '07-42')",
             "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, IDTX) VALUES (3, '2024-03-03', NULL)",
         })
        Main().ExecSQL(QLatin1String(sql));
    // A closing is found by its date: the one of 15 March is there and goes from 1 to 20, the one
    // of 16 March is inserted.
    Scrivi(QStringLiteral("TxChi"),
           {{{"Data", "2024-03-15"}, {"Prec_Contanti", 20.0}, {"DataTx", "2024-03-20"}},
            {{"Data", "2024-03-16"}, {"Prelevamento", 3.0}, {"DataTx", "2024-03-20"}}});
    // Only 07-41 exists here. The empty identity must not match registration 3, whose IDTX is
    // NULL, and 99-1 matches nothing, which is not an error.
    Scrivi(QStringLiteral("TxDel"), {{{"IdTx", "07-41"}}, {{"IdTx", ""}}, {{"IdTx", "99-1"}}});
    exchange::Scarico scarico(Main(), Cartella(), 5);
    // The second pass updates both closings in place and finds 07-41 already gone, which must not
    // fail either.
    for (int volta = 0; volta < 2; ++volta) {
        scarico.Chiusure();
        scarico.Cancellazioni();
        EXPECT_EQ(Righe(QStringLiteral(
                      "SELECT CAST(DATA AS DATE), PREC_CONTANTI, PRELEVAMENTO, CAST(DATATX AS DATE) "
                      "FROM CHIUSURE ORDER BY DATA")),
                  (QStringList{"2024-03-15|20|<null>|2024-03-20", "2024-03-16|<null>|3|2024-03-20"}));
        EXPECT_EQ(Righe(QStringLiteral("SELECT PROTOCOLLO FROM REGISTRO ORDER BY PROTOCOLLO")),
                  (QStringList{"2", "3"}));
        EXPECT_TRUE(Righe(QStringLiteral("SELECT SERIEPRIMA FROM PRIMANOTA")).isEmpty());
        EXPECT_TRUE(Righe(QStringLiteral("SELECT IDTX FROM CESTINO")).isEmpty())
            << "a received deletion is not sent on";
    }
}

TEST_F(ScaricaTest, WaitingPacketsMergeInTheOrderSentAndAFileCutShortLeavesThePacketWaiting)
{
    // 10 and 9 waiting: 9 first, so 10's name stays. The files go once merged.
    for (const auto &[numero, nome] : {std::pair{10, "Dieci"}, std::pair{9, "Nove"}}) {
        Scrivi(QStringLiteral("TxFor"), {{{"Id_Cli", "F05"}, {"Nominativo", nome}}}, numero);
        // Together with TxFor these make five tables, enough for a packet without registrations.
        // The tests that send TxReg write the other movement tables too.
        for (const char *t : {"TxArt", "TxAcq", "TxVen", "TxCli"})
            Scrivi(QLatin1String(t), {}, numero);
    }
    // Packet 10 was written before packet 9, and as text "10" also sorts before "9", so only a
    // numeric order gives the right result: F05 is first named Nove and then Dieci. The list is
    // taken once, before merging starts to remove files.
    for (int numero : exchange::PacchettiInAttesa(Cartella()))
        exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), numero, {});
    EXPECT_EQ(Main()
                  .SelectValue(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE ID_CLI = 'F05'"))
                  .toString(),
              QStringLiteral("Dieci"));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    // A customer table cut short: the merge stops with its message and every file stays.
    Scrivi(QStringLiteral("TxFor"), {{{"Id_Cli", "F05"}, {"Nominativo", "Undici"}}}, 11);
    for (const char *t : {"TxArt", "TxAcq", "TxVen"})
        Scrivi(QLatin1String(t), {}, 11);
    Scrivi(QStringLiteral("TxCli"), {{{"Id_Cli", "C09"}, {"Nominativo", "Tagliato"}}}, 11);
    QFile cli(exchange::FilePacchetto(Cartella(), QStringLiteral("TxCli"), 11));
    // Cuts the closed file to 100 bytes. If this failed the table would still be whole and the
    // merge could succeed, so the test stops here instead of checking for an exception.
    ASSERT_TRUE(cli.resize(100));
    EXPECT_THROW(exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 11, {}), std::exception);
    // The five files are TxFor, TxArt, TxAcq, TxVen and the shortened TxCli: none may go until the
    // whole packet is merged.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 5);
    EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{11});
    EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE ID_CLI = 'C09'")).toInt(),
              0);
}

TEST_F(ScaricaTest, AFailingRegistrationLeavesTheEarlierOnesAndTheNextReceiptGivesOneCopy)
{
    Main().ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
    // Account 70 exists but its sub-account 701 does not. The journal lines name it with its
    // description, and receiving them has to create it.
    Main().ExecSQL(
        QStringLiteral("INSERT INTO MASTRI (ID_MAS, DES_MAS, FONTE) VALUES ('70', 'Ricavi', 'Sottoconti')"));
    QList<QHash<QString, QVariant>> reg, pri;
    // Registration i has one journal line, tied to it by Protocollo, with an amount of 5 times i.
    // Segno "A" puts the amount in AVERE, so the final values are 5, 10 and 15.
    for (int i = 1; i <= 3; ++i) {
        reg.append(QHash<QString, QVariant>{{"Protocollo", i},
                                            {"DataReg", QStringLiteral("2024-03-0%1").arg(i)},
                                            {"IdTx", QStringLiteral("07-%1").arg(i)}});
        pri.append(QHash<QString, QVariant>{{"Serieprima", 10 + i},
                                            {"Protocollo", i},
                                            {"Importo", 5.0 * i},
                                            {"Segno", "A"},
                                            {"Id_Mas", "70"},
                                            {"Fonte", "Sottoconti"},
                                            {"Id_Sub", "701"},
                                            {"Sottoconto", "Vendite"}});
    }
    Scrivi(QStringLiteral("TxReg"), reg);
    Scrivi(QStringLiteral("TxPri"), pri);
    for (const char *t :
         {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli", "TxSca", "TxPro", "TxMag", "TxFat", "TxDel", "TxChi"})
        Scrivi(QLatin1String(t), {});
    // A fault of the database on the third registration only.
    Main().ExecSQL(QStringLiteral("CREATE EXCEPTION PROVA_GUASTO 'guasto di prova'"));
    // The trigger makes the insert of 07-3 fail inside the database while the packet itself stays
    // valid, so the same files can be received again once the trigger is dropped.
    Main().ExecSQL(
        QStringLiteral("CREATE TRIGGER PROVA_GUASTO FOR REGISTRO BEFORE INSERT AS BEGIN IF (NEW.IDTX = "
                       "'07-3') THEN EXCEPTION PROVA_GUASTO; END"));
    EXPECT_THROW(exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 5, {}), std::exception);
    // Each registration is kept or undone by itself: the two before the fault remain although the
    // receipt as a whole ended in an exception.
    EXPECT_EQ(Righe(QStringLiteral("SELECT IDTX FROM REGISTRO ORDER BY IDTX")),
              (QStringList{"07-1", "07-2"}));
    EXPECT_EQ(Righe(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA")), QStringList{"2"})
        << "nothing of the third";
    // The packet keeps waiting although part of it is stored, so the next receipt meets 07-1 and
    // 07-2 again and must not double them.
    EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{5});

    Main().ExecSQL(QStringLiteral("DROP TRIGGER PROVA_GUASTO"));
    exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 5, {});
    // The join shows that each journal line hangs on its own registration, whatever local protocol
    // number that was given. A second copy of 07-1 or 07-2 would add a row here.
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT R.IDTX, P.AVERE FROM REGISTRO R JOIN PRIMANOTA P ON P.PROTOCOLLO = "
                             "R.PROTOCOLLO ORDER BY R.IDTX")),
        (QStringList{"07-1|5", "07-2|10", "07-3|15"}));
    // Three journal lines over two receipts name 701, and it must still have been created only
    // once.
    EXPECT_EQ(Righe(QStringLiteral("SELECT COUNT(*) FROM SOTTOCONTI WHERE ID_SUB = '701'")),
              QStringList{"1"});
    EXPECT_TRUE(Righe(QStringLiteral("SELECT IDTX FROM CESTINO")).isEmpty());
    EXPECT_TRUE(exchange::PacchettiInAttesa(Cartella()).isEmpty());
}

// A registration whose stock lines hang on a journal line without a document header (a stock
// movement, a till closing) replaces its stock lines when received again, instead of adding to
// them.
TEST_F(ScaricaTest, StockLinesWithoutADocumentHeaderAreReplacedWhenTheRegistrationComesAgain)
{
    Main().ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
    QList<QHash<QString, QVariant>> mag;
    for (int i = 1; i <= 3; ++i)
        mag.append(QHash<QString, QVariant>{{"Serieprima", 11 + i % 2},
                                            {"Colli", i},
                                            {"Confezione", 1.0},
                                            {"Id_Mag", "SCA"},
                                            {"Magazzino", 1},
                                            {"Calcola", "S"},
                                            {"Id_For", ">.<"}});
    for (int volta = 0; volta < 2; ++volta) {
        // The files are written again in each pass because a successful receipt removes them.
        Scrivi(QStringLiteral("TxReg"), {{{"Protocollo", 1}, {"DataReg", "2024-03-01"}, {"IdTx", "07-1"}}});
        Scrivi(QStringLiteral("TxPri"),
               {{{"Serieprima", 11}, {"Protocollo", 1}, {"Importo", 0.0}, {"Segno", "D"}},
                {{"Serieprima", 12}, {"Protocollo", 1}, {"Importo", 0.0}, {"Segno", "A"}}});
        Scrivi(QStringLiteral("TxMag"), mag);
        for (const char *t :
             {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli", "TxSca", "TxPro", "TxFat", "TxDel", "TxChi"})
            Scrivi(QLatin1String(t), {});
        exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 5, {});
        EXPECT_EQ(Righe(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")), QStringList{"1"}) << volta;
        EXPECT_EQ(Righe(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), QStringList{"0"}) << volta;
        EXPECT_EQ(Righe(QStringLiteral("SELECT COUNT(*), SUM(M.COLLI) FROM MAGAZZINO M JOIN PRIMANOTA P ON "
                                       "P.SERIEPRIMA = M.SERIEPRIMA")),
                  QStringList{"3|6"})
            << volta;
        // Counted without the join used above: a line left behind by a journal line that no longer
        // exists would be invisible there, but would make 6 here.
        EXPECT_EQ(Righe(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), QStringList{"3"})
            << volta << ": no stock line of the first copy is left";
    }
}

// A stock line names the local article holding the line's code: a supplier's code with that
// supplier, a code without supplier (stored with no key or with 0), an EAN by itself. A free-text
// line, and one whose code is not here, name no article.
TEST_F(ScaricaTest, StockLinesNameTheLocalArticleHoldingTheirCode)
{
    Main().ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
    // A1 has its own code stored without a supplier as NULL, A2 as 0. The code F-A exists twice,
    // for article 21 with supplier 101 and for article 22 with supplier 102, so only the supplier
    // can tell them apart.
    for (const char *sql :
         {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (21, 'A1', 'Uno', '2024-01-01')",
          "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (22, 'A2', 'Due', '2024-01-01')",
          "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (31, 21, 'A1', NULL, "
          "'<Standard>')",
          "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (32, 22, 'A2', 0, "
          "'<Standard>')",
          "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (33, 21, 'F-A', 101, "
          "'<Standard>')",
          "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (34, 22, 'F-A', 102, "
          "'<Standard>')",
          "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (35, 22, "
          "'8001234567026', "
          "NULL, 'EAN')"})
        Main().ExecSQL(QLatin1String(sql));
    // The expected text is the article key and the key of the LISTFOR row that matched, so "21|33"
    // means article 21 found through code row 33.
    struct Caso {
        const char *idFor, *idPro, *tipo, *atteso;
    };
    // The last case has a supplier together with a code that is stored without one: A1 exists, but
    // not for OLD, and there is no falling back to the code alone.
    const Caso casi[] = {
        {"", "A1", "<Standard>", "21|31"},     {"", "A2", "<Standard>", "22|32"},
        {"OLD", "F-A", "<Standard>", "21|33"}, {"V01", "F-A", "<Standard>", "22|34"},
        {"", "8001234567026", "EAN", "22|35"}, {">.<", "", "", "0|0"},
        {"", "NONE", "<Standard>", "0|0"},     {"OLD", "A1", "<Standard>", "0|0"},
    };
    QList<QHash<QString, QVariant>> mag;
    QStringList attese;
    for (const Caso &c : casi) {
        mag.append(QHash<QString, QVariant>{{"Serieprima", 11},
                                            {"Colli", 1},
                                            {"Confezione", 1.0},
                                            {"Id_Mag", "SCA"},
                                            {"Magazzino", 1},
                                            {"Calcola", "S"},
                                            {"Id_For", c.idFor},
                                            {"Id_Pro", c.idPro},
                                            {"TipoCodice", c.tipo}});
        attese << QLatin1String(c.atteso);
    }
    Scrivi(QStringLiteral("TxReg"), {{{"Protocollo", 1}, {"DataReg", "2024-03-01"}, {"IdTx", "07-1"}}});
    Scrivi(QStringLiteral("TxPri"),
           {{{"Serieprima", 11}, {"Protocollo", 1}, {"Importo", 0.0}, {"Segno", "D"}}});
    Scrivi(QStringLiteral("TxMag"), mag);
    for (const char *t :
         {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli", "TxSca", "TxPro", "TxFat", "TxDel", "TxChi"})
        Scrivi(QLatin1String(t), {});
    exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 5, {});
    // The results are matched to the cases by position, which relies on SERIEMAG rising in the
    // order of the packet's rows.
    const QStringList ricevute =
        Righe(QStringLiteral("SELECT CODICEARTICOLO, CODICEPRODOTTO FROM MAGAZZINO ORDER BY SERIEMAG"));
    // Stops the test when the counts differ, since the loop below uses one index for the rows, the
    // expected texts and the cases.
    ASSERT_EQ(ricevute.size(), attese.size());
    for (int i = 0; i < ricevute.size(); ++i)
        EXPECT_EQ(ricevute.at(i).toStdString(), attese.at(i).toStdString())
            << "Id_For '" << casi[i].idFor << "', Id_Pro '" << casi[i].idPro << "', " << casi[i].tipo;
}

} // namespace
