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
//             with "&Applica" ("main before frame=<x>,<y>" tells where the main window stood).
//   week      a shop's first week: four documents typed and registered in "Registrazione
//             Documenti", the invoices printed, a shelf tag, the day's close and the period's
//             sales printed, then a new supplier's warehouse list left with Return (see Week);
//   entries   the main window is shown; its programs and their entries are listed (ListEntries);
//   paint     a message box, a drop-down list and the model picker were shown and read back from
//             the X server ("painted ..." lines, see PaintedWindows);
//   comparison "Confronto Venduto Mensile" computed over every article and printed with a preview,
//             the preview and the print manager closed again;
//   docprint  three new invoices printed unregistered: cancelled, previewed, printed (see
//             PrintedInvoices);
//   articleprint the article form's print previewed and cancelled (see PrintedArticles);
//   restore   windows minimised and brought back ("restored ..." lines, see RestoredWindows);
//   reminder  the promotion reminder answered, the labels form it opened reported as by "windows";
//   formprint forms of the menu bar printed from their own button, the print manager cancelled (see
//             PrintedForms);
//   cardprint a repair card opened from "Ricerca Schede" prints its report twice by Ctrl+R (see
//             PrintedCards);
//   windows   each menu path of V2K_MENU was chosen from the menu bar, the window it opened
//             reported ("opened ..." lines, see ReportWindow) and closed;
//   pdf       each menu path of V2K_MENU (";" between paths, "/" between levels, the captions as
//             shown) was chosen from the menu bar, its parameters confirmed with "&Conferma", the
//             print manager set to a PDF file and confirmed with "&OK", the file named in the
//             save dialog as V2K_PDF_DIR/<n>.pdf (n from 1) and written.
// A step that has not succeeded for 20 seconds prints where the driver stands ("V2K-WAITING", the
// step and the time, the modal window and the texts it shows, the window with the focus, every
// window shown and the entries of a list shown on its own), again every 20 seconds, so that a test
// that gives up tells what the program waited on.
// With the ready line it prints one line per window shown:
// "window <class> minimised=<0|1> inside=<0|1> frame=<x>,<y> <w>x<h>", inside when its frame lies within the
// screen's available area. With V2K_SHOTS set to a folder, each step that shows a window saves a picture of
// the screen there, and so does each report of a step waited on.

#include "DriverSteps.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

using namespace driver::detail;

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

bool AsksAQuestion()
{
    return QApplication::activeModalWidget() != nullptr;
}

QLabel *VisibleLabel(QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text &&
            label->metaObject()->indexOfSignal("Clicked()") >= 0)
            return label;
    return nullptr;
}

// Where the main window stands before the configuration is applied: "main before frame=<x>,<y>".
bool NoteMainFrame()
{
    QWidget *main = VisibleWindow("TMain");
    if (main == nullptr) return false;
    std::printf("main before frame=%d,%d\n", main->frameGeometry().x(), main->frameGeometry().y());
    std::fflush(stdout);
    return true;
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

QList<Step> PrintMenuPaths()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    const qsizetype paths = qEnvironmentVariable("V2K_MENU").split(QLatin1Char(';')).size();
    for (qsizetype i = 0; i < paths; ++i)
        steps << V2K_STEP(ChooseMenuPath) << V2K_STEP(ConfirmParameters) << V2K_STEP(PrintOnPdf)
              << V2K_STEP(NameThePdf) << V2K_STEP(PdfWritten);
    return steps;
}

// --- The "windows" scenario ---------------------------------------------------------------------

QList<QWidget *> shownBefore; // the windows visible before the menu path was chosen
QPointer<QWidget> opened;     // the window the menu path opened

QList<QWidget *> VisibleWindows()
{
    QList<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isWindow() &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            windows << window;
    return windows;
}

bool ChooseWindowPath()
{
    shownBefore = VisibleWindows();
    opened = nullptr;
    return ChooseMenuPath();
}

bool NewWindowShown()
{
    for (QWidget *window : VisibleWindows())
        if (!shownBefore.contains(window)) {
            opened = window;
            return true;
        }
    return false;
}

// "opened <class> "<title>" inside=<0|1> front=<0|1> frame=... screen=...": inside when the frame
// lies within the screen's available area, in front when the window stands above the main window
// in the window manager's stack.
bool ReportWindow()
{
    if (opened.isNull()) return true;
    // Read once the window manager is done with the window: it lists it, has framed it and has
    // given it the keyboard, as it does a window the user opened (which also raises it). How long
    // that takes depends on the machine's load: no count of ticks can stand for it.
    if (QApplication::activeWindow() != opened) return false;
    const QList<QPair<QString, QString>> stack = Stacking();
    qsizetype self = -1, below = -1;
    QWidget *main = VisibleWindow("TMain");
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (stack.at(i).second == opened->windowTitle()) self = i;
        if (main != nullptr && stack.at(i).second == main->windowTitle()) below = i;
    }
    if (self < 0) return false;
    const QRect frame = FrameOnScreen(stack.at(self).first);
    if (frame.isEmpty()) return false;
    QStringList titles;
    for (const auto &window : stack)
        titles << window.second;
    const QRect screen = opened->screen() != nullptr ? opened->screen()->availableGeometry() : QRect();
    std::printf("opened %s \"%s\" inside=%d front=%d frame=%d,%d %dx%d screen=%dx%d stack=%s\n",
                opened->metaObject()->className(), qPrintable(opened->windowTitle()),
                screen.contains(frame) ? 1 : 0, self > below ? 1 : 0, frame.x(), frame.y(), frame.width(),
                frame.height(), screen.width(), screen.height(), qPrintable(titles.join(QLatin1Char('|'))));
    std::fflush(stdout);
    SaveScreen(qPrintable(QStringLiteral("finestra%1").arg(printed + 1)));
    return true;
}

bool CloseWindow()
{
    if (!opened.isNull()) {
        QWidget *window = opened;
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
    ++printed;
    return true;
}

bool WindowClosed()
{
    return opened.isNull() || !opened->isVisible();
}

QList<Step> OpenMenuWindows()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    const qsizetype paths = qEnvironmentVariable("V2K_MENU").split(QLatin1Char(';')).size();
    for (qsizetype i = 0; i < paths; ++i)
        steps << V2K_STEP(ChooseWindowPath) << V2K_STEP(NewWindowShown) << V2K_STEP(ReportWindow)
              << V2K_STEP(CloseWindow) << V2K_STEP(WindowClosed);
    return steps;
}

// --- The "entries" scenario ------------------------------------------------------------------------

bool IsEntry(const QObject *object)
{
    return object->metaObject()->indexOfSignal("Clicked()") >= 0 && qobject_cast<const QLabel *>(object);
}

// One line per program of the programs view, "program <title> shown=<0|1>", and one per entry of
// a program shown, at the top of its page or in a sub-panel, "entry <title>/<caption>
// available=<0|1>": an entry whose window is not there is drawn grey with the arrow cursor.
bool ListEntries()
{
    QWidget *main = VisibleWindow("TMain");
    if (main == nullptr) return false;
    QWidget *programs = nullptr;
    for (QWidget *child : main->findChildren<QWidget *>())
        if (child->inherits("shell::ProgramsView")) programs = child;
    if (programs == nullptr) return false;
    QList<QLabel *> titles;
    QList<QWidget *> pages;
    for (QObject *child : programs->children()) {
        if (child->inherits("shell::ProgramPageView")) pages << static_cast<QWidget *>(child);
        if (child->inherits("NavPanel"))
            for (QObject *label : child->children())
                if (IsEntry(label)) titles << static_cast<QLabel *>(label);
    }
    for (int i = 0; i < titles.size() && i < pages.size(); ++i) {
        QLabel *title = titles.at(i);
        const bool shown = !title->isHidden();
        std::printf("program %s shown=%d\n", qPrintable(title->text()), shown ? 1 : 0);
        if (!shown) continue;
        for (QLabel *entry : pages.at(i)->findChildren<QLabel *>())
            if (IsEntry(entry) && !entry->isHidden())
                std::printf("entry %s/%s available=%d\n", qPrintable(title->text()),
                            qPrintable(entry->text()),
                            entry->cursor().shape() == Qt::PointingHandCursor ? 1 : 0);
    }
    std::fflush(stdout);
    return true;
}

// --- The "reminder" scenario: the labels form opened by the promotion reminder's "&Sì", reported.
bool LabelsFormShown()
{
    opened = VisibleWindow("pos::TFBattenti");
    return !opened.isNull();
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
        return {V2K_STEP(ShowsMainWindow),     V2K_STEP(Settled),
                V2K_STEP(NoteMainFrame),       V2K_STEP(ClickConfiguration),
                V2K_STEP(ShowsConfiguration),  V2K_STEP(PressApply),
                V2K_STEP(ConfigurationClosed), V2K_STEP(Settled)};
    if (scenario == "pdf") return PrintMenuPaths();
    if (scenario == "windows") return OpenMenuWindows();
    if (scenario == "entries") return {V2K_STEP(ShowsMainWindow), V2K_STEP(ListEntries)};
    if (scenario == "week") return Week();
    if (scenario == "paint") return PaintedWindows();
    if (scenario == "comparison") return PrintedComparison();
    if (scenario == "docprint") return PrintedInvoices();
    if (scenario == "articleprint") return PrintedArticles();
    if (scenario == "restore") return RestoredWindows();
    if (scenario == "reminder")
        return {
            Answer("AnswerReminder", QStringLiteral("Effettuo la manutenzione ora?"), QStringLiteral("&Sì")),
            V2K_STEP(LabelsFormShown), V2K_STEP(ReportWindow)};
    if (scenario == "formprint") return PrintedForms();
    if (scenario == "cardprint") return PrintedCards();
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
    SaveScreen(qPrintable(QStringLiteral("waiting%1-%2").arg(index + 1).arg(seconds)));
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
        if (window->isVisible()) {
            std::printf("shown: %s minimised=%d\n", qPrintable(Described(window)),
                        window->isMinimized() ? 1 : 0);
            if (auto *list = qobject_cast<QAbstractItemView *>(window))
                for (int row = 0; list->model() && row < list->model()->rowCount(); ++row)
                    std::printf("  item: %s\n", qPrintable(list->model()->index(row, 0).data().toString()));
        }
    // A file dialog takes the entries selected in its list before the typed name.
    if (auto *file = qobject_cast<QFileDialog *>(modal))
        std::printf("file folder: %s selected: %s\n", qPrintable(file->directory().path()),
                    qPrintable(file->selectedFiles().join(QLatin1Char('|'))));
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
