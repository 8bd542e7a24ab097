// The document search's printouts: the loading list of the selected documents and the note of
// its printing, the job-site statement's working tables, the goods-arrival check, the labels of
// the lines and the costs proposed to the price-list update.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"
#include "support/ReportPreview.h"

#include "app/ApertureArticolo.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "orders/Orders.h"
#include "orders/RicDocFat.h"
#include "orders/RicercaDocumenti.h"
#include "orders/StampeRicerca.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "service/RepCommesse.h"
#include "warehouse/RepAnomalie.h"
#include "warehouse/RepListaCarico.h"
#include "warehouse/Selezione.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

namespace test {
namespace {

// Runs the printouts and menu commands of the document search on a small archive, partly by
// calling the functions behind them and partly through the search window itself. The fixture
// stores two documents of two customers; window tests open the search, queue handlers for the
// dialogs that a key or menu entry will bring up, and then send the key, which returns once those
// dialogs are closed. Results are read from the local working tables, from the documents' memo and
// from the text of the prepared report pages. The window is created on the heap, so each test that
// opens one deletes it.
class StampeRicercaTest : public ArchivioTest {
protected:
    // Article 100 carries every kind of position, so a test can tell which one was chosen; article
    // 101 is left bare to show the fallbacks.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'PZ', 'Pezzi')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (1, 'CT', 'Cartone')"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1, CONFEZIONE = 6, POSIZIONE = 'A1', "
                            "COD_EDI = 'ED1', P_CORRIDOIO = 3, P_CAMPO = 12, P_SUB = 'B', P_PIANO = 1 "
                            "WHERE COD_ART = 100"));
        // Article 101 has no position, no unit and no packaging.
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 1});
        Registra(
            Doc{.protocollo = 2, .serieprima = 12, .codSub = 11, .numDoc = 2, .data = QDate(2026, 3, 4)});
        // The quantity of a line is COLLI times CONFEZIONE: 2 x 3 = 6 pieces here and 1 x 4 = 4 on
        // the next line, together the 10 expected of the loading list.
        Registra(Mov{.seriemag = 1, .serieprima = 11, .colli = 2, .confezione = 3, .unitario = 50});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .colli = 1, .confezione = 4, .unitario = 40});
        Registra(Mov{.seriemag = 3, .serieprima = 12, .codArt = 101, .colli = 5, .unitario = 2});
        m_dati->Modelli->Refresh();
    }
    // The label hook is static and a test stores in it a lambda that captures a local. Emptying it
    // here also covers a test that stopped early.
    void TearDown() override
    {
        app::ApertureArticolo::Etichette = {};
        ArchivioTest::TearDown();
    }
    // Builds a search result by hand, without the window. The date is 2 March for whichever
    // document is asked, although document 12 is stored with 4 March, so expectations built on
    // this helper show 2 March twice.
    orders::DocumentoCercato Documento(int serieprima, const QString &numero, const QString &codice)
    {
        orders::DocumentoCercato d;
        d.serieprima = serieprima;
        d.numero = numero;
        d.codice = codice;
        d.nominativo = QStringLiteral("Cliente ") + codice;
        d.tipoDoc = QStringLiteral("Fattura");
        d.documento = QStringLiteral("FT");
        d.data = QDate(2026, 3, 2);
        return d;
    }
    // Local rows as "col1|col2|..." in the given order.
    QStringList Locali(const QString &sql)
    {
        QStringList righe;
        QSqlQuery q = m_dati->Database3->Run(sql);
        while (q.next()) {
            QStringList valori;
            // A null is written as "-" so that it can be told from an empty string in the expected
            // rows.
            for (int i = 0; i < q.record().count(); ++i)
                valori << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            righe << valori.join(QLatin1Char('|'));
        }
        return righe;
    }
    QString Memo(int serieprima)
    {
        // The memo is cast to text for the comparison. A null memo comes back as an empty string,
        // so isEmpty() also holds for a document that was never noted.
        return Value(QStringLiteral("SELECT CAST(MEMO AS VARCHAR(2000)) FROM FATTURE WHERE SERIEPRIMA = ?"),
                     {serieprima})
            .toString();
    }
    // Opens the search, runs it and stands on the first document, number 1; Last() then reaches
    // document 12. The caller owns the form. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    TRicDoc *Ricerca()
    {
        auto *form = new TRicDoc(nullptr);
        form->show();
        EXPECT_TRUE(test::Activated(form));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        form->Query1->First();
        form->DBGrid1->setFocus();
        return form;
    }
    // The entries are enabled for the current document as the menu opens.
    static void AbilitaMenu(TRicDoc *form) { emit form->PopupMenu1->aboutToShow(); }
    // Goes through the menu depth first, submenus included, and compares the whole text. It
    // returns null when no entry matches, so a reworded entry shows up as a missing one.
    static QAction *Voce(QMenu *menu, const QString &testo)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == testo) return a;
            if (a->menu() != nullptr)
                if (QAction *trovata = Voce(a->menu(), testo)) return trovata;
        }
        return nullptr;
    }
};

TEST_F(StampeRicercaTest, ListPositionFollowsBooksLogisticsPositionOrDepartment)
{
    // The order of choice is books, logistics, position, department. Logistics pads its numbers to
    // two digits, so 3, 12, B, 1 becomes "03 12 B 01". A position made only of spaces counts as
    // empty and gives way to department 7.
    const struct {
        const char *caso;
        bool libri, logistica;
        QString posizione;
        QString atteso;
    } casi[] = {
        {"books", true, true, QStringLiteral("A1"), QStringLiteral("ED1")},
        {"logistics", false, true, QStringLiteral("A1"), QStringLiteral("03 12 B 01")},
        {"position", false, false, QStringLiteral("A1"), QStringLiteral("A1")},
        {"no position: department", false, false, QStringLiteral("  "), QStringLiteral("7")},
    };
    for (const auto &c : casi) {
        orders::OpzioniCarico opzioni;
        opzioni.gestioneLibri = c.libri;
        opzioni.usaLogistica = c.logistica;
        EXPECT_EQ(orders::PosizioneCarico(opzioni, QStringLiteral("ED1"), 3, 12, QStringLiteral("B"), 1,
                                          c.posizione, 7),
                  c.atteso)
            << c.caso;
    }
    // Codes 117 and 120 are the ones the window tests below meet in the print manager.
    EXPECT_EQ(orders::CodiceStampaCarico(false, false, true), 117);
    EXPECT_EQ(orders::CodiceStampaCarico(false, true, false), 132);
    EXPECT_EQ(orders::CodiceStampaCarico(true, true, false), 120);
    EXPECT_EQ(orders::CodiceStampaCarico(true, false, true), 162);
}

TEST_F(StampeRicercaTest, OneRowPerArticleSummedOverTheDocuments)
{
    // The default options name no order model, so these documents are not taken as orders.
    orders::RiempiListaCarico(*m_dati,
                              {Documento(11, QStringLiteral("1A"), QStringLiteral("C10")),
                               Documento(12, QStringLiteral("2A"), QStringLiteral("C11"))},
                              {});
    // Article 100: 6 + 4 pieces, no line reference; article 101 lacks unit and packaging and
    // stands at its department. Prices VAT included (not an order).
    EXPECT_EQ(
        Locali(QStringLiteral("SELECT Id_Art, Cod_Art, Id_Mis, Id_Imb, Ordinato, Confezione, Posizione, "
                              "UnitarioIE, Seriemag FROM Bordero ORDER BY Cod_Art")),
        (QStringList{QStringLiteral("A100|100|PZ|CT|10|6|A1|48.8|-"),
                     QStringLiteral("A101|101|-|-|5|0|1|2.44|-")}));
    EXPECT_EQ(Locali(QStringLiteral("SELECT Id_Rep FROM Bordero ORDER BY Cod_Art")),
              (QStringList{QStringLiteral("FERVIT"), QStringLiteral("FERDAD")}));
    // The customers' table gets one row for each document passed in.
    EXPECT_EQ(Locali(QStringLiteral("SELECT Id_Cli, Nominativo, Validita, Estremi, Indirizzo FROM txcli")),
              (QStringList{QStringLiteral("C10|Cliente C10|2026-03-02|1A|Fattura"),
                           QStringLiteral("C11|Cliente C11|2026-03-02|2A|Fattura")}));

    // One order alone: its lines' prices without VAT and their reference; the tables start anew.
    Setting(QStringLiteral("MODELLOORD"), QStringLiteral("FT"));
    // The order model equals the "FT" that Documento() writes, and that match alone turns the same
    // document into an order.
    orders::OpzioniCarico ordine;
    ordine.modelloOrd = QStringLiteral("FT");
    orders::RiempiListaCarico(*m_dati, {Documento(11, QStringLiteral("1A"), QStringLiteral("C10"))}, ordine);
    // Now 50 as stored, without VAT, and 2 x 3 = 6 pieces. Article 101 is gone because the earlier
    // rows were cleared first.
    EXPECT_EQ(Locali(QStringLiteral("SELECT Cod_Art, Ordinato, UnitarioIE, Seriemag FROM Bordero")),
              QStringList{QStringLiteral("100|6|50|1")});
    EXPECT_EQ(Locali(QStringLiteral("SELECT COUNT(*) FROM txcli")), QStringList{QStringLiteral("1")});
}

TEST_F(StampeRicercaTest, PrintingNoteIsAppendedToTheMemo)
{
    // A fixed moment is passed in so that the whole note can be compared, seconds and leading
    // zeros included.
    const QDateTime quando(QDate(2026, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(orders::NotaStampa(quando), QStringLiteral("Stampato il 05/03/2026 alle ore 09:07:03\r\n"));
    // A document without memo gets the note alone; one with a memo keeps it.
    Exec(QStringLiteral("UPDATE FATTURE SET MEMO = 'Urgente' || ASCII_CHAR(13) || ASCII_CHAR(10) "
                        "WHERE SERIEPRIMA = 12"));
    orders::AnnotaStampa(*m_dati, 11, quando);
    orders::AnnotaStampa(*m_dati, 12, quando);
    EXPECT_EQ(Memo(11), QStringLiteral("Stampato il 05/03/2026 alle ore 09:07:03\r\n"));
    // The note goes after the existing text without a separator of its own; the line break that
    // ends each note keeps the next one on a new line.
    EXPECT_EQ(Memo(12), QStringLiteral("Urgente\r\nStampato il 05/03/2026 alle ore 09:07:03\r\n"));
}

TEST_F(StampeRicercaTest, LoadingListFromTheWindowPrintsAndNotesTheDocument)
{
    // The reports must be registered before the window asks for them by code.
    warehouse::RegisterListaCaricoReports();
    TRicDoc *form = Ricerca();
    ui::ModalDriver driver;
    QList<QPair<int, QString>> stampe;
    // Each manager records what it was given and prints with "&OK" on a printer of its own.
    auto registra = [&stampe](TQRDialog &dialogo) {
        stampe << qMakePair(dialogo.CodiceReport, dialogo.Riferimento);
        // The replaced printer answers true, which stands for a list that was printed; the note on
        // the document depends on that outcome.
        dialogo.Stampante = [](const rep::PreparedReport &, const rep::PrintOptions &) { return true; };
        QTest::mouseClick(dialogo.BitBtn1, Qt::LeftButton);
    };
    driver.Expect<TQRDialog>(registra);
    QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(stampe, (QList<QPair<int, QString>>{
                          {117, QStringLiteral("Fattura nr. 1 del 02/03/2026 - Bianchi Mario Ferramenta")}}));
    // Here the note carries the current time, so only its beginning can be compared.
    EXPECT_TRUE(Memo(11).startsWith(QStringLiteral("Stampato il ")));
    EXPECT_TRUE(Memo(12).isEmpty());
    // A single document keeps the reference to its line, as in the direct call above.
    EXPECT_EQ(Locali(QStringLiteral("SELECT Cod_Art, Seriemag FROM Bordero")),
              QStringList{QStringLiteral("100|1")});
    // The list is held still while it prints, and the keyboard comes back to it.
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);

    // Both documents: the list, then its customers; the note goes on the last one.
    stampe.clear();
    // The first print noted document 11, so the memos are cleared to show which document the
    // second print notes.
    Exec(QStringLiteral("UPDATE FATTURE SET MEMO = NULL"));
    // Both rows are added to the selection as whole rows, which makes the command work on the two
    // documents instead of the current one.
    form->DBGrid1->selectionModel()->select(
        QItemSelection(form->DBGrid1->model()->index(0, 0), form->DBGrid1->model()->index(1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    driver.Expect<TQRDialog>(registra).Expect<TQRDialog>(registra);
    QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(stampe, (QList<QPair<int, QString>>{{117, QStringLiteral("Nr.2 Documenti")},
                                                  {119, QStringLiteral("")}}));
    EXPECT_TRUE(Memo(11).isEmpty());
    EXPECT_TRUE(Memo(12).startsWith(QStringLiteral("Stampato il ")));
    EXPECT_EQ(Locali(QStringLiteral("SELECT Cod_Art, Ordinato FROM Bordero ORDER BY Cod_Art")),
              (QStringList{QStringLiteral("100|10"), QStringLiteral("101|5")}));
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    delete form;
}

// The document register of a search whose start date was left empty heads its period with the
// end date only: "Dal  Al 31/03/2026", never the mask's separators "Dal // Al".
TEST_F(StampeRicercaTest, TheRegisterOfASearchWithoutAStartDatePrintsNoSeparators)
{
    // Report registrations are shared by the whole test program, so changes to them are kept
    // within this test.
    test::ScopedRegistrations registrazioni;
    if (!app::IsRegistered(19)) printing::RegisterReports();
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->MaskEdit1->setFocus();
    // The field is emptied by keyboard, as a user would do it. Its input mask then still holds the
    // separators, which is the text that must not reach the heading.
    form->MaskEdit1->selectAll();
    QTest::keyClick(form->MaskEdit1, Qt::Key_Delete);
    form->MaskEdit2->setText(QStringLiteral("31/03/2026"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // The search has to accept the missing start date, otherwise there is no register to print.
    ASSERT_TRUE(form->Query1->Active());
    ui::ModalDriver driver;
    QString testata;
    driver.Expect<TQRDialog>([&testata](TQRDialog &dialogo) {
        ASSERT_NE(dialogo.Job().report, nullptr);
        // The page text is copied out while the manager is still open, since the report is reached
        // through the manager's job.
        const rep::PreparedReport pagine = rep::Prepare(*dialogo.Job().report);
        if (pagine.PageCount() > 0) testata = rep::PageText(pagine.pages[0]);
        QTest::mouseClick(dialogo.BitBtn3, Qt::LeftButton);
    });
    QTest::mouseClick(form->Stampa, Qt::LeftButton);
    // With no manager shown the heading would stay empty and the last check would pass for
    // nothing; this one makes that case fail.
    EXPECT_EQ(driver.Pending(), 0);
    // The two spaces after "Dal" are where the missing date would stand.
    EXPECT_TRUE(testata.contains(QStringLiteral("Dal  Al 31/03/2026"))) << testata.toStdString();
    EXPECT_FALSE(testata.contains(QStringLiteral("//"))) << testata.toStdString();
    delete form;
}

// A loading list whose manager is left without printing ("&Annulla", Esc, its close box) notes
// nothing on the document and is not followed by its customers' summary.
TEST_F(StampeRicercaTest, ALoadingListLeftUnprintedNotesNothing)
{
    warehouse::RegisterListaCaricoReports();
    TRicDoc *form = Ricerca();
    // Each way out is tried on the same form, so one that left it in a bad state would also show
    // in the next pass.
    const std::pair<const char *, std::function<void(TQRDialog &)>> uscite[] = {
        {"Annulla", [](TQRDialog &dialogo) { QTest::mouseClick(dialogo.BitBtn3, Qt::LeftButton); }},
        {"Esc", [](TQRDialog &dialogo) { QTest::keyClick(&dialogo, Qt::Key_Escape); }},
        {"close box", [](TQRDialog &dialogo) { test::PressCloseBox(dialogo); }},
    };
    // Two documents are selected because only then would a printed list be followed by report 119.
    form->DBGrid1->selectionModel()->select(
        QItemSelection(form->DBGrid1->model()->index(0, 0), form->DBGrid1->model()->index(1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const auto &[nome, esci] : uscite) {
        SCOPED_TRACE(nome);
        // One handler for each pass: the summary would be a second, unexpected manager.
        ui::ModalDriver driver;
        QList<int> mostrati;
        driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
            mostrati << dialogo.CodiceReport;
            esci(dialogo);
        });
        QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
        // Only the list itself came up, not the customers' summary.
        EXPECT_EQ(mostrati, QList<int>{117});
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_TRUE(Memo(11).isEmpty());
        EXPECT_TRUE(Memo(12).isEmpty());
    }
    delete form;
}

// Two workstations noting their prints of one document at the same moment: the one that comes
// second waits for the other's commit and adds its own note after it; neither is lost, neither
// is written twice, and the memo is not rewritten as if it could not be read.
TEST_F(StampeRicercaTest, TwoPrintsNotedAtOnceKeepBothNotes)
{
    // The alias is read before the thread starts. The thread opens a connection of its own,
    // because a Qt database connection may be used only from the thread that created it.
    const db::Alias alias = m_dati->Database2->GetAlias();
    const QString altra = QStringLiteral("Stampato il 05/03/2026 alle ore 09:07:02\r\n");
    // The semaphore fixes the order: this side writes only after the other has changed the row and
    // not yet committed.
    std::binary_semaphore scritta{0};
    std::thread postazione([&] {
        db::Database other(QStringLiteral("AltraPostazione"));
        other.SetAlias(alias);
        other.StartTransaction();
        // COALESCE is needed because a null memo joined to text stays null and the note would be
        // lost. The row stays locked by this update until the commit below.
        other.ExecSQL(
            QStringLiteral("UPDATE FATTURE SET Memo = COALESCE(Memo, '') || ? WHERE serieprima = 11"),
            {altra});
        scritta.release();
        // Held while this workstation tries to write its own note.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.Commit();
    });
    // Without this wait the two could run one after the other, and the case of a locked row would
    // not be tried.
    scritta.acquire();
    const QDateTime quando(QDate(2026, 3, 5), QTime(9, 7, 3));
    EXPECT_NO_THROW(orders::AnnotaStampa(*m_dati, 11, quando));
    // The thread uses locals of this test by reference, so it must end before they go. Its commit
    // is then also done before the memo is read.
    postazione.join();
    EXPECT_EQ(Memo(11), altra + orders::NotaStampa(quando));
}

// The raw list's "&OK" on a printer that cannot be reached shows why; the list was not printed,
// so the document is not noted as printed. Printed afterwards, it is.
TEST_F(StampeRicercaTest, ARawListThePrinterRefusedIsNotNotedAsPrinted)
{
    warehouse::RegisterListaCaricoReports();
    // This setting turns the list into the raw one, code 120 instead of 117.
    Setting(QStringLiteral("ListaTesto"), QStringLiteral("S"));
    TRicDoc *form = Ricerca();
    QStringList messaggi;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&messaggi](TQRDialog &dialogo) {
        ASSERT_EQ(dialogo.CodiceReport, 120);
        cupsSetServer("127.0.0.1:1"); // nothing listens there
        // The script lives only inside the handler and catches the message that the refused print
        // shows.
        ui::DialogScript script;
        QTest::mouseClick(dialogo.BitBtn1, Qt::LeftButton);
        // The default server is put back at once, so nothing later in the program prints to the
        // dead address.
        cupsSetServer(nullptr);
        messaggi = script.Texts();
        // The manager may still be open after the refusal. It has to be closed here, or the key
        // press that opened it would not return.
        if (dialogo.isVisible()) dialogo.reject();
    });
    QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
    // The refusal is told once, not once by the printing code and again by the window.
    EXPECT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Memo(11).isEmpty()) << Memo(11).toStdString();
    delete form;
}

TEST_F(StampeRicercaTest, FailedLoadingListShowsTheErrorAndWritesNoNote)
{
    warehouse::RegisterListaCaricoReports();
    TRicDoc *form = Ricerca();
    // Without its customers' table the filling of the list fails before a manager can open.
    m_dati->Database3->ExecSQL(QStringLiteral("DROP TABLE txcli"));
    ui::DialogScript script;
    ui::ModalDriver driver; // no print manager may show
    QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(script.Texts().size(), 1);
    EXPECT_TRUE(driver.ShownForms().isEmpty());
    EXPECT_TRUE(Memo(11).isEmpty());
    // The grid is disabled during a print, so the failing path has to enable it again or the
    // search could no longer be used.
    EXPECT_TRUE(form->DBGrid1->isEnabled());
    delete form;
}

TEST_F(StampeRicercaTest, TimesAndLabelCounts)
{
    // As the job-site form stores them, and with the colon of other programs.
    EXPECT_EQ(orders::MinutiTra(QStringLiteral("08.00"), QStringLiteral("12.30")), 270);
    EXPECT_EQ(orders::MinutiTra(QStringLiteral("08:15"), QStringLiteral("09:00")), 45);
    // A comma is refused with an exception, so a mistyped time cannot pass as zero minutes.
    EXPECT_THROW(orders::MinutiTra(QStringLiteral("8,15"), QStringLiteral("09:00")), db::Error);
    // The label count is the quantity divided by the pick unit, with halves rounded to the even
    // number: 5 / 2 = 2.5 gives 2, but 7 / 2 = 3.5 gives 4. A unit of 0 gives one label for each
    // piece, and the "present" flag gives a single label whatever the quantity.
    const struct {
        double quantita, presa;
        bool presente;
        int etichette;
    } casi[] = {{7, 3, false, 2}, {5, 2, false, 2}, {7, 2, false, 4}, {7, 0, false, 7}, {7, 3, true, 1}};
    for (const auto &c : casi)
        EXPECT_EQ(orders::NumeroEtichette(c.quantita, c.presa, c.presente), c.etichette)
            << c.quantita << "/" << c.presa;
}

TEST_F(StampeRicercaTest, CostsProposedToThePriceListUpdate)
{
    // The sign of the amount is dropped: 10 for 4 pieces is 2.5 each.
    const orders::CostiAggiornamento acquisto = orders::CostiAcquisto(4, -10);
    EXPECT_EQ(acquisto.etichetta, QStringLiteral("Nuovo Acquisto"));
    EXPECT_DOUBLE_EQ(acquisto.ultimoCosto, 2.5);
    EXPECT_DOUBLE_EQ(acquisto.valore, 10);
    // With no quantity the unit cost is 0, so there is no division by zero.
    EXPECT_DOUBLE_EQ(orders::CostiAcquisto(0, 10).ultimoCosto, 0);
    // Stock 0 proposes the costs of one piece; without a stock cost the last cost counts.
    const orders::CostiAggiornamento scorte = orders::CostiScorte(0, 0, -3.25);
    EXPECT_EQ(scorte.etichetta, QStringLiteral("Costo Scorte"));
    EXPECT_DOUBLE_EQ(scorte.quantita, 1);
    EXPECT_DOUBLE_EQ(scorte.ultimoCosto, 3.25);
    EXPECT_DOUBLE_EQ(scorte.valore, 3.25);
    // The stock cost wins when there is one: 4 x 2.5 = 10, where the last cost of 3 would give 12.
    EXPECT_DOUBLE_EQ(orders::CostiScorte(4, 2.5, 3).valore, 10);
    // With only the fixture's rows to read, the purchase cost is 0 and not an error.
    EXPECT_DOUBLE_EQ(orders::LeggiPrezziAcquisto(*m_dati, 100, 1, QString()).ultimoCosto, 0);
}

TEST_F(StampeRicercaTest, JobSiteStatementFillsTheSearchsOwnCopies)
{
    service::RegisterEstrattoReports();
    // The job-site model is set to the fixture's own document type, so its documents count as
    // job-site documents.
    Setting(QStringLiteral("MODELLOCOMMESSA"), QStringLiteral("FT"));
    Setting(QStringLiteral("GESTIONEPERSONALE"), QStringLiteral("S"));
    // This charge belongs to the document, not to a line. The expected rows show it once, as the
    // 15 at the end of the last one, so that a sum over the lines does not count it twice.
    Exec(QStringLiteral("UPDATE FATTURE SET SPESA1 = 15 WHERE SERIEPRIMA = 12"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET RIGOLIBERO = 'Dado zincato' WHERE SERIEMAG = 3"));
    Exec(QStringLiteral("INSERT INTO LAVORI (ID_LAV, LAVORO) VALUES ('POS', 'Posa')"));
    // Times as the job-site form stores them.
    Exec(QStringLiteral(
        "INSERT INTO PRESENZE (COD_CLI, DATA, INIZIO, FINE, RIF_OP, IMPORTO, DIVISA, SERIEPRIMA) "
        "VALUES (5, '2026-03-04', '08.00', '12.30', 'POS', 100, 'USD', 12)"));
    // This attendance has worker code 0 and must be missing from the statement, which expects the
    // other one alone.
    Exec(QStringLiteral(
        "INSERT INTO PRESENZE (COD_CLI, DATA, INIZIO, FINE, RIF_OP, IMPORTO, DIVISA, SERIEPRIMA) "
        "VALUES (0, '2026-03-04', '13:00', '14:00', 'POS', 50, 'EUR', 12)"));
    TRicDoc *form = Ricerca();
    form->Query1->Last();
    QAction *voce = Voce(form->PopupMenu1, QStringLiteral("Stampa Estratto Conto Cantiere"));
    ASSERT_NE(voce, nullptr);
    QStringList materiale, manodopera;
    QString stampato;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
        EXPECT_EQ(dialogo.CodiceReport, 147);
        // The names of the working copies are kept as properties of the search form, so two open
        // searches do not share tables. They are read while the manager is open.
        const QString mat = form->property("CopiaEstrattoMateriale").toString();
        const QString man = form->property("CopiaEstrattoManodopera").toString();
        // Ordering by rowid gives the order in which the lines were written.
        materiale = Locali(QStringLiteral("SELECT Descrizione, Interno, Confezione, UnitarioIE, Id_Mag, "
                                          "Cauzione FROM \"%1\" ORDER BY rowid")
                               .arg(mat));
        manodopera = Locali(QStringLiteral("SELECT Data, Cod_Cli, Inizio, Fine, Note, Importo, Minuti "
                                           "FROM \"%1\"")
                                .arg(man));
        // The statement reads the copies of the search that asked.
        app::ReportContext contesto;
        contesto.owner = &dialogo;
        const app::ReportJob job = app::OpenReport(147, contesto);
        if (job.report != nullptr) stampato = rep::PageText(rep::Prepare(*job.report).pages[0]);
        dialogo.reject();
    });
    // The entries take their enabled state from the current document when the menu opens, so this
    // must follow the move to the last document.
    AbilitaMenu(form);
    ASSERT_TRUE(voce->isEnabled());
    voce->trigger();
    // Lines without a supplier code show no code in the search, and carry none here.
    EXPECT_EQ(materiale,
              (QStringList{QStringLiteral("-|-|4|40|PZ|0"), QStringLiteral("Dado zincato|-|5|2|-|15")}));
    // The 100 in USD is turned into the base currency and comes out as 80. The times stay as they
    // were written, next to the 270 minutes worked out from them.
    EXPECT_EQ(manodopera, QStringList{QStringLiteral("2026-03-04|5|08.00|12.30|Posa|80|270")});
    EXPECT_TRUE(stampato.contains(QStringLiteral("Dado zincato"))) << stampato.toStdString();
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    delete form;
}

TEST_F(StampeRicercaTest, LabelsOfTheLinesGoToTheLabelWindow)
{
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, UNITAPRESA, FLAGPRESENTE) "
                        "VALUES (500, 100, '8001', 3, 'N')"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, UNITAPRESA, FLAGPRESENTE) "
                        "VALUES (501, 101, '8002', 2, 'S')"));
    // The line becomes 7 x 1 pieces, so with a pick unit of 3 it needs 7 / 3, rounded to 2 labels.
    Exec(QStringLiteral(
        "UPDATE MAGAZZINO SET CODICEPRODOTTO = 500, COLLI = 7, CONFEZIONE = 1 WHERE SERIEMAG = 2"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 501 WHERE SERIEMAG = 3"));
    QList<app::Etichetta> ricevute;
    // The hook takes the place of the label window and keeps the list it would have received.
    app::ApertureArticolo::Etichette = [&ricevute](QWidget *, const QList<app::Etichetta> &etichette) {
        ricevute = etichette;
    };
    TRicDoc *form = Ricerca();
    form->Query1->Last();
    QTest::keyClick(form->DBGrid1, Qt::Key_B, Qt::ControlModifier);
    // Asserted, since the elements are read by index next.
    ASSERT_EQ(ricevute.size(), 2);
    EXPECT_EQ(ricevute[0].codArt, 100);
    EXPECT_EQ(ricevute[0].quantita, 2); // 7 / 3
    EXPECT_EQ(ricevute[0].prodotto, QStringLiteral("8001"));
    // Number, customer code and date come from the stored document, hence 4 March.
    EXPECT_EQ(ricevute[0].riferimento, QStringLiteral("2A/C11 del 04/03/2026"));
    // The flag decides here: 5 pieces with a unit of 2 would otherwise give 2 labels.
    EXPECT_EQ(ricevute[1].quantita, 1); // present
    delete form;
}

TEST_F(StampeRicercaTest, GoodsArrivalListsTheCustomersWhoCommittedEachArticle)
{
    orders::RegisterOrdersReports();
    // With these two models the documents become an order, 11, and a commitment, 12. They share
    // article 100, and that is what brings the second customer into the order's report.
    Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('OR', 'Ordine')"));
    Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('IM', 'Impegno')"));
    Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
    Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
    // A customer with a company's long name, printed whole.
    Exec(QStringLiteral("UPDATE CLIENTI SET TELEFONO = '0577 1234', NOMINATIVO = 'Rossi Anna Costruzioni "
                        "Edili e Stradali Società a responsabilità limitata' WHERE COD_CLI = 11"));
    Exec(QStringLiteral("UPDATE FATTURE SET DOCUMENTO = 'OR', TIPODOC = 'Ordine' WHERE SERIEPRIMA = 11"));
    Exec(QStringLiteral("UPDATE FATTURE SET DOCUMENTO = 'IM' WHERE SERIEPRIMA = 12"));
    // The models were inserted by SQL, so the open dataset has to be read again before the search
    // uses it.
    m_dati->Modelli->Refresh();
    TRicDoc *form = Ricerca();
    QAction *voce = Voce(form->PopupMenu1, QStringLiteral("Controllo Merce in Arrivo"));
    AbilitaMenu(form);
    ASSERT_TRUE(voce->isEnabled());
    QString testo;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&testo](TQRDialog &dialogo) {
        EXPECT_EQ(dialogo.CodiceReport, 74);
        // Checks which report form stands behind the code, besides the code itself.
        EXPECT_EQ(ReportFormsOf(dialogo), QStringList{QStringLiteral("TRepArr")});
        app::ReportContext contesto;
        // The report finds the search it belongs to through its owner, so the context must name
        // the dialog.
        contesto.owner = &dialogo;
        const app::ReportJob job = app::OpenReport(74, contesto);
        if (job.report != nullptr) testo = rep::PageText(rep::Prepare(*job.report).pages[0]);
        dialogo.reject();
    });
    QTest::keyClick(form->DBGrid1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(testo.contains(QStringLiteral("Ordine n.1A del 02/03/2026 di Bianchi Mario")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Rossi Anna"))) << testo.toStdString();
    // The end of the name is checked apart from its beginning, because a cut or overlaid name
    // would still contain "Rossi Anna".
    EXPECT_TRUE(testo.contains(QStringLiteral("responsabilità limitata"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("0577 1234")));
    // A document that is no order does not offer it.
    form->Query1->Next();
    AbilitaMenu(form);
    EXPECT_FALSE(voce->isEnabled());
    delete form;
}

TEST_F(StampeRicercaTest, PriceListWalkStartsOnTheSelectedLineAndStopsWhenAsked)
{
    for (int i = 4; i <= 6; ++i)
        Registra(
            Mov{.seriemag = i, .serieprima = 12, .codArt = i == 5 ? 103 : 100, .colli = 2, .unitario = 9});
    TRicDoc *form = Ricerca();
    form->Query1->Last();
    // The count is asserted because the moves below are meaningful only with these five lines.
    ASSERT_EQ(form->Query2->RecordCount(), 5);
    form->Query2->First();
    form->Query2->Next();
    form->Query2->Next(); // the third line
    QStringList visti;
    QString etichetta;
    ui::ModalDriver driver;
    // Two windows are expected in this order: the first is skipped and the second stops the walk.
    driver
        .Expect<TFAggiorna>([&](TFAggiorna &aggiorna) {
            // The label is empty on the first window, hence "/100" with nothing before the slash.
            visti << aggiorna.Label5->text() + QLatin1Char('/') + QString::number(aggiorna.Ingressi().codArt);
            etichetta = aggiorna.Label2->text();
            EXPECT_FALSE(aggiorna.Button3->isVisibleTo(&aggiorna));
            // The article's stock, sold below zero by the fixture's sales.
            EXPECT_DOUBLE_EQ(aggiorna.Ingressi().quantitaAcquisto, m_dati->Giacenza(100));
            QTest::mouseClick(aggiorna.Button2, Qt::LeftButton); // "&Ignora"
        })
        .Expect<TFAggiorna>([&](TFAggiorna &aggiorna) {
            visti << QString::number(aggiorna.Ingressi().codArt);
            QTest::mouseClick(aggiorna.Button5, Qt::LeftButton); // "Interro&mpi"
        });
    QTest::keyClick(form->DBGrid1, Qt::Key_F6);
    // Lines 3 (article 100) and 4 (article 103); line 5 is never reached.
    EXPECT_EQ(visti, (QStringList{QStringLiteral("/100"), QStringLiteral("103")}));
    EXPECT_EQ(etichetta, QStringLiteral("Costo Scorte Iva E."));
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    // Stopping halfway must not leave a transaction open on the company database.
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    delete form;
}

TEST_F(StampeRicercaTest, NotesPrintForTheCurrentDocument)
{
    warehouse::RegisterAnomalieReports();
    Exec(QStringLiteral("UPDATE FATTURE SET MEMO = 'Consegna al mattino' WHERE SERIEPRIMA = 12"));
    TRicDoc *form = Ricerca();
    form->Query1->Last();
    QString testo;
    int serieprima = 0;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
        serieprima = dialogo.SeriePrimaDocumento;
        // The manager's own context is taken because it says which document to print; only the
        // owner is set on it.
        app::ReportContext contesto = dialogo.Contesto();
        contesto.owner = &dialogo;
        const app::ReportJob job = app::OpenReport(68, contesto);
        if (job.report != nullptr) testo = rep::PageText(rep::Prepare(*job.report).pages[0]);
        dialogo.reject();
    });
    QTest::keyClick(form->DBGrid1, Qt::Key_N, Qt::ControlModifier);
    // The document printed is the current one, not the first of the list.
    EXPECT_EQ(serieprima, 12);
    EXPECT_TRUE(testo.contains(QStringLiteral("Consegna al mattino"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Rossi Anna"))) << testo.toStdString();
    delete form;
}

TEST_F(StampeRicercaTest, ProfitabilityRunsTheSalesSelectionOnTheDocument)
{
    TRicDoc *form = Ricerca();
    QAction *voce = Voce(form->PopupMenu1, QStringLiteral("Redditività Documento"));
    AbilitaMenu(form);
    ASSERT_TRUE(voce->isEnabled());
    QDate dataCosto;
    // Starts as true, so the check below fails if the handler did not run.
    bool impostazioni = true;
    QStringList articoli;
    // No answer is queued: the script only collects messages, and none may appear.
    ui::DialogScript nessunMessaggio;
    ui::ModalDriver driver;
    driver.Expect<TFSelezione>([&](TFSelezione &selezione) {
        // The run starts once the form is up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !selezione.Button1->isEnabled(); }, 10000));
        dataCosto = selezione.DataCosto;
        // The settings tab is looked up by index, which is -1 once the page has been removed from
        // the control.
        impostazioni = selezione.PageControl1->indexOf(selezione.TabImpostazioni) >= 0;
        articoli = Locali(QStringLiteral("SELECT Codice FROM plu"));
        selezione.reject();
    });
    QTest::keyClick(form->DBGrid1, Qt::Key_F3);
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFSelezione")});
    // Costs are taken at the date of the document and not at today's.
    EXPECT_EQ(dataCosto, QDate(2026, 3, 2));
    EXPECT_FALSE(impostazioni);
    // Document 11 has one line, so the article of the other document must not appear.
    EXPECT_EQ(articoli, QStringList{QStringLiteral("A100")});
    EXPECT_TRUE(nessunMessaggio.Texts().isEmpty())
        << nessunMessaggio.Texts().join(QLatin1Char('|')).toStdString();
    // Supplier documents do not offer it.
    form->ComboBox1->setCurrentIndex(1);
    // The search must run again after the change, since the entries follow the document it found
    // and not the choice in the box.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    AbilitaMenu(form);
    EXPECT_FALSE(voce->isEnabled());
    delete form;
}

} // namespace
} // namespace test
