/*
 * Prepares databases on disk, runs the whole program against them and walks its windows. The
 * preparing helpers open connections of their own and come before a start, while AddCompanyRow
 * works through the live Dati and needs a running program. Start runs the program with a modal
 * driver whose handlers are already queued, and TearDown audits the data before closing it. In a
 * sweep, ForEveryCommandWindow passes each opener to OpenAndScan, which gives the windows to the
 * caller's scan; openers that drive their own modal windows reach the same scan through ScanWindow
 * and the shared currentScan.
 */
#include "StartupFixture.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "shell/Main.h"
#include "shell/Present.h"
#include "support/AziendaInUso.h"
#include "support/Integrita.h"
#include "support/TestDatabases.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <iostream>

namespace test {

namespace {

// Each QPointer turns null when its widget is destroyed, so the list can be walked while windows
// are being closed and deleted.
QList<QPointer<QWidget>> Guarded(const QWidgetList &windows)
{
    return {windows.cbegin(), windows.cend()};
}

} // namespace

namespace {

// Opens what `open` opens, hands each new window to `scan` while it is shown (a modal one through
// the modal driver, up to four in a row) and closes it; false when opening threw (in `errors`).
void OpenAndScan(const QString &name, const std::function<void()> &open,
                 const std::function<void(QWidget &window)> &scan, QStringList &errors)
{
    ui::DialogScript script;
    script.CancelInput();
    ui::ModalDriver driver;
    // The handlers are queued before opening because a modal form blocks inside open() until it is
    // closed. Those left over are not an error here: unlike Start, this function doesn't check
    // Pending().
    for (int k = 0; k < 4; ++k)
        driver.Then([&](QDialog &form) {
            // Scanned before the reject, which hides the form.
            scan(form);
            form.reject();
        });
    // Guarded: a scan that leaves a window may close others with it, and a window that
    // deletes itself on closing is gone once the scan has run its events.
    const QList<QPointer<QWidget>> before = Guarded(QApplication::topLevelWidgets());
    // An exception is recorded and the sweep goes on; windows already shown by then are still
    // scanned and closed below.
    try {
        open();
    } catch (const std::exception &error) {
        errors << name + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    for (const QPointer<QWidget> &window : Guarded(QApplication::topLevelWidgets())) {
        // The null test comes first because closing an earlier window may have deleted this one.
        // The visibility test skips modal forms that were rejected above but still exist, which
        // would otherwise be scanned twice.
        if (window.isNull() || before.contains(window) || !window->isVisible()) continue;
        scan(*window);
        if (!window.isNull()) window->close();
    }
    QApplication::processEvents();
}

} // namespace

namespace {
// Points at the caller's scan without owning it, so it must be null again before
// ForEveryCommandWindow returns.
const std::function<void(QWidget &window)> *currentScan = nullptr;
} // namespace

void ScanWindow(QWidget &window)
{
    // Outside a sweep this does nothing, so an opener can also be run alone.
    if (currentScan != nullptr) (*currentScan)(window);
}

int ForEveryCommandWindow(const std::function<void(QWidget &window)> &scan, QStringList &errors)
{
    currentScan = &scan;
    // Runs on every way out, an exception from a scan included, so that no dangling pointer is
    // left behind.
    const auto done = qScopeGuard([] { currentScan = nullptr; });
    int opened = 0;
    // Value 0 is skipped and Count is the end mark: with a Count of 5, commands 1 to 4 are tried.
    for (int i = 1; i < static_cast<int>(app::Command::Count); ++i) {
        const auto command = static_cast<app::Command>(i);
        if (app::InfoOf(command).mode == app::OpenMode::Action ||
            app::CommandRegistry::Instance().Find(command) == nullptr)
            continue;
        // Counted before the attempt, so an opener that throws or shows nothing is in the total
        // too.
        ++opened;
        OpenAndScan(
            QString::fromLatin1(app::InfoOf(command).formClass), [command] { Main->Execute(command); }, scan,
            errors);
    }
    // Windows that a button of another window opens rather than a command.
    for (const OtherWindow &other : OtherWindows()) {
        ++opened;
        OpenAndScan(QString::fromUtf8(other.name), other.open, scan, errors);
    }
    return opened;
}

void SaveScreenshot(QWidget &widget, const QString &name)
{
    // Lets pending layout and paint work finish before the widget is grabbed.
    QCoreApplication::processEvents();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // The image format follows the suffix of `name`, so it needs one such as ".png". A failed save
    // fails the test without stopping it.
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    std::cout << "screenshot: " << path.toStdString() << std::endl;
}

void AddCompanyToList(const QString &name, const QString &aliasPrefix, bool opensAtStart)
{
    db::Alias alias;
    alias.name = QStringLiteral("Elenco");
    alias.engine = db::Engine::SQLite;
    alias.database = QStringLiteral("Database.DB");
    db::Database list(alias.name);
    list.SetAlias(alias);
    db::EnsureDatabase(list, CompanyListSchemaScripts());
    // With the prefix "Beta" the row names "BetaVarnetica" and "BetaSystem", while Supporto and
    // Local are the same for every company added here. opensAtStart fills both Attivo and
    // Predefinito.
    list.ExecSQL(QStringLiteral("INSERT INTO \"Database\" (\"Database\", Varnetica, System, Supporto, Local, "
                                "Attivo, Predefinito) VALUES (?, ?, ?, 'Supporto', 'Local', ?, ?)"),
                 {name, QString(aliasPrefix + QStringLiteral("Varnetica")),
                  QString(aliasPrefix + QStringLiteral("System")), opensAtStart, opensAtStart});
}

void ExpectWelcome(ui::ModalDriver &driver, const std::function<void(TPresent &)> &after)
{
    // `after` is captured by value because the handler runs later, once this function has
    // returned.
    driver.Expect<TPresent>([after](TPresent &present) {
        // Called directly rather than waiting for the timer, so `after` finds the tick's work
        // already done.
        present.Timer1Timer();
        if (after) after(present);
    });
}

void StartupTest::TearDown()
{
    // Whatever a sweep did on the company in use, no row is left naming a row that is not there.
    if (m_inUso && Dati != nullptr && Dati->Database2 != nullptr && Dati->Database2->Connected())
        ControllaIntegrita(*Dati->Database2, m_regoleNote);
    Stop();
}

void StartupTest::Stop()
{
    m_program.Close();
}

void StartupTest::PrepareCompany(const QStringList &statements, const QList<QVariantList> &params)
{
    Company company = MakeCompany(CompanySchemaScripts());
    // Parameters pair with statements by position and may be fewer: with three statements and one
    // list, the last two run without parameters.
    for (int i = 0; i < statements.size(); ++i)
        company.varnetica->ExecSQL(statements.at(i), i < params.size() ? params.at(i) : QVariantList());
}

void StartupTest::PrepareCompanyInUse()
{
    CreaAziendaInUso(db::DataFolder());
    m_inUso = true;
}

void StartupTest::ExecOnCompany(const QString &sql, const QVariantList &params)
{
    db::Database database(QStringLiteral("Varnetica"));
    database.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    database.Open();
    database.ExecSQL(sql, params);
}

void StartupTest::ExecOnWorkstation(const QString &sql)
{
    db::Database local(QStringLiteral("Local"));
    local.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
    local.Open();
    local.ExecSQL(sql);
}

void StartupTest::PrepareWorkstation(const QString &lastProfile)
{
    db::Database local(QStringLiteral("Local"));
    local.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
    db::EnsureDatabase(local, LocalSchemaScripts());
    // Emptied first so that a repeated call replaces the profile instead of adding a second row.
    local.ExecSQL(QStringLiteral("DELETE FROM Preferiti"));
    local.ExecSQL(QStringLiteral("INSERT INTO Preferiti (Nome) VALUES (?)"), {lastProfile});
}

void StartupTest::PrepareOtherCompany(const QString &name, const QStringList &statements)
{
    const QDir folder(QDir(db::DataFolder()).filePath(QStringLiteral("db")));
    // Needs the default company's file to exist and `name` to be new, since QFile::copy doesn't
    // overwrite. On failure only this function returns, with the aliases untouched; the calling
    // test goes on.
    ASSERT_TRUE(
        QFile::copy(folder.filePath(QStringLiteral("Varnetica.fdb")), folder.filePath(name + ".fdb")));
    db::AliasRegistry registry = db::AliasRegistry::Load();
    for (const QString &connection : {QStringLiteral("Varnetica"), QStringLiteral("System")}) {
        // Starting from the default company's alias keeps its other settings. For "Beta", both
        // BetaVarnetica and BetaSystem lead to db/Beta.fdb.
        db::Alias alias = registry.Find(connection);
        alias.name = name + connection;
        alias.database = QStringLiteral("db/") + name + QStringLiteral(".fdb");
        registry.Set(alias);
    }
    registry.Save();
    db::Database other(name + QStringLiteral("Varnetica"));
    other.SetAlias(registry.Find(name + QStringLiteral("Varnetica")));
    other.Open();
    for (const QString &statement : statements)
        other.ExecSQL(statement);
}

void StartupTest::AddCompanyRow(const QString &name)
{
    db::Table &list = *Dati->Database;
    list.Append();
    list.FieldByName(QStringLiteral("Database")).SetAsString(name);
    list.FieldByName(QStringLiteral("Varnetica")).SetAsString(name + QStringLiteral("Varnetica"));
    list.FieldByName(QStringLiteral("System")).SetAsString(name + QStringLiteral("System"));
    list.FieldByName(QStringLiteral("Supporto")).SetAsString(QStringLiteral("Supporto"));
    list.FieldByName(QStringLiteral("Local")).SetAsString(QStringLiteral("Local"));
    list.FieldByName(QStringLiteral("Attivo")).SetAsBoolean(false);
    list.FieldByName(QStringLiteral("Predefinito")).SetAsBoolean(false);
    list.Post();
    // Appending moved the cursor to the new row; this returns it to the active company. The new
    // row can't match, its Attivo being false.
    ASSERT_TRUE(list.Locate(QStringLiteral("Attivo"), true));
}

int StartupTest::Start(ui::ModalDriver &driver)
{
    const int status = shell::StartProgram(m_program);
    // A handler still queued means that an expected form never appeared. Both checks are
    // non-fatal, so the status is returned either way.
    EXPECT_EQ(driver.Pending(), 0) << "modal forms expected but not shown";
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    return status;
}

int StartupTest::Start()
{
    ui::ModalDriver driver;
    ExpectWelcome(driver);
    return Start(driver);
}

// Brings the page that holds the widget to the front, as a click on its tab does.
bool ShowPage(QWidget &widget)
{
    QWidget *child = &widget;
    // `child` stays one step below `parent`, so at each container it is the page to select. Nested
    // tabs are all switched, up to the window's edge.
    for (QWidget *parent = widget.parentWidget(); parent != nullptr && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
            // A page's direct parent is normally the tab widget's inner stack, for which indexOf
            // gives -1; the branch below handles that case.
            if (tabs->indexOf(child) >= 0) tabs->setCurrentWidget(child);
        } else if (auto *stack = qobject_cast<QStackedWidget *>(parent)) {
            // Switching through the owning tab widget keeps its tab bar in step with the stack.
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
    }
    QApplication::processEvents();
    return widget.isVisible();
}

bool OwnField(const QLineEdit &edit)
{
    // The whole parent chain is checked because a cell editor sits in the grid's viewport, not
    // directly in the grid.
    for (const QWidget *w = edit.parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
            qobject_cast<const QAbstractItemView *>(w))
            return false;
    return true;
}

} // namespace test
