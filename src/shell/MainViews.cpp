/*
 * Builds the views inside the main window: the navigation strip, the toolbar, the home page, the
 * activities page and the programs view with its menu pages. The widgets run no command
 * themselves: a click leaves as a signal carrying an entry number or a command, and the owner
 * decides what happens. Highlights follow one pattern throughout, in which a hover first resets
 * the neighbouring labels and then marks the one under the pointer. State comes in from outside
 * through switches, which decide what is shown, and an availability function, which decides what
 * is enabled. Lists of widgets are kept in the order of the tables they were built from, and later
 * calls pair the two by index.
 */
#include "shell/MainViews.h"

#include "app/Appearance.h"
#include "shell/MenuTree.h"
#include "shell/NavLabel.h"
#include "shell/ProductArt.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

namespace shell {

namespace {

// The design size on which the fixed coordinates below are based. The children are placed by hand
// without layouts, apart from the toolbar's buttons, so changing either number means checking the
// offsets in the constructors too.
constexpr int ViewWidth = 790;
constexpr int ViewHeight = 486;

// Makes a one-pixel line out of a frameless QFrame filled with its palette's Window colour. Only
// the thickness is fixed here, so the caller must still set position and length with setGeometry.
// The parent widget owns the line.
QFrame *Line(QWidget *parent, Qt::Orientation orientation, const QColor &colour)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, colour);
    line->setPalette(p);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The menu bar's caption of a program, with its accelerator ("&Archivi" for "Archivi"); the
// title itself when the menu bar has no such menu.
QString MenuCaption(const QString &title)
{
    // Compares with the ampersands removed, so "Archivi" finds "&Archivi" and gets it back with
    // its mark. The first match wins.
    for (const MenuNode &menu : MenuBarTree())
        if (QString(menu.caption).remove(QLatin1Char('&')) == title) return menu.caption;
    return title;
}

// Works on a copy, so the widget's own font stays as it is and the family is kept. Bold is set
// either way, which means a bold base font turns regular unless bold is asked for.
QFont SizedFont(const QFont &base, qreal points, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Setting the palette colour alone is not enough for a plain child widget, which does not paint
// its background by default; autoFillBackground makes the colour appear.
void FillBackground(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

// --- NavigationBar ------------------------------------------------------------------------------

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(Height);
    m_panel = new NavPanel(this);
    m_panel->SetBackground(app::colours::ActiveCaption);
    m_panel->setGeometry(0, 0, ViewWidth, Height);
    connect(m_panel, &NavPanel::Clicked, this, &NavigationBar::BarClicked);
    connect(m_panel, &NavPanel::Hovered, this, &NavigationBar::Restore);

    const QString captions[EntryCount] = {QStringLiteral("Home"), QStringLiteral("Attività"),
                                          QStringLiteral("Programmi"), QStringLiteral("?"),
                                          QStringLiteral("Chiudi")};
    const int widths[EntryCount] = {90, 90, 100, 40, 90};
    // Letters that no program page takes (the programs view answers Alt and its menu letters).
    const Qt::Key letters[] = {Qt::Key_H, Qt::Key_V, Qt::Key_G};
    int x = 0;
    for (int i = 0; i < EntryCount; ++i) {
        auto *label = new NavLabel(captions[i], m_panel);
        label->setFont(SizedFont(font(), 10, true));
        label->setAlignment(Qt::AlignCenter);
        // "Chiudi" is pinned to the right edge, at 790 - 90 = 700. The others run from the left
        // with one pixel between them for the separator, so they start at 0, 91, 182 and 283.
        const int left = i == Chiudi ? ViewWidth - widths[i] : x;
        label->setGeometry(left, 0, widths[i], Height);
        m_entries[i] = label;
        connect(label, &NavLabel::Entered, this, [this, i] { Hover(Entry(i)); });
        // The index of the entry is what travels in the signal, so the captions, the widths and
        // the Entry enumerators must keep the same order.
        connect(label, &NavLabel::Clicked, this, [this, i] { emit EntryClicked(i); });
        // The pages answer Alt and a letter of theirs ("&Home", "Atti&vità", "Pro&grammi").
        if (i <= Programmi) {
            // The letters array has three elements, one for each page entry; the condition above
            // keeps the index inside it. A further entry with a shortcut needs a further letter.
            const QKeySequence keys(Qt::ALT | letters[i]);
            auto *shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, this, [this, i] { emit EntryClicked(i); });
            label->setToolTip(keys.toString(QKeySequence::NativeText));
        }
        x += widths[i] + 1;
        // separators right of the left-hand entries and left of "Chiudi"
        auto *separator = Line(m_panel, Qt::Vertical, QColor(0x6C, 0x84, 0xB8));
        // With the widths above the separators land at 90, 181, 282, 323 and, for "Chiudi", 699.
        // Each is stored at the index of its entry, which Hover relies on to find the lines beside
        // the highlighted one.
        const int separatorX = i == Chiudi ? ViewWidth - widths[i] - 1 : left + widths[i];
        separator->setGeometry(separatorX, 6, 1, Height - 12);
        m_separators.push_back(separator);
    }
    Restore();
}

// Puts the entries and separators back in their resting state. It goes through the whole entry
// array without a null check, so the constructor calls it only once the array is filled.
void NavigationBar::Restore()
{
    for (NavLabel *label : m_entries) {
        label->SetBackground(app::colours::ActiveCaption);
        label->SetLook(Qt::white, true);
    }
    for (QFrame *separator : m_separators)
        separator->show();
}

void NavigationBar::Hover(Entry entry)
{
    // Resetting first clears the entry highlighted before and shows the separators it had hidden,
    // so the pointer can jump from one entry to another without crossing the bar's background.
    Restore();
    m_entries[entry]->SetBackground(Qt::black);
    // The separator of "Chiudi" stands on its left and nothing stands on its right, so there is a
    // single line to hide.
    if (entry == Chiudi) {
        m_separators[Chiudi]->hide();
        return;
    }
    m_separators[entry]->hide();
    if (entry > Home) m_separators[entry - 1]->hide();
}

// --- ToolbarPanel -------------------------------------------------------------------------------

ToolbarPanel::ToolbarPanel(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(Height);
    FillBackground(this, QColor(0xEC, 0xEC, 0xEC));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (const Shortcut &shortcut : ToolbarButtons()) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(QIcon(CommandIcon(shortcut.badge, 22)));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(shortcut.caption);
        // Copied so that the lambda holds its own value and not a reference to the loop's element.
        const Command command = shortcut.command;
        connect(button, &QToolButton::clicked, this, [this, command] { emit CommandChosen(command); });
        layout->addWidget(button);
        m_buttons.emplace_back(button, command);
    }
    layout->addStretch();
}

// Asks again for each button's stored command. Nothing here watches for changes, so the caller
// must call this again whenever the answers may differ.
void ToolbarPanel::SetAvailability(const Availability &available)
{
    for (auto &[button, command] : m_buttons)
        button->setEnabled(available(command));
}

// --- HomeView -----------------------------------------------------------------------------------

HomeView::HomeView(QWidget *parent) : QWidget(parent)
{
    auto *header = new NavPanel(this);
    header->SetBackground(Qt::white);
    header->setGeometry(0, 0, ViewWidth, HeaderHeight);
    connect(header, &NavPanel::Hovered, this, &HomeView::HeaderHovered);
    auto *logo = new QLabel(header);
    logo->setPixmap(ProductLogo(72));
    logo->setGeometry(24, 14, 72, 72);
    auto *name = new QLabel(ProductName(), header);
    name->setFont(SizedFont(font(), 24, true));
    name->setStyleSheet(QStringLiteral("color: #0A246A"));
    name->setGeometry(112, 18, 520, 44);
    auto *tagline =
        new QLabel(QStringLiteral("Il gestionale per il negozio e l'azienda commerciale"), header);
    tagline->setFont(SizedFont(font(), 10));
    tagline->setStyleSheet(QStringLiteral("color: #505050"));
    tagline->setGeometry(114, 60, 520, 22);

    m_band = new QWidget(this);
    m_band->setGeometry(0, HeaderHeight, ViewWidth, BandHeight);
    m_edition = new QLabel(ProductEdition(), m_band);
    m_edition->setFont(SizedFont(font(), 10, true));
    m_edition->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edition->setGeometry(0, 0, ViewWidth - 24, BandHeight);
    m_edition->setStyleSheet(QStringLiteral("color: white"));
    // Needs the band to exist already, since it paints the band widget directly.
    SetBandColour(app::colours::Desktop);

    m_linksPanel = new NavPanel(this);
    m_linksPanel->SetBackground(QColor(0xF7, 0xF7, 0xF4));
    m_linksPanel->setGeometry(0, HeaderHeight + BandHeight, ViewWidth,
                              ViewHeight - HeaderHeight - BandHeight);
    connect(m_linksPanel, &NavPanel::Hovered, this, &HomeView::RestoreLinks);

    const QString captions[LinkCount] = {QStringLiteral("ATTIVITA'"), QStringLiteral("PROGRAMMI"),
                                         QStringLiteral("WORLD WIDE WEB")};
    const QString explanations[LinkCount] = {
        QStringLiteral(
            "E'  possibile  iniziare a  lavorare  scegliendo una delle  attività di  Varnetica2000 dalla  "
            "gestione delle anagrafiche alla produzione di documenti."),
        QStringLiteral(
            "In alternativa, è possibile utilizzare un'attività scegliendo tra le molteplici previste dai "
            "menù di Varnetica2000."),
        QString()};
    // A caption takes 30 pixels and an explanation 70 more, so the three captions stand at 34, 134
    // and 234.
    int y = 34;
    for (int i = 0; i < LinkCount; ++i) {
        auto *link = new NavLabel(captions[i], m_linksPanel);
        link->setFont(SizedFont(font(), 13));
        link->setGeometry(430, y, 330, 26);
        connect(link, &NavLabel::Entered, this, [this, link] {
            // The other links are reset here because the pointer may pass from one link to the
            // next without touching the panel, whose own hover signal also resets them.
            RestoreLinks();
            link->SetLook(app::colours::Silver.darker(140), false, true);
        });
        connect(link, &NavLabel::Clicked, this, [this, i] { emit LinkClicked(i); });
        m_links[i] = link;
        y += 30;
        if (!explanations[i].isEmpty()) {
            auto *text = new QLabel(explanations[i], m_linksPanel);
            text->setWordWrap(true);
            text->setFont(SizedFont(font(), 9));
            text->setStyleSheet(QStringLiteral("color: #404040"));
            text->setGeometry(430, y, 330, 54);
            y += 70;
        }
    }
    // Gives the links their first colour, and has to follow the loop because it goes through the
    // whole link array.
    RestoreLinks();

    m_companyLogo = new QLabel(m_linksPanel);
    m_companyLogo->setScaledContents(true);
    m_companyLogo->hide();
}

void HomeView::SetBandColour(const QColor &colour)
{
    FillBackground(m_band, colour);
}

// Hides the panel, and with it the links, their explanations and the company logo, which are its
// children. The header and the band stay.
void HomeView::SetLinksVisible(bool visible)
{
    m_linksPanel->setVisible(visible);
}

void HomeView::RestoreLinks()
{
    for (NavLabel *link : m_links)
        link->SetLook(app::colours::Maroon);
}

// Keeps the logo 24 pixels from the left and 20 above the bottom of the links panel, in that
// panel's coordinates. In a panel 300 pixels high, a logo of 80 goes to 300 - 20 - 80 = 200. When
// there is too little room it stops at the top edge. It must be called again when the logo's size
// changes, since only a resize of the view calls it here.
void HomeView::PlaceCompanyLogo()
{
    const QSize size = m_companyLogo->size();
    const int bottom = height() - (HeaderHeight + BandHeight);
    m_companyLogo->move(24, std::max(0, bottom - 20 - size.height()));
}

void HomeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The links panel takes what the header and band leave. The lower bound of 0 covers a view
    // shorter than those two together.
    m_linksPanel->resize(width(), std::max(0, height() - HeaderHeight - BandHeight));
    PlaceCompanyLogo();
}

// --- ActivitiesView -----------------------------------------------------------------------------

ActivitiesView::ActivitiesView(QWidget *parent) : QWidget(parent)
{
    constexpr int panelWidth = 200;
    auto *controlPanel = new NavPanel(this);
    controlPanel->SetBackground(QColor(0xDD, 0xE6, 0xF4));
    controlPanel->setGeometry(0, 0, panelWidth, ViewHeight);
    connect(controlPanel, &NavPanel::Hovered, this, [this] {
        Restore();
        emit BackgroundHovered();
    });
    auto *controlTitle = new QLabel(QStringLiteral("Pannello di Controllo"), controlPanel);
    controlTitle->setFont(SizedFont(font(), 11, true));
    controlTitle->setStyleSheet(QStringLiteral("color: #0A246A"));
    controlTitle->setGeometry(16, 20, panelWidth - 24, 24);
    int y = 62;
    for (const Shortcut &entry : ControlPanel()) {
        auto *label = new NavLabel(entry.caption, controlPanel);
        label->setGeometry(24, y, panelWidth - 32, 20);
        const Command command = entry.command;
        connect(label, &NavLabel::Entered, this, [this, label] {
            // Only the control panel's labels are reset here, while hovering an activity goes
            // through Restore and resets both groups.
            for (NavLabel *other : m_controlLabels)
                other->SetLook(Qt::black);
            label->SetLook(app::colours::Navy, false, true);
        });
        connect(label, &NavLabel::Clicked, this, [this, command] { emit CommandChosen(command); });
        m_controlLabels.push_back(label);
        y += 26;
    }

    auto *area = new NavPanel(this);
    area->SetBackground(Qt::white);
    area->setGeometry(panelWidth, 0, ViewWidth - panelWidth, ViewHeight);
    connect(area, &NavPanel::Hovered, this, [this] {
        Restore();
        emit BackgroundHovered();
    });
    auto *title = new QLabel(QStringLiteral("Scegliere un'attività"), area);
    title->setFont(SizedFont(font(), 14, true));
    title->setStyleSheet(QStringLiteral("color: #0A246A"));
    title->setGeometry(30, 18, 400, 30);

    const std::vector<Shortcut> &activities = Activities();
    for (size_t i = 0; i < activities.size(); ++i) {
        // The grid fills downwards, five to a column. Index 7 gives column 1 and row 2, so x = 30
        // + 280 = 310 and top = 74 + 2 * 76 = 226. The area is 590 pixels wide and a second column
        // ends at 576, so an eleventh activity would start at 590, outside it.
        const int column = int(i) / 5;
        const int row = int(i) % 5;
        const int x = 30 + column * 280;
        const int top = 74 + row * 76;
        auto *icon = new NavLabel(QString(), area);
        icon->setPixmap(CommandIcon(activities[i].badge, 44));
        icon->setGeometry(x, top, 44, 44);
        icon->setFocusPolicy(Qt::NoFocus); // Tab stops once an entry, on its caption
        auto *label = new NavLabel(activities[i].caption, area);
        label->setGeometry(x + 56, top + 12, 210, 22);
        const Command command = activities[i].command;
        // Shared by the icon and the caption, so pointing at either one highlights the caption.
        auto hover = [this, label] {
            Restore();
            label->SetLook(app::colours::Navy, true, true);
        };
        connect(icon, &NavLabel::Entered, this, hover);
        connect(label, &NavLabel::Entered, this, hover);
        connect(icon, &NavLabel::Clicked, this, [this, command] { emit CommandChosen(command); });
        connect(label, &NavLabel::Clicked, this, [this, command] { emit CommandChosen(command); });
        m_activityIcons.push_back(icon);
        m_activityLabels.push_back(label);
    }
    Restore();
}

void ActivitiesView::SetAvailability(const Availability &available)
{
    // The label and icon vectors were filled by walking this same list, so index i means the same
    // activity in all three. The control panel below works in the same way, and both lists must
    // keep their order and length after construction.
    const std::vector<Shortcut> &activities = Activities();
    for (size_t i = 0; i < activities.size(); ++i) {
        m_activityLabels[i]->SetAvailable(available(activities[i].command));
        m_activityIcons[i]->SetAvailable(available(activities[i].command));
        m_activityIcons[i]->setEnabled(available(activities[i].command)); // a greyed icon
        m_activityIcons[i]->setFocusPolicy(Qt::NoFocus); // the caption is the entry's one stop
    }
    const std::vector<Shortcut> &control = ControlPanel();
    for (size_t i = 0; i < control.size(); ++i)
        m_controlLabels[i]->SetAvailable(available(control[i].command));
}

void ActivitiesView::Restore()
{
    for (NavLabel *label : m_activityLabels)
        label->SetLook(Qt::black, true);
    for (NavLabel *label : m_controlLabels)
        label->SetLook(Qt::black);
}

// --- ProgramPageView ----------------------------------------------------------------------------

struct ProgramPageView::Entry {
    // A copy whose children are cleared when the page is built; the nested entries live in sub
    // instead. The label and the rule belong to their Qt parent, while sub is owned here and stays
    // null for an entry that runs a command.
    MenuNode node;
    NavLabel *label = nullptr;
    QFrame *rule = nullptr;
    std::unique_ptr<Panel> sub;
    bool shown = true;
    int top = 0; // within its panel
};

// One level of the menu: the page itself at depth 0, or a pop-up frame below it. It owns its
// entries but not its widget, which belongs to Qt. Parent and owner are plain back pointers that
// remain valid because panels and entries are allocated separately and are not moved when a vector
// grows.
struct ProgramPageView::Panel {
    QWidget *widget = nullptr; // the page itself, or the sub-panel's frame
    Panel *parent = nullptr;
    Entry *owner = nullptr;
    std::vector<std::unique_ptr<Entry>> entries;
    int depth = 0;
    bool open = false;

    QColor HoverColour() const { return depth == 0 ? app::colours::Maroon : app::colours::Navy; }
};

ProgramPageView::ProgramPageView(const ProgramPage &page, QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt delivers move events only while a button is held, and mouseMoveEvent
    // could not report plain hovering.
    setMouseTracking(true);
    FillBackground(this, Qt::white);

    auto *header = new NavPanel(this);
    header->SetBackground(app::colours::InfoYellow);
    header->setGeometry(0, 0, ViewWidth - ProgramsView::BarWidth, 72);
    connect(header, &NavPanel::Hovered, this, &ProgramPageView::HeaderHovered);
    auto *title = new QLabel(page.headerTitle, header);
    title->setFont(SizedFont(font(), 13, true));
    title->setStyleSheet(QStringLiteral("color: #0A246A"));
    title->setGeometry(20, 6, 500, 24);
    auto *description = new QLabel(page.description, header);
    description->setWordWrap(true);
    description->setFont(SizedFont(font(), 8));
    description->setStyleSheet(QStringLiteral("color: #404040"));
    description->setGeometry(20, 30, 500, 40);
    auto *line = Line(this, Qt::Horizontal, QColor(0xD8, 0xD0, 0xA0));
    line->setGeometry(0, 72, ViewWidth - ProgramsView::BarWidth, 1);

    m_root = std::make_unique<Panel>();
    m_root->widget = this;
    // The root counts as open for the life of the page; ClosePanel never clears it.
    m_root->open = true;
    BuildPanel(*m_root, page.entries, 0);
    // Gives the page a usable first layout with default switches. It needs the finished tree, so
    // it comes after BuildPanel.
    Relayout(MenuSwitches{});
}

// Defined here, where Panel is a complete type, because destroying the unique_ptr to it requires
// that.
ProgramPageView::~ProgramPageView() = default;

// Creates the widgets for one level and calls itself for each entry that has children. It sets no
// positions; LayoutPanel does that once the switches are known.
void ProgramPageView::BuildPanel(Panel &panel, const std::vector<MenuNode> &nodes, int depth)
{
    panel.depth = depth;
    for (const MenuNode &node : nodes) {
        auto entry = std::make_unique<Entry>();
        entry->node = node;
        entry->node.children.clear();
        entry->label = new NavLabel(node.caption, panel.widget);
        // LayoutPanel measures captions at this same size of 9 points, in bold. Changing one
        // without the other would clip captions or leave them too much width.
        entry->label->setFont(SizedFont(font(), 9));
        entry->rule = Line(panel.widget, Qt::Horizontal, QColor(0xE0, 0xE0, 0xE0));
        // The lambdas keep these raw pointers. They outlive the move into the vector below,
        // because moving a unique_ptr leaves the object it points to where it is.
        Entry *raw = entry.get();
        Panel *panelPtr = &panel;
        connect(entry->label, &NavLabel::Entered, this,
                [this, panelPtr, raw] { HoverEntry(*panelPtr, *raw); });
        connect(entry->label, &NavLabel::Clicked, this,
                [this, panelPtr, raw] { ClickEntry(*panelPtr, *raw); });
        if (node.IsParent()) {
            entry->sub = std::make_unique<Panel>();
            // The frame is a child of the page and not of the parent panel's frame, so a nested
            // panel can extend beyond the one it opens from, and the frames share the page's
            // coordinates.
            auto *frame = new QFrame(this);
            frame->setFrameShape(QFrame::Box);
            frame->setStyleSheet(
                QStringLiteral("QFrame#subPanel { background: white; border: 1px solid #A0A8B8; }"));
            // The name limits the style to the frame itself. A bare QFrame selector would also
            // reach its children, the separator lines among them, and give them a border.
            frame->setObjectName(QStringLiteral("subPanel"));
            frame->hide();
            entry->sub->widget = frame;
            entry->sub->parent = &panel;
            entry->sub->owner = raw;
            BuildPanel(*entry->sub, node.children, depth + 1);
        }
        panel.entries.push_back(std::move(entry));
    }
}

// Applies new switches to the whole page. Open sub-panels are closed first, because their position
// was worked out from entry positions that are about to change.
void ProgramPageView::Relayout(const MenuSwitches &switches)
{
    m_switches = switches;
    CloseSubPanels();
    LayoutPanel(*m_root);
    RestoreEntries();
}

// Places the entries the switches allow one below another, leaving no gap for hidden ones, then
// sizes a sub-panel's frame to fit. Panels under a hidden entry are skipped, since without a
// visible label they cannot be opened.
void ProgramPageView::LayoutPanel(Panel &panel)
{
    const bool root = panel.depth == 0;
    const int left = root ? EntriesLeft : 10;
    int top = root ? FirstEntryTop : 8;
    QFontMetrics bold(SizedFont(font(), 9, true));
    int width = 0;
    // The width is taken from the bold captions, so an entry that turns bold under the pointer
    // still fits. Hidden entries are measured too, which keeps the column equally wide whatever
    // the switches say.
    for (const auto &entry : panel.entries)
        width = std::max(width, bold.horizontalAdvance(entry->node.caption) + 12);

    Entry *lastShown = nullptr;
    for (const auto &entry : panel.entries) {
        entry->shown = RuleAllows(entry->node.rule, m_switches);
        entry->label->setVisible(entry->shown);
        entry->rule->hide();
        if (!entry->shown) continue;
        entry->top = top;
        entry->label->setGeometry(left, top, width, EntrySpacing - 1);
        entry->rule->setGeometry(left, top + EntrySpacing - 1, width, 1);
        // The rule belongs to the entry above and appears only when another shown entry turns up.
        // With A shown, B hidden and C shown, A gets its rule and C, being last, gets none.
        if (lastShown != nullptr) lastShown->rule->show(); // a rule only where an entry follows
        lastShown = entry.get();
        top += EntrySpacing;
        if (entry->sub) LayoutPanel(*entry->sub);
    }
    // Leaves 10 pixels on both sides and 8 below the last entry, matching the 10 and 8 the entries
    // start from. The root is the page itself, whose size its owner sets.
    if (!root) panel.widget->resize(width + 20, top + 8);
}

void ProgramPageView::SetAvailability(const Availability &available)
{
    // A parent is available when one of its entries is.
    std::function<bool(Panel &)> apply = [&](Panel &panel) {
        bool any = false;
        for (const auto &entry : panel.entries) {
            // The recursive call stands on its own line, outside the || below, so later sub-panels
            // are still updated after one entry has proved available. An entry with children is
            // judged by them alone, whether shown or hidden, and its own command is not asked
            // about.
            const bool on = entry->sub ? apply(*entry->sub) : available(entry->node.command);
            entry->label->SetAvailable(on);
            any = any || on;
        }
        return any;
    };
    apply(*m_root);
}

// Resets the look of one panel's entries, except that an entry whose sub-panel is open keeps its
// highlight, leaving the path to that panel visible.
void ProgramPageView::PaintEntries(Panel &panel)
{
    for (const auto &entry : panel.entries) {
        const bool keep = entry->sub && entry->sub->open;
        entry->label->SetLook(keep ? panel.HoverColour() : QColor(Qt::black), keep);
    }
}

void ProgramPageView::RestoreEntries()
{
    PaintEntries(*m_root);
}

void ProgramPageView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    emit BackgroundHovered();
}

// Closes the nested panels first, then this one. At depth 0 it stops after the children, because
// hiding the root would hide the page. The entry that opened the panel is not repainted here; the
// caller has to do that on the parent panel.
void ProgramPageView::ClosePanel(Panel &panel)
{
    for (const auto &entry : panel.entries) {
        if (entry->sub) ClosePanel(*entry->sub);
    }
    if (panel.depth == 0) return;
    panel.open = false;
    panel.widget->hide();
    PaintEntries(panel);
}

void ProgramPageView::CloseSubPanels()
{
    ClosePanel(*m_root);
}

// Moving to an entry closes the sub-panels of its siblings but leaves its own open, and does not
// open one: that takes a click. The repaint comes after the closing, so the siblings lose their
// highlight.
void ProgramPageView::HoverEntry(Panel &panel, Entry &entry)
{
    for (const auto &other : panel.entries) {
        if (other.get() != &entry && other->sub && other->sub->open) ClosePanel(*other->sub);
    }
    PaintEntries(panel);
    entry.label->SetLook(panel.HoverColour(), true);
}

void ProgramPageView::ClickEntry(Panel &panel, Entry &entry)
{
    if (entry.sub) {
        OpenSubPanel(panel, entry);
        return;
    }
    emit CommandChosen(entry.node.command);
}

void ProgramPageView::OpenSubPanel(Panel &parent, Entry &entry)
{
    // The caller must have checked that the entry has a sub-panel.
    Panel &sub = *entry.sub;
    for (const auto &other : parent.entries) {
        if (other.get() != &entry && other->sub && other->sub->open) ClosePanel(*other->sub);
    }
    QWidget *frame = sub.widget;
    QPoint origin;
    if (parent.depth == 0) {
        // Entries inside the frame start 8 pixels down, so moving it up by 8 puts its first entry
        // level with the clicked one: an entry at 150 gives a frame at 142.
        origin = QPoint(entry.label->geometry().right() + 14, entry.top - 8);
    } else {
        const QRect parentFrame = parent.widget->geometry();
        // The entry's top is relative to its own frame, so the frame's position on the page is
        // added. The new panel overlaps its parent's right edge slightly and sits a little below
        // the entry.
        origin = QPoint(parentFrame.right() - 28, parentFrame.top() + entry.top + 12);
    }
    origin.setX(std::max(0, std::min(origin.x(), width() - frame->width() - 4)));
    // Keeps the frame 4 pixels clear of the bottom and below the header, whose line lies at 72. On
    // a page 486 high, a frame of 200 can start no lower than 282. If it is too tall for the
    // space, the upper limit wins and its first entries stay in sight.
    origin.setY(std::max(74, std::min(origin.y(), height() - frame->height() - 4)));
    frame->move(origin);
    frame->raise();
    frame->show();
    // Set before the parent is repainted, because PaintEntries decides from this flag which entry
    // keeps its highlight.
    sub.open = true;
    PaintEntries(sub);
    PaintEntries(parent);
    entry.label->SetLook(parent.HoverColour(), true);
}

// Follows the captions one level at a time. An empty path, an unknown caption or a path that
// continues below a command gives null. Entries hidden by the switches are found as well, and
// among equal captions in one panel the last is returned.
const ProgramPageView::Entry *ProgramPageView::Find(const QStringList &path) const
{
    const Panel *panel = m_root.get();
    const Entry *found = nullptr;
    for (const QString &caption : path) {
        if (panel == nullptr) return nullptr;
        found = nullptr;
        for (const auto &entry : panel->entries) {
            if (entry->node.caption == caption) found = entry.get();
        }
        if (found == nullptr) return nullptr;
        panel = found->sub.get();
    }
    return found;
}

QStringList ProgramPageView::VisibleEntries(const QStringList &path) const
{
    const Panel *panel = m_root.get();
    if (!path.isEmpty()) {
        const Entry *parent = Find(path);
        // A closed sub-panel shows nothing, so it gives the same empty list as a path that does
        // not exist.
        if (parent == nullptr || !parent->sub || !parent->sub->open) return {};
        panel = parent->sub.get();
    }
    QStringList captions;
    std::vector<std::pair<int, QString>> shown;
    for (const auto &entry : panel->entries) {
        if (entry->shown) shown.emplace_back(entry->top, entry->node.caption);
    }
    // Sorts by vertical position, so the result follows the order on screen.
    std::sort(shown.begin(), shown.end());
    for (const auto &[top, caption] : shown)
        captions << caption;
    return captions;
}

NavLabel *ProgramPageView::EntryLabel(const QStringList &path) const
{
    const Entry *entry = Find(path);
    return entry == nullptr ? nullptr : entry->label;
}

bool ProgramPageView::SubPanelOpen(const QStringList &path) const
{
    const Entry *entry = Find(path);
    return entry != nullptr && entry->sub && entry->sub->open;
}

// --- ProgramsView -------------------------------------------------------------------------------

ProgramsView::ProgramsView(QWidget *parent) : QWidget(parent)
{
    m_bar = new NavPanel(this);
    m_bar->setGeometry(0, 0, BarWidth, ViewHeight);
    connect(m_bar, &NavPanel::Hovered, this, &ProgramsView::RestoreTitles);

    m_heading = new QLabel(QStringLiteral("Programmi"), m_bar);
    m_heading->setFont(SizedFont(font(), 16, true));
    m_heading->setStyleSheet(QStringLiteral("color: white"));
    m_heading->setGeometry(18, 18, BarWidth - 30, 32);
    m_hint = new QLabel(QStringLiteral("Selezionare un voce per consultare il menù"), m_bar);
    m_hint->setWordWrap(true);
    m_hint->setFont(SizedFont(font(), 8));
    m_hint->setStyleSheet(QStringLiteral("color: #E0E0E0"));
    m_hint->setGeometry(18, 54, BarWidth - 30, 36);

    for (const ProgramPage &page : ProgramPages()) {
        auto *title = new NavLabel(page.title, m_bar);
        title->setFont(SizedFont(font(), 10, true));
        title->setContentsMargins(18, 6, 0, 0);
        title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int program = page.program;
        connect(title, &NavLabel::Entered, this, [this, program] { HoverTitle(program); });
        connect(title, &NavLabel::Clicked, this, [this, program] {
            m_current = program;
            ShowCurrent();
            emit CurrentChanged(program);
        });
        m_titles.push_back(title);
        m_rules.push_back(Line(m_bar, Qt::Horizontal, QColor(255, 255, 255, 90)));
        // Alt and the letter the menu bar gives the program shows its page, while this view is
        // shown (a hidden view's shortcuts do not fire).
        const QKeySequence alt = QKeySequence::mnemonic(MenuCaption(page.title));
        if (!alt.isEmpty()) {
            auto *shortcut = new QShortcut(alt, this);
            connect(shortcut, &QShortcut::activated, this, [this, title] {
                // The switches may have hidden this title while its shortcut still exists. Sending
                // the title's own Clicked then takes the same path as a mouse click.
                if (!title->isVisible()) return;
                title->setFocus(Qt::ShortcutFocusReason);
                emit title->Clicked();
            });
        }

        auto *pageView = new ProgramPageView(page, this);
        pageView->setGeometry(BarWidth, 0, ViewWidth - BarWidth, ViewHeight);
        pageView->hide();
        connect(pageView, &ProgramPageView::CommandChosen, this, &ProgramsView::CommandChosen);
        // Moving over the page's empty area resets the bar's titles and the page's top-level
        // entries, but leaves an open sub-panel open.
        connect(pageView, &ProgramPageView::BackgroundHovered, this, [this, pageView] {
            RestoreTitles();
            pageView->RestoreEntries();
            emit BackgroundHovered();
        });
        connect(pageView, &ProgramPageView::HeaderHovered, this, &ProgramsView::BackgroundHovered);
        m_pages.push_back(pageView);
    }
    // Comes after the loop because it repaints the titles, including the current one by index.
    SetColour(app::colours::Desktop);
}

ProgramsView::~ProgramsView() = default;

void ProgramsView::SetColour(const QColor &colour)
{
    m_colour = colour;
    m_bar->SetBackground(colour);
    PaintTitles();
}

// The switches are stored before anything else because RestoreTitles reads them. Relayout also
// closes any open sub-panel on each page.
void ProgramsView::SetSwitches(const MenuSwitches &switches)
{
    m_switches = switches;
    for (ProgramPageView *page : m_pages)
        page->Relayout(switches);
    RestoreTitles();
}

void ProgramsView::SetAvailability(const Availability &available)
{
    for (ProgramPageView *page : m_pages)
        page->SetAvailability(available);
}

void ProgramsView::PaintTitles()
{
    for (NavLabel *title : m_titles) {
        title->SetBackground(m_colour);
        title->SetLook(app::colours::Silver, true);
    }
    // Program numbers start at 1 and the vector at 0. There is no range check, so the current
    // program must always have a title.
    NavLabel *current = m_titles[m_current - 1];
    current->SetBackground(Qt::white);
    current->SetLook(m_colour, true);
}

void ProgramsView::RestoreTitles()
{
    // Gives each program an optional position; one without a position is hidden. As on the pages,
    // a rule is shown only once another visible title follows.
    const auto tops = TitleTops(m_switches);
    int lastShown = -1;
    for (int i = 0; i < ProgramCount; ++i) {
        m_rules[i]->hide();
        if (!tops[i]) {
            m_titles[i]->hide();
            continue;
        }
        m_titles[i]->setGeometry(0, *tops[i], BarWidth, TitleRowHeight - 1);
        m_rules[i]->setGeometry(0, *tops[i] + TitleRowHeight - 1, BarWidth, 1);
        m_titles[i]->show();
        if (lastShown >= 0) m_rules[lastShown]->show();
        lastShown = i;
    }
    PaintTitles();
}

void ProgramsView::HoverTitle(int program)
{
    RestoreTitles();
    // The current title is left alone because it already stands on white, where white text would
    // vanish.
    if (program != m_current) m_titles[program - 1]->SetLook(Qt::white, true);
}

// Shows the page of the current program and hides the others. It emits nothing, so code that
// changes the current program has to announce it separately, as the title's click handler does.
void ProgramsView::ShowCurrent()
{
    for (ProgramPageView *page : m_pages)
        page->hide();
    RestoreTitles();
    ProgramPageView *page = m_pages[m_current - 1];
    page->CloseSubPanels();
    // Needed after the closing, which does not repaint the top level: the entry whose panel was
    // open would otherwise keep its highlight.
    page->RestoreEntries();
    page->show();
}

QStringList ProgramsView::VisibleTitles() const
{
    QStringList titles;
    std::vector<std::pair<int, QString>> shown;
    for (NavLabel *title : m_titles) {
        // Tests the title's own hidden flag and not isVisible, so the answer is right even while
        // the whole view is not on screen.
        if (!title->isHidden()) shown.emplace_back(title->y(), title->text());
    }
    std::sort(shown.begin(), shown.end());
    for (const auto &[top, text] : shown)
        titles << text;
    return titles;
}

} // namespace shell
