// The real program's windows under an X server with a window manager: their titles are the
// forms' own captions.

#include "ProgramProcess.h"
#include "StartupFixture.h"
#include "support/Pdf.h"

#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "shell/ConfigurazioneCampi.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

#include <csignal>

namespace {

using test::StartupTest;

TEST_F(StartupTest, WindowsKeepTheirCaptions)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany();
    test::ProgramProcess program(display, QStringLiteral("print"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();

    const QString names = test::ProgramProcess::WindowNames(display);
    EXPECT_TRUE(names.contains(QStringLiteral("\"Varnetica2000 (Varnetica)\""))) << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("\"Gestione Stampa\""))) << names.toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral(" — Varnetica2000"))) << names.toStdString();

    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// In the home layout the configuration editor covers the main window; after "&Applica" the main
// window is there again, inside the screen.
TEST_F(StartupTest, TheMainWindowComesBackAfterTheConfigurationIsApplied)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany();
    test::ProgramProcess program(display, QStringLiteral("configure"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();

    EXPECT_TRUE(program.Output().contains(QStringLiteral("window TMain minimised=0 inside=1")))
        << program.Output().toStdString();
    // It stays where it stood.
    const QRegularExpression before(QStringLiteral("main before frame=(\\d+,\\d+)"));
    const QRegularExpressionMatch where = before.match(program.Output());
    ASSERT_TRUE(where.hasMatch()) << program.Output().toStdString();
    EXPECT_TRUE(program.Output().contains(QStringLiteral("window TMain minimised=0 inside=1 frame=") +
                                          where.captured(1) + QLatin1Char(' ')))
        << program.Output().toStdString();
    EXPECT_FALSE(program.Output().contains(QStringLiteral("window TConfigura")))
        << program.Output().toStdString();
    const QString names = test::ProgramProcess::WindowNames(display);
    EXPECT_TRUE(names.contains(QStringLiteral("\"Varnetica2000 (Varnetica)\""))) << names.toStdString();

    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// A window that prints with a preview steps aside while the print manager and the preview are up,
// and comes back afterwards, with the main window: none is left minimised.
TEST_F(StartupTest, AWindowThatPrintedWithAPreviewComesBackWithTheMainWindow)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany({QStringLiteral("INSERT INTO ARTICOLI (ID_ART, COD_ART, DESCRIZ, ULT_VAR) "
                                   "VALUES ('CMP-1', 1, 'Vite confrontata', CURRENT_TIMESTAMP)")});
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1")); // the menu bar
    test::ProgramProcess program(display, QStringLiteral("comparison"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    EXPECT_TRUE(program.Output().contains(QStringLiteral("window TMain minimised=0")))
        << program.Output().toStdString();
    EXPECT_TRUE(program.Output().contains(QStringLiteral("window TFConfronta minimised=0")))
        << program.Output().toStdString();
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// The article form (a window that stands over the main window) prints with a preview: only the form
// steps aside for the print manager, and only the print manager for the preview; the main window
// stays on screen by the window manager's own account, and the form is back afterwards. So for the
// other forms that print from their own button.
TEST_F(StartupTest, OnlyTheWindowThatPrintsStepsAsideAndOnlyTheManagerForThePreview)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany({QStringLiteral("INSERT INTO ARTICOLI (ID_ART, COD_ART, DESCRIZ, ULT_VAR) "
                                   "VALUES ('ART-1', 1, 'Vite stampata', CURRENT_TIMESTAMP)")});
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1"));
    test::ProgramProcess program(display, QStringLiteral("articleprint"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    for (const char *line :
         {"wmmain article manager iconic=0", "wmmain article preview iconic=0", "wmarticle iconic=0"})
        EXPECT_TRUE(program.Output().contains(QLatin1String(line))) << line << "\n"
                                                                    << program.Output().toStdString();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();

    // Forms that print from their own button, as the article form does.
    ExecOnCompany(QStringLiteral("UPDATE PUNTATORI SET GestionePersonale = 'S'"));
    test::ProgramProcess forms(display, QStringLiteral("formprint"));
    ASSERT_TRUE(forms.WaitUntilReady()) << forms.Output().toStdString();
    for (const char *form : {"staff", "ledgers"}) {
        EXPECT_TRUE(
            forms.Output().contains(QStringLiteral("wmmain %1 manager iconic=0").arg(QLatin1String(form))))
            << form << "\n"
            << forms.Output().toStdString();
        EXPECT_TRUE(forms.Output().contains(QStringLiteral("wmform %1 iconic=0").arg(QLatin1String(form))))
            << form << "\n"
            << forms.Output().toStdString();
    }
    forms.Signal(SIGTERM);
    EXPECT_TRUE(forms.WaitForEnd(20000)) << forms.Output().toStdString();
}

// A new document printed before it is registered: the form steps aside while the print manager is
// up and is back afterwards by the window manager's own account, however the print ends. The main
// window stays on screen meanwhile, also while the preview has the print manager minimised.
TEST_F(StartupTest, ADocumentFormIsBackAfterEachWayOfLeavingItsPrint)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    {
        test::ProgramProcess first(display, QStringLiteral("idle"));
        ASSERT_TRUE(first.WaitUntilReady()) << first.Output().toStdString();
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.WaitForEnd(20000)) << first.Output().toStdString();
    }
    ExecOnCompany(
        QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, ULT_VAR) "
                       "SELECT 1, '1001', 'Vite a legno', MIN(COD_REP), 1, CURRENT_TIMESTAMP FROM REPARTI"));
    ExecOnCompany(QStringLiteral("INSERT INTO CLIENTI (ID_CLI, NOMINATIVO, PART_IVA, DIVISA) "
                                 "VALUES ('C1', 'Bianchi Mario', '01234567897', 'EUR')"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1")); // the menu bar
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("V2K_PDF_DIR"), m_dataFolder.Path());
    test::ProgramProcess program(display, QStringLiteral("docprint"), settings);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    for (const char *how : {"cancel", "preview", "print"})
        EXPECT_TRUE(
            program.Output().contains(QStringLiteral("wmstate %1 iconic=0 hidden=0").arg(QLatin1String(how))))
            << how << "\n"
            << program.Output().toStdString();
    for (const char *when : {"cancel manager", "preview manager", "preview preview", "print manager"})
        EXPECT_TRUE(program.Output().contains(QStringLiteral("wmmain %1 iconic=0").arg(QLatin1String(when))))
            << when << "\n"
            << program.Output().toStdString();
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// The main window of the classic layout, near the top of the screen, and "Ricerca Magazzino" below
// its menu bar come back where they stood, by the X server's account: after the window manager
// minimised and restored them, and after the main window stepped aside for a print.
TEST_F(StartupTest, WindowsComeBackWhereTheyStoodAfterBeingMinimised)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany();
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1"));
    test::ProgramProcess program(display, QStringLiteral("restore"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    for (const char *what : {"main", "search", "print"}) {
        const QRegularExpressionMatch restored =
            QRegularExpression(
                QStringLiteral("restored %1 before=(\\S+) after=(\\S+)").arg(QLatin1String(what)))
                .match(program.Output());
        ASSERT_TRUE(restored.hasMatch()) << what << "\n" << program.Output().toStdString();
        EXPECT_EQ(restored.captured(2), restored.captured(1)) << what << "\n"
                                                              << program.Output().toStdString();
    }
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// A promotion starts today: the reminder asks as the main window of the classic layout opens, and
// the labels form its "Sì" opens comes up in front of the main window, with the keyboard, and below
// its menu bar.
TEST_F(StartupTest, TheLabelsFormOfThePromotionReminderComesUpInFront)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany({QStringLiteral("INSERT INTO PUNTATORI (PROTOCOLLO, AVVISAPROMOZIONI) VALUES (0, 'S')"),
                    QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE, AVVISO) "
                                   "VALUES (1, 'Primavera', CURRENT_DATE, CURRENT_DATE + 10, 'N')")});
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1"));
    test::ProgramProcess program(display, QStringLiteral("reminder"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    const QRegularExpressionMatch labels =
        QRegularExpression(
            QStringLiteral("opened pos::TFBattenti .* inside=1 front=1 frame=-?\\d+,(-?\\d+) "))
            .match(program.Output());
    const QRegularExpressionMatch main =
        QRegularExpression(QStringLiteral("window TMain .* frame=-?\\d+,(-?\\d+) \\d+x(\\d+)"))
            .match(program.Output());
    ASSERT_TRUE(labels.hasMatch() && main.hasMatch()) << program.Output().toStdString();
    EXPECT_GE(labels.captured(1).toInt(), main.captured(1).toInt() + main.captured(2).toInt())
        << program.Output().toStdString();
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// The classic layout with a position saved above and left of the screen (a panel since removed,
// another screen): the window opens with its title bar inside the screen.
TEST_F(StartupTest, TheClassicLayoutOpensInsideTheScreen)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany();
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1, StartRow = -40, StartCol = -10"));
    test::ProgramProcess program(display, QStringLiteral("settled"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    EXPECT_TRUE(program.Output().contains(QStringLiteral("window TMain minimised=0 inside=1")))
        << program.Output().toStdString();
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// Reports chosen from the menu bar of the real program and printed to PDF files through the
// parameter dialog, the print manager and the save dialog, as a user prints to a file.
TEST_F(StartupTest, MenuReportsPrintToPdfFiles)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany({QStringLiteral("INSERT INTO ARTICOLI (ID_ART, COD_ART, DESCRIZ, ULT_VAR) "
                                   "VALUES ('PDF-1', 1, 'Vite stampata', CURRENT_TIMESTAMP)")});
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(
        QStringLiteral("UPDATE Preferiti SET MenuSx = 1")); // the classic layout has the menu bar
    QProcessEnvironment settings;
    settings.insert(
        QStringLiteral("V2K_MENU"),
        QStringLiteral(
            "&Magazzino/&Stampe/Lista Articoli Inseriti;&Magazzino/&Stampe/Disponibilità Impegnativi"));
    settings.insert(QStringLiteral("V2K_PDF_DIR"), m_dataFolder.Path());
    test::ProgramProcess program(display, QStringLiteral("pdf"), settings);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();

    const QString articles = test::TestoPdf(QDir(m_dataFolder.Path()).filePath(QStringLiteral("1.pdf")));
    EXPECT_TRUE(articles.contains(QStringLiteral("PDF-1 Vite stampata"))) << articles.toStdString();
    const QString commitments = test::TestoPdf(QDir(m_dataFolder.Path()).filePath(QStringLiteral("2.pdf")));
    EXPECT_TRUE(commitments.contains(QStringLiteral("Articoli disponibili da consegnare ai Clienti")))
        << commitments.toStdString();

    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// The main window stays on top: every window opened from its menus comes up in front of it and
// inside the screen, also one that asked for no place of its own.
TEST_F(StartupTest, WindowsOpenedFromTheMenusComeUpInFrontAndInsideTheScreen)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany();
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1"));
    const QStringList paths{QStringLiteral("&Archivi/&Clienti"),
                            QStringLiteral("&Archivi/&Fornitori"),
                            QStringLiteral("&Archivi/&Articoli"),
                            QStringLiteral("&Archivi/A&genti"),
                            QStringLiteral("&Archivi/&Mastri"),
                            QStringLiteral("&Archivi/&Sottoconti"),
                            QStringLiteral("&Documenti/Registrazione Documenti"),
                            QStringLiteral("&Magazzino/Esplora Catalogo"),
                            QStringLiteral("&Magazzino/Ricerca &Movimenti"),
                            QStringLiteral("&Magazzino/&Fabbisogno Magazzino"),
                            QStringLiteral("&Magazzino/Visualizzazione &Listini"),
                            QStringLiteral("&Magazzino/&Distinta Base"),
                            QStringLiteral("&Magazzino/&Stampe/Frontalini ed Etichette")};
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("V2K_MENU"), paths.join(QLatin1Char(';')));
    test::ProgramProcess program(display, QStringLiteral("windows"), settings);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    const QStringList opened = program.Output().split(QLatin1Char('\n')).filter(QStringLiteral("opened "));
    EXPECT_EQ(opened.size(), paths.size()) << program.Output().toStdString();
    for (const QString &line : opened) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(QStringLiteral(" inside=1")));
        EXPECT_TRUE(line.contains(QStringLiteral(" front=1")));
    }
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// Under a window manager, beside the main window that stays on top: a message box, a drop-down
// list and the model picker show their content on the screen, as the X server holds it.
TEST_F(StartupTest, MessageBoxesListsAndPickersPaintOnTheScreen)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany({QStringLiteral("UPDATE PUNTATORI SET GestioneAssistenza = 'S'")});
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1"));
    test::ProgramProcess program(display, QStringLiteral("paint"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    for (const char *what : {"message", "list", "picker"})
        EXPECT_TRUE(program.Output().contains(QStringLiteral("painted %1=1 ").arg(QLatin1String(what))))
            << what << "\n"
            << program.Output().toStdString();
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

// A new company in the real program: every entry of the programs shown opens its window, and a
// program not shown is one whose module switch is off, a switch "Configurazione Sistema" offers.
TEST_F(StartupTest, EveryProgramShownOpensItsEntriesAndTheOthersFollowTheirModuleSwitch)
{
    test::VirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    test::ProgramProcess program(display, QStringLiteral("entries"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    const QStringList lines = program.Output().split(QLatin1Char('\n'));
    QStringList hidden, unavailable;
    int entries = 0;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("program ")) && line.endsWith(QLatin1String(" shown=0")))
            hidden << line.mid(8).chopped(8);
        if (line.startsWith(QLatin1String("entry "))) {
            ++entries;
            if (line.endsWith(QLatin1String(" available=0"))) unavailable << line.mid(6).chopped(12);
        }
    }
    EXPECT_GT(entries, 50) << program.Output().toStdString();
    EXPECT_TRUE(unavailable.isEmpty()) << unavailable.join(QLatin1Char('|')).toStdString();
    // The programs a new company does not show, each with its switch among the settings' modules.
    const QMap<QString, QString> switches{
        {QStringLiteral("Risorse"), QStringLiteral("GestionePersonale")},
        {QStringLiteral("Assistenza Tecnica"), QStringLiteral("GestioneAssistenza")},
        {QStringLiteral("Commercio Elettronico"), QStringLiteral("GestioneCommercio")},
        {QStringLiteral("Libri Scolastici"), QStringLiteral("GESTIONELIBRI")}};
    hidden.sort();
    EXPECT_EQ(hidden, QStringList(switches.keyBegin(), switches.keyEnd()));
    for (const QString &title : hidden) {
        bool offered = false;
        for (const shell::ConfigField &field : shell::ConfigFields())
            offered =
                offered || (QLatin1String(field.column) == switches.value(title) &&
                            QLatin1String(field.group) == QLatin1String("Attivazione moduli aggiuntivi"));
        EXPECT_TRUE(offered) << title.toStdString();
    }
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();

    // The four switches on: every program is shown, the service cards' entries among them, and
    // every entry opens its window.
    ExecOnCompany(QStringLiteral("UPDATE PUNTATORI SET GestionePersonale = 'S', GestioneAssistenza = 'S', "
                                 "GestioneCommercio = 'S', GESTIONELIBRI = 'S'"));
    test::ProgramProcess all(display, QStringLiteral("entries"));
    ASSERT_TRUE(all.WaitUntilReady()) << all.Output().toStdString();
    EXPECT_FALSE(all.Output().contains(QStringLiteral(" shown=0"))) << all.Output().toStdString();
    EXPECT_FALSE(all.Output().contains(QStringLiteral(" available=0"))) << all.Output().toStdString();
    EXPECT_TRUE(all.Output().contains(QStringLiteral("entry Assistenza Tecnica/Gestione Schede available=1")))
        << all.Output().toStdString();
    all.Signal(SIGTERM);
    EXPECT_TRUE(all.WaitForEnd(20000)) << all.Output().toStdString();
}

// The first week in the real program, under a window manager: a company the program made, its
// article, customer and supplier; the supplier's delivery note of 10 and an invoice of 4,5 typed
// by keys (the code left with Tab) and registered, the invoice printed; a customer order for 5 and
// the invoice that fulfils it through the order's link; the article's shelf tag, the day's close
// and the period's sales printed to PDF files.
TEST_F(StartupTest, TheWeeksDocumentsAreTypedAndRegisteredInTheRealProgram)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    {
        test::ProgramProcess first(display, QStringLiteral("idle"));
        ASSERT_TRUE(first.WaitUntilReady()) << first.Output().toStdString();
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.WaitForEnd(20000)) << first.Output().toStdString();
    }
    ExecOnCompany(
        QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, ULT_VAR) "
                       "SELECT 1, '1001', 'Vite a legno', MIN(COD_REP), 1, CURRENT_TIMESTAMP FROM REPARTI"));
    ExecOnCompany(
        QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
                       "VALUES (1, 1, 0, 0, 12.5, 15.25, 'EUR')"));
    ExecOnCompany(QStringLiteral("INSERT INTO CLIENTI (ID_CLI, NOMINATIVO, PART_IVA, DIVISA) "
                                 "VALUES ('C1', 'Bianchi Mario', '01234567897', 'EUR')"));
    ExecOnCompany(QStringLiteral("INSERT INTO FORNITORI (ID_CLI, NOMINATIVO, PART_IVA, DIVISA) "
                                 "VALUES ('F1', 'Rossi Forniture', '01234567897', 'EUR')"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1")); // the menu bar
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("V2K_PDF_DIR"), m_dataFolder.Path());
    test::ProgramProcess program(display, QStringLiteral("week"), settings);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    const QString output = program.Output();
    EXPECT_TRUE(output.contains(QStringLiteral("registered Ddt fornitore"))) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("registered Fattura")), 2) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("registered Ordine cliente"))) << output.toStdString();
    // The invoice after the order: the customer's ordered goods offered, then the order's link.
    EXPECT_TRUE(
        output.contains(QStringLiteral("answered Sono disponibili alcuni articoli ordinati da Bianchi "
                                       "Mario. Vuoi vedere la lista ora ?: &No")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("answered Questo articolo è presente nel carrello ordini di "
                                               "Bianchi Mario. Vuoi mantenere questo collegamento?: &Sì")))
        << output.toStdString();
    // A new supplier's "Magazzino Riferimento" list, opened and left with Return, closes on the
    // deposit it showed first.
    EXPECT_TRUE(output.contains(QStringLiteral("supplier list open=0 chosen=Sede"))) << output.toStdString();
    // The windows minimised while the reports printed are back.
    EXPECT_TRUE(output.contains(QStringLiteral("window TMain minimised=0"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral(" minimised=1"))) << output.toStdString();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();

    db::Database company(QStringLiteral("Varnetica"));
    company.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    company.Open();
    // 10 in, 4,5 and 5 out; the order moved nothing.
    EXPECT_NEAR(
        company.SelectValue(QStringLiteral("SELECT SUM(GIACENZA) FROM GIACENZE WHERE CODICEARTICOLO = 1"))
            .toDouble(),
        0.5, 0.001);
    QStringList totals;
    {
        QSqlQuery invoices = company.Run(
            QStringLiteral("SELECT TOTALE FROM FATTURE WHERE TIPODOC = 'Fattura' ORDER BY SERIEPRIMA"));
        while (invoices.next())
            totals << QString::number(invoices.value(0).toDouble(), 'f', 2);
    }
    EXPECT_EQ(totals, (QStringList{QStringLiteral("68.63"), QStringLiteral("76.25")}));
    // The order fulfilled in full is closed: its header and its commitment rows are gone, and every
    // stock row left belongs to a document still there.
    EXPECT_EQ(
        company.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Impegnativo'"))
            .toInt(),
        0);
    EXPECT_EQ(
        company
            .SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO m WHERE NOT EXISTS (SELECT 1 FROM "
                                        "FATTURE f WHERE f.SERIEPRIMA = m.SERIEPRIMA)"))
            .toInt(),
        0);
    EXPECT_EQ(company.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), 3);
    const QDir pdf(m_dataFolder.Path());
    const QString invoice = test::TestoPdf(pdf.filePath(QStringLiteral("1.pdf")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("Vite a legno"))) << invoice.toStdString();
    EXPECT_TRUE(invoice.contains(QStringLiteral("Bianchi Mario"))) << invoice.toStdString();
    const QString fulfilled = test::TestoPdf(pdf.filePath(QStringLiteral("2.pdf")));
    EXPECT_TRUE(fulfilled.contains(QStringLiteral("Vite a legno"))) << fulfilled.toStdString();
    EXPECT_TRUE(fulfilled.contains(QStringLiteral("76,25"))) << fulfilled.toStdString();
    // The shelf tag: the description, the price with VAT and the code.
    const QString tag = test::TestoPdf(pdf.filePath(QStringLiteral("3.pdf")));
    for (const QString &expected :
         {QStringLiteral("Vite a legno"), QStringLiteral("15,25"), QStringLiteral("1001")})
        EXPECT_TRUE(tag.contains(expected)) << expected.toStdString() << "\n" << tag.toStdString();
    // The day's close: booked, its till register dated today, and both invoices among the
    // movements not balanced by takings.
    EXPECT_EQ(company.SelectValue(QStringLiteral("SELECT COUNT(*) FROM CHIUSURE")).toInt(), 1);
    EXPECT_EQ(company.SelectValue(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(),
              QDate::currentDate());
    const QString till = test::TestoPdf(pdf.filePath(QStringLiteral("4.pdf")));
    EXPECT_TRUE(till.contains(QStringLiteral("Registro Cassa"))) << till.toStdString();
    EXPECT_TRUE(
        till.contains(QStringLiteral("Del ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << till.toStdString();
    const QString unbalanced = test::TestoPdf(pdf.filePath(QStringLiteral("6.pdf")));
    EXPECT_TRUE(unbalanced.contains(QStringLiteral("Movimenti Sbilanciati"))) << unbalanced.toStdString();
    EXPECT_TRUE(unbalanced.contains(QStringLiteral("68,63"))) << unbalanced.toStdString();
    EXPECT_TRUE(unbalanced.contains(QStringLiteral("76,25"))) << unbalanced.toStdString();
    // The period's sales: the article, and both invoices' taxable 56,25 and 62,50.
    const QString sales = test::TestoPdf(pdf.filePath(QStringLiteral("7.pdf")));
    EXPECT_TRUE(sales.contains(QStringLiteral("Vite a legno"))) << sales.toStdString();
    EXPECT_TRUE(sales.contains(QStringLiteral("118,75"))) << sales.toStdString();
}

// The repair card opened from "Ricerca Schede" prints its report by Ctrl+R to a PDF file and has the
// keyboard back in the field it was in, by the window manager's account, so that Ctrl+R prints
// again and Alt+F4 (the active window's) closes the card alone; the card is marked reported once.
TEST_F(StartupTest, TheRepairCardHasTheKeyboardBackAfterEachPrintOfItsReport)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompanyInUse();
    PrepareWorkstation(QStringLiteral("Banco"));
    ExecOnWorkstation(QStringLiteral("UPDATE Preferiti SET MenuSx = 1")); // the menu bar
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("V2K_PDF_DIR"), m_dataFolder.Path());
    test::ProgramProcess program(display, QStringLiteral("cardprint"), settings);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
    for (const char *line :
         {"cardback 1 active=TFSchede focus=same", "cardback 2 active=TFSchede focus=same", "search shown=1"})
        EXPECT_TRUE(program.Output().contains(QLatin1String(line))) << line << "\n"
                                                                    << program.Output().toStdString();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
    for (const char *pdf : {"1.pdf", "2.pdf"})
        EXPECT_TRUE(test::TestoPdf(QDir(m_dataFolder.Path()).filePath(QLatin1String(pdf)))
                        .contains(QStringLiteral("SCHEDA DI RIPARAZIONE")))
            << pdf;
    db::Database company(QStringLiteral("Varnetica"));
    company.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    company.Open();
    EXPECT_EQ(company
                  .SelectValue(QStringLiteral("SELECT COUNT(*) FROM SCHEDE WHERE RIF_SCHEDA = "
                                              "CAST(NUMERO AS VARCHAR(10))"))
                  .toInt(),
              1);
}

} // namespace
