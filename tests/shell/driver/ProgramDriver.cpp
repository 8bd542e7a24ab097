// Loaded into the real program (LD_PRELOAD) by the tests that start it as a child process. It
// brings the program to the state named by V2K_DRIVE through its widgets, as a user would, and
// then prints "V2K-READY" on standard output:
//   idle      the main window is shown;
//   settled   the main window is shown and the window manager had a second to place it;
//   insert    "Codici Imballo" is open with a new record typed but not confirmed;
//   question  as insert, then another new record was asked for and the question about the
//             changes is open;
//   print     "Codici Imballo" is open and its "Stampa" brought up the print manager;
//   configure "Configurazione Sistema" was opened from the home view with the mouse and closed
//             with "&Applica".
//   pdf       each menu path of V2K_MENU (";" between paths, "/" between levels, the captions as
//             shown) was chosen from the menu bar, its parameters confirmed with "&Conferma", the
//             print manager set to a PDF file and confirmed with "&OK", the file named in the
//             save dialog as V2K_PDF_DIR/<n>.pdf (n from 1) and written.
// A step that has not succeeded for 20 seconds prints where the driver stands ("V2K-WAITING", the
// step and the time, the modal window and the texts it shows, the window with the focus, every
// window shown), again every 20 seconds, so that a test that gives up tells what the program
// waited on.
// With the ready line it prints one line per window shown:
// "window <class> minimised=<0|1> inside=<0|1> frame=<x>,<y> <w>x<h>", inside when its frame lies within the
// screen's available area. With V2K_SHOTS set to a folder, each step that shows a window saves a picture of
// the screen there.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

QWidget *VisibleWindow(const char *className)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits(className)) return window;
    return nullptr;
}

bool Inside(const QWidget *window)
{
    const QScreen *screen = window->screen();
    return screen != nullptr && screen->availableGeometry().contains(window->frameGeometry());
}

void Ready()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            std::printf("window %s minimised=%d inside=%d frame=%d,%d %dx%d\n",
                        window->metaObject()->className(), window->isMinimized() ? 1 : 0,
                        Inside(window) ? 1 : 0, window->frameGeometry().x(), window->frameGeometry().y(),
                        window->frameGeometry().width(), window->frameGeometry().height());
    std::printf("V2K-READY\n");
    std::fflush(stdout);
}

bool OpenPackagingCodes()
{
    QWidget *main = VisibleWindow("TMain");
    if (main == nullptr) return false;
    for (QLabel *label : main->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Codici Imballo") &&
            label->metaObject()->indexOfSignal("Clicked()") >= 0)
            return QMetaObject::invokeMethod(label, "Clicked", Qt::QueuedConnection);
    return false;
}

bool TypeNewRecord()
{
    QWidget *form = VisibleWindow("masterdata::TFCodeTable");
    if (form == nullptr) return false;
    for (QAction *action : form->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Nuovo")) action->trigger();
    const QList<QLineEdit *> edits = form->findChildren<QLineEdit *>();
    if (edits.size() < 2) return false;
    QTest::keyClicks(edits.at(0), QStringLiteral("ZZ"));
    QTest::keyClicks(edits.at(1), QStringLiteral("Cassa in sospeso"));
    return true;
}

// Another new record while one is being typed: the editor asks whether to keep the changes.
bool AskAboutTheChanges()
{
    QWidget *form = VisibleWindow("masterdata::TFCodeTable");
    if (form == nullptr) return false;
    for (QAction *action : form->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Nuovo")) {
            QTimer::singleShot(0, action, &QAction::trigger); // its question runs a loop of its own
            return true;
        }
    return false;
}

bool PressPrint()
{
    QWidget *form = VisibleWindow("masterdata::TFCodeTable");
    if (form == nullptr) return false;
    for (QToolButton *button : form->findChildren<QToolButton *>())
        if (button->toolTip() == QStringLiteral("Stampa")) {
            QTimer::singleShot(0, button, &QToolButton::click); // the print manager is modal
            return true;
        }
    return false;
}

bool ShowsPrintManager()
{
    return VisibleWindow("TQRDialog") != nullptr;
}

// Gives the window manager a second to act on what was shown.
bool Settled()
{
    static int ticks = 0;
    if (++ticks < 10) return false;
    ticks = 0;
    return true;
}

bool ShowsMainWindow()
{
    return VisibleWindow("TMain") != nullptr;
}

bool AsksAQuestion()
{
    return QApplication::activeModalWidget() != nullptr;
}

void SaveScreen(const char *name)
{
    const QString folder = qEnvironmentVariable("V2K_SHOTS");
    if (folder.isEmpty() || QGuiApplication::primaryScreen() == nullptr) return;
    QGuiApplication::primaryScreen()
        ->grabWindow(0)
        .toImage()
        .convertToFormat(QImage::Format_RGB888)
        .save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")), "PNG");
}

QLabel *VisibleLabel(QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text &&
            label->metaObject()->indexOfSignal("Clicked()") >= 0)
            return label;
    return nullptr;
}

// The user's clicks: "Attività" on the navigation bar, then the control panel's entry. The
// editor is modal: its loop must not run inside this step.
bool ClickConfiguration()
{
    QWidget *main = VisibleWindow("TMain");
    if (main == nullptr) return false;
    SaveScreen("main");
    if (QLabel *entry = VisibleLabel(main, QStringLiteral("Configurazione Sistema"))) {
        QTimer::singleShot(0, entry, [entry] { QTest::mouseClick(entry, Qt::LeftButton); });
        return true;
    }
    if (QLabel *activities = VisibleLabel(main, QStringLiteral("Attività")))
        QTest::mouseClick(activities, Qt::LeftButton);
    return false;
}

bool ShowsConfiguration()
{
    if (VisibleWindow("TConfigura") == nullptr) return false;
    SaveScreen("configura");
    return true;
}

bool PressApply()
{
    QWidget *editor = VisibleWindow("TConfigura");
    if (editor == nullptr) return false;
    for (QPushButton *button : editor->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("&Applica")) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
    return false;
}

bool ConfigurationClosed()
{
    if (VisibleWindow("TConfigura") != nullptr) return false;
    SaveScreen("applicato");
    return true;
}

// --- The "pdf" scenario -----------------------------------------------------------------------------

int printed = 0; // the menu paths already printed

QString MenuPath()
{
    return qEnvironmentVariable("V2K_MENU").split(QLatin1Char(';')).value(printed);
}

QString PdfFile()
{
    return QDir(qEnvironmentVariable("V2K_PDF_DIR"))
        .filePath(QString::number(printed + 1) + QStringLiteral(".pdf"));
}

QAction *MenuAction(const QList<QAction *> &actions, QStringList path)
{
    const QString caption = path.takeFirst();
    for (QAction *action : actions) {
        if (action->text() != caption) continue;
        if (path.isEmpty()) return action;
        return action->menu() ? MenuAction(action->menu()->actions(), path) : nullptr;
    }
    return nullptr;
}

// The menus' own loops are left out: the action is triggered as a click on its row would.
bool ChooseMenuPath()
{
    auto *main = qobject_cast<QMainWindow *>(VisibleWindow("TMain"));
    if (main == nullptr || QApplication::activeModalWidget() != nullptr) return false;
    QAction *action = MenuAction(main->menuBar()->actions(), MenuPath().split(QLatin1Char('/')));
    if (action == nullptr || !action->isEnabled()) {
        static int told = -1; // once a path: the step is tried again on every tick
        if (told != printed) {
            told = printed;
            std::printf("menu path not available: %s\n", qPrintable(MenuPath()));
            std::fflush(stdout);
        }
        return false;
    }
    QTimer::singleShot(0, action, &QAction::trigger);
    return true;
}

QPushButton *Button(QWidget *window, const QString &text)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->isVisible() && button->text() == text) return button;
    return nullptr;
}

// A modal button's loop must not run inside the driver's tick.
void ClickLater(QPushButton *button)
{
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

bool ConfirmParameters()
{
    if (VisibleWindow("TQRDialog") != nullptr) return true; // a report without parameters
    QWidget *dialog = VisibleWindow("TFImposta");
    QPushButton *confirm = dialog ? Button(dialog, QStringLiteral("&Conferma")) : nullptr;
    if (confirm == nullptr) return false;
    SaveScreen(qPrintable(QStringLiteral("parametri%1").arg(printed + 1)));
    ClickLater(confirm);
    return true;
}

bool PrintOnPdf()
{
    QWidget *manager = VisibleWindow("TQRDialog");
    if (manager == nullptr) return false;
    for (QComboBox *targets : manager->findChildren<QComboBox *>()) {
        const int pdf = targets->findText(QStringLiteral("Stampa su file (PDF)"));
        if (pdf < 0) continue;
        targets->setFocus();
        while (targets->currentIndex() < pdf)
            QTest::keyClick(targets, Qt::Key_Down);
        while (targets->currentIndex() > pdf)
            QTest::keyClick(targets, Qt::Key_Up);
        QPushButton *ok = Button(manager, QStringLiteral("&OK"));
        if (ok == nullptr) return false;
        SaveScreen(qPrintable(QStringLiteral("stampa%1").arg(printed + 1)));
        ClickLater(ok);
        return true;
    }
    return false;
}

bool NameThePdf()
{
    auto *dialog = qobject_cast<QFileDialog *>(VisibleWindow("QFileDialog"));
    if (dialog == nullptr) return false;
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) return false;
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, PdfFile());
    QTest::keyClick(name, Qt::Key_Return);
    return true;
}

bool PdfWritten()
{
    if (QApplication::activeModalWidget() != nullptr || QFileInfo(PdfFile()).size() == 0) return false;
    ++printed;
    return true;
}

struct Step {
    const char *name;
    bool (*run)();
};
#define V2K_STEP(function)                                                                                   \
    Step                                                                                                     \
    {                                                                                                        \
#function, function                                                                                  \
    }

QList<Step> PrintMenuPaths()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    const qsizetype paths = qEnvironmentVariable("V2K_MENU").split(QLatin1Char(';')).size();
    for (qsizetype i = 0; i < paths; ++i)
        steps << V2K_STEP(ChooseMenuPath) << V2K_STEP(ConfirmParameters) << V2K_STEP(PrintOnPdf)
              << V2K_STEP(NameThePdf) << V2K_STEP(PdfWritten);
    return steps;
}

// Each step is tried on every tick until it succeeds, then the next one.
QList<Step> Steps(const QByteArray &scenario)
{
    if (scenario == "idle") return {V2K_STEP(ShowsMainWindow)};
    if (scenario == "settled") return {V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    if (scenario == "insert")
        return {V2K_STEP(ShowsMainWindow), V2K_STEP(OpenPackagingCodes), V2K_STEP(TypeNewRecord)};
    if (scenario == "question")
        return {V2K_STEP(ShowsMainWindow), V2K_STEP(OpenPackagingCodes), V2K_STEP(TypeNewRecord),
                V2K_STEP(AskAboutTheChanges), V2K_STEP(AsksAQuestion)};
    if (scenario == "print")
        return {V2K_STEP(ShowsMainWindow), V2K_STEP(OpenPackagingCodes), V2K_STEP(PressPrint),
                V2K_STEP(ShowsPrintManager), V2K_STEP(Settled)};
    if (scenario == "configure")
        return {V2K_STEP(ShowsMainWindow),
                V2K_STEP(Settled),
                V2K_STEP(ClickConfiguration),
                V2K_STEP(ShowsConfiguration),
                V2K_STEP(PressApply),
                V2K_STEP(ConfigurationClosed),
                V2K_STEP(Settled)};
    if (scenario == "pdf") return PrintMenuPaths();
    return {};
}

QString Described(const QWidget *widget)
{
    if (widget == nullptr) return QStringLiteral("none");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->windowTitle().isEmpty()) text += QStringLiteral(" \"%1\"").arg(widget->windowTitle());
    return text;
}

// Where the driver stands: the step it waits on and what the program shows meanwhile.
void Waiting(int index, const char *step, qint64 seconds)
{
    std::printf("V2K-WAITING step %d (%s) for %llds; printed %d\n", index + 1, step,
                static_cast<long long>(seconds), printed);
    QWidget *modal = QApplication::activeModalWidget();
    std::printf("modal: %s\n", qPrintable(Described(modal)));
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        std::printf("modal text: %s\n", qPrintable(box->text()));
    else if (modal != nullptr)
        for (const QLabel *label : modal->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                std::printf("modal label: %s\n", qPrintable(label->text()));
    std::printf("focus: %s in %s\n", qPrintable(Described(QApplication::focusWidget())),
                qPrintable(Described(QApplication::activeWindow())));
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            std::printf("shown: %s minimised=%d\n", qPrintable(Described(window)),
                        window->isMinimized() ? 1 : 0);
    std::fflush(stdout);
}

void Drive()
{
    const QList<Step> steps = Steps(qgetenv("V2K_DRIVE"));
    if (steps.isEmpty()) return;
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(100);
    auto *since = new QElapsedTimer;
    since->start();
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, steps, since, next = 0, told = qint64(0)]() mutable {
                         if (!steps.at(next).run()) {
                             const qint64 seconds = since->elapsed() / 1000;
                             if (seconds >= told + 20) {
                                 told = seconds;
                                 Waiting(next, steps.at(next).name, seconds);
                             }
                             return;
                         }
                         since->restart();
                         told = 0;
                         if (++next < steps.size()) return;
                         timer->stop();
                         Ready();
                     });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Drive)
