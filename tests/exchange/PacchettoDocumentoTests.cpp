// The package of a document for one shop, through the hook the document search calls.

#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/TabellaFile.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Exports single documents to a shop through the app::Esportazioni hook and checks the files, the
// working tables, the mark on the invoice and the message shown. SetUp prepares a company with one
// price list, two customers and one article, joins it to the global data module and registers the
// exchange forms, which must come before any export. Documento then writes a document, Esporta
// runs the hook and returns the dialog texts, and Fatture and Inoltrato give access to what was
// left on disk and in the database.
class PacchettoDocumentoTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so flags left by an earlier test, such as
        // bloccoTx, would change the outcome of this one.
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // Dati is a plain global pointer and m_dati remains the owner, which is why TearDown has
        // to clear it.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // The export's choices hang on these rows: ESTREMI '05' becomes the file prefix for
        // customer 40, whose LISTINO 2 leads to the price of 4.5, while customer 41 has 'centro',
        // which yields no shop code. The article has two EAN codes so that their order can be
        // checked.
        for (const char *sql : {
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('EUR', 'Euro', 1)",
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, ESTREMI, LISTINO) VALUES (40, 'N05', "
                 "'Negozio cinque', '05', 2)",
                 "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, ESTREMI) VALUES (41, 'NXX', 'Senza "
                 "codice', "
                 "'centro')",
                 "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (4, 'Marzo', "
                 "'2024-03-01', "
                 "'2024-03-31')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (11, 1, '8001', 'EAN')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (12, 1, '8002', 'EAN')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC) VALUES (1, 2, "
                 "'', 0, "
                 "'EUR', 4.5)",
             })
            Main().ExecSQL(QLatin1String(sql));
        // The upload folder points to the temporary directory, so that the packages land where the
        // test can list them and disappear with it.
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET GRUPPOUPLOAD = ?, AFFILIATOVENDITA = 1"),
                       {m_upload.path()});
        // The row was changed by direct SQL, behind the dataset's back; the refresh makes the new
        // folder visible to code that reads Puntatori.
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        // The data module is released while the company database it was connected to still exists,
        // and the global is cleared so that it does not keep the address of a destroyed object.
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    db::Database &Main() { return *m_company.varnetica; }
    // One number serves as both SERIEPRIMA and PROTOCOLLO, and the stock lines take their keys
    // from it: 9 gives 90 and 91. Calls within a test therefore need different values of
    // serieprima.
    void Documento(int serieprima, int numDoc, int cliente, bool conArticolo)
    {
        Main().ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (?, 'EUR')"),
                       {serieprima});
        Main().ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, NUMDOC, DOCUMENTO, "
                           "DATADOC) VALUES (?, ?, ?, ?, 'DDT', '2024-03-05')"),
            {serieprima, serieprima, cliente, numDoc});
        if (conArticolo)
            Main().ExecSQL(
                QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, "
                               "CONFEZIONE, UNITARIOIE, SC1, CALCOLA) VALUES (?, ?, 1, 2, 6, 1.25, 10, "
                               "'N')"),
                {serieprima * 10, serieprima});
        // This line is written for every document. It has article code 0 and only a free
        // description, so it must not reach the package.
        Main().ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, "
                           "CONFEZIONE, RIGOLIBERO, CALCOLA) VALUES (?, ?, 0, 1, 1, 'Trasporto', 'N')"),
            {serieprima * 10 + 1, serieprima});
    }
    QStringList Esporta(int serieprima)
    {
        // The script has to exist before the hook runs, since it collects the texts of the dialogs
        // opened meanwhile.
        ui::DialogScript script;
        app::Esportazioni::EsportaDocumento(nullptr, QStringLiteral("Clienti"), serieprima);
        return script.Texts();
    }
    QString Fatture(const QString &nome) const
    {
        return QDir(m_upload.path()).filePath(QStringLiteral("Fatture/") + nome);
    }
    QString Inoltrato(int serieprima)
    {
        // A null operand would make the whole concatenation null, hence the COALESCE on both
        // parts. An unmarked document reads "|", a marked one "T|" followed by the date in
        // year-month-day form.
        return Main()
            .SelectValue(QStringLiteral("SELECT COALESCE(INOLTRATO, '') || '|' || COALESCE(CAST(DATARIT AS "
                                        "VARCHAR(10)), '') FROM FATTURE WHERE SERIEPRIMA = ?"),
                         {serieprima})
            .toString();
    }

    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_upload;
};

TEST_F(PacchettoDocumentoTest, APackageForTheShopInEstremiAndTheMark)
{
    ASSERT_TRUE(app::Esportazioni::EsportaDocumento);
    Documento(9, 9, 40, true);
    EXPECT_EQ(Esporta(9), QStringList{QStringLiteral("Esportazione completata correttamente.")});
    // Names are made of the shop code, the table and the number padded to five digits, so 9
    // becomes 00009. The comparison relies on entryList sorting by name.
    EXPECT_EQ(QDir(m_upload.path() + QStringLiteral("/Fatture")).entryList(QDir::Files),
              (QStringList{"05.Art00009.db", "05.Doc00009.db", "05.Ean00009.db"}));
    const QList<QVariantList> art = io::LeggiTabellaFile(
        Fatture(QStringLiteral("05.Art00009.db")),
        {QStringLiteral("Codice"), QStringLiteral("Validita"), QStringLiteral("File"),
         QStringLiteral("Acquisto"), QStringLiteral("Vendita"), QStringLiteral("Cod_For")});
    // One calendar row comes first, followed by one row for the single article sold.
    ASSERT_EQ(art.size(), 2);
    EXPECT_EQ(art[0][0].toString(), QStringLiteral("Calendario"));
    // Dates and prices travel as text in Italian form: DATADOC 2024-03-05 becomes 05/03/2024,
    // UNITARIOIE 1.25 becomes 1,25 and the list price 4.5 becomes 4,50.
    EXPECT_EQ((QStringList{art[1][0].toString(), art[1][1].toString(), art[1][2].toString(),
                           art[1][3].toString(), art[1][4].toString()}),
              (QStringList{"A1", "05/03/2024", "Doc00009", "1,25", "4,50"}))
        << "the document's date, the line's price, the partner's price list";
    EXPECT_TRUE(art[1][5].isNull()) << "no supplier columns in a package";
    const QList<QVariantList> ean =
        io::LeggiTabellaFile(Fatture(QStringLiteral("05.Ean00009.db")), {QStringLiteral("Ean")});
    ASSERT_EQ(ean.size(), 2);
    // Code 8002 has COD_ALT 12 and 8001 has 11, so the higher key leads.
    EXPECT_EQ(ean[0][0].toString(), QStringLiteral("8002")) << "the newest code first";
    const QList<QVariantList> doc =
        io::LeggiTabellaFile(Fatture(QStringLiteral("05.Doc00009.db")),
                             {QStringLiteral("Codice"), QStringLiteral("Colli"), QStringLiteral("Confezione"),
                              QStringLiteral("Acquisto"), QStringLiteral("Sc1"), QStringLiteral("Data"),
                              QStringLiteral("Numero"), QStringLiteral("Mov")});
    ASSERT_EQ(doc.size(), 1) << "no row for the line without article";
    EXPECT_EQ(doc[0][0].toString(), QStringLiteral("A1"));
    EXPECT_EQ(doc[0][1].toInt(), 2);
    EXPECT_DOUBLE_EQ(doc[0][2].toDouble(), 6);
    EXPECT_DOUBLE_EQ(doc[0][3].toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(doc[0][4].toDouble(), 10);
    EXPECT_EQ(doc[0][6].toInt(), 9);
    EXPECT_EQ(doc[0][7].toInt(), 1);
    // The workstation's working tables keep the package.
    for (const auto &[tabella, righe] :
         {std::pair{"DocArt", 2}, std::pair{"DocEan", 2}, std::pair{"DocMag", 1}})
        EXPECT_EQ(m_dati->Database3
                      ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabella)))
                      .toInt(),
                  righe)
            << tabella;
    // The date stored with the mark is the day of the export, not the document's own 5 March.
    EXPECT_EQ(Inoltrato(9), QStringLiteral("T|") + QDate::currentDate().toString(Qt::ISODate));

    // Sent already: an operator barred from sent documents is refused.
    app::CurrentSession().flags.bloccoTx = true;
    // The refusal depends on the mark left by the first export of document 9, so this step must
    // follow it.
    EXPECT_EQ(Esporta(9), QStringList{QStringLiteral(
                              "Non si dispone delle necessarie autorizzazioni per effettuare questa "
                              "operazione.")});
}

TEST_F(PacchettoDocumentoTest, NoShopCodeIsRefusedAndADocumentWithoutArticlesGivesCalendarRowsOnly)
{
    Documento(10, 10, 41, true);
    EXPECT_EQ(Esporta(10), QStringList{QStringLiteral(
                               "Impossibile determinare il codice del destinatario del documento.")});
    // The refusal comes before anything is written: the folder has not even been created, and the
    // invoice stays unmarked.
    EXPECT_FALSE(QDir(m_upload.path() + QStringLiteral("/Fatture")).exists());
    EXPECT_EQ(Inoltrato(10), QStringLiteral("|"));

    Documento(11, 11, 40, false);
    EXPECT_EQ(Esporta(11), QStringList{QStringLiteral("Esportazione completata correttamente.")});
    // The one row left is the calendar's, as the only stock line has no article.
    EXPECT_EQ(
        io::LeggiTabellaFile(Fatture(QStringLiteral("05.Art00011.db")), {QStringLiteral("Codice")}).size(),
        1);
    EXPECT_TRUE(
        io::LeggiTabellaFile(Fatture(QStringLiteral("05.Ean00011.db")), {QStringLiteral("Ean")}).isEmpty());
    EXPECT_TRUE(
        io::LeggiTabellaFile(Fatture(QStringLiteral("05.Doc00011.db")), {QStringLiteral("Mov")}).isEmpty());
    // Even a package without articles counts as sent.
    EXPECT_EQ(Inoltrato(11).left(2), QStringLiteral("T|"));
}

} // namespace
