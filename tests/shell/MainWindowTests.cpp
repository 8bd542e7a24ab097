// The main window after a start: what it shows for the switches and flags, the commands whose
// forms are registered, and screenshots of its views for a reviewer.

#include "StartupFixture.h"
#include "support/Accelerators.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "shell/CompanyDialog.h"
#include "shell/Main.h"
#include "shell/MainViews.h"
#include "shell/NavLabel.h"
#include "shell/PasswordDialog.h"
#include "shell/Present.h"
#include "shell/Subsystems.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using test::StartupTest;

QString SettingsRow(const QString &columns, const QString &values)
{
    return QStringLiteral("INSERT INTO PUNTATORI (PROTOCOLLO, %1) VALUES (0, %2)").arg(columns, values);
}

QStringList Path(std::initializer_list<const char *> captions)
{
    QStringList path;
    for (const char *caption : captions)
        path << QString::fromUtf8(caption);
    return path;
}

// The user's documents are "Documenti" in `casa` while this lives, as the desktop's folder
// settings name them.
class DocumentiIn {
public:
    explicit DocumentiIn(const QTemporaryDir &casa) : m_precedente(qgetenv("XDG_CONFIG_HOME"))
    {
        QFile cartelle(casa.filePath(QStringLiteral("user-dirs.dirs")));
        if (!cartelle.open(QIODevice::WriteOnly)) ADD_FAILURE() << "user-dirs.dirs";
        cartelle.write("XDG_DOCUMENTS_DIR=\"" +
                       QFile::encodeName(casa.filePath(QStringLiteral("Documenti"))) + "\"\n");
        cartelle.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.path()));
    }
    ~DocumentiIn() { qputenv("XDG_CONFIG_HOME", m_precedente); }
    DocumentiIn(const DocumentiIn &) = delete;
    DocumentiIn &operator=(const DocumentiIn &) = delete;

private:
    QByteArray m_precedente;
};

TEST_F(StartupTest, PagesAndMenusFollowSwitchesAndFlags)
{
    PrepareCompany(
        {SettingsRow(QStringLiteral("GESTIONEAFFILIATI, MODEMID, INVIAGIACENZE, GESTIONEPERSONALE, "
                                    "GESTIONEASSISTENZA, VERIFICAARTICOLI"),
                     QStringLiteral("'S', 0, 'N', 'N', 'S', 'S'")),
         QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, BLOCCOMAG, MENUSX, BUTT3) VALUES "
                        "('Cassa', 'N', 'S', 'S', 'S')")});
    ASSERT_EQ(Start(), shell::ExitOk);
    EXPECT_TRUE(app::CurrentSession().flags.bloccoMag);
    EXPECT_TRUE(Dati->Modelli->Filtered()); // reserved models hidden from this profile

    // The compact layout keeps the menu bar, with the menus the switches allow.
    EXPECT_TRUE(Main->CompactLayout());
    ASSERT_FALSE(Main->MenuBarRemoved());
    Main->show();
    test::SaveScreenshot(*Main, QStringLiteral("main_compact.png"));
    struct Item {
        QStringList path;
        bool visible;
    };
    const Item items[] = {
        {Path({"&Magazzino"}), false},
        {Path({"&Risorse"}), false},
        {Path({"Assisten&za Tecnica"}), true},
        {Path({"&Commercio Elettronico"}), false},
        {Path({"&Documenti", "&Gestione Affiliati"}), true},
        {Path({"&Documenti", "&Gestione Affiliati", "Invio Movimenti"}), false},
        {Path({"&Documenti", "&Gestione Affiliati", "Invio Aggiornamenti"}), true},
        {Path({"&Documenti", "&Gestione Affiliati", "Invio Giacenze"}), false},
        {Path({"Sis&tema", "Database"}), false},
        {Path({"Sis&tema", "&Periferiche"}), false},
        {Path({"Sis&tema", "&Utilità", "Verifica &Articoli"}), true},
        {Path({"Sis&tema", "&Utilità", "Verifica &Fornitori"}), false},
    };
    for (const Item &item : items) {
        QAction *action = Main->MenuAction(item.path);
        ASSERT_NE(action, nullptr) << item.path.join(QLatin1String(" > ")).toStdString();
        EXPECT_EQ(action->isVisible(), item.visible) << item.path.join(QLatin1String(" > ")).toStdString();
    }
    // Commands whose forms are not built yet are disabled; the shell's own are not.
    EXPECT_FALSE(Main->MenuAction(Path({"&Archivi", "&Clienti"}))->isEnabled());
    EXPECT_TRUE(Main->MenuAction(Path({"Sis&tema", "&Esci"}))->isEnabled());
    EXPECT_TRUE(Main->MenuAction(Path({"?", "Informazioni"}))->isEnabled());
    // A parent whose entries are all disabled is disabled too.
    EXPECT_FALSE(Main->MenuAction(Path({"&Documenti", "&Gestione Affiliati"}))->isEnabled());
    EXPECT_TRUE(Main->MenuAction(Path({"Sis&tema"}))->isEnabled());

    // Program titles: no stock area, no staff; the rest stacked without gaps.
    shell::ProgramsView *programs = Main->Programs();
    EXPECT_EQ(programs->VisibleTitles(),
              Path({"Archivi", "Documenti", "Primanota", "Scadenzario", "Assistenza Tecnica", "Sistema"}));
    EXPECT_EQ(programs->TitleLabel(4)->y(), 107 + 2 * 28);

    // The affiliates' sub-panel of a head office that sends no stock.
    Main->ProgrammaCorrente = 2;
    Main->ShowView(TMain::View::Programmi);
    shell::ProgramPageView *documenti = programs->Page(2);
    emit documenti->EntryLabel(Path({"Gestione Affiliati"}))->Clicked();
    EXPECT_EQ(documenti->VisibleEntries(Path({"Gestione Affiliati"})),
              Path({"Lettura Aggiornamenti", "Comunicazioni Aziendali", "Invio Aggiornamenti"}));
    EXPECT_FALSE(documenti->EntryLabel(Path({"Registrazione Documenti"}))->Available());
    EXPECT_FALSE(documenti->EntryLabel(Path({"Gestione Affiliati"}))->Available());
    EXPECT_EQ(programs->Page(10)->VisibleEntries(), Path({"Configurazione", "Utilità"}));

    // Hovering the current title leaves it as it is; another one turns white.
    const QColor current = programs->TitleLabel(2)->TextColour();
    emit programs->TitleLabel(2)->Entered();
    EXPECT_EQ(programs->TitleLabel(2)->TextColour(), current);
    emit programs->TitleLabel(1)->Entered();
    EXPECT_EQ(programs->TitleLabel(1)->TextColour(), QColor(Qt::white));

    // The menu bar removed by a full layout in this run only comes back at the next start.
    Dati->Preferiti->Edit();
    Dati->Preferiti->FieldByName(QStringLiteral("MenuSx")).SetAsBoolean(false);
    Dati->Preferiti->Post();
    Main->CreaButtonMenu();
    EXPECT_TRUE(Main->MenuBarRemoved());
    EXPECT_FALSE(Main->CompactLayout());
    Dati->Preferiti->Edit();
    Dati->Preferiti->FieldByName(QStringLiteral("MenuSx")).SetAsBoolean(true);
    Dati->Preferiti->Post();
    ui::DialogScript script;
    Main->CreaButtonMenu();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                  "Il menù sarà visibile solo alla prossima esecuzione del programma.")});
    EXPECT_TRUE(Main->CompactLayout());
}

// "Visualizzazione del menù classica" ticked on a new company: the menu bar went with the full
// layout at start and comes back only at the next start, and the profile shows neither the header
// nor the toolbar. The window keeps a place on the screen, so that the user can still close it.
TEST_F(StartupTest, TheCompactLayoutWithNothingToShowKeepsTheWindowOnTheScreen)
{
    PrepareCompany();
    ASSERT_EQ(Start(), shell::ExitOk);
    ASSERT_TRUE(Main->MenuBarRemoved());
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
    Dati->Preferiti->Edit();
    Dati->Preferiti->FieldByName(QStringLiteral("MenuSx")).SetAsBoolean(true);
    Dati->Preferiti->Post();
    ui::DialogScript script;
    Main->CreaButtonMenu();
    EXPECT_TRUE(Main->CompactLayout());
    EXPECT_GT(Main->height(), 0);
    EXPECT_FALSE(Main->testAttribute(Qt::WA_OutsideWSRange));
    EXPECT_TRUE(Main->windowHandle()->isVisible());
}

TEST_F(StartupTest, CommandsOfTheShell)
{
    test::AddCompanyToList(QStringLiteral("Ferramenta Rossi/Bianchi"), QString(), true);
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();

    // "Rileggi Database" reads the shared look-up queries again.
    Dati->Database2->ExecSQL(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (3, 'Verdi')"));
    EXPECT_TRUE(Dati->Clienti->IsEmpty());
    Main->Execute(app::Command::RileggiDatabase);
    EXPECT_EQ(Dati->Clienti->RecordCount(), 1);

    ui::DialogScript script;
    Main->Execute(app::Command::Guida);
    EXPECT_EQ(script.Last().text, QStringLiteral("Guida Utente non disponibile."));
    EXPECT_EQ(script.Last().type, ui::DialogType::Information);

    // A new workstation backs up with the procedure that comes with the program: the company's
    // databases copied into a dated folder among the user's documents, named after the company as
    // the company list names it, which the message names.
    {
        QTemporaryDir casa;
        {
            const DocumentiIn documenti(casa);
            Main->Execute(app::Command::SicurezzaDati);
        }
        const QDir copie(casa.filePath(QStringLiteral("Documenti/Varnetica2000 Copie di Sicurezza")));
        const QStringList cartellaCopia = copie.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(cartellaCopia.size(), 1);
        EXPECT_TRUE(
            cartellaCopia.first().startsWith(QStringLiteral("Ferramenta Rossi_Bianchi ") +
                                             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        EXPECT_EQ(script.Last().text, QStringLiteral("Copia di sicurezza completata nella cartella:\n") +
                                          copie.filePath(cartellaCopia.first()));
        EXPECT_EQ(script.Last().type, ui::DialogType::Information);
        EXPECT_EQ(QDir(copie.filePath(cartellaCopia.first())).entryList(QDir::Files),
                  (QStringList{QStringLiteral("Supporto.fbk"), QStringLiteral("Varnetica.fbk")}));
    }

    // Without a backup program the user is told where to set one.
    Dati->Preferiti->Edit();
    Dati->Preferiti->FieldByName(QStringLiteral("ProceduraBackup")).SetAsString(QString());
    Dati->Preferiti->Post();
    Main->Execute(app::Command::SicurezzaDati);
    EXPECT_EQ(script.Last().text, QStringLiteral("Nessuna procedura di backup impostata: indicarla in "
                                                 "\"Configurazione Sistema\", pagina \"Preferenze\", alla "
                                                 "voce \"Procedura Backup\"."));
    // The backup program is started directly; one that cannot start is reported.
    for (const char *program : {"/bin/true", "/percorso/inesistente/backup"}) {
        Dati->Preferiti->Edit();
        Dati->Preferiti->FieldByName(QStringLiteral("ProceduraBackup")).SetAsString(QLatin1String(program));
        Dati->Preferiti->Post();
        const size_t before = script.Shown().size();
        Main->Execute(app::Command::SicurezzaDati);
        if (QLatin1String(program) == QLatin1String("/bin/true")) {
            EXPECT_EQ(script.Shown().size(), before);
        } else {
            ASSERT_EQ(script.Shown().size(), before + 1);
            EXPECT_EQ(script.Last().text,
                      QStringLiteral(
                          "Impossibile avviare la procedura di backup \"/percorso/inesistente/backup\".\n"
                          "Impossibile avviare il programma \"/percorso/inesistente/backup\": il "
                          "file o il dispositivo non esiste."));
        }
    }

    // A click on an entry of the navigation bar is the entry's; one beside the entries folds the
    // window down to the bar, and another unfolds it.
    shell::NavigationBar *bar = Main->NavigationBar();
    QTest::mouseClick(bar->EntryLabel(shell::NavigationBar::Attivita), Qt::LeftButton);
    EXPECT_EQ(Main->CurrentView(), TMain::View::Attivita);
    EXPECT_FALSE(Main->Folded());
    QTest::mouseClick(bar->childAt(500, 10), Qt::LeftButton);
    EXPECT_TRUE(Main->Folded());
    EXPECT_EQ(Main->height(), shell::NavigationBar::Height);
    QTest::mouseClick(bar->childAt(500, 10), Qt::LeftButton);
    EXPECT_EQ(Main->height(), 519);

    ui::ModalDriver driver;
    driver.Then([](QDialog &box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Informazioni"));
        box.reject();
    });
    emit Main->NavigationBar()->EntryLabel(shell::NavigationBar::Info)->Clicked();
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TAboutBox")});
}

// "Sicurezza Dati" whose copy cannot take the lock of its folder (here a company name too long
// for the disk) says why at once, and the window goes on.
TEST_F(StartupTest, ABackupThatCannotBeginSaysWhyAndTheWindowGoesOn)
{
    const QString nome(240, QLatin1Char('x'));
    test::AddCompanyToList(nome, QString(), true);
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    ui::DialogScript script;
    QTemporaryDir casa;
    {
        const DocumentiIn documenti(casa);
        Main->Execute(app::Command::SicurezzaDati);
    }
    const QString copie = casa.filePath(QStringLiteral("Documenti/Varnetica2000 Copie di Sicurezza"));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Last().text.startsWith(
        QStringLiteral("Impossibile iniziare la copia di sicurezza nella cartella %1: il nome \"%2 ")
            .arg(copie, nome)))
        << script.Last().text.toStdString();
    EXPECT_TRUE(script.Last().text.endsWith(QStringLiteral("\" è troppo lungo.")));
    EXPECT_EQ(script.Last().type, ui::DialogType::Error);
    EXPECT_TRUE(QDir(copie).isEmpty());
}

TEST_F(StartupTest, RegisteredCommandsOpenTheirForms)
{
    const test::ScopedRegistrations registrations; // the test's commands go with it, however it ends
    ASSERT_EQ(Start(), shell::ExitOk);
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    int scans = 0;
    registry.Register(app::Command::Clienti, {[](QWidget *owner) {
                                                  auto *form = new QWidget(owner);
                                                  form->setObjectName(QStringLiteral("TFClienti"));
                                                  return form;
                                              },
                                              {},
                                              [&scans](QWidget &) { ++scans; },
                                              {}});
    registry.Register(app::Command::AttivitaPromozionali,
                      {[](QWidget *owner) { return new QDialog(owner); }, {}, {}, {}});
    registry.Register(app::Command::LetturaAggiornamenti,
                      {[](QWidget *owner) { return new QDialog(owner); },
                       [](QWidget &) {
                           ui::ShowMessage(QStringLiteral("Nessun documento trovato"));
                           return false;
                       },
                       {},
                       {}});
    Main->CreaButtonMenu();
    EXPECT_TRUE(Main->Programs()->Page(1)->EntryLabel(Path({"Clienti"}))->Available());

    // Modeless: a window of its own, owned by the main window; each command opens another.
    Main->Execute(app::Command::Clienti);
    Main->Execute(app::Command::Clienti);
    const QList<QWidget *> open = Main->findChildren<QWidget *>(QStringLiteral("TFClienti"));
    ASSERT_EQ(open.size(), 2);
    EXPECT_TRUE(open.first()->isWindow());
    EXPECT_TRUE(open.first()->isVisible());
    EXPECT_EQ(scans, 2);

    // Modal: shown, then freed.
    {
        ui::ModalDriver driver;
        driver.Then([](QDialog &dialog) { dialog.accept(); });
        Main->Execute(app::Command::AttivitaPromozionali);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("QDialog")});
    }
    EXPECT_TRUE(Main->findChildren<QDialog *>(Qt::FindDirectChildrenOnly).isEmpty());

    // A form that declines to show: its message, no window.
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        Main->Execute(app::Command::LetturaAggiornamenti);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Nessun documento trovato")});
        EXPECT_TRUE(driver.ShownForms().isEmpty());
    }
}

// The Alt+letters a window's controls share, on its first view and on each page of its page
// controls, as "letter: captions".
QStringList SharedOnEveryPage(QWidget *window)
{
    QStringList shared = test::SharedAccelerators(window);
    for (QTabWidget *pages : window->findChildren<QTabWidget *>()) {
        if (!pages->isVisibleTo(window)) continue;
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabEnabled(i)) continue;
            pages->setCurrentIndex(i);
            shared << test::SharedAccelerators(window);
        }
        pages->setCurrentIndex(shown);
    }
    shared.removeDuplicates();
    return shared;
}

namespace {

// Every window the commands open gives each Alt+letter to one control, on every page, except
// where its captions share a letter on purpose: Qt then moves the focus between those controls and
// presses none.
void AltLettersReachOneControl(StartupTest &t)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    QStringList found, errors, onTabBar;
    const auto scan = [&](QWidget &window) {
        // Nor does a window open with the keyboard on its tab bar, where a user would have to Tab
        // before typing.
        if (test::BecameActive(&window) && qobject_cast<QTabBar *>(QApplication::focusWidget()) != nullptr)
            onTabBar << QString::fromLatin1(window.metaObject()->className());
        for (const QString &letter : SharedOnEveryPage(&window))
            found << QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" ") + letter;
    };
    const int opened = test::ForEveryCommandWindow(scan, errors);
    EXPECT_GT(opened, 90);
    EXPECT_EQ(errors, QStringList());
    found.removeDuplicates();
    found.sort();
    // Captions that share their letter as their windows name them.
    const QStringList onPurpose{QStringLiteral("TConfigura r: Ca&rattere, &Ripristina"),
                                QStringLiteral("TConfigura s: &Sfoglia..., &Sfoglia..., &Sfoglia..."),
                                QStringLiteral("TLFornitori p: A&pplica, &Proprietà Avanzate "),
                                QStringLiteral("TRMagazzino s: &Sintetica, &Stampa"),
                                QStringLiteral("pos::TFPeriferiche s: &Sfoglia..., &Sfoglia...")};
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), onPurpose.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(onTabBar.join(u' ').toStdString(), "");
}

} // namespace

TEST_F(StartupTest, EveryWindowOfTheCommandsGivesAnAltLetterToOneControl)
{
    AltLettersReachOneControl(*this);
}

// Pages and grids with rows enable controls that an empty company keeps disabled.
TEST_F(StartupTest, EveryWindowOfTheCommandsGivesAnAltLetterToOneControlOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    AltLettersReachOneControl(*this);
}

// A form whose opening work warns at once ("File ... non trovato."), before the window manager has
// given it the keyboard: after OK the keyboard is in the form, not in the main window, also when
// the window manager hands it to the main window as the box goes.
TEST_F(StartupTest, AFormThatWarnsAsSoonAsItOpensHasTheKeyboardAfterTheWarning)
{
    const test::ScopedRegistrations registrations;
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    ASSERT_TRUE(test::Activated(Main));
    QPointer<QWidget> opened;
    app::CommandRegistry::Instance().Register(
        app::Command::ConsultazioneOrdinativi,
        {[](QWidget *owner) { return new QDialog(owner); },
         {},
         [&](QWidget &form) {
             opened = &form;
             QTimer::singleShot(0, Main, [&] {
                 QWidget *box = QApplication::activeModalWidget();
                 if (box == nullptr) return;
                 QTest::keyClick(box, Qt::Key_Return);
                 Main->activateWindow(); // as the window manager does when the box goes
             });
             ui::MessageDlg(QStringLiteral("File /tmp/ordini.nvq non trovato."), ui::DialogType::Warning,
                            ui::mbOk);
         },
         {}});
    Main->Execute(app::Command::ConsultazioneOrdinativi);
    ASSERT_FALSE(opened.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == opened; }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), opened.data());
    delete opened.data();
}

// The views by keyboard alone: Tab and the arrows reach every entry, Enter chooses it, and on
// the programs view Alt and the program's menu letter shows its page.
TEST_F(StartupTest, TheViewsAreReachedByTabArrowsEnterAndAltKeys)
{
    const test::ScopedRegistrations registrations; // the test's command goes with it, however it ends
    ASSERT_EQ(Start(), shell::ExitOk);
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(app::Command::Clienti, {[](QWidget *owner) {
                                                  auto *form = new QWidget(owner, Qt::Window);
                                                  form->setObjectName(QStringLiteral("TFClienti"));
                                                  return form;
                                              },
                                              {},
                                              {},
                                              {}});
    registry.Register(app::Command::Fornitori,
                      {[](QWidget *owner) { return new QWidget(owner, Qt::Window); }, {}, {}, {}});
    Main->CreaButtonMenu();
    Main->show();
    ASSERT_TRUE(test::Activated(Main));
    // Tab (or an arrow) until the focus is on the entry with the caption; false when the whole
    // round brought it elsewhere.
    const auto reach = [](const QString &caption, Qt::Key key) {
        for (int i = 0; i < 200; ++i) {
            auto *label = qobject_cast<NavLabel *>(QApplication::focusWidget());
            if (label != nullptr && label->text() == caption) return true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Main, key);
        }
        return false;
    };
    ASSERT_TRUE(reach(QStringLiteral("Attività"), Qt::Key_Tab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(Main->Activities()->isVisible());
    // One Tab stop an activity: from one entry's caption to the next one's, not to its icon.
    ASSERT_TRUE(reach(QStringLiteral("Anagrafica Clienti"), Qt::Key_Tab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto *next = qobject_cast<NavLabel *>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("Anagrafica Fornitori"));
    ASSERT_TRUE(reach(QStringLiteral("Anagrafica Clienti"), Qt::Key_Down));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Main->findChildren<QWidget *>(QStringLiteral("TFClienti")).size(), 1);
    for (QWidget *form : Main->findChildren<QWidget *>(QStringLiteral("TFClienti")))
        form->close();
    ASSERT_TRUE(test::Activated(Main));

    ASSERT_TRUE(reach(QStringLiteral("Programmi"), Qt::Key_Tab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(Main->Programs()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier); // "&Magazzino"
    EXPECT_EQ(Main->Programs()->Current(), 3);
    EXPECT_TRUE(Main->Programs()->Page(3)->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); // "&Archivi"
    EXPECT_EQ(Main->Programs()->Current(), 1);
    // The top bar's pages answer their Alt keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(Main->Activities()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(Main->CurrentView(), TMain::View::Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(Main->Programs()->isVisible());
    // The page's entries follow in the Tab order.
    ASSERT_TRUE(reach(QStringLiteral("Clienti"), Qt::Key_Tab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Main->findChildren<QWidget *>(QStringLiteral("TFClienti")).size(), 2);
}

// Renders the main window offscreen, as a user would see it after the start, and saves one
// picture per view beside the test program for a reviewer.
TEST_F(StartupTest, MainWindowScreenshots)
{
    QDir().mkpath(db::DataFolder());
    const QString logoPath = QDir(db::DataFolder()).filePath(QStringLiteral("logo.png"));
    {
        QImage logo(600, 200, QImage::Format_ARGB32);
        logo.fill(QColor(0xF4, 0xF0, 0xE0));
        QPainter painter(&logo);
        QFont font = painter.font();
        font.setPixelSize(72);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x80, 0x20, 0x20));
        painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Rossi"));
        painter.end();
        ASSERT_TRUE(logo.save(logoPath));
    }
    PrepareCompany(
        {SettingsRow(QStringLiteral("USER_LOGO, USER_NAME, GESTIONEAFFILIATI, MODEMID, "
                                    "GESTIONEPERSONALE, GESTIONEDATABASE, COLOREMENU, LOGO, DECIMALI"),
                     QStringLiteral("'Ferramenta Rossi', 'Ferramenta Rossi s.n.c.', 'S', 1, 'S', 'S', "
                                    "'8404992', ?, 2")),
         QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, BUTT1, BUTT5) VALUES ('Luca', 'N', 'S', 'S')")},
        {{logoPath}});
    PrepareWorkstation(QStringLiteral("Luca"));
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Ferramenta Rossi (Varnetica)"));
    EXPECT_EQ(Main->size(), QSize(790, 519));
    EXPECT_EQ(Main->Home()->CompanyLogo()->size(), QSize(300, 100));

    auto save = [](const char *name) { test::SaveScreenshot(*Main, QLatin1String(name)); };

    EXPECT_EQ(Main->CurrentView(), TMain::View::Programmi); // Butt1
    Main->ProgrammaCorrente = 3;
    Main->ScegliProgramma();
    shell::ProgramPageView *magazzino = Main->Programs()->Page(3);
    emit magazzino->EntryLabel(Path({"Statistiche"}))->Clicked();
    ASSERT_TRUE(magazzino->SubPanelOpen(Path({"Statistiche"})));
    save("main_programs.png");

    Main->ProgrammaCorrente = 2;
    Main->ScegliProgramma();
    shell::ProgramPageView *documenti = Main->Programs()->Page(2);
    emit documenti->EntryLabel(Path({"Stampe"}))->Clicked();
    emit documenti->EntryLabel(Path({"Stampe", "Modulistica"}))->Clicked();
    ASSERT_TRUE(documenti->SubPanelOpen(Path({"Stampe", "Modulistica"})));
    save("main_programs_documenti.png");

    Main->ShowView(TMain::View::Attivita);
    save("main_activities.png");
    Main->ShowView(TMain::View::Home);
    EXPECT_TRUE(Main->Home()->CompanyLogo()->isVisible()); // Butt5
    save("main_home.png");

    // The start's own windows.
    TPresent present(Main);
    present.Timer1->stop();
    present.Label1->show();
    present.Status(QStringLiteral("Apertura anagrafica articoli....."));
    test::SaveScreenshot(present, QStringLiteral("welcome.png"));
    TFPassword password(Main);
    password.Edit2->setText(QStringLiteral("segreta"));
    test::SaveScreenshot(password, QStringLiteral("password.png"));
    TFDatabase companies(Main);
    companies.show();
    test::SaveScreenshot(companies, QStringLiteral("companies.png"));
}

} // namespace
