#pragma once

#include "shell/Startup.h"
#include "support/DataFolder.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace ui {
class ModalDriver;
}
class TPresent;
class QWidget;
class QLineEdit;

namespace test {

// A data folder in which the whole program starts as it does for the user: the data module, the
// main window, the welcome window's connection work, the login and the opening of the data.
class StartupTest : public DataFolderTest {
protected:
    void TearDown() override;

public: // the helpers are also used by the lambdas of table-driven cases
    // Integrity rules a sweep is known to break, not yet mended: reported by the audit, not failed.
    QStringList m_regoleNote;
    // Puts the default company (db/Varnetica.fdb, schema applied) in the data folder, as a
    // previous start would have, and runs the statements on it.
    void PrepareCompany(const QStringList &statements = {}, const QList<QVariantList> &params = {});
    // Puts the company in use (support/AziendaInUso.h) in the data folder as the default company.
    void PrepareCompanyInUse();
    // Runs one statement on the company database while the program is not running.
    void ExecOnCompany(const QString &sql, const QVariantList &params = {});
    // Runs one statement on the workstation's store while the program is not running.
    void ExecOnWorkstation(const QString &sql);
    // Gives the workstation profile (Preferiti.DB) one row with the given last profile name.
    void PrepareWorkstation(const QString &lastProfile);
    // A second company, db/<name>.fdb: a copy of the prepared default company reached through
    // the aliases "<name>Varnetica" and "<name>System", with the statements run on it.
    void PrepareOtherCompany(const QString &name, const QStringList &statements = {});
    // While the program runs: the other company's row in the company list (neither in use nor
    // default). The list stays on the company in use.
    void AddCompanyRow(const QString &name);

    // Starts the program with the modal forms handled by the driver: queue ExpectWelcome first,
    // then the forms the start shows inside the welcome window's work (the password dialog).
    int Start(ui::ModalDriver &driver);
    int Start(); // a start that shows no modal form besides the welcome window

    // Ends the program run (main window, then data module).
    void Stop();

    shell::Program m_program;
    // The company in use was prepared: the test ends with its integrity audit.
    bool m_inUso = false;
};

// Adds a company to the workstation's company list (made when missing) while the program is not
// running: its name, the aliases "<prefix>Varnetica" and "<prefix>System" (no prefix: the default
// company's), and whether the program opens it at start.
void AddCompanyToList(const QString &name, const QString &aliasPrefix, bool opensAtStart);

// Saves a picture of the widget, rendered offscreen, in the "screenshots" folder beside the test
// program for a reviewer, and prints its path.
void SaveScreenshot(QWidget &widget, const QString &name);

// A window a button or a pop-up of another window opens, with what opens it as that button does.
struct OtherWindow {
    const char *name; // the form class it opens, then what tells two openers of it apart
    std::function<void()> open;
    // It opens its window only where the company holds the record the window is for (the
    // company in use): on a new company it opens nothing.
    bool conDati = false;
};
// The windows of the sweeps that no command opens (StartupOthers.cpp).
const QList<OtherWindow> &OtherWindows();

// Opens, one by one, every window the registered commands open, then the other windows (a modal
// one through the modal driver, up to four in a row), hands each to `scan` while it is shown, and
// closes it. Returns how many commands and other windows opened something and, in `errors`, each
// whose opening threw, as "form class: message". The sweeps over every window (Alt letters, focus chain,
// number fields, close boxes, typing) share it; run it after shell::RegisterSubsystems() and a Start().
int ForEveryCommandWindow(const std::function<void(QWidget &window)> &scan, QStringList &errors);

// While ForEveryCommandWindow runs: hands the window to its sweep's scan, for an opener whose
// window opens inside a modal one (which the opener drives itself).
void ScanWindow(QWidget &window);

// Brings the page that holds the widget to the front, as a click on its tab does; whether the
// widget is shown then.
bool ShowPage(QWidget &widget);

// Queues the welcome window, whose first tick is run at once.
void ExpectWelcome(ui::ModalDriver &driver, const std::function<void(TPresent &)> &after = {});

// A line edit of its own: not the inner edit of a spin box, a drop-down or a grid's cell.
bool OwnField(const QLineEdit &edit);

} // namespace test
