// Loaded into the real program (LD_PRELOAD) by the tests that start it as a child process. It
// brings the program to the state named by V2K_DRIVE through its widgets, as a user would, and
// then prints "V2K-READY" on standard output:
//   idle      the main window is shown;
//   insert    "Codici Imballo" is open with a new record typed but not confirmed;
//   question  as insert, then another new record was asked for and the question about the
//             changes is open;
//   print     "Codici Imballo" is open and its "Stampa" brought up the print manager.
// With the ready line it prints one line per window shown: "window <class> minimised=<0|1>".

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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

void Ready()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            std::printf("window %s minimised=%d\n", window->metaObject()->className(),
                        window->isMinimized() ? 1 : 0);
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
    return ++ticks >= 10;
}

bool ShowsMainWindow()
{
    return VisibleWindow("TMain") != nullptr;
}

bool AsksAQuestion()
{
    return QApplication::activeModalWidget() != nullptr;
}

// Each step is tried on every tick until it succeeds, then the next one.
QList<bool (*)()> Steps(const QByteArray &scenario)
{
    if (scenario == "idle") return {ShowsMainWindow};
    if (scenario == "insert") return {ShowsMainWindow, OpenPackagingCodes, TypeNewRecord};
    if (scenario == "question")
        return {ShowsMainWindow, OpenPackagingCodes, TypeNewRecord, AskAboutTheChanges, AsksAQuestion};
    if (scenario == "print")
        return {ShowsMainWindow, OpenPackagingCodes, PressPrint, ShowsPrintManager, Settled};
    return {};
}

void Drive()
{
    const QList<bool (*)()> steps = Steps(qgetenv("V2K_DRIVE"));
    if (steps.isEmpty()) return;
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, next = 0]() mutable {
        if (!steps.at(next)()) return;
        if (++next < steps.size()) return;
        timer->stop();
        Ready();
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Drive)
