/*
 * Runs the main window from start to exit. The constructor builds a provisional layout; FormCreate
 * shows the welcome dialog, and Start opens the data, logs the user in and calls CreaButtonMenu,
 * which lays the window out again from the profile. Commands from the menu, the toolbar and the
 * views meet in Execute, which handles a few itself and passes the rest to OpenForm and the
 * command registry. m_compact, m_folded and m_menuRemoved record the current layout, and the
 * sizing code depends on them being set before it runs.
 */
#include "shell/Main.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/DisplayFormats.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/UncertainCommit.h"
#include "platform/io/Comando.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/JustShown.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowPlacement.h"
#include "shell/About.h"
#include "shell/CompanyDialog.h"
#include "shell/CopiaSicurezza.h"
#include "shell/Login.h"
#include "shell/MainViews.h"
#include "shell/MenuTree.h"
#include "shell/PasswordDialog.h"
#include "shell/Present.h"
#include "shell/ProductArt.h"
#include "shell/PromotionReminder.h"
#include "shell/Startup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPrintDialog>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

TMain *Main = nullptr;

namespace {

using app::Command;

constexpr int ContentWidth = 790;
constexpr int FullContentHeight = 519; // navigation bar and views
constexpr int FrameWidth = 796;        // the window's width with its borders, as the settings keep it
constexpr int FrameHeight = 596;       // the height the full layout is centred with
// 796 - 790 = 6 pixels. The profile keeps the width with borders while Qt's width() is without
// them, so closeEvent adds this amount and CompactWindow takes it off again.
constexpr int BorderAllowance = FrameWidth - ContentWidth;

// Lets a refused login leave Start through the same handler as a failed opening. Its text goes to
// the failure report; the user reads the message set just before the throw.
struct StartRefused : std::exception {
    const char *what() const noexcept override { return "utente non autorizzato"; }
};

using app::Setting;
using app::SettingInteger;
using app::SettingYes;

// The tests run from the outermost object inwards, so each one protects the next. Profile readers
// also run when the start failed or the window closes early, when there may be no row to read.
bool ProfileOpen()
{
    return Dati != nullptr && Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           !Dati->Preferiti->IsEmpty();
}

bool ProfileFlag(const char *column)
{
    return ProfileOpen() && Dati->Preferiti->FieldByName(QString::fromLatin1(column)).AsBoolean();
}

// An integer of the workstation profile, or the fallback when it holds no number.
int ProfileInteger(const char *column, int fallback)
{
    // " 12 " gives 12, while an empty or non-numeric text gives the fallback. A stored 0 or
    // negative number is a valid value and is returned as it is.
    if (!ProfileOpen()) return fallback;
    const db::Field &field = Dati->Preferiti->FieldByName(QString::fromLatin1(column));
    bool ok = false;
    const int value = field.AsString().trimmed().toInt(&ok);
    return field.IsNull() || !ok ? fallback : value;
}

// The screen less its panels: a window placed by the screen's full size could open under a panel
// or with its title bar above the top.
QRect ScreenArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 by 768 area stands in, so the centring still has something
    // to work on.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// --- Layout ---------------------------------------------------------------------------------------

void TMain::BuildUi()
{
    setWindowTitle(shell::ProductName());
    // Changing a window flag hides a widget that is already visible, so this belongs here, before
    // the first show.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ui::KeepWindowsInsideScreen();
    setWindowIcon(QIcon(shell::ProductLogo(48)));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new shell::ToolbarPanel(central);
    m_toolbar->hide();
    m_navigation = new shell::NavigationBar(central);
    m_views = new QStackedWidget(central);
    m_home = new shell::HomeView(m_views);
    m_activities = new shell::ActivitiesView(m_views);
    m_programs = new shell::ProgramsView(m_views);
    m_views->addWidget(m_home);
    m_views->addWidget(m_activities);
    m_views->addWidget(m_programs);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_navigation);
    layout->addWidget(m_views, 1);
    setCentralWidget(central);

    connect(m_toolbar, &shell::ToolbarPanel::CommandChosen, this, &TMain::Execute);
    connect(m_activities, &shell::ActivitiesView::CommandChosen, this, &TMain::Execute);
    connect(m_programs, &shell::ProgramsView::CommandChosen, this, &TMain::Execute);
    connect(m_navigation, &shell::NavigationBar::EntryClicked, this, &TMain::NavigationEntry);
    connect(m_navigation, &shell::NavigationBar::BarClicked, this, &TMain::ToggleFold);
    connect(m_home, &shell::HomeView::LinkClicked, this, &TMain::HomeLink);
    connect(m_home, &shell::HomeView::HeaderHovered, m_navigation, &shell::NavigationBar::Restore);
    connect(m_activities, &shell::ActivitiesView::BackgroundHovered, m_navigation,
            &shell::NavigationBar::Restore);
    connect(m_programs, &shell::ProgramsView::BackgroundHovered, m_navigation,
            &shell::NavigationBar::Restore);
    // Keeps the chosen program outside the view, so that ScegliProgramma can bring the same one
    // back when the programs view is shown again.
    connect(m_programs, &shell::ProgramsView::CurrentChanged, this,
            [this](int program) { ProgrammaCorrente = program; });

    // The order matters: ApplyAvailability walks the entries that BuildMenuBar collects, and
    // FullLayout adds the height of the finished menu bar to the window. The layout is a
    // provisional home view, since no setting has been read yet.
    BuildMenuBar();
    ApplyAvailability();
    FullLayout(false, false, true);
}

void TMain::BuildMenuBar()
{
    auto *bar = new QMenuBar(this);
    // A std::function, because the lambda has to call itself for submenus. It captures by
    // reference and is used only while this method runs.
    std::function<void(QMenu *, const std::vector<shell::MenuNode> &)> addNodes =
        [&](QMenu *menu, const std::vector<shell::MenuNode> &nodes) {
            for (const shell::MenuNode &node : nodes) {
                if (node.separator) {
                    menu->addSeparator();
                } else if (node.IsParent()) {
                    QMenu *sub = menu->addMenu(node.caption);
                    // A submenu is stored without a command: its rule still decides whether it
                    // shows, but whether it is enabled follows from its entries in
                    // EnableByEntries.
                    m_menuEntries.push_back({sub->menuAction(), node.rule, Command::None});
                    addNodes(sub, node.children);
                } else {
                    QAction *action = menu->addAction(node.caption);
                    // Copied out of the node because the connection lives as long as the action,
                    // well past this loop.
                    const Command command = node.command;
                    connect(action, &QAction::triggered, this, [this, command] { Execute(command); });
                    m_menuEntries.push_back({action, node.rule, command});
                }
            }
        };
    for (const shell::MenuNode &top : shell::MenuBarTree()) {
        QMenu *menu = bar->addMenu(top.caption);
        m_menuEntries.push_back({menu->menuAction(), top.rule, Command::None});
        addNodes(menu, top.children);
    }
    setMenuBar(bar);
}

TMain::TMain(QWidget *parent) : QMainWindow(parent)
{
    Main = this;
    BuildUi();
}

TMain::~TMain()
{
    // The global is cleared only if it still points here, so destroying one window does not take
    // the pointer away from another that has replaced it.
    if (Main == this) Main = nullptr;
    // The session ends with the main window (its printer before the application).
    app::CurrentSession().Reset();
}

QAction *TMain::MenuAction(const QStringList &path) const
{
    // The removed case must be tested before menuBar() is called, since QMainWindow creates a new
    // empty bar when it has none.
    if (m_menuRemoved || path.isEmpty()) return nullptr;
    QList<QAction *> actions = menuBar()->actions();
    QAction *found = nullptr;
    // Each caption is looked for one level below the previous one and must equal the action's text
    // exactly, including any ampersand. With equal captions on a level the last one wins. An entry
    // without a submenu leaves an empty list, so a path that goes on beyond it yields null.
    for (const QString &caption : path) {
        found = nullptr;
        for (QAction *action : actions) {
            if (action->text() == caption) found = action;
        }
        if (found == nullptr) return nullptr;
        actions = found->menu() != nullptr ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// Combines the settings with two of the session's permission flags. The flags are stored by
// CaricaImpostazioni, so the result reflects the user only after login.
shell::MenuSwitches TMain::Switches() const
{
    shell::MenuSwitches s;
    s.gestionePersonale = SettingYes("GestionePersonale");
    s.gestioneAssistenza = SettingYes("GestioneAssistenza");
    s.gestioneCommercio = SettingYes("GestioneCommercio");
    s.gestioneLibri = SettingYes("GestioneLibri");
    s.gestioneAffiliati = SettingYes("GestioneAffiliati");
    // With no ModemId stored the field keeps its default, so that a missing setting stays distinct
    // from a number that was entered.
    if (!app::SettingValue(QStringLiteral("ModemId")).isNull()) s.modemId = SettingInteger("ModemId");
    s.inviaGiacenze = SettingYes("InviaGiacenze");
    s.tracciabilita = SettingYes("Tracciabilita");
    s.gestioneDatabase = SettingYes("GestioneDatabase");
    s.gestionePeriferiche = SettingYes("GestionePeriferiche");
    s.verificaFornitori = SettingYes("VerificaFornitori");
    s.verificaArticoli = SettingYes("VerificaArticoli");
    s.nielsenActive = SettingYes("NielsenActive");
    s.bloccoMag = app::CurrentSession().flags.bloccoMag;
    s.bloccoAnagraficaArticoli = app::CurrentSession().flags.bloccoAnagraficaArticoli;
    return s;
}

// Visibility follows the settings and permissions, while ApplyAvailability deals with enabling,
// which follows the registered commands. An entry can thus be shown and still be disabled.
void TMain::ApplicaVisibilita()
{
    const shell::MenuSwitches switches = Switches();
    if (!m_menuRemoved) {
        for (const MenuEntry &entry : m_menuEntries)
            entry.action->setVisible(shell::RuleAllows(entry.rule, switches));
    }
    m_programs->SetSwitches(switches);
}

namespace {

// Enables the submenus that have an enabled entry and disables the others; returns whether the
// menu has one.
bool EnableByEntries(QMenu *menu)
{
    bool any = false;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) continue;
        // The submenu is settled first and its own state is read on the next line, so a single
        // enabled entry deep down enables the whole chain above it. The call stands apart from the
        // || below, which would otherwise skip later submenus once one entry was enabled.
        if (action->menu() != nullptr) action->setEnabled(EnableByEntries(action->menu()));
        any = any || action->isEnabled();
    }
    return any;
}

} // namespace

void TMain::ApplyAvailability()
{
    const app::CommandRegistry &registry = app::CommandRegistry::Instance();
    const shell::Availability available = [&registry](Command command) {
        return registry.Available(command);
    };
    if (!m_menuRemoved) {
        for (const MenuEntry &entry : m_menuEntries) {
            // Entries with a command are settled first, because the pass over the top menus below
            // works out the parents from them.
            if (entry.command != Command::None) entry.action->setEnabled(available(entry.command));
        }
        for (QAction *top : menuBar()->actions())
            if (top->menu() != nullptr) top->setEnabled(EnableByEntries(top->menu()));
    }
    m_toolbar->SetAvailability(available);
    m_activities->SetAvailability(available);
    m_programs->SetAvailability(available);
}

// Fixes the window's size, so the user cannot drag it larger or smaller. The caller gives the
// height without the menu bar: 519 with a bar of 22 pixels makes 541, and 519 once the bar has
// been removed.
void TMain::ResizeContent(int contentHeight, int width)
{
    const int menuHeight = m_menuRemoved ? 0 : menuBar()->sizeHint().height();
    // A compact layout with neither header nor toolbar, once the menu bar is gone for this run,
    // has nothing to show; a window of no height is taken off the screen, so it keeps one line.
    setFixedSize(width, std::max(1, contentHeight + menuHeight));
}

// Shows the navigation bar with one of the three views and leaves the compact and folded states.
// The flags are cleared before anything is shown or sized, so ToggleFold starts again from an
// unfolded window.
void TMain::FullLayout(bool butt1, bool butt2, bool butt3)
{
    m_compact = false;
    m_folded = false;
    m_toolbar->hide();
    m_navigation->show();
    m_views->show();
    m_home->SetLinksVisible(true);
    ResizeContent(FullContentHeight, ContentWidth);
    // Centred when it first comes up; a window already on the screen stays where the user sees
    // it (the configuration's "&Applica" lays it out again).
    if (!isVisible()) {
        // Centring uses the constants 796 and 596 and not the current size, so the position is the
        // same with or without a menu bar. The area's own left and top are added because a panel
        // can make it start away from 0.
        const QRect screen = ScreenArea();
        move(screen.left() + app::CentredOrigin(screen.width(), FrameWidth),
             screen.top() + app::CentredOrigin(screen.height(), FrameHeight));
    }
    // When several are set the last one wins; with none, the home view.
    View view = View::Home;
    if (butt1) view = View::Programmi;
    if (butt2) view = View::Attivita;
    if (butt3) view = View::Home;
    // Opening on the programs view through the profile begins at program 1, whereas going there by
    // the navigation bar returns to the program last chosen.
    if (view == View::Programmi) ProgrammaCorrente = 1;
    m_views->setCurrentWidget(m_home); // so that ShowView paints the chosen view afresh
    ShowView(view);
    if (isVisible()) ui::KeepInsideScreen(*this);
}

// Lays out the small window: the toolbar if butt4, the home view's header if butt3, and no
// navigation bar. Position and width come from the profile, where closeEvent saves them.
void TMain::CompactWindow(bool butt3, bool butt4)
{
    m_compact = true;
    m_folded = false;
    m_navigation->hide();
    m_toolbar->setVisible(butt4);
    m_home->SetLinksVisible(false);
    m_views->setCurrentWidget(m_home);
    m_views->setVisible(butt3);
    const int height = (butt4 ? shell::ToolbarPanel::Height : 0) +
                       (butt3 ? shell::HomeView::HeaderHeight + shell::HomeView::BandHeight : 0);
    // A StartWidth of 790 gives 784, and one of 150 gives 144, which is raised to 200 so that a
    // very small stored value still leaves a usable window.
    ResizeContent(height, std::max(200, ProfileInteger("StartWidth", 790) - BorderAllowance));
    move(ProfileInteger("StartCol", 10), ProfileInteger("StartRow", 10));
    if (isVisible()) ui::KeepInsideScreen(*this);
}

TMain::View TMain::CurrentView() const
{
    if (m_views->currentWidget() == m_activities) return View::Attivita;
    if (m_views->currentWidget() == m_programs) return View::Programmi;
    return View::Home;
}

// Home and activities are reset before they become current, so their earlier state does not show
// for a moment. The programs view is made current first and then told which program to display.
void TMain::ShowView(View view)
{
    switch (view) {
    case View::Home:
        m_home->RestoreLinks();
        m_views->setCurrentWidget(m_home);
        break;
    case View::Attivita:
        m_activities->Restore();
        m_views->setCurrentWidget(m_activities);
        break;
    case View::Programmi:
        m_views->setCurrentWidget(m_programs);
        ScegliProgramma();
        break;
    }
}

void TMain::ScegliProgramma()
{
    m_programs->SetCurrent(ProgrammaCorrente);
    m_programs->ShowCurrent();
}

void TMain::ToggleFold()
{
    // The compact layout hides the navigation bar, which is all that a folded window shows, so
    // folding does nothing there.
    if (m_compact) return;
    m_folded = !m_folded;
    m_views->setVisible(!m_folded);
    ResizeContent(m_folded ? shell::NavigationBar::Height : FullContentHeight, ContentWidth);
}

void TMain::NavigationEntry(int entry)
{
    switch (entry) {
    case shell::NavigationBar::Home:
    case shell::NavigationBar::Attivita:
    case shell::NavigationBar::Programmi: {
        // Unfolding comes first because a folded window hides the views. After that a click on the
        // view already shown only unfolds the window and does not reset the view.
        if (m_folded) ToggleFold();
        const View view = entry == shell::NavigationBar::Home       ? View::Home
                          : entry == shell::NavigationBar::Attivita ? View::Attivita
                                                                    : View::Programmi;
        if (CurrentView() != view) ShowView(view);
        break;
    }
    case shell::NavigationBar::Info:
        Execute(Command::Informazioni);
        break;
    case shell::NavigationBar::Chiudi:
        Execute(Command::Esci);
        break;
    default:
        break;
    }
}

void TMain::HomeLink(int link)
{
    switch (link) {
    case shell::HomeView::LinkAttivita:
        NavigationEntry(shell::NavigationBar::Attivita);
        break;
    case shell::HomeView::LinkProgrammi:
        NavigationEntry(shell::NavigationBar::Programmi);
        break;
    case shell::HomeView::LinkWeb:
        // The main window stays on top of others, so it is folded to its navigation bar before the
        // browser opens behind it.
        if (!m_folded) ToggleFold();
        QDesktopServices::openUrl(QUrl(shell::MakerWebAddress()));
        break;
    default:
        break;
    }
}

// --- Start ----------------------------------------------------------------------------------------

void TMain::FormCreate()
{
    ProgrammaCorrente = 1;
    // The dialog lives on this stack frame while m_present lets Status and Start reach it. The
    // pointer is therefore cleared on both ways out, normal and by exception, before the dialog is
    // destroyed.
    TPresent present(this);
    m_present = &present;
    try {
        ui::ShowModal(&present);
    } catch (...) {
        m_present = nullptr;
        throw;
    }
    m_present = nullptr;
}

void TMain::Status(const QString &text)
{
    // Without a welcome dialog the text is dropped, so the loading steps can report progress
    // without checking first.
    if (m_present != nullptr) m_present->Status(text);
}

void TMain::Terminate(int status, const QString &cause)
{
    // The status is kept as well as passed to exit, because ShowAgain reads it and must not bring
    // the window back once the program is ending.
    m_exitStatus = status;
    shell::ReportFailure(cause);
    hide();
    QCoreApplication::exit(status);
}

// Runs the start in a fixed order: pointers, today's date, workstation profile, login, shared
// datasets, layout. Each step relies on those before it, and the first failure ends the start and
// returns false. The previous m_present is put back on every way out.
bool TMain::Start(TPresent *present)
{
    TPresent *previous = m_present;
    m_present = present;
    // Message and status start out as those for unavailable files, the usual meaning of an
    // exception here. Steps that fail for another reason replace them before throwing, and the
    // handler below shows whatever they hold by then.
    QString failure = shell::FilesUnavailableMessage();
    int status = shell::ExitStartFailed;
    ui::BusyCursor busy;
    try {
        Status(QStringLiteral("Caricamento impostazioni personali ....."));
        Dati->OpenPuntatori();
        // The day the reports and procedures that read SEGNI take for today. A write the database
        // refuses (a commit, a row another workstation holds) or whose outcome is unknown is no
        // missing file: the user reads its cause.
        try {
            Dati->Database1->ExecSQL(QStringLiteral("UPDATE SEGNI SET OGGI = ?"), {Oggi()});
        } catch (const db::Error &error) {
            if (dynamic_cast<const db::CommitRefused *>(&error) != nullptr ||
                error.Fault() != db::ServerFault::None)
                failure = error.Message();
            // Passed on to the outer handler, which shows the message chosen here. A db::Error
            // that fits neither test leaves the text about unavailable files in place.
            throw;
        }
        Dati->OpenPreferiti();
        // Must come before the login: when no profile has been saved, LogIn leaves the workstation
        // row as it is, and these starting values are what the run uses.
        shell::GiveStartingProfile(*Dati->Preferiti);
        if (!CaricaImpostazioni()) {
            failure = shell::LoginRefusedMessage();
            status = shell::ExitLoginRefused;
            throw StartRefused();
        }
        for (const TDati::SharedDataset &shared : Dati->StartSequence()) {
            Status(shared.status);
            TDati::OpenShared(shared.dataset);
        }
        CreaButtonMenu();
    } catch (const ui::ScriptError &) {
        m_present = previous;
        throw;
    } catch (const std::exception &error) {
        // The normal cursor comes back before the message, which waits for the user. The user
        // reads the prepared text, while the exception's own text goes to Terminate.
        busy.Restore();
        // The welcome window stays on top of everything: the message would be drawn under it.
        if (m_present != nullptr) m_present->hide();
        ui::MessageDlg(failure, ui::DialogType::Warning, ui::mbOk);
        Terminate(status, QString::fromUtf8(error.what()));
        m_present = previous;
        return false;
    }
    m_present = previous;
    return true;
}

bool TMain::CaricaImpostazioni()
{
    // Created once, owned by the window and used again on later calls. The table is open only
    // while the login runs and is closed on success, refusal and exception alike.
    if (Configurazioni == nullptr)
        Configurazioni = new db::Table(Dati->Database2, QStringLiteral("PREFERITI"), this);
    Configurazioni->Open();
    std::optional<shell::PermissionFlags> flags;
    try {
        // The proposed name is not used here; the dialog gets only its parent, and its two fields
        // supply the credentials. LogIn calls this only when a question is needed.
        flags = shell::LogIn(*Configurazioni, *Dati->Preferiti, [this](const QString &) {
            TFPassword dialog(this);
            ui::ShowModal(&dialog);
            return shell::Credentials{dialog.Edit1->text(), dialog.Edit2->text()};
        });
    } catch (...) {
        Configurazioni->Close();
        throw;
    }
    Configurazioni->Close();
    // A refusal returns before the session is touched, so the flags of an earlier login stay in
    // force.
    if (!flags) return false;
    app::CurrentSession().flags = *flags;
    // Reserved document models stay out of every model list for the profiles that hide them.
    Dati->Modelli->SetFiltered(flags->visualizzaModelli || flags->bloccoMag);
    return true;
}

// Applies the profile to the window: MenuSx keeps the menu bar and gives the compact layout, and
// without it the bar goes and the full layout is used. Removal holds for the whole run, so a
// profile that wants the bar back only gets a message.
void TMain::CreaButtonMenu()
{
    const bool menuSx = ProfileFlag("MenuSx");
    if (menuSx) {
        if (m_menuRemoved)
            ui::ShowMessage(
                QStringLiteral("Il menù sarà visibile solo alla prossima esecuzione del programma."));
    } else if (!m_menuRemoved) {
        setMenuBar(nullptr); // the window deletes the old bar, and with it every menu action
        // The entries hold plain pointers to actions that go with the bar, so list and flag must
        // be updated before the two calls below, which would otherwise touch deleted actions.
        m_menuEntries.clear();
        m_menuRemoved = true;
    }
    ApplicaVisibilita();
    ApplyAvailability();

    ColoreMenu = app::ColourFromSetting(Setting("ColoreMenu"));
    m_programs->SetColour(ColoreMenu);
    m_home->SetBandColour(ColoreMenu);

    // Kept as a member because the backup in Label160Click also needs the name. With the logo text
    // "Negozio" and the company "Rossi" the title reads "Negozio (Rossi)".
    m_companyName = Dati->Database->Active()
                        ? Dati->Database->FieldByName(QStringLiteral("Database")).AsString()
                        : QString();
    const QString logo = Setting("User_Logo").trimmed();
    setWindowTitle((logo.isEmpty() ? shell::ProductName() : logo) + QStringLiteral(" (") + m_companyName +
                   QStringLiteral(")"));

    app::CurrentSession().formats =
        app::BuildDisplayFormats(SettingInteger("Decimali"), SettingInteger("DecimaliPrezzo"));

    // The layout comes after the menu has been settled, because ResizeContent counts the bar's
    // height according to m_menuRemoved.
    if (menuSx)
        CompactWindow(ProfileFlag("Butt3"), ProfileFlag("Butt4"));
    else
        FullLayout(ProfileFlag("Butt1"), ProfileFlag("Butt2"), ProfileFlag("Butt3"));
    VisualizzaFoto();
}

void TMain::VisualizzaFoto()
{
    QLabel *image = m_home->CompanyLogo();
    const QString path = Setting("Logo").trimmed();
    if (!path.isEmpty()) {
        QPixmap picture;
        // A picture that cannot be read ends the method here, so the label keeps its earlier
        // content, position and visibility.
        if (!picture.load(path)) {
            ui::MessageDlg(QStringLiteral("Errore durante il caricamento dell'immagine."),
                           ui::DialogType::Warning, ui::mbOk);
            return;
        }
        image->setPixmap(picture);
        image->resize(app::FittedLogoSize(picture.size()));
    }
    m_home->PlaceCompanyLogo();
    // The logo needs both Butt5 in the profile and a picture in the label; the flag alone does not
    // show an empty label.
    image->setVisible(ProfileFlag("Butt5") && image->pixmap().isNull() == false);
}

// --- Window events --------------------------------------------------------------------------------

void TMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_everShown = true;
    // Once the window is on its way to the screen: asked from here, the question and the labels
    // form were shown before the window itself, which then came up in front of them.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible()) PromemoriaPromozioni();
            },
            Qt::QueuedConnection);
}

void TMain::PromemoriaPromozioni()
{
    if (!SettingYes("AvvisaPromozioni")) return;
    try {
        shell::PromotionReminder reminder(*Dati->Database1);
        // The day is read once, so that the search and the wording of the question agree even
        // around midnight.
        const QDate today = Oggi();
        const std::optional<shell::PromotionToRemind> promotion = reminder.Find(today);
        if (!promotion) return;
        if (ui::MessageDlg(shell::ReminderQuestion(today, *promotion), ui::DialogType::Information,
                           ui::mbYesNo) != ui::mrYes)
            return;
        // Marked only once the labels form opens for it; until then it is reminded again.
        if (const app::FormCommand *labels =
                app::CommandRegistry::Instance().Find(Command::EtichettePromozione)) {
            ui::BusyCursor busy;
            reminder.MarkReminded(promotion->codPer);
            // The calendar is read again so that it shows the reminder mark. While a row is being
            // edited or inserted it is left alone, since a refresh would disturb the pending
            // change.
            if (Dati->Calendario->Active() && Dati->Calendario->State() == db::DataSetState::Browse)
                Dati->Calendario->Refresh();
            QWidget *form = labels->create(this);
            // The form has the main window as parent and would be drawn inside it; the flag makes
            // it a window of its own, still deleted along with its parent.
            form->setWindowFlag(Qt::Window);
            form->show();
            if (labels->afterShow) {
                ui::AsksAsSoonAsShown(*form);
                labels->afterShow(*form);
            }
        }
        if (!m_navigation->isHidden()) ToggleFold();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TMain::closeEvent(QCloseEvent *event)
{
    if (ProfileOpen() && SettingYes("SalvaImpostazioni")) {
        db::Table &profile = *Dati->Preferiti;
        try {
            profile.Edit();
            // x() and y() include the window frame, as does move(), so the next compact start
            // lands on the same spot. A width of 784 is stored as 790 and becomes 784 again in
            // CompactWindow.
            profile.FieldByName(QStringLiteral("StartRow")).SetAsInteger(y());
            profile.FieldByName(QStringLiteral("StartCol")).SetAsInteger(x());
            profile.FieldByName(QStringLiteral("StartWidth")).SetAsInteger(width() + BorderAllowance);
            profile.Post();
        } catch (const std::exception &error) {
            // The program ends anyway; the position is simply not kept.
            if (profile.State() != db::DataSetState::Browse) profile.Cancel();
            shell::ReportFailure(QStringLiteral("posizione della finestra non salvata: ") +
                                 QString::fromUtf8(error.what()));
        }
    }
    event->accept();
    // Closing the main window ends the program, even with modeless forms still open.
    QCoreApplication::quit();
}

// --- Commands -------------------------------------------------------------------------------------

void TMain::Execute(Command command)
{
    switch (command) {
    case Command::Connessione:
        Label156Click();
        return;
    case Command::Esci:
        Label16Click();
        return;
    case Command::Stampante:
        Label13Click();
        return;
    case Command::RileggiDatabase:
        Label14Click();
        return;
    case Command::SicurezzaDati:
        Label160Click();
        return;
    case Command::Guida:
        Guidain1Click();
        return;
    case Command::Informazioni:
        Label20Click();
        return;
    default:
        OpenForm(command);
    }
}

void TMain::OpenForm(Command command)
{
    const app::FormCommand *form = app::CommandRegistry::Instance().Find(command);
    // A command with no registered form is ignored silently; ApplyAvailability normally has its
    // entry disabled already.
    if (form == nullptr) return;
    const app::CommandInfo &info = app::InfoOf(command);
    try {
        // A registered run function takes over completely: no widget is created, and the cursor
        // and mode settings of the command do not apply.
        if (form->run) {
            form->run(this);
            return;
        }
        std::optional<ui::BusyCursor> busy;
        if (info.busyCursor) busy.emplace();
        // The unique_ptr owns the form until it is known how it will be shown, so a refusal by
        // canShow or an exception deletes it. Qt takes a deleted child off its parent's list, so
        // having a parent as well does not delete it twice.
        std::unique_ptr<QWidget> widget(form->create(this));
        if (form->canShow && !form->canShow(*widget)) return;
        if (info.mode == app::OpenMode::Modal) {
            // ShowModal needs a dialog, so a form registered as modal that is not one is reported
            // by class name through the handler below.
            auto *dialog = qobject_cast<QDialog *>(widget.get());
            if (dialog == nullptr)
                throw db::Error(QStringLiteral("Il modulo %1 non è una finestra di dialogo.")
                                    .arg(QString::fromLatin1(info.formClass)));
            ui::ShowModal(dialog);
            ShowAgain();
            return;
        }
        QWidget *window = widget.release(); // owned by the main window from now on
        window->setWindowFlag(Qt::Window);
        window->show();
        if (form->afterShow) {
            // Its opening work may ask at once: the user is in the new window, not in this one.
            ui::AsksAsSoonAsShown(*window);
            form->afterShow(*window);
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Whatever closed over the main window (a modal form, a layout rebuilt by the configuration),
// the window is there again for the user.
void TMain::ShowAgain()
{
    // Three cases leave the window alone: it has not been shown yet, Terminate has set an exit
    // status, or the application is closing down. Otherwise a minimised window is restored and a
    // hidden one shown.
    if (!m_everShown || m_exitStatus != 0 || QCoreApplication::closingDown()) return;
    if (isMinimized())
        showNormal();
    else if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TMain::Label156Click()
{
    bool changed = false;
    {
        TFDatabase dialog(this);
        ui::ShowModal(&dialog);
        changed = dialog.Cambiato;
    }
    if (!changed) return;
    TPresent present(this);
    present.Riconnessione = true;
    m_present = &present;
    try {
        ui::ShowModal(&present);
    } catch (...) {
        m_present = nullptr;
        throw;
    }
    m_present = nullptr;
}

void TMain::Label13Click()
{
    // The dialog works on the session's own printer, so the accepted choices hold for later
    // printing until the session is reset.
    QPrintDialog dialog(&app::CurrentSession().Printer(), this);
    dialog.setWindowTitle(QStringLiteral("Imposta Stampante"));
    ui::ShowModal(&dialog);
}

void TMain::Label14Click()
{
    ui::BusyCursor busy;
    try {
        // Reads ten shared lists again, one after the other. The first error stops the loop, so
        // the lists after it keep the rows they had.
        for (db::Query *query : {Dati->Pagamenti, Dati->Modelli, Dati->Iva, Dati->Mastri, Dati->Sottoconti,
                                 Dati->Depositi, Dati->CodMag, Dati->Agenti, Dati->Clienti, Dati->Fornitori})
            TDati::RefreshQuery(query);
    } catch (const std::exception &error) {
        busy.Restore();
        ui::ShowError(error);
    }
}

void TMain::Label16Click()
{
    // Goes through closeEvent, so leaving by the menu saves the window position just as closing
    // the window does.
    close();
}

void TMain::Label20Click()
{
    {
        ui::BusyCursor busy;
        TAboutBox box(this);
        // The busy cursor covers only the building of the box and ends before the box waits for
        // the user.
        busy.Restore();
        ui::ShowModal(&box);
    }
    m_navigation->Restore();
}

void TMain::Label160Click()
{
    // Without an open profile the line is empty and ends in the same message as an unset
    // procedure. A new workstation already holds the built-in command put there by
    // GiveStartingProfile.
    const QString program =
        ProfileOpen() ? Dati->Preferiti->FieldByName(QStringLiteral("ProceduraBackup")).AsString().trimmed()
                      : QString();
    if (program.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Nessuna procedura di backup impostata: indicarla in \"Configurazione "
                                      "Sistema\", pagina \"Preferenze\", alla voce \"Procedura Backup\"."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    if (shell::ECopiaSicurezzaInterna(program)) {
        // The program's own procedure runs here: only this process can read an embedded company
        // while it is open.
        try {
            QString cartella;
            {
                ui::BusyCursor busy;
                cartella = shell::CopiaSicurezza(
                    {Dati->Database2->GetAlias(), Dati->Database1->GetAlias(), Dati->Database4->GetAlias()},
                    m_companyName, shell::CartellaCopieSicurezza(), QDateTime::currentDateTime());
            }
            ui::MessageDlg(shell::CopiaCompletata(cartella), ui::DialogType::Information, ui::mbOk);
        } catch (const db::Error &error) {
            ui::MessageDlg(error.Message(), ui::DialogType::Error, ui::mbOk);
        }
        return;
    }
    // The program is started directly, with no shell in between to read its line as a command.
    try {
        // Splits the stored line into a program and its arguments. A db::Error from the splitting
        // or from the launch gives the same message, with the full line and the cause.
        const io::RigaComando comando = io::LeggiRigaComando(program);
        io::AvviaStaccato(comando.programma, comando.argomenti);
    } catch (const db::Error &error) {
        ui::MessageDlg(QStringLiteral("Impossibile avviare la procedura di backup \"%1\".\n%2")
                           .arg(program, error.Message()),
                       ui::DialogType::Warning, ui::mbOk);
    }
}

void TMain::Guidain1Click()
{
    ui::ShowMessage(QStringLiteral("Guida Utente non disponibile."));
}
