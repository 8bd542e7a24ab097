// Rules of the shell that need no database: passwords, display formats, what the main window
// shows for given switches and flags, sizes and colours, the promotion reminder's query and the
// command tables.

#include "app/Appearance.h"
#include "app/Commands.h"
#include "app/DisplayFormats.h"
#include "shell/MenuRules.h"
#include "shell/MenuTree.h"
#include "shell/Password.h"
#include "shell/PromotionReminder.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace shell;
using namespace app;

// Hashing one password twice must give two different strings that both verify, so the check has to
// work with the salt kept inside the stored string; hashing the typed text afresh and comparing
// the results would fail.
TEST(PasswordTest, HashIsSaltedArgon2idAndVerifies)
{
    const QString first = HashPassword(QStringLiteral("Segreta è"));
    const QString second = HashPassword(QStringLiteral("Segreta è"));
    EXPECT_TRUE(first.startsWith(QLatin1String("$argon2id$")));
    EXPECT_NE(first, second); // a fresh salt each time
    EXPECT_FALSE(first.contains(QLatin1String("Segreta")));
    // The stored string holds the algorithm's parameters and the salt besides the hash, so raising
    // the salt or hash length makes it longer; at most 127 characters pass here.
    EXPECT_LT(first.size(), 128); // fits the PSWRD column
    EXPECT_EQ(CheckPassword(first, QStringLiteral("Segreta è")), PasswordCheck::Accepted);
    EXPECT_EQ(CheckPassword(second, QStringLiteral("Segreta è")), PasswordCheck::Accepted);
    // Only the case of the first letter differs. The null text on the next line is refused too,
    // because the stored value is a hash; against an empty stored value it would be accepted.
    EXPECT_EQ(CheckPassword(first, QStringLiteral("segreta è")), PasswordCheck::Refused);
    EXPECT_EQ(CheckPassword(first, QString()), PasswordCheck::Refused);
}

// The stored value decides how the typed text is judged: empty lets any text in, while clear text
// must match exactly, with case and trailing spaces counting. AcceptedRehash differs from Accepted
// so that the caller can tell a clear text match from a match that needs no new hash.
TEST(PasswordTest, ClearAndEmptyStoredValues)
{
    struct Case {
        const char *stored;
        const char *typed;
        PasswordCheck expected;
    };
    const Case cases[] = {
        {"", "", PasswordCheck::Accepted}, // an open profile accepts anything
        {"", "qualsiasi", PasswordCheck::Accepted},
        {"chiaro", "chiaro", PasswordCheck::AcceptedRehash}, // accepted once, then rehashed
        {"chiaro", "Chiaro", PasswordCheck::Refused},
        {"chiaro", "chiaro ", PasswordCheck::Refused},
        {"chiaro", "", PasswordCheck::Refused},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CheckPassword(QString::fromUtf8(c.stored), QString::fromUtf8(c.typed)), c.expected)
            << c.stored << " / " << c.typed;
    }
}

// Both counts are capped at nine, and a price count of zero or less takes the quantity's count. So
// 3 and 0 give three price decimals, while 0 and 4 leave the quantity with none and the price with
// four. With no decimals the point goes as well as the zeros.
TEST(DisplayFormatsTest, BuiltFromTheDecimalsSettings)
{
    // The display format groups thousands with commas and the two editing formats do not; the
    // price count changes editPrezzo alone.
    struct Case {
        int decimali, decimaliPrezzo;
        const char *display, *edit, *editPrezzo;
    };
    const Case cases[] = {
        {2, 2, "###,###,##0.00", "########0.00", "########0.00"},
        {0, 0, "###,###,##0", "########0", "########0"},
        {3, 0, "###,###,##0.000", "########0.000", "########0.000"}, // price falls back to quantity
        {0, 4, "###,###,##0", "########0", "########0.0000"},
        {2, -1, "###,###,##0.00", "########0.00", "########0.00"},
        {12, 15, "###,###,##0.000000000", "########0.000000000", "########0.000000000"}, // at most nine
    };
    for (const Case &c : cases) {
        const DisplayFormats formats = BuildDisplayFormats(c.decimali, c.decimaliPrezzo);
        EXPECT_EQ(formats.display, QLatin1String(c.display)) << c.decimali << "/" << c.decimaliPrezzo;
        EXPECT_EQ(formats.edit, QLatin1String(c.edit)) << c.decimali << "/" << c.decimaliPrezzo;
        EXPECT_EQ(formats.editPrezzo, QLatin1String(c.editPrezzo)) << c.decimali << "/" << c.decimaliPrezzo;
    }
}

// Every switchable entry of the main window, for one combination of switches and flags.
TEST(MenuRulesTest, VisibilityFollowsSwitchesAndFlags)
{
    using Switches = std::function<void(MenuSwitches &)>;
    // A case starts from default switches, and its function sets just what differs from them.
    struct Case {
        const char *name;
        Switches set;
        std::set<Rule> shown; // every other conditional rule is hidden
    };
    // A conditional rule missing from this set is tested by no case, so a new one must be added
    // here as well as to the cases that show it.
    const std::set<Rule> conditional = {Rule::Magazzino,
                                        Rule::Risorse,
                                        Rule::Assistenza,
                                        Rule::Commercio,
                                        Rule::Libri,
                                        Rule::GestioneAffiliati,
                                        Rule::InvioMovimenti,
                                        Rule::InvioAggiornamenti,
                                        Rule::InvioGiacenze,
                                        Rule::Tracciabilita,
                                        Rule::Database,
                                        Rule::Periferiche,
                                        Rule::VerificaFornitori,
                                        Rule::VerificaArticoli,
                                        Rule::Nielsen};
    // The sending rules depend on modemId: 1 shows InvioMovimenti, 0 shows InvioAggiornamenti, and
    // 2 shows neither, as does the default in the first case. InvioGiacenze needs both modemId 0
    // and inviaGiacenze, so the shop case sets inviaGiacenze without gaining that entry.
    const Case cases[] = {
        {"nothing set", [](MenuSwitches &) {}, {Rule::Magazzino}},
        {"stock restricted", [](MenuSwitches &s) { s.bloccoMag = true; }, {}},
        {"every module",
         [](MenuSwitches &s) {
             s.gestionePersonale = s.gestioneAssistenza = s.gestioneCommercio = s.gestioneLibri = true;
             s.gestioneAffiliati = s.tracciabilita = s.gestioneDatabase = s.gestionePeriferiche = true;
             s.nielsenActive = true;
         },
         {Rule::Magazzino, Rule::Risorse, Rule::Assistenza, Rule::Commercio, Rule::Libri,
          Rule::GestioneAffiliati, Rule::Tracciabilita, Rule::Database, Rule::Periferiche, Rule::Nielsen}},
        {"shop",
         [](MenuSwitches &s) {
             s.modemId = 1;
             s.inviaGiacenze = true;
         },
         {Rule::Magazzino, Rule::InvioMovimenti}},
        {"head office without stock",
         [](MenuSwitches &s) { s.modemId = 0; },
         {Rule::Magazzino, Rule::InvioAggiornamenti}},
        {"head office sending stock",
         [](MenuSwitches &s) {
             s.modemId = 0;
             s.inviaGiacenze = true;
         },
         {Rule::Magazzino, Rule::InvioAggiornamenti, Rule::InvioGiacenze}},
        {"neither shop nor head office",
         [](MenuSwitches &s) {
             s.modemId = 2;
             s.inviaGiacenze = true;
         },
         {Rule::Magazzino}},
        {"checks",
         [](MenuSwitches &s) { s.verificaFornitori = s.verificaArticoli = true; },
         {Rule::Magazzino, Rule::VerificaFornitori, Rule::VerificaArticoli}},
        {"article check with read-only articles",
         [](MenuSwitches &s) { s.verificaArticoli = s.bloccoAnagraficaArticoli = true; },
         {Rule::Magazzino}},
    };
    for (const Case &c : cases) {
        // Fresh switches for each case keep one case's settings from leaking into the next.
        MenuSwitches switches;
        c.set(switches);
        EXPECT_TRUE(RuleAllows(Rule::Always, switches)) << c.name;
        for (Rule rule : conditional) {
            // The comparison works both ways: a rule shown without being listed fails just as a
            // listed one that stays hidden.
            EXPECT_EQ(RuleAllows(rule, switches), c.shown.count(rule) == 1)
                << c.name << ", rule " << static_cast<int>(rule);
        }
    }
}

// A hidden title has no position and takes no room. The first visible one is at 107 and each
// further one 28 lower, so the sixth visible title lands at 107 + 5 * 28 = 247 although it is the
// tenth program.
TEST(MenuRulesTest, VisibleTitlesStackWithoutGaps)
{
    MenuSwitches switches;
    switches.bloccoMag = true;
    switches.gestioneAssistenza = true;
    const auto tops = TitleTops(switches);
    // Archivi, Documenti, Primanota, Scadenzario, then Assistenza Tecnica and Sistema.
    const std::optional<int> expected[ProgramCount] = {107,          135, std::nullopt, 163,          191,
                                                       std::nullopt, 219, std::nullopt, std::nullopt, 247};
    for (int i = 0; i < ProgramCount; ++i)
        EXPECT_EQ(tops[i], expected[i]) << "program " << i + 1;

    // These four switches, with bloccoMag left at its default, are enough to show every title, so
    // position follows index directly: the tenth is at 107 + 28 * 9 = 359.
    MenuSwitches all;
    all.gestionePersonale = all.gestioneAssistenza = all.gestioneCommercio = all.gestioneLibri = true;
    const auto full = TitleTops(all);
    for (int i = 0; i < ProgramCount; ++i)
        EXPECT_EQ(full[i], 107 + 28 * i);
}

// The box is 300 by 115 and the proportions are kept. A 900 by 600 logo first becomes 300 by 200
// to fit the width, then its height drops to 115 and its width to 300 * 115 / 200 = 172.5.
TEST(AppearanceTest, LogoFitsIntoItsBox)
{
    EXPECT_EQ(FittedLogoSize(QSize(600, 200)), QSize(300, 100));
    EXPECT_EQ(FittedLogoSize(QSize(200, 400)), QSize(58, 115)); // 57.5 goes to the even 58
    EXPECT_EQ(FittedLogoSize(QSize(900, 600)),
              QSize(172, 115)); // width first, then height; 172.5 goes to the even 172
    EXPECT_EQ(FittedLogoSize(QSize(300, 115)), QSize(300, 115));
    // A logo smaller than the box keeps its size: it is never enlarged.
    EXPECT_EQ(FittedLogoSize(QSize(40, 30)), QSize(40, 30));
}

// The origin is half the difference of the two sizes. The two odd widths tell the rounding apart:
// halves always up would turn 114.5 into 115, and halves always down would turn 113.5 into 113.
TEST(AppearanceTest, CentringRoundsHalvesToEven)
{
    EXPECT_EQ(CentredOrigin(1024, 796), 114);
    EXPECT_EQ(CentredOrigin(1023, 796), 114); // 113.5
    EXPECT_EQ(CentredOrigin(1025, 796), 114); // 114.5
    EXPECT_EQ(CentredOrigin(800, 796), 2);
}

TEST(AppearanceTest, ColourSettings)
{
    // The lowest byte is red and the third is blue: 255 is 0x0000FF, pure red, and 8388608 is
    // 0x800000, blue 128.
    EXPECT_EQ(ColourFromSetting(QStringLiteral("255")), QColor(255, 0, 0)); // the old numbers are BGR
    EXPECT_EQ(ColourFromSetting(QStringLiteral("8388608")), QColor(0, 0, 128));
    EXPECT_EQ(ColourFromSetting(QStringLiteral(" 32768 ")), QColor(0, 128, 0));
    // As 32 bits this number is 0xFF000002: the high byte marks a system colour and the low byte
    // is its index. The next line has index 1.
    EXPECT_EQ(ColourFromSetting(QStringLiteral("-16777214")), colours::ActiveCaption); // system colour 2
    EXPECT_EQ(ColourFromSetting(QStringLiteral("-16777215")), colours::Desktop);       // the desktop
    // An empty setting, like one that is not a number, falls back to the desktop colour.
    EXPECT_EQ(ColourFromSetting(QString()), colours::Desktop);
    EXPECT_EQ(ColourFromSetting(QStringLiteral("azzurro")), colours::Desktop);
}

// The query is a list of lines, and Monday adds a third to the usual two. For Monday 6 May it also
// finds promotions that began the day before or ended two days before.
TEST(PromotionReminderTest, MondayAlsoLooksAtTheWeekend)
{
    const QStringList weekday = ReminderSql(QDate(2024, 5, 8)); // a Wednesday
    EXPECT_EQ(weekday, (QStringList{QStringLiteral("select * from calendari"),
                                    QStringLiteral("where inizio=:Giorno or fine=:GiornoPrima")}));
    const QStringList monday = ReminderSql(QDate(2024, 5, 6));
    ASSERT_EQ(monday.size(), 3);
    EXPECT_EQ(monday.at(2), QStringLiteral("or inizio=:GiornoPrima or fine=:DueGiorniPrima"));

    // The promotion carries one date, and the question depends on whether it is today: asked on 7
    // May it announces the start, asked on 8 May the end.
    PromotionToRemind promotion{4, QStringLiteral("Primavera"), QDate(2024, 5, 7)};
    EXPECT_EQ(ReminderQuestion(QDate(2024, 5, 8), promotion),
              QStringLiteral("Terminata promozione Primavera. Effettuo la manutenzione ora?"));
    EXPECT_EQ(ReminderQuestion(QDate(2024, 5, 7), promotion),
              QStringLiteral("Inizio promozione Primavera. Effettuo la manutenzione ora?"));
}

// The command table is indexed by the command; every entry of the menus and pages names a command
// the table knows, and the shell's own commands are always available.
TEST(CommandsTest, TablesAgree)
{
    // InfoOf looks a command up by its number, so the table's rows must keep the order of the
    // enum; a row inserted or moved out of step fails from that position on.
    for (int i = 0; i < static_cast<int>(Command::Count); ++i)
        EXPECT_EQ(static_cast<int>(InfoOf(static_cast<Command>(i)).command), i);

    std::set<Command> inMenus, onPages;
    // The collector calls itself for submenus, so it needs a named std::function that it can
    // capture by reference.
    std::function<void(const std::vector<MenuNode> &, std::set<Command> &)> collect =
        [&](const std::vector<MenuNode> &nodes, std::set<Command> &into) {
            for (const MenuNode &node : nodes) {
                // A parent adds its children but not its own command, and separators are skipped.
                if (node.IsParent())
                    collect(node.children, into);
                else if (!node.separator)
                    into.insert(node.command);
            }
        };
    collect(MenuBarTree(), inMenus);
    for (const ProgramPage &page : ProgramPages())
        collect(page.entries, onPages);
    // An entry left without a command would show up here as None.
    EXPECT_EQ(inMenus.count(Command::None), 0u);
    EXPECT_EQ(onPages.count(Command::None), 0u);
    // Every command has a menu item but the ones reached from elsewhere only.
    for (int i = 1; i < static_cast<int>(Command::Count); ++i) {
        const Command command = static_cast<Command>(i);
        // A new command without a menu item must be added to these exceptions, or the check below
        // fails.
        if (command == Command::RileggiDatabase || command == Command::EtichettePromozione ||
            command == Command::EsportazioneRegistroVendite)
            continue;
        EXPECT_EQ(inMenus.count(command), 1u) << InfoOf(command).handler;
    }

    // The registry is shared by the whole process, so Clienti must not be registered before this
    // point, and is unregistered at the end to leave the registry as it was found.
    CommandRegistry &registry = CommandRegistry::Instance();
    EXPECT_TRUE(registry.Available(Command::Connessione));
    EXPECT_TRUE(registry.Available(Command::Esci));
    EXPECT_FALSE(registry.Available(Command::Clienti));
    registry.Register(Command::Clienti, FormCommand{});
    EXPECT_TRUE(registry.Available(Command::Clienti));
    registry.Unregister(Command::Clienti);
    EXPECT_FALSE(registry.Available(Command::Clienti));
}

// The signs on the command icons are drawn from the installed fonts: one they lack shows a box.
TEST(CommandIconTest, EverySignIsInTheFont)
{
    // The signs are looked up in the bold face of the application's default font. Badges are split
    // into whole code points, so a sign that takes two UTF-16 units is checked as one; an empty
    // badge checks nothing.
    QFont font;
    font.setBold(true);
    const QFontMetrics metrics(font);
    for (const std::vector<shell::Shortcut> *list :
         {&shell::Activities(), &shell::ControlPanel(), &shell::ToolbarButtons()})
        for (const shell::Shortcut &shortcut : *list)
            for (const char32_t sign : shortcut.badge.toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(sign)) << shortcut.caption.toStdString();
}

} // namespace
