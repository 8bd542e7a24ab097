#pragma once

#include "app/Commands.h"
#include "shell/MenuRules.h"

#include <QColor>
#include <QDate>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QStackedWidget;
class TPresent;

namespace db {
class Table;
}

namespace shell {
class ActivitiesView;
class HomeView;
class NavigationBar;
class ProgramsView;
class ToolbarPanel;
} // namespace shell

// The main window: the user's entry point for the whole run. It fills the session (the
// permission flags of the logged-in profile, the display formats) and offers every command
// through the menu bar, the home, activities and programs views and the toolbar.
class TMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget *parent = nullptr);
    ~TMain() override;

    // The permission flags of the profile, the display formats and the printer are kept in the
    // session (app/Session.h), which other forms read.
    int ProgrammaCorrente = 1; // the page of the programs view, 1 to 10
    QColor ColoreMenu;

    db::Table *Configurazioni = nullptr; // PREFERITI, open during the login only

    // Today's date, as the promotion reminder sees it.
    std::function<QDate()> Oggi = [] { return QDate::currentDate(); };

    // --- Start and end ---------------------------------------------------------------------------
    // The creation handler: shows the welcome window, which connects and calls Start.
    void FormCreate();
    // Opens the settings, the workstation profile, logs the user in, opens the shared datasets
    // and builds the menus. A failure is shown and ends the program (Terminate).
    bool Start(TPresent *present);
    bool CaricaImpostazioni();
    void CreaButtonMenu();
    // Ends the program with the given status; the cause goes to standard error.
    void Terminate(int status, const QString &cause);
    bool Terminated() const { return m_exitStatus != 0; }
    int ExitStatus() const { return m_exitStatus; }

    // --- Navigation and commands -----------------------------------------------------------------
    void ScegliProgramma();
    void VisualizzaFoto();
    void Execute(app::Command command);
    void Label156Click();     // "Connessione": connect to another company
    void ApplicaVisibilita(); // shows and hides menus, titles and entries by the switches
    shell::MenuSwitches Switches() const;

    enum class View { Home, Attivita, Programmi };
    View CurrentView() const;
    bool CompactLayout() const { return m_compact; }
    bool Folded() const { return m_folded; }
    void ToggleFold();
    void ShowView(View view);

    // Parts, for the forms that act on them and for tests.
    shell::NavigationBar *NavigationBar() const { return m_navigation; }
    shell::ToolbarPanel *Toolbar() const { return m_toolbar; }
    shell::HomeView *Home() const { return m_home; }
    shell::ActivitiesView *Activities() const { return m_activities; }
    shell::ProgramsView *Programs() const { return m_programs; }
    bool MenuBarRemoved() const { return m_menuRemoved; }
    // The menu action reached by a path of captions ("Sis&tema", "Database", "Connessione...").
    QAction *MenuAction(const QStringList &path) const;

protected:
    void showEvent(QShowEvent *event) override;   // FormShow: the promotion reminder
    void closeEvent(QCloseEvent *event) override; // FormClose: saves the window's position

private:
    void BuildUi();
    void BuildMenuBar();
    void ApplyAvailability();
    void Status(const QString &text);
    void FullLayout(bool butt1, bool butt2, bool butt3);
    void CompactWindow(bool butt3, bool butt4);
    void ResizeContent(int contentHeight, int width);
    void PromemoriaPromozioni();
    void OpenForm(app::Command command);
    void ShowAgain();
    void NavigationEntry(int entry);
    void HomeLink(int link);
    // Built-in commands.
    void Label13Click();  // printer set-up
    void Label14Click();  // reread the shared look-up queries
    void Label16Click();  // close
    void Label20Click();  // information box
    void Label160Click(); // backup program
    void Guidain1Click();

    shell::NavigationBar *m_navigation = nullptr;
    shell::ToolbarPanel *m_toolbar = nullptr;
    QStackedWidget *m_views = nullptr;
    shell::HomeView *m_home = nullptr;
    shell::ActivitiesView *m_activities = nullptr;
    shell::ProgramsView *m_programs = nullptr;
    struct MenuEntry {
        QAction *action;
        shell::Rule rule;
        app::Command command;
    };
    std::vector<MenuEntry> m_menuEntries;
    TPresent *m_present = nullptr;
    QString m_companyName;
    bool m_menuRemoved = false;
    bool m_compact = false;
    bool m_folded = false;
    int m_exitStatus = 0;
    bool m_everShown = false;
};

extern TMain *Main;
