// The report commands on the main window, as a user sees them: disabled in the menus and on
// the pages until the report forms of all their codes exist, alive then; and run from the
// window with its date.

#include "StartupFixture.h"
#include "support/Registrations.h"

#include "app/Commands.h"
#include "app/ReportRegistry.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"
#include "shell/Forms.h"
#include "shell/Main.h"
#include "shell/MainViews.h"
#include "shell/MenuTree.h"
#include "shell/NavLabel.h"
#include "shell/ReportLaunch.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>

namespace {

using app::Command;
using test::StartupTest;

struct Place {
    int page; // 0: the menu bar
    QStringList path;
};

// Every menu item and page entry of a command.
std::vector<Place> PlacesOf(Command command)
{
    std::vector<Place> places;
    std::function<void(int, const std::vector<shell::MenuNode> &, QStringList)> walk =
        [&](int page, const std::vector<shell::MenuNode> &nodes, const QStringList &above) {
            for (const shell::MenuNode &node : nodes) {
                if (node.separator) continue;
                const QStringList path = above + QStringList{node.caption};
                if (node.IsParent())
                    walk(page, node.children, path);
                else if (node.command == command)
                    places.push_back({page, path});
            }
        };
    walk(0, shell::MenuBarTree(), {});
    for (const shell::ProgramPage &page : shell::ProgramPages())
        walk(page.program, page.entries, {});
    return places;
}

bool Enabled(const Place &place)
{
    if (place.page == 0) {
        QAction *action = Main->MenuAction(place.path);
        if (action == nullptr) throw std::runtime_error("voce di menu mancante");
        return action->isEnabled();
    }
    return Main->Programs()->Page(place.page)->EntryLabel(place.path)->Available();
}

app::ReportJob NoReport(const app::ReportContext &)
{
    return {};
}

TEST_F(StartupTest, ReportCommandsComeAliveWithTheirReportForms)
{
    const test::ScopedRegistrations registrations; // the commands and the test's reports go with the test
    shell::RegisterForms();
    PrepareCompany(
        {QStringLiteral("INSERT INTO PUNTATORI (PROTOCOLLO, GESTIONELIBRI) VALUES (0, 'S')"),
         QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, MENUSX) VALUES ('Cassa', 'N', 'S')")});
    PrepareWorkstation(QStringLiteral("Cassa"));
    ASSERT_EQ(Start(), shell::ExitOk);
    ASSERT_FALSE(Main->MenuBarRemoved());
    Main->show();

    // A new user: no report form exists, so every report command is disabled wherever it is.
    for (const shell::ReportCommand &command : shell::ReportCommands()) {
        const std::vector<Place> places = PlacesOf(command.command);
        EXPECT_GE(places.size(), 2u) << command.handler;
        for (const Place &place : places)
            EXPECT_FALSE(Enabled(place)) << command.handler << " " << place.path.join(" > ").toStdString();
    }
    EXPECT_FALSE(Main->MenuAction({QStringLiteral("&Scadenzario"), QStringLiteral("&Stampe")})->isEnabled());

    // Half of a two-report command is not enough; both bring it alive everywhere.
    const std::vector<Place> chiusure = PlacesOf(Command::StatisticheChiusure);
    app::RegisterReport(126, NoReport);
    Main->CreaButtonMenu();
    for (const Place &place : chiusure)
        EXPECT_FALSE(Enabled(place)) << place.path.join(" > ").toStdString();
    app::RegisterReport(127, NoReport);
    Main->CreaButtonMenu();
    for (const Place &place : chiusure)
        EXPECT_TRUE(Enabled(place)) << place.path.join(" > ").toStdString();
    EXPECT_TRUE(Main->MenuAction({QStringLiteral("&Primanota"), QStringLiteral("&Stampe")})->isEnabled());
    EXPECT_FALSE(Enabled(PlacesOf(Command::StatisticheOperatori).front()));

    // From the window: both reports, the window minimised meanwhile and restored after.
    const Qt::WindowStates before = Main->windowState();
    {
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([](TFImposta &d) {
            EXPECT_EQ(d.parentWidget(), Main);
            d.CheckBox3->setChecked(true);
            d.Button1->click();
        });
        QList<int> codes;
        for (int i = 0; i < 2; ++i) {
            driver.Expect<TQRDialog>([&codes](TQRDialog &manager) {
                EXPECT_TRUE(Main->windowState() & Qt::WindowMinimized);
                codes << manager.CodiceReport;
                // Printed: a print left undone would end the command before the second report.
                manager.BitBtn1->click();
            });
        }
        Main->Execute(Command::StatisticheChiusure);
        EXPECT_EQ(codes, (QList<int>{126, 127}));
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_EQ(Main->windowState(), before);

    // The dialog proposes the year before the window's today.
    Main->Oggi = [] { return QDate(2009, 6, 1); };
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &d) {
        EXPECT_EQ(d.SpinEdit1->value(), 2008);
        d.Button2->click();
    });
    Main->Execute(Command::RegistroClientiFornitori);
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFImposta")});
    EXPECT_EQ(Main->windowState(), before);
}

} // namespace
