#pragma once

#include "app/Commands.h"
#include "shell/MenuRules.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class NavLabel;
class NavPanel;
class QFrame;
class QLabel;
class QToolButton;

// The parts of the main window: navigation bar, toolbar, home, activities and programs views.
// Each reports the commands the user picks; the main window carries them out.
namespace shell {

using app::Command;

struct MenuNode;
struct ProgramPage;

// Tells whether a command can be carried out now (its form is registered).
using Availability = std::function<bool(Command)>;

// The navigation bar: "Home", "Attività", "Programmi", "?" and, at the right end, "Chiudi".
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    enum Entry { Home, Attivita, Programmi, Info, Chiudi, EntryCount };
    static constexpr int Height = 33;

    explicit NavigationBar(QWidget *parent = nullptr);
    void Restore(); // every entry in the bar's colour, separators shown
    NavLabel *EntryLabel(Entry entry) const { return m_entries[entry]; }

Q_SIGNALS:
    void EntryClicked(int entry);
    void BarClicked(); // a click on the bar outside its entries

private:
    void Hover(Entry entry);
    NavPanel *m_panel;
    NavLabel *m_entries[EntryCount];
    std::vector<QFrame *> m_separators; // m_separators[i] stands right of entry i
};

// The toolbar of the compact layout.
class ToolbarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 33;
    explicit ToolbarPanel(QWidget *parent = nullptr);
    void SetAvailability(const Availability &available);

Q_SIGNALS:
    void CommandChosen(app::Command command);

private:
    std::vector<std::pair<QToolButton *, Command>> m_buttons;
};

// The home view: header with the product's logo and name, the edition band, the links to the
// other views and the company logo.
class HomeView : public QWidget {
    Q_OBJECT
public:
    enum Link { LinkAttivita, LinkProgrammi, LinkWeb, LinkCount };
    static constexpr int HeaderHeight = 100;
    static constexpr int BandHeight = 32;

    explicit HomeView(QWidget *parent = nullptr);
    void SetBandColour(const QColor &colour);
    void SetLinksVisible(bool visible);
    void RestoreLinks(); // all three maroon and regular
    QLabel *CompanyLogo() const { return m_companyLogo; }
    NavLabel *LinkLabel(Link link) const { return m_links[link]; }
    // Places the company logo 20 pixels above the bottom of the view.
    void PlaceCompanyLogo();

Q_SIGNALS:
    void LinkClicked(int link);
    void HeaderHovered();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_band;
    QLabel *m_edition;
    NavPanel *m_linksPanel;
    NavLabel *m_links[LinkCount];
    QLabel *m_companyLogo;
};

// The activities view: the control panel and the ten activities.
class ActivitiesView : public QWidget {
    Q_OBJECT
public:
    explicit ActivitiesView(QWidget *parent = nullptr);
    void SetAvailability(const Availability &available);
    void Restore(); // activities black and bold, control-panel entries black and regular
    const std::vector<NavLabel *> &ActivityLabels() const { return m_activityLabels; }
    const std::vector<NavLabel *> &ControlLabels() const { return m_controlLabels; }

Q_SIGNALS:
    void CommandChosen(app::Command command);
    void BackgroundHovered();

private:
    std::vector<NavLabel *> m_activityLabels;
    std::vector<NavLabel *> m_activityIcons;
    std::vector<NavLabel *> m_controlLabels;
};

class ProgramPageView;

// The programs view: the programs bar on the left, one page per program on the right.
class ProgramsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int BarWidth = 247;

    explicit ProgramsView(QWidget *parent = nullptr);
    ~ProgramsView() override;

    void SetColour(const QColor &colour);
    void SetSwitches(const MenuSwitches &switches);
    void SetAvailability(const Availability &available);

    int Current() const { return m_current; }
    void SetCurrent(int program) { m_current = program; }
    // Shows the current program's page (ScegliProgramma).
    void ShowCurrent();
    // Shows or hides the titles by the switches and stacks the visible ones (RipristinaTitoli).
    void RestoreTitles();

    NavLabel *TitleLabel(int program) const { return m_titles[program - 1]; }
    ProgramPageView *Page(int program) const { return m_pages[program - 1]; }
    // The titles shown, from the top.
    QStringList VisibleTitles() const;

Q_SIGNALS:
    void CommandChosen(app::Command command);
    void BackgroundHovered();
    void CurrentChanged(int program); // a program title was clicked

private:
    void PaintTitles(); // DisegnaProgrammi
    void HoverTitle(int program);

    NavPanel *m_bar;
    QLabel *m_heading;
    QLabel *m_hint;
    std::vector<NavLabel *> m_titles;
    std::vector<QFrame *> m_rules; // m_rules[i] under title i+1
    std::vector<ProgramPageView *> m_pages;
    QColor m_colour;
    MenuSwitches m_switches;
    int m_current = 1;
};

// One program's page: header band, the column of entries and the sub-panels of the parent
// entries.
class ProgramPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int EntrySpacing = 20;
    static constexpr int FirstEntryTop = 92;
    static constexpr int EntriesLeft = 28;

    ProgramPageView(const ProgramPage &page, QWidget *parent = nullptr);
    ~ProgramPageView() override;

    // Shows the entries the switches allow; hidden entries close the gap.
    void Relayout(const MenuSwitches &switches);
    void SetAvailability(const Availability &available);
    void CloseSubPanels();
    void RestoreEntries(); // RipristinaMenu: entries black and regular, open parents kept

    // The captions shown at the top level of the page, or in the sub-panel of the entry reached
    // by the given path of captions (empty while that sub-panel is closed or hidden).
    QStringList VisibleEntries(const QStringList &path = {}) const;
    // The label of the entry reached by the path of captions; null when there is none.
    NavLabel *EntryLabel(const QStringList &path) const;
    bool SubPanelOpen(const QStringList &path) const;

Q_SIGNALS:
    void CommandChosen(app::Command command);
    void BackgroundHovered();
    void HeaderHovered();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Entry;
    struct Panel;
    void BuildPanel(Panel &panel, const std::vector<MenuNode> &nodes, int depth);
    void LayoutPanel(Panel &panel);
    void HoverEntry(Panel &panel, Entry &entry);
    void ClickEntry(Panel &panel, Entry &entry);
    void OpenSubPanel(Panel &parent, Entry &entry);
    void ClosePanel(Panel &panel);
    void PaintEntries(Panel &panel);
    const Entry *Find(const QStringList &path) const;

    std::unique_ptr<Panel> m_root;
    MenuSwitches m_switches;
};

} // namespace shell
