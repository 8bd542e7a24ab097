// The group article, EAN and stock tables: what their rows hold, which articles the update send
// takes, and the label list's export and the stock send through their hooks.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Brumena.h"
#include "exchange/Exchange.h"
#include "exchange/InvioGruppo.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFile.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Checks what a company sends to the shops of its group: first the rows that
// exchange::TabelleGruppo builds in memory, then the files written by the label list's export, the
// stock send and the update form. SetUp seeds articles, codes, prices, promotions and stock,
// connects a data module to that company and points the upload folder at a temporary directory.
// The later tests start the work through the registered hooks or the form and read the written
// tables back. The counter AGGIORNAMENTO in PUNTATORI numbers the files, so the expected file
// names follow from its seeded value of 8999. This date is the "today" of the row test and falls
// inside two of the promotions.
const QDate Oggi(2024, 3, 20);

// Keeps a company database, a data module and an upload folder for each test. SQL run through
// Main() does not reach the datasets already open in the module, so a test that changes the
// settings this way has to refresh Puntatori before code reads them from there.
class TabelleGruppoTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so it is reset here and again in TearDown to
        // keep one test's state out of the next.
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // Points the global at this test's own module; TearDown clears it again.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // Some values work together. GRUPPO 1 is the key of supplier G00, which the rows name as
        // their sender. LISTINOAGENTE1 makes price list 5 the first agent's. The dollar has a rate
        // of 2, so a price of 3.5 USD comes out as 7,00. The counter stands at 8999, one step
        // before the last number, 9000.
        for (const char *sql : {
                 "UPDATE PUNTATORI SET GRUPPO = 1, AFFILIATOVENDITA = 1, INVIANOTE = 'S', INVIAPREZZO = 'S', "
                 "LISTINOAGENTE1 = 5, AGGIORNAMENTO = 8999, MODEMGESTIONEREMOTA = 'S'",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'G00', 'Sede del gruppo')",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('EUR', 'Euro', 1)",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('USD', 'Dollaro', 2)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (1, '22', 22)",
                 "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
                 "INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB, SUBFAMIGLIA) VALUES (1, 'S1', 'Viti')",
                 "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'PZ', 'Pezzi')",
                 "INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (1, 'CT', 'Cartone')",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (2, 'Negozio')",
                 // Two promotions running today (the earlier start wins), one ended, one with no
                 // start date.
                 "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE, MOTTO) VALUES (4, 'Marzo', "
                 "'2024-03-01', '2024-03-31', 'Tutto scontato')",
                 "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (5, 'Primavera', "
                 "'2024-03-10', '2024-04-30')",
                 "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (6, 'Febbraio', "
                 "'2024-02-01', '2024-02-28')",
                 "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, FINE) VALUES (7, 'Aperta', '2024-12-31')",
                 // 1: an EAN code, prices, promotions, agent price, marked for labels.
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, DESCRIZ2, CONFEZIONE, FORMATO, COD_REP, "
                 "ID_SUB, "
                 "COD_IMB, COD_MIS, SUBIMBALLO, FORZASTAMPA, NOTE) VALUES (1, 'A1', 'Vite', 'VITE', 12.5, 1, "
                 "1, "
                 "'S1', 1, 1, 6, 'S', 'nota')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA, ELIMINATO) VALUES "
                 "(11, 1, "
                 "'8001', 'EAN', 'POS', 'N')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (12, 1, '8002', 'EAN')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC, NOTE) VALUES (1, "
                 "1, "
                 "'', 0, 'USD', 3.5, 'base')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC, NXM, QNTOMAGGIO, "
                 "TABELLA, NOTE) VALUES (1, 1, '', 5, 'EUR', 2.8, 3, 1, 7, 'primavera')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC, NXM, NOTE) "
                 "VALUES (1, "
                 "1, '', 4, 'EUR', 3, 2, 'marzo')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC, PROVV) VALUES "
                 "(1, 5, "
                 "'', 0, 'EUR', 3.2, 4)",
                 "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 2, 7)",
                 "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 1, 3)",
                 // 2: a PLU of 0 only; 3: a PLU of 5; 4: no code at all, stock without a code.
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (2, 'P0', 'Plu zero')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (21, 2, '0', 'PLU')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (3, 'P5', 'Plu cinque')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES (31, 3, '5', "
                 "'PLU', 'POS')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (4, '', 'Senza codice')",
                 "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (4, 1, 9)",
             })
            Main().ExecSQL(QLatin1String(sql));
        Cartella(m_upload.path());
        // Fills in the export hook and the commands that the tests below look up.
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        // The module goes first, while the databases of m_company still exist, and the global is
        // then cleared so that it does not point to a deleted object.
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    db::Database &Main() { return *m_company.varnetica; }
    void Cartella(const QString &cartella)
    {
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET GRUPPOUPLOAD = ?"), {cartella});
        // The update went straight to the database, so the open settings record has to be read
        // again to see the new folder.
        m_dati->Puntatori->Refresh();
    }
    QString File(const QString &nome) const
    {
        return QDir(m_upload.path()).filePath(nome + QStringLiteral(".db"));
    }
    // A row of the article table by column name.
    static QHash<QString, QVariant> PerNome(const QVariantList &riga)
    {
        // A row holds its values in the order of the layout. If it is shorter than the layout, the
        // remaining columns come out as empty variants instead of failing.
        QHash<QString, QVariant> r;
        for (int i = 0; i < exchange::TracciatoArticoliGruppo().size(); ++i)
            r.insert(exchange::TracciatoArticoliGruppo().at(i).nome, riga.value(i));
        return r;
    }

    // Declared before the module so that it is destroyed after it.
    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_upload;
};

TEST_F(TabelleGruppoTest, TheUpdateSendsRowHoldsCodesPricesTheEarlierPromotionAndAgentPrices)
{
    exchange::OpzioniGruppo o;
    o.oggi = Oggi;
    o.file = QStringLiteral("Art10057");
    o.listino = 1;
    o.fineAcquisti = Oggi;
    // Answers 10 whichever article is asked for; the row below expects Giacenza as the number
    // 10.0.
    o.giacenza = [](int) { return 10.0; };
    // Not used by name again: it keeps a read-only transaction open until the test ends.
    db::Transaction lettura(Main(), db::Database::Access::ReadOnly);
    exchange::TabelleGruppo t(Main(), o);
    // Called before any article, so the four calendar rows take positions 0 to 3 and the first
    // article lands at 4.
    t.Calendario();
    // Which articles the update send takes, with and without the setting that sends all.
    const struct {
        // Article 2 has only the PLU 0 and goes out only when everything is sent, article 3 goes
        // because its PLU is 5, and article 4 has no code and stays home.
        int articolo;
        bool inviaTutto, inviato;
    } invii[] = {{1, false, true}, {2, false, false}, {2, true, true}, {3, false, true}, {4, false, false}};
    for (const auto &caso : invii)
        EXPECT_EQ(t.DaInviare(caso.articolo, caso.inviaTutto), caso.inviato)
            << caso.articolo << caso.inviaTutto;
    // A known article adds its row and gives true. Article 99 does not exist: the call gives false
    // and adds nothing, as the count of five rows below confirms.
    ASSERT_TRUE(t.Articolo(1));
    EXPECT_FALSE(t.Articolo(99));
    t.Ean(1);
    t.Giacenze(1);
    // Article 4 has a stock of 9 but an empty code, so it must add no row: the receiver could not
    // tell which article it means.
    t.Giacenze(4);

    ASSERT_EQ(t.articoli.size(), 5);
    // A promotion without a start date keeps its place in the calendar, and its start is written
    // as an empty date mask instead of an empty text.
    const QStringList calendario{PerNome(t.articoli[0]).value("Promozione").toString(),
                                 PerNome(t.articoli[3]).value("Promozione").toString(),
                                 PerNome(t.articoli[3]).value("Inizio").toString(),
                                 PerNome(t.articoli[3]).value("Fine").toString()};
    EXPECT_EQ(calendario, (QStringList{"Marzo", "Aperta", "  /  /  ", "31/12/2024"}));
    const QHash<QString, QVariant> a = PerNome(t.articoli[4]);
    // Both Marzo and Primavera run on 20 March. Marzo started on the 1st and Primavera on the
    // 10th, so price 3,00, Prendi 2 and the note come from Marzo and nothing from the other.
    // Vendita is 3.5 USD at a rate of 2. The type counts as well: most prices are texts with a
    // decimal comma, while Giacenza and the agent columns are numbers.
    const QList<std::pair<const char *, QVariant>> attesi{
        {"Codice", "A1"},
        {"Descrizion", "Vite"},
        {"Scontrino", "VITE"},
        {"Validita", "20/03/2024"},
        {"File", "Art10057"},
        {"Fornitore", "G00"},
        {"Confezione", "12,50"},
        {"Formato", "1"},
        {"Reparto", "FER"},
        {"Des_Rep", "Ferramenta"},
        {"Id_Sub", "S1"},
        {"SubFamiglia", "Viti"},
        {"Iva", "22"},
        {"Imballo", "CT"},
        {"Misura", "PZ"},
        {"Riordino", "6,00"},
        {"Forza", "S"},
        {"Giacenza", 10.0},
        {"Notazioni", "nota"},
        {"Plu", QVariant()},
        {"Acquisto", "0,00"},
        {"Vendita", "7,00"},
        {"Vendita2", QVariant()},
        {"Offerta", "3,00"},
        {"Promozione", "Marzo"},
        {"Motto", "Tutto scontato"},
        {"Inizio", "01/03/2024"},
        {"Fine", "31/03/2024"},
        {"Prendi", "2"},
        {"Gratis", "0,00"},
        {"Note", "marzo"},
        {"Tabella", "0"},
        {"Agente1", 3.2},
        {"Provv1", 4.0},
        {"Agente2", 0.0},
        {"Cod_For", QVariant()},
    };
    for (const auto &[colonna, valore] : attesi)
        EXPECT_EQ(a.value(QLatin1String(colonna)), valore) << colonna;
    // The fourth value is ELIMINATO, empty when it is not set. The last is S for 8001, which has a
    // PERIFERICA, and N for 8002, which has none.
    EXPECT_EQ(t.ean, (QList<QVariantList>{{"A1", "G00", "8001", "N", "S"}, {"A1", "G00", "8002", "", "N"}}));
    // The stock of deposit 2 was inserted first, so this also checks that the rows come out by
    // deposit.
    EXPECT_EQ(t.giacenze, (QList<QVariantList>{{"A1", 1, 3.0}, {"A1", 2, 7.0}})) << "none without a code";
}

// The label list's export: calendar rows and every listed article (no code condition), with the
// number after 8999 and then after 9000; a failure says so and leaves no file.
TEST_F(TabelleGruppoTest, TheLabelListExportWritesBothTablesUnderTheNextNumber)
{
    ASSERT_TRUE(app::Esportazioni::EsportaAnagrafica);
    {
        ui::DialogScript script;
        // The articles are written in the order of the list, 2 before 1. 0 and 99 belong to no
        // article and are passed over without an error. Article 2 is included although its only
        // code is the PLU 0, which the update send would hold back.
        app::Esportazioni::EsportaAnagrafica(nullptr, {2, 0, 1, 99});
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Esportazione completata correttamente.")});
    }
    // The name ends in a 1 and the number padded to four digits: 9000 gives Art19000, and the 1
    // that follows it gives Art10001.
    const QList<QVariantList> art = io::LeggiTabellaFile(
        File(QStringLiteral("Art19000")), {QStringLiteral("Codice"), QStringLiteral("Vendita"),
                                           QStringLiteral("Des_Rep"), QStringLiteral("Acquisto")});
    // Four calendar rows and the two articles that exist.
    ASSERT_EQ(art.size(), 6);
    EXPECT_EQ(QStringList({art[4][0].toString(), art[4][1].toString(), art[4][3].toString()}),
              (QStringList{"P0", "0,00", "0,00"}));
    EXPECT_TRUE(art[4][2].isNull()) << "the label list leaves the department name out";
    EXPECT_EQ(art[5][0], QVariant("A1"));
    // Both codes belong to article 1; the PLU of article 2 is not an EAN and adds no row.
    EXPECT_EQ(io::LeggiTabellaFile(File(QStringLiteral("Ean19000")), {QStringLiteral("Ean")}).size(), 2);
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM DocEan")).toInt(), 2);

    // An empty list still writes the calendar rows, under the number after the wrap.
    Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET AGGIORNAMENTO = 9000"));
    {
        ui::DialogScript script;
        app::Esportazioni::EsportaAnagrafica(nullptr, {});
    }
    EXPECT_EQ(io::LeggiTabellaFile(File(QStringLiteral("Art10001")), {QStringLiteral("Codice")}).size(), 4);
    EXPECT_TRUE(io::LeggiTabellaFile(File(QStringLiteral("Ean10001")), {QStringLiteral("Ean")}).isEmpty());

    // Without an upload folder the export cannot create its files, which is the failure wanted
    // here.
    Cartella(QString());
    ui::DialogScript script;
    app::Esportazioni::EsportaAnagrafica(nullptr, {1});
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Errore durante la creazione del file. Operazione Annullata")});
    // Two Art and two Ean files from the first two exports; the failed one has added nothing.
    EXPECT_EQ(QDir(m_upload.path()).entryList(QDir::Files).size(), 4);
}

// "Esporta Anagrafica" prices the last purchase up to the list's "Dalla data", not up to today.
TEST_F(TabelleGruppoTest, TheLabelListExportCostsPurchasesUpToItsDate)
{
    // One purchase of article 1 at 2 euros, dated 5 March: a supplier's document and a stock line
    // joined to it by SERIEPRIMA 50.
    for (const char *sql :
         {"INSERT INTO CODMAG (ID_MAG, CAUSALE, ARK_RIF, MOLTIPLICATORE) VALUES ('CAR', 'Acquisto', "
          "'Fornitori', 1)",
          "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DATADOC, SOGGETTO, CODICE) VALUES (50, 50, "
          "'2024-03-05', 'Fornitori', 1)",
          "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE, "
          "UNITARIOIE, "
          "CALCOLA, DIVISA) VALUES (500, 50, 1, 'CAR', 1, 1, 2, 'S', 'EUR')"})
        Main().ExecSQL(QLatin1String(sql));
    // Exports article 1 alone with the given date and returns its purchase price as written. The
    // calendar rows come first, so the article is the last row. Both calls use number 7, so the
    // second replaces the files of the first.
    const auto acquisto = [&](const QDate &dalla) {
        const QStringList file = exchange::EsportaAnagrafica(
            Main(), {1}, 7, m_upload.path() + QLatin1Char('/'), 1, dalla, QDate(2024, 3, 20));
        const QList<QVariantList> art =
            io::LeggiTabellaFile(file.first(), {QStringLiteral("Codice"), QStringLiteral("Acquisto")});
        return art.last().value(1).toString();
    };
    // The purchase of 5 March lies after a limit of 1 March and is ignored, leaving 0,00; with a
    // limit of 10 March it counts and gives 2,00.
    EXPECT_EQ(acquisto(QDate(2024, 3, 1)), QStringLiteral("0,00")) << "bought after the date";
    EXPECT_EQ(acquisto(QDate(2024, 3, 10)), QStringLiteral("2,00"));
}

TEST_F(TabelleGruppoTest, TheStockSendWritesEveryDepositOfEveryArticleWithACode)
{
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::InvioGiacenze);
    ASSERT_TRUE(comando && comando->run);
    ui::DialogScript script;
    // While the articles are walked the main window shows the gauge and "Attendere...".
    QWidget principale;
    // The window has to be on screen because isVisible() is false for a child of a hidden window.
    principale.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principale));
    QString visto;
    // The timer fires when events are next processed, which is inside the command while it walks
    // the articles. It is set only after the wait for the window, since that wait processes events
    // too and would fire it before the gauge exists. If the command never let events through, the
    // text would stay empty and the checks below would fail.
    QTimer::singleShot(0, [&] {
        const auto *label = principale.findChild<QLabel *>(QStringLiteral("Label216"));
        const auto *gauge = principale.findChild<QProgressBar *>(QStringLiteral("Gauge3"));
        if (label && gauge && label->isVisible() && gauge->isVisible())
            visto = label->text() + QStringLiteral(" %1 di %2").arg(gauge->value()).arg(gauge->maximum());
    });
    comando->run(&principale);
    EXPECT_EQ(visto.left(12), QStringLiteral("Attendere..."));
    // All four articles are counted, also those without a code or stock. The current position is
    // left unchecked because it depends on the moment the timer fires.
    EXPECT_TRUE(visto.endsWith(QStringLiteral(" di 4"))) << visto.toStdString();
    EXPECT_EQ(principale.findChild<QProgressBar *>(QStringLiteral("Gauge3")), nullptr) << "gone after";
    EXPECT_TRUE(script.Texts().isEmpty()) << "no message on success";
    const QList<QVariantList> righe = io::LeggiTabellaFile(
        File(QStringLiteral("Gia19000")),
        {QStringLiteral("Id_Art"), QStringLiteral("Deposito"), QStringLiteral("Giacenza")});
    EXPECT_EQ(righe, (QList<QVariantList>{{"A1", 1, 3.0}, {"A1", 2, 7.0}}));
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM DocGia")).toInt(), 2)
        << "the workstation's DocGia keeps the table";
}

TEST_F(TabelleGruppoTest, AStockSendThatCannotReadEveryStockWritesNoFile)
{
    Main().ExecSQL(QStringLiteral("CREATE EXCEPTION GIACENZA_ROTTA 'giacenza illeggibile'"));
    // Replaces the stock procedure with one that returns a good row and only then raises the
    // error. The reader already has data in hand when it fails, and that partial result must not
    // become a file.
    Main().ExecSQL(
        QStringLiteral("CREATE OR ALTER PROCEDURE GIALIS (COD INTEGER) RETURNS (RIF INTEGER, GIA DOUBLE "
                       "PRECISION) AS BEGIN RIF = 1; GIA = 3; SUSPEND; EXCEPTION GIACENZA_ROTTA; END"));
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::InvioGiacenze);
    ASSERT_TRUE(comando && comando->run);
    ui::DialogScript script;
    QWidget principale;
    principale.show();
    comando->run(&principale);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Errore durante la creazione dei files.")});
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("Gia19000")))) << "a file without the stock of article A1";
}

// "Invio Aggiornamenti" as a user runs it for one shop: the date typed, the recipient entered on
// the advanced page, "&Continua" clicked. Numbers: 8999 becomes 9000 on opening, then 1.
TEST_F(TabelleGruppoTest, TheUpdateFormSendsTheChangedArticlesToOneShop)
{
    Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET MODEMID = 0, INVIAGIACENZE = 'S'"));
    // The date is later than the 1 March typed in the form, so these three count as changed.
    // Article 4 is left without a date of change.
    Main().ExecSQL(QStringLiteral("UPDATE ARTICOLI SET ULT_VAR = '2024-03-10' WHERE COD_ART IN (1, 2, 3)"));
    m_dati->Puntatori->Refresh();
    // Created without a parent, so the unique_ptr is the only owner of the form.
    std::unique_ptr<QWidget> w(
        app::CommandRegistry::Instance().Find(app::Command::InvioAggiornamenti)->create(nullptr));
    auto *form = qobject_cast<TFBrumena *>(w.get());
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 9000);
    EXPECT_EQ(form->Label8->text(), QStringLiteral("Tutti"));
    // Selecting everything makes the typed digits replace the date shown; the mask supplies the
    // separators.
    form->MaskEdit1->selectAll();
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("01032024"));
    // The recipient field is on the second page, which must be the current one before the field
    // can take the focus and the keys.
    form->PageControl1->setCurrentIndex(1);
    form->Edit2->setFocus();
    form->Edit2->selectAll();
    QTest::keyClicks(form->Edit2, QStringLiteral("5"));
    // Leaving the recipient field is what completes the entry: "5" becomes "05", and the label
    // changes from Tutti to that shop.
    form->Edit1->setFocus();
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("05"));
    EXPECT_EQ(form->Label8->text(), QStringLiteral("05"));

    // Has to exist before the click, because the whole send, with its closing message, runs inside
    // it.
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Procedura completata correttamente.")});
    EXPECT_FALSE(form->Button1->isEnabled()) << "once per opening";
    EXPECT_EQ(form->UltimaTrasmissione->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))
        << "\"Ultima Trasmissione\" follows the settings record";
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Fatto."));
    // A send to one shop goes to this subfolder, with the shop's number in front of each file
    // name. The number inside is 1: opening the form took 9000 and the click took the next, which
    // starts again.
    const QString fatture = QDir(m_upload.path()).filePath(QStringLiteral("Fatture"));
    EXPECT_EQ(QDir(fatture).entryList(QDir::Files),
              (QStringList{"05.Art10001.db", "05.Ean10001.db", "05.Gar10001.db"}));
    const QList<QVariantList> art =
        io::LeggiTabellaFile(QDir(fatture).filePath(QStringLiteral("05.Art10001.db")),
                             {QStringLiteral("Codice"), QStringLiteral("Forza"), QStringLiteral("File")});
    QStringList codici;
    for (const QVariantList &r : art)
        codici << r[0].toString() + QLatin1Char('|') + r[1].toString() + QLatin1Char('|') + r[2].toString();
    // Shown as Codice, Forza and File; the calendar rows leave the last two empty. P0 was changed
    // too, but its PLU is 0 and the setting that sends everything is off.
    EXPECT_EQ(codici, (QStringList{"Calendario||", "Calendario||", "Calendario||", "Calendario||",
                                   "A1|S|Art10001", "P5||Art10001"}))
        << "the PLU 0 article stays home";
    // The file carried the mark as S, and a successful send then clears it in the database so that
    // it is not sent again.
    EXPECT_EQ(
        Main().SelectValue(QStringLiteral("SELECT FORZASTAMPA FROM ARTICOLI WHERE COD_ART = 1")).toString(),
        QStringLiteral("N"));
    EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 1);
    EXPECT_EQ(
        Main().SelectValue(QStringLiteral("SELECT CAST(DATAAGGIORNAMENTO AS DATE) FROM PUNTATORI")).toDate(),
        QDate::currentDate());
    // The list of the sent articles (123) prints the table just sent, by description.
    exchange::RegisterExchangeReports();
    app::ReportContext contesto;
    QObject proprietario;
    contesto.owner = &proprietario;
    const app::ReportJob lista = app::OpenReport(123, contesto);
    ASSERT_NE(lista.report, nullptr);
    const QString testo = QDir(m_upload.path()).filePath(QStringLiteral("lista.txt"));
    rep::ExportText(rep::Prepare(*lista.report), testo);
    QFile f(testo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(f.readAll());
    // 7,00 is the base price of 3.5 USD converted at 2, and "base" is the note of that same price
    // line.
    for (const char *atteso :
         {"Lista Articoli Inviati", "P5", "Plu cinque", "A1", "Vite", "12,50", "7,00", "base"})
        EXPECT_TRUE(pagina.contains(QLatin1String(atteso))) << atteso << "\n" << pagina.toStdString();
    EXPECT_FALSE(pagina.contains(QStringLiteral("Calendario")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Data Trasmissione ") +
                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << "the page names the day the articles were sent\n"
        << pagina.toStdString();
    // The transmission date checked above has another word between "Data" and the date, so it
    // cannot satisfy this check.
    EXPECT_TRUE(pagina.contains(QStringLiteral("Data ") +
                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << "the page footer carries the day it was printed\n"
        << pagina.toStdString();
    // By code A1 would come before P5; by description "Plu cinque" comes before "Vite", so the
    // order shows which one is used.
    EXPECT_LT(pagina.indexOf(QStringLiteral("Plu cinque")), pagina.indexOf(QStringLiteral("Vite")))
        << "by description";
}

// A date that is not one stops before the second number; a folder that cannot take the files
// fails after the articles were walked, with no file and the label mark kept.
TEST_F(TabelleGruppoTest, TheUpdateFormStopsOnABadDateAndLeavesNoMarkOnFailure)
{
    Main().ExecSQL(QStringLiteral("UPDATE ARTICOLI SET ULT_VAR = '2024-03-10'"));
    QTemporaryDir altrove;
    // An ordinary file whose path is later given as the upload folder: nothing can be created
    // below it, so writing fails on any platform.
    QFile blocco(altrove.filePath(QStringLiteral("blocco")));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    // The number shows how far each run got. 31 February is refused after opening took 9000, so
    // 9000 remains. The second date is valid, so the click takes the next number, 1, before the
    // writing fails.
    const struct {
        const char *data;
        QString cartella;
        int numero;
    } casi[] = {{"31022024", m_upload.path(), 9000}, {"01032024", blocco.fileName(), 1}};
    for (const auto &caso : casi) {
        // Each case starts from the same number, as the run before has moved it on. The call after
        // it sets the folder and refreshes the settings record, which brings in this change as
        // well.
        Main().ExecSQL(QStringLiteral("UPDATE PUNTATORI SET AGGIORNAMENTO = 8999"));
        Cartella(caso.cartella);
        // A new form for each case, because opening it takes a number and is part of what is
        // checked.
        TFBrumena form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.MaskEdit1->selectAll();
        QTest::keyClicks(form.MaskEdit1, QLatin1String(caso.data));
        ui::DialogScript script;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Errore durante la creazione dei files.")})
            << caso.data;
        EXPECT_EQ(Main().SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(),
                  caso.numero)
            << caso.data;
        EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty()) << caso.data;
        // The file used as a folder must still be the only entry, with nothing written beside it.
        EXPECT_EQ(QDir(altrove.path()).entryList(QDir::Files), QStringList{"blocco"}) << caso.data;
        // The mark is cleared only by a send that succeeds; after a failure it stays S, so the
        // next send still carries it.
        EXPECT_EQ(Main()
                      .SelectValue(QStringLiteral("SELECT FORZASTAMPA FROM ARTICOLI WHERE COD_ART = 1"))
                      .toString(),
                  QStringLiteral("S"))
            << caso.data;
    }
}

} // namespace
