// The label window as a new user meets it: a company the program has just created prints a shelf
// tag on its standard layout; an empty list or an empty archive of layouts says what is missing;
// the price-list markers and the maintenance counters on the page "Avanzate".

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/DataModule.h"
#include "support/Pdf.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "masterdata/RArticoli.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"
#include "pos/ListaEtichette.h"
#include "pos/Programmi.h"
#include "pos/Trasmetti.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace test {
namespace {

// Opens the label window through the command registry, so the forms have to be registered before
// the lookup. Returns null when the command is not found or the window is not exposed in time,
// which is why callers assert on the result before using it. The pointer does not own the form,
// which is created without a parent.
QPointer<pos::TFBattenti> ApriEtichette()
{
    pos::RegisterPosForms();
    const app::FormCommand *comando =
        app::CommandRegistry::Instance().Find(app::Command::FrontaliniEtichette);
    if (comando == nullptr) return {};
    QPointer<pos::TFBattenti> form = static_cast<pos::TFBattenti *>(comando->create(nullptr));
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) return {};
    return form;
}

// Adds one article to the list through the picker that Button11 opens. The expectation is set
// before the click because the picker runs modally inside it: mouseClick comes back only once the
// callback has chosen the code and accepted.
void Aggiungi(pos::TFBattenti &form, int codArt)
{
    ui::ModalDriver driver;
    driver.Expect<TRArticoli>([codArt](TRArticoli &picker) {
        picker.SetCodArtScelto(codArt);
        picker.accept();
    });
    QTest::mouseClick(form.Button11, Qt::LeftButton);
}

// The company the program creates on its first start, with its starting set, as the welcome
// window connects it.
class NuovaAziendaTest : public DataFolderTest {
protected:
    // The global Dati is set before the company is located and connected, and points at the object
    // m_dati owns. The connection comes before the two Open calls, which read through it.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        m_dati->LocateStartCompany(false);
        m_dati->Connect(m_dati->CurrentCompanyAliases());
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
    }
    // Windows close first, while the data module they work on still exists. The module is then
    // destroyed and the global cleared, so the next test does not find a pointer to a dead object.
    void TearDown() override
    {
        CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    void Exec(const QString &sql, const QVariantList &params = {})
    {
        m_dati->Database2->ExecSQL(sql, params);
    }

    std::unique_ptr<TDati> m_dati;
};

TEST_F(NuovaAziendaTest, PrintsAShelfTagOnItsStandardLayout)
{
    // Each family that prints has its layout; the shelf tag is the default.
    QStringList famiglie;
    // Sorted by the query, so that the comparison does not depend on the order in which the rows
    // are stored.
    QSqlQuery q = m_dati->Database2->Run(QStringLiteral("SELECT FAMIGLIA FROM FORMATI ORDER BY FAMIGLIA"));
    while (q.next())
        famiglie << q.value(0).toString();
    EXPECT_EQ(famiglie, (QStringList{"Battente", "Blister", "Catalogo", "Etichetta", "FuoriBanco",
                                     "Locandina", "Note", "Offerta"}));

    // The article takes its department code from the row of REPARTI with ID_REP '1'. Without such
    // a row the SELECT yields nothing, no article is inserted, and the failure shows only later,
    // when the article is added to the list.
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) SELECT 1, '123456789', "
                        "'Caffè Moka', COD_REP FROM REPARTI WHERE ID_REP = '1'"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (Cod_Alt, Cod_Art, Id_For, TipoCodice, Periferica) VALUES "
                        "(1, 1, '8001234567897', 'EAN', 'POS')"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (1, 1, 0, 2.49)"));

    QPointer<pos::TFBattenti> form = ApriEtichette();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->ComboTipo->currentText(), QStringLiteral("Frontalino (Predefinito)"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stampa Battente Frontalino (Predefinito)"));
    EXPECT_EQ(form->ListaLayout->count(), 8);

    // Nothing listed yet: the printout says so instead of doing nothing.
    {
        // The script lives only in this block, so the one made below for the PDF name counts its
        // own dialogs and not this message.
        ui::DialogScript script;
        QTest::mouseClick(form->ButtonStampa, Qt::LeftButton);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, QStringLiteral("Il piano di lavoro non contiene articoli da stampare: "
                                                     "aggiungerli con \"Aggiungi\" o \"Cerca...\"."));
    }

    Aggiungi(*form, 1);
    ASSERT_EQ(form->Lista->RecordCount(), 1);
    // Checked before the click: on a real printer the file read back below would not be written.
    ASSERT_TRUE(rep::IsPdfTarget(rep::DefaultPrinterIndex()))
        << "the test workstation prints to a PDF file when it has no printer";
    const QString pdf = QDir(db::DataFolder()).filePath(QStringLiteral("frontalino.pdf"));
    {
        ui::DialogScript script;
        // Queues the file name as the answer to the dialog that the print button opens; Pending()
        // at 0 afterwards proves that it was asked for and used.
        script.Type(pdf);
        QTest::mouseClick(form->ButtonStampa, Qt::LeftButton);
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(script.Pending(), 0);
    }
    // The fragments come from the rows inserted above: PrezzoIC 2.49 is printed with a decimal
    // comma as "2,49", and "567897" is the end of the EAN 8001234567897.
    const QString testo = TestoPdf(pdf);
    // ("Caffè" comes back with its "ff" ligature.)
    for (const char *atteso : {"Moka", "2,49", "123456789", "L1", "567897"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();

    // Every standard layout, chosen in "&Tipo", previews the article on a page of its own.
    for (int i = 0; i < form->ComboTipo->count(); ++i) {
        // Chooses entry i from the keyboard, as a user would: Home goes to entry 0 and i presses
        // of Down follow, so i = 2 takes two. The assertion on currentIndex stops the test if a
        // key press was lost.
        form->ComboTipo->setFocus();
        QTest::keyClick(form->ComboTipo, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(form->ComboTipo, Qt::Key_Down);
        const QString tipo = form->ComboTipo->currentText();
        ASSERT_EQ(form->ComboTipo->currentIndex(), i);
        int pagine = 0;
        ui::DialogScript script; // the product labels say how many were saved
        ui::ModalDriver driver;
        // The preview has to be closed from inside the callback, or the click on ButtonAnteprima
        // would not return. If no preview opens, pagine stays 0 and the page check fails as well.
        driver.Expect<rep::Preview>([&](rep::Preview &anteprima) {
            pagine = anteprima.PageCount();
            anteprima.close();
        });
        QTest::mouseClick(form->ButtonAnteprima, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0)
            << tipo.toStdString() << " " << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(pagine, 1) << tipo.toStdString();
    }
}

// Clears the export handler after each test, because it is static and the one set by the export
// test captures a local variable of that test by reference.
class BattentiTest : public ArchivioTest {
protected:
    void TearDown() override
    {
        app::Esportazioni::EsportaAnagrafica = {};
        ArchivioTest::TearDown();
    }
};

// Both buttons stay enabled with no layout to print and answer with the same message. Each click
// has its own script, so exactly one dialog is required from each.
TEST_F(BattentiTest, NoLayoutSaysWhatIsMissing)
{
    QPointer<pos::TFBattenti> form = ApriEtichette();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->ComboTipo->count(), 0);
    for (QPushButton *pulsante : {form->ButtonAnteprima, form->ButtonStampa}) {
        ui::DialogScript script;
        QTest::mouseClick(pulsante, Qt::LeftButton);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Nessun formato di stampa disponibile in \"Tipo\": "
                                 "l'archivio dei formati (\"Layout Disponibili\") è vuoto."));
    }
}

TEST_F(BattentiTest, PriceListMarkersAndMaintenanceCounters)
{
    Exec(QStringLiteral("INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE) VALUES "
                        "('Scaffale', 'Battente', 1, "
                        "2, 'EAN')"));
    // Selects the layout inserted above by its Tipo. Its Listino1 = 1 and LISTINO2 = 2 decide
    // which price list counts as first and which as second for the rows below.
    Setting(QStringLiteral("ETICHETTA"), QStringLiteral("Scaffale"));
    // 100 priced from the first list, 101 only from the second.
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (100, 1, 0, 3)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (101, 2, 0, 5)"));
    QPointer<pos::TFBattenti> form = ApriEtichette();
    ASSERT_FALSE(form.isNull());
    // The order fixes the rows used from here on: 100 is row 0 and 101 is row 1.
    Aggiungi(*form, 100);
    Aggiungi(*form, 101);
    ASSERT_EQ(form->Lista->RecordCount(), 2);

    QTabBar *tabs = form->PageControl1->tabBar();
    // The check boxes are on page 1, which must be the current page before they can be clicked.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // Clicks near the left edge, on the indicator: a QCheckBox reacts only over its indicator and
    // label, so the centre of a wide box can miss both.
    const auto clic = [](QCheckBox *box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    };
    EXPECT_FALSE(form->Segnalato(0));
    clic(form->CheckPrincipale);
    EXPECT_TRUE(form->Segnalato(0));
    EXPECT_FALSE(form->Segnalato(1));
    clic(form->CheckSecondario);
    EXPECT_FALSE(form->CheckPrincipale->isChecked()) << "the two markers exclude each other";
    EXPECT_FALSE(form->Segnalato(0));
    EXPECT_TRUE(form->Segnalato(1));
    // The marker is drawn into the price cell.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DBGrid1->isVisible(); }));
    QApplication::processEvents();
    // Row 1 is article 101, the one marked while CheckSecondario is on; column 4 is checked below
    // to be "Prezzo".
    const QModelIndex prezzo = form->DBGrid1->model()->index(1, 4);
    ASSERT_FALSE(form->DBGrid1->visualRect(prezzo).isEmpty())
        << form->DBGrid1->visualRect(prezzo).width() << "x" << form->DBGrid1->visualRect(prezzo).height();
    EXPECT_EQ(form->DBGrid1->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Prezzo"));
    form->DBGrid1->scrollTo(prezzo);
    QApplication::processEvents();
    // The viewport is grabbed, not the whole grid, because visualRect gives its positions in
    // viewport coordinates, without the headers.
    const QImage griglia = form->DBGrid1->viewport()->grab().toImage();
    // Samples the pixel one step inside the top left corner of a row's price cell, where the
    // marker is red. Row 0 serves as the counter-check that the colour is not simply the cell's
    // background.
    const auto angolo = [&](int riga) {
        const QRect cella = form->DBGrid1->visualRect(form->DBGrid1->model()->index(riga, 4));
        return griglia.pixelColor(cella.topLeft() + QPoint(1, 1));
    };
    EXPECT_EQ(angolo(1), QColor(Qt::red));
    EXPECT_NE(angolo(0), QColor(Qt::red));

    // "Invia a Manutenzione" shows its counters on "Avanzate" while the transmission form is up;
    // another page hides them.
    bool visibili = false;
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        // Visibility is recorded while the transmission form is still open, since the click of
        // Ctrl+M returns only after it closes; reject leaves it without confirming.
        driver.Expect<pos::TFTrasmetti>([&](pos::TFTrasmetti &trasmetti) {
            visibili = form->PageControl1->currentIndex() == 1 && form->GroupCreazione->isVisible();
            trasmetti.reject();
        });
        ASSERT_TRUE(test::Activated(form));
        QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("pos::TFTrasmetti")});
    }
    EXPECT_TRUE(visibili);
    EXPECT_TRUE(form->GroupCreazione->isVisible());
    // Goes to page 2 and back to page 1 before looking: a widget on a page that is not current is
    // not visible anyway, so only on its own page does the check show that the group itself was
    // hidden.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(form->GroupCreazione->isVisible());
}

// "Esporta Anagrafica" hands the listed articles, in the list's order, to the group exchange.
TEST_F(BattentiTest, ExportHandsTheListedArticlesToTheGroupExchange)
{
    QList<int> esportati;
    app::Esportazioni::EsportaAnagrafica = [&](QWidget *, const QList<int> &articoli) {
        esportati = articoli;
    };
    QPointer<pos::TFBattenti> form = ApriEtichette();
    ASSERT_FALSE(form.isNull());
    // Added in descending order on purpose for the check: {101, 100} can only come from the list's
    // order, not from sorting by code.
    Aggiungi(*form, 101);
    Aggiungi(*form, 100);
    // A click on a disabled menu entry would do nothing, and the failure would then look like a
    // wrong export.
    ASSERT_TRUE(form->Esporta1->isEnabled());
    QWidget *viewport = form->DBGrid1->viewport();
    const QPoint riga = form->DBGrid1->visualRect(form->DBGrid1->model()->index(0, 0)).center();
    // Sent to the viewport, which receives the mouse and menu events of an item view. The position
    // is the centre of the first row's cell, given both in viewport and in screen coordinates.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, riga, viewport->mapToGlobal(riga));
    QApplication::sendEvent(viewport, &menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(form->Esporta1).center());
    EXPECT_EQ(esportati, (QList<int>{101, 100}));

    // Ctrl+E anywhere in the window does the same.
    esportati.clear();
    // A shortcut fires only in the active window, so activation is required first. The list was
    // emptied above so that the result of the menu click cannot pass for that of the key.
    ASSERT_TRUE(test::Activated(form));
    form->DBGrid1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(esportati, (QList<int>{101, 100}));
}

} // namespace
} // namespace test
