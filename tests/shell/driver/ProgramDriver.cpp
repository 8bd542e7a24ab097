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

#include "WindowManager.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtEndian>

#include <bit>
#include <cstdio>
#include <functional>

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

QPointer<QWidget> printManager; // the print manager last confirmed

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
        printManager = manager;
        ClickLater(ok);
        return true;
    }
    return false;
}

// The file's name typed, then "Salva" clicked, once the dialog has the keyboard as a user's keys
// need: the dialog follows the typed text by selecting the entry it names in its list ("/" first),
// and only a name field with the focus drops the entries selected before; a stale one would be
// taken instead of the name. The name's completer may show the entries of a folder it has not
// finished reading and keep them shown over the dialog: they are dismissed first with Escape,
// which the list takes for itself.
bool NameThePdf()
{
    auto *dialog = qobject_cast<QFileDialog *>(VisibleWindow("QFileDialog"));
    if (dialog == nullptr || QApplication::activeModalWidget() != dialog) return false;
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    if (name == nullptr || buttons == nullptr) return false;
    if (QApplication::activeWindow() != dialog) {
        dialog->activateWindow();
        return false;
    }
    if (name->text() != PdfFile()) {
        name->setFocus();
        if (!name->hasFocus()) return false;
        name->selectAll();
        QTest::keyClicks(name, PdfFile());
        return false;
    }
    QWidget *suggestions = name->completer() != nullptr ? name->completer()->popup() : nullptr;
    if (suggestions != nullptr && suggestions->isVisible()) {
        QTest::keyClick(suggestions, Qt::Key_Escape);
        return false;
    }
    for (QAbstractButton *button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isEnabled()) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
    return false;
}

bool PdfWritten()
{
    if (QApplication::activeModalWidget() != nullptr || QFileInfo(PdfFile()).size() == 0) return false;
    ++printed;
    return true;
}

struct Step {
    const char *name;
    std::function<bool()> run;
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

QString XProperty(const QStringList &arguments)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// WM_STATE and _NET_WM_STATE of a window as xprop prints them: the window manager's own account,
// which Qt's isMinimized() may not match.
QString WindowManagerState(const QWidget *window)
{
    // The window handle's id: a widget's own winId() may still name a native window made before
    // the current one, which nobody manages.
    const QWindow *handle = window->windowHandle();
    const WId id = handle != nullptr ? handle->winId() : window->winId();
    return XProperty({QStringLiteral("-id"), QString::number(id), QStringLiteral("WM_STATE"),
                      QStringLiteral("_NET_WM_STATE")});
}

// The X windows the window manager keeps, from the bottom of its stack to the top: id and title.
QList<QPair<QString, QString>> Stacking()
{
    const QString list = XProperty({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<QPair<QString, QString>> windows;
    for (const QString &item :
         list.mid(list.indexOf(QLatin1Char('#')) + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = item.trimmed();
        const QString name = XProperty({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
        windows << qMakePair(id, name.mid(name.indexOf(QLatin1Char('"')) + 1)
                                     .chopped(name.endsWith(QLatin1String("\"\n")) ? 2 : 0));
    }
    return windows;
}

// The frame the window manager has put around one of its windows, as the X server holds it; empty
// until it has framed the window. Qt's own frameGeometry() is a cache that the window manager's
// events update later: read too early it is the bare client area (even 1x1), or a frame shifted by
// the title bar.
QRect FrameOnScreen(const QString &id)
{
    const QString extents = XProperty({QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QStringList sides = extents.mid(extents.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
    if (!extents.contains(QLatin1Char('=')) || sides.size() != 4) return {};
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    xwininfo.waitForFinished(10000);
    const QString info = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const auto value = [&info](const char *name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    const QRect client(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                       value("Height"));
    return client.isEmpty()
               ? QRect()
               : client.marginsAdded(QMargins(sides.at(0).trimmed().toInt(), sides.at(2).trimmed().toInt(),
                                              sides.at(1).trimmed().toInt(), sides.at(3).trimmed().toInt()));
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

// --- The "week" scenario ---------------------------------------------------------------------------
// A shop's first week by keys and mouse, from the menu bar. In "Registrazione Documenti": the
// supplier's delivery note of 10 pieces of 1001, an invoice of 4,5 to Bianchi printed to
// V2K_PDF_DIR/1.pdf, a customer order for 5, and the invoice that fulfils it, printed to 2.pdf:
// the ordered goods it offers are declined and the order's link kept. Then the shelf tag of 1001
// from "Frontalini ed Etichette" to 3.pdf, the day closed with "Chiusura Giornata" and its three
// reports to 4.pdf-6.pdf, the period sales report to 7.pdf; last a new supplier's warehouse list
// left with Return (see the supplier's steps). Each question answered is told as "answered <text>:
// <button>".

struct Documento {
    const char *modello;
    const char *soggetto;
    const char *numero; // empty when the model numbers it
    const char *colonna;
    const char *quantita;
    bool stampa;
    bool ordinato; // the customer's order waits for the goods: the form offers them, then the link
};
const Documento kSettimana[] = {{"Ddt fornitore", "Rossi", "77", "Colli", "10", false, false},
                                {"Fattura", "Bianchi", "", "Confez", "4,5", true, false},
                                {"Ordine cliente", "Bianchi", "", "Colli", "5", false, false},
                                {"Fattura", "Bianchi", "", "Colli", "5", true, true}};
int documento = 0;

QWidget *Buddy(QWidget *window, const QString &caption)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->text() == caption && label->buddy() != nullptr) return label->buddy();
    return nullptr;
}

// Keys go to the widget with the focus, as the user's keys do.
void Keys(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// A menu path chosen from the menu bar while no window is modal; the window it opens may be.
Step OpenPath(const char *name, const QString &path)
{
    return {name, [path] {
                auto *main = qobject_cast<QMainWindow *>(VisibleWindow("TMain"));
                if (main == nullptr || QApplication::activeModalWidget() != nullptr) return false;
                QAction *action = MenuAction(main->menuBar()->actions(), path.split(QLatin1Char('/')));
                if (action == nullptr || !action->isEnabled()) return false;
                QTimer::singleShot(0, action, &QAction::trigger);
                return true;
            }};
}

// The window, once shown, brought in front and given the keyboard as a click on it does.
Step Active(const char *name, const char *windowClass)
{
    return {name, [windowClass] {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr) return false;
                if (QApplication::activeWindow() != window) {
                    window->activateWindow();
                    return false;
                }
                return true;
            }};
}

// A click on a button of the window once it is there and enabled; the click runs outside the
// step, as it may open a modal window.
Step Press(const char *name, const char *windowClass, const QString &caption)
{
    return {name, [windowClass, caption] {
                QWidget *window = VisibleWindow(windowClass);
                QPushButton *button = window ? Button(window, caption) : nullptr;
                if (button == nullptr || !button->isEnabled()) return false;
                ClickLater(button);
                return true;
            }};
}

Step Closed(const char *name, const char *windowClass)
{
    return {name, [windowClass] { return VisibleWindow(windowClass) == nullptr; }};
}

// The question whose text holds `words`, answered with the button of that caption.
Step Answer(const char *name, const QString &words, const QString &caption)
{
    return {name, [words, caption] {
                auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (question == nullptr || !question->text().contains(words)) return false;
                for (QAbstractButton *button : question->buttons())
                    if (button->text() == caption) {
                        std::printf("answered %s: %s\n", qPrintable(question->text()), qPrintable(caption));
                        std::fflush(stdout);
                        QTimer::singleShot(0, button,
                                           [button] { QTest::mouseClick(button, Qt::LeftButton); });
                        return true;
                    }
                return false;
            }};
}

// The print manager, once it is the modal window on screen, set to a PDF file and confirmed.
bool PrintOnShownManager()
{
    QWidget *manager = VisibleWindow("TQRDialog");
    if (manager == nullptr || QApplication::activeModalWidget() != manager ||
        manager->windowHandle() == nullptr || !manager->windowHandle()->isExposed())
        return false;
    return PrintOnPdf();
}

// The file is written once it is named and the print manager that asked for it has gone; the
// window that printed it may still be modal.
bool PdfDone()
{
    if (QFileInfo(PdfFile()).size() == 0 || VisibleWindow("QFileDialog") != nullptr ||
        (!printManager.isNull() && printManager->isVisible()))
        return false;
    ++printed;
    return true;
}

bool TypeHeader()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    const Documento &d = kSettimana[documento];
    QWidget *modello = form ? Buddy(form, QStringLiteral("&Documento")) : nullptr;
    QWidget *soggetto = form ? Buddy(form, QStringLiteral("&Nominativo")) : nullptr;
    if (modello == nullptr || soggetto == nullptr) return false;
    modello->setFocus(Qt::TabFocusReason);
    Keys(QString::fromUtf8(d.modello));
    QApplication::processEvents();
    QLineEdit *codice = soggetto->findChild<QLineEdit *>();
    if (codice == nullptr) return false;
    // Leaving "Documento" applies the model typed; the form takes it before the next keys, as it
    // does between a clerk's keystrokes.
    QTest::mouseClick(codice, Qt::LeftButton);
    QApplication::processEvents();
    codice->setFocus(Qt::MouseFocusReason);
    Keys(QString::fromUtf8(d.soggetto));
    Key(Qt::Key_Return);
    if (*d.numero != 0) {
        QWidget *numero = Buddy(form, QStringLiteral("Numero"));
        if (numero == nullptr) return false;
        QTest::mouseClick(numero, Qt::LeftButton);
        numero->setFocus(Qt::MouseFocusReason);
        Key(Qt::Key_A, Qt::ControlModifier);
        Keys(QString::fromUtf8(d.numero));
    }
    return true;
}

QTableView *LinesGrid(QWidget *form)
{
    for (QTabWidget *pages : form->findChildren<QTabWidget *>())
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Distinta")) {
                QTabBar *bar = pages->tabBar();
                if (pages->currentIndex() != i)
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return pages->widget(i)->findChild<QTableView *>();
            }
    return nullptr;
}

// The form with the keyboard and no question open: the step before has had its answer.
QTableView *ActiveLines()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    if (form == nullptr || QApplication::activeModalWidget() != nullptr ||
        QApplication::activeWindow() != form)
        return nullptr;
    QTableView *grid = LinesGrid(form);
    return grid != nullptr && grid->isVisible() ? grid : nullptr;
}

// The subject left for the lines: the form looks for goods the customer ordered (a question of
// its own, run once this step is over).
bool LeaveSubject()
{
    QTableView *grid = ActiveLines();
    if (grid == nullptr) return false;
    grid->setFocus(Qt::MouseFocusReason);
    return true;
}

// Insert, the code where the cursor stands, Tab: the form looks the code up once this step is
// over, and may ask about an order's link.
bool TypeCode()
{
    QTableView *grid = ActiveLines();
    if (grid == nullptr) return false;
    grid->setFocus(Qt::MouseFocusReason);
    Key(Qt::Key_Insert);
    Keys(QStringLiteral("1001"));
    Key(Qt::Key_Tab);
    return true;
}

// Once the line shows the article, the quantity in its column and Enter.
bool TypeQuantity()
{
    QTableView *grid = ActiveLines();
    if (grid == nullptr) return false;
    const QAbstractItemModel *model = grid->model();
    const int row = grid->currentIndex().row();
    const Documento &d = kSettimana[documento];
    int colonna = -1;
    bool trovato = false;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString().startsWith(QString::fromUtf8(d.colonna)))
            colonna = c;
        trovato = trovato || model->index(row, c).data().toString() == QStringLiteral("Vite a legno");
    }
    if (colonna < 0 || !trovato) return false;
    const QRect cella = grid->visualRect(model->index(row, colonna));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cella.center());
    grid->setFocus(Qt::MouseFocusReason);
    Keys(QString::fromUtf8(d.quantita));
    Key(Qt::Key_Return);
    SaveScreen(qPrintable(QStringLiteral("documento%1").arg(documento + 1)));
    return true;
}

// The print manager takes the click once the window manager has shown it.
bool PrintIfAsked()
{
    if (!kSettimana[documento].stampa) return true;
    QWidget *shown = VisibleWindow("TQRDialog");
    if (shown == nullptr || QApplication::activeModalWidget() != shown || shown->windowHandle() == nullptr ||
        !shown->windowHandle()->isExposed() || !Settled())
        return false;
    return PrintOnPdf();
}

bool NameIfPrinted()
{
    return !kSettimana[documento].stampa || NameThePdf();
}

bool WrittenIfPrinted()
{
    return !kSettimana[documento].stampa || PdfWritten();
}

bool DocumentClosed()
{
    if (VisibleWindow("TFDocumenti") != nullptr || QApplication::activeModalWidget() != nullptr) return false;
    std::printf("registered %s\n", kSettimana[documento].modello);
    std::fflush(stdout);
    ++documento;
    return true;
}

QList<Step> Document(const Documento &d)
{
    QList<Step> steps{OpenPath("OpenDocuments", QStringLiteral("&Documenti/Registrazione Documenti")),
                      Active("DocumentActive", "TFDocumenti"), V2K_STEP(TypeHeader)};
    if (d.ordinato)
        steps << V2K_STEP(LeaveSubject)
              << Answer("DeclineOrderedGoods", QStringLiteral("Vuoi vedere la lista ora ?"),
                        QStringLiteral("&No"));
    steps << V2K_STEP(TypeCode);
    if (d.ordinato)
        steps << Answer("KeepOrderLink", QStringLiteral("Vuoi mantenere questo collegamento?"),
                        QStringLiteral("&Sì"));
    steps << V2K_STEP(TypeQuantity) << Press("PressRegister", "TFDocumenti", QStringLiteral("&Registra"))
          << Answer("ConfirmRegistration", QStringLiteral("Confermi la registrazione del documento?"),
                    QStringLiteral("&Sì"))
          << V2K_STEP(PrintIfAsked) << V2K_STEP(NameIfPrinted) << V2K_STEP(WrittenIfPrinted)
          << V2K_STEP(DocumentClosed);
    return steps;
}

// "&Aggiungi" finds the article by its code: the search's field set to "Codice Articolo" (the first),
// the code typed in the value and Return, which takes the only article found.
bool SearchArticle()
{
    QWidget *search = VisibleWindow("TRArticoli");
    if (search == nullptr || QApplication::activeModalWidget() != search) return false;
    auto *field = qobject_cast<QComboBox *>(Buddy(search, QStringLiteral("Campo di ricerca")));
    QLineEdit *value = nullptr;
    for (QFormLayout *form : search->findChildren<QFormLayout *>())
        for (int row = 0; row < form->rowCount(); ++row) {
            auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole) != nullptr
                                                     ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                     : nullptr);
            QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
            if (label != nullptr && label->text() == QStringLiteral("Valore da cercare") && item != nullptr &&
                item->layout() != nullptr && item->layout()->count() > 0)
                value = qobject_cast<QLineEdit *>(item->layout()->itemAt(0)->widget());
        }
    if (field == nullptr || value == nullptr) return false;
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_Home);
    if (field->currentText() != QStringLiteral("Codice Articolo")) return false;
    value->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(value, QStringLiteral("1001"));
    QTimer::singleShot(0, value, [value] { QTest::keyClick(value, Qt::Key_Return); });
    return true;
}

bool ArticleTaken()
{
    return VisibleWindow("TRArticoli") == nullptr && QApplication::activeModalWidget() == nullptr;
}

// The print manager's PDF file: its name asked for, then written.
QList<Step> PdfSteps()
{
    return {V2K_STEP(PrintOnShownManager), V2K_STEP(NameThePdf), V2K_STEP(PdfDone)};
}

QList<Step> ShelfTags()
{
    return {OpenPath("OpenTags", QStringLiteral("&Magazzino/&Stampe/Frontalini ed Etichette")),
            Active("TagsActive", "pos::TFBattenti"),
            Press("PressAdd", "pos::TFBattenti", QStringLiteral("&Aggiungi")), V2K_STEP(SearchArticle),
            V2K_STEP(ArticleTaken),
            // Without a printer the tags go straight to a PDF file.
            Press("PressPrintTags", "pos::TFBattenti", QStringLiteral("&Stampa")), V2K_STEP(NameThePdf),
            V2K_STEP(PdfDone), Press("LeaveTags", "pos::TFBattenti", QStringLiteral("&Esci")),
            Closed("TagsClosed", "pos::TFBattenti")};
}

QList<Step> DayClose()
{
    QList<Step> steps{
        OpenPath("OpenDayClose", QStringLiteral("&Primanota/Chiusura Giornata")),
        Press("Calculate", "TFChiusuraG", QStringLiteral("Calcola")),
        Press("ConfirmClose", "TFChiusuraG", QStringLiteral("&Conferma")),
        Answer("AnswerClose", QStringLiteral("Confermi dati chiusura giornata"), QStringLiteral("&Sì"))};
    for (int report = 0; report < 3; ++report) // the till's register, the hours, the unbalanced
        steps << PdfSteps();
    steps << Closed("DayClosed", "TFChiusuraG");
    return steps;
}

QList<Step> PeriodSales()
{
    return QList<Step>{
               OpenPath("OpenSales", QStringLiteral("&Magazzino/Statistic&he/Rapporto Periodico Vendite")),
               Press("Continue", "TFSelezione", QStringLiteral("&Continua")),
               Press("PrintSales", "TFSelezione", QStringLiteral("&Stampa"))}
           << PdfSteps()
           << QList<Step>{Press("LeaveSales", "TFSelezione", QStringLiteral("&Annulla")),
                          Closed("SalesClosed", "TFSelezione")};
}

// Then a new supplier: its "Magazzino Riferimento" list opened with Alt+Down and left with Return;
// "supplier list open=<0|1>" tells whether the list is still open after the Return.
QComboBox *SupplierWarehouse()
{
    QWidget *form = VisibleWindow("TFFornitori");
    return form ? qobject_cast<QComboBox *>(Buddy(form, QStringLiteral("Magazzino Riferimento"))) : nullptr;
}

bool OpenWarehouseList()
{
    QWidget *form = VisibleWindow("TFFornitori");
    QComboBox *box = SupplierWarehouse();
    if (form == nullptr || box == nullptr) return false;
    if (QApplication::activeWindow() != form) {
        form->activateWindow();
        return false;
    }
    Key(Qt::Key_Insert);
    QTest::mouseClick(box, Qt::LeftButton);
    if (box->view()->isVisible()) return true; // a click on a box being edited opens its list
    box->setFocus(Qt::MouseFocusReason);
    Key(Qt::Key_Down, Qt::AltModifier);
    return true;
}

bool ReturnInWarehouseList()
{
    QComboBox *box = SupplierWarehouse();
    if (box == nullptr || !box->view()->isVisible() || !Settled()) return false;
    SaveScreen("fornitore");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box->view(), Qt::Key_Return);
    return true;
}

bool ReportWarehouseList()
{
    QComboBox *box = SupplierWarehouse();
    if (box == nullptr || !Settled()) return false;
    std::printf("supplier list open=%d chosen=%s\n", box->view()->isVisible() ? 1 : 0,
                qPrintable(box->currentText()));
    std::fflush(stdout);
    return true;
}

QList<Step> Week()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    for (const Documento &d : kSettimana)
        steps << Document(d);
    steps << ShelfTags() << DayClose() << PeriodSales()
          << OpenPath("OpenSuppliers", QStringLiteral("&Archivi/&Fornitori")) << V2K_STEP(OpenWarehouseList)
          << V2K_STEP(ReturnInWarehouseList) << V2K_STEP(ReportWarehouseList);
    return steps;
}

// --- The "paint" scenario --------------------------------------------------------------------------
// In "Anagrafica Articoli": Insert and Alt+C, whose refusal is a message box; then one of its
// drop-down lists opened; then "Prodotti Finiti" and its "&Trova", the model picker "Ricerca
// Prodotti Finiti". Each window, once the window system shows it, is read back from the X server's
// screen memory and told as "painted <what>=<0|1> colours=<n>": painted when its pixels there are
// more than a plain fill. A window that shows nothing after 5 seconds is told unpainted.

// The number of colours of the image, counted up to 16.
int Colours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 16; ++y)
        for (int x = 0; x < image.width() && colours.size() < 16; ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFFu);
    return int(colours.size());
}

// The pixels of `area` as the X server's screen memory holds them (the file V2K_SCREEN_MEMORY,
// an X window dump the server draws into): what a monitor shows, read without asking any X
// client, this program included. A null image when the file cannot be read.
QImage ScreenMemory(const QRect &area)
{
    QFile file(qEnvironmentVariable("V2K_SCREEN_MEMORY"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    constexpr int fields = 25;
    if (data.size() < fields * 4) return {};
    auto field = [&data](int index) { return qFromBigEndian<quint32>(data.constData() + index * 4); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const quint32 masks[3] = {field(14), field(15), field(16)};
    const int bytes = int(bitsPerPixel / 8);
    const QRect shown = area.intersected(QRect(0, 0, int(width), int(height)));
    const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
    if (bytes < 3 || bytes > 4 || shown.isEmpty() || pixels + qint64(bytesPerLine) * height > data.size())
        return {};
    auto component = [](quint32 value, quint32 mask) {
        return mask == 0 ? 0 : int((value & mask) >> std::countr_zero(mask)) & 0xFF;
    };
    QImage image(shown.size(), QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const auto *p = reinterpret_cast<const uchar *>(data.constData() + pixels +
                                                            qint64(shown.y() + y) * bytesPerLine +
                                                            qint64(shown.x() + x) * bytes);
            quint32 value = 0;
            for (int b = 0; b < bytes; ++b)
                value |= quint32(p[byteOrder == 0 ? b : bytes - 1 - b]) << (8 * b);
            image.setPixel(
                x, y,
                qRgb(component(value, masks[0]), component(value, masks[1]), component(value, masks[2])));
        }
    return image;
}

Step Painted(const char *what, const std::function<QWidget *()> &find)
{
    return {what, [what, find, ticks = 0]() mutable {
                QWidget *window = find();
                if (window == nullptr || window->windowHandle() == nullptr ||
                    !window->windowHandle()->isExposed())
                    return false;
                // What the screen shows where the window stands, whatever the widget would paint
                // for itself and whatever an X client reading the window back would be told.
                const QImage pixels = ScreenMemory(window->geometry());
                const int colours = Colours(pixels);
                const bool painted = colours > 2;
                if (!painted && ++ticks < 50) return false;
                std::printf("painted %s=%d colours=%d\n", what, painted ? 1 : 0, colours);
                std::fflush(stdout);
                const QString folder = qEnvironmentVariable("V2K_SHOTS");
                if (!folder.isEmpty())
                    pixels.save(QDir(folder).filePath(QString::fromLatin1(what) + QStringLiteral(".png")),
                                "PNG");
                return true;
            }};
}

// Keys to the widget with the focus, sent once the step is over: they may open a modal window.
Step KeysLater(const char *name, const char *windowClass, const QList<QKeyCombination> &keys)
{
    return {name, [windowClass, keys] {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr || QApplication::activeWindow() != window) return false;
                QTimer::singleShot(0, window, [keys] {
                    for (const QKeyCombination key : keys)
                        if (QWidget *focus = QApplication::focusWidget())
                            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
                });
                return true;
            }};
}

QWidget *ModalMessage()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

bool CloseMessage()
{
    QWidget *box = ModalMessage();
    if (box == nullptr) return false;
    QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
    return true;
}

bool NothingModal()
{
    return QApplication::activeModalWidget() == nullptr;
}

// A drop-down list of the article form with entries to show.
QPointer<QComboBox> dropDown;

bool OpenDropDown()
{
    QWidget *form = VisibleWindow("TFArticoli");
    if (form == nullptr) return false;
    for (QComboBox *box : form->findChildren<QComboBox *>())
        if (box->isVisible() && box->isEnabled() && box->count() > 1) {
            dropDown = box;
            QTest::mouseClick(box, Qt::LeftButton);
            return true;
        }
    return false;
}

QWidget *DropDownList()
{
    return !dropDown.isNull() && dropDown->view()->isVisible() ? dropDown->view()->window() : nullptr;
}

bool CloseDropDown()
{
    if (DropDownList() == nullptr) return false;
    dropDown->hidePopup();
    return true;
}

QList<Step> PaintedWindows()
{
    return {
        V2K_STEP(ShowsMainWindow),
        V2K_STEP(Settled),
        OpenPath("OpenArticles", QStringLiteral("&Archivi/&Articoli")),
        Active("ArticlesActive", "TFArticoli"),
        KeysLater("InsertAndConfirm", "TFArticoli", {QKeyCombination(Qt::Key_Insert), Qt::ALT | Qt::Key_C}),
        Painted("message", ModalMessage),
        V2K_STEP(CloseMessage),
        V2K_STEP(NothingModal),
        V2K_STEP(OpenDropDown),
        Painted("list", DropDownList),
        V2K_STEP(CloseDropDown),
        OpenPath("OpenProducts", QStringLiteral("Assisten&za Tecnica/Prodotti Finiti")),
        Active("ProductsActive", "TFProdotti"),
        Press("PressFind", "TFProdotti", QStringLiteral("&Trova")),
        Painted("picker", [] { return VisibleWindow("TRicProd"); }),
        Press("LeavePicker", "TRicProd", QStringLiteral("&Esci")),
        Closed("PickerClosed", "TRicProd")};
}

// The document being printed in the "docprint" scenario: how its print manager is left.
const char *stampaDocumento = "";

bool Iconic(QWidget *window)
{
    return window != nullptr && WindowManagerState(window).contains(QStringLiteral("window state: Iconic"));
}

// While the print manager is up, once the window manager has minimised the window that prints
// (everything it minimises along with it is minimised by then): "wmmain <label> manager
// iconic=<0|1>", the main window's state.
Step MainWhileManagerUp(const char *label, const char *windowClass)
{
    return {"MainWhileManagerUp", [label, windowClass] {
                if (VisibleWindow("TQRDialog") == nullptr || !Iconic(VisibleWindow(windowClass)))
                    return false;
                std::printf("wmmain %s manager iconic=%d\n", *label != 0 ? label : stampaDocumento,
                            Iconic(VisibleWindow("TMain")) ? 1 : 0);
                std::fflush(stdout);
                return true;
            }};
}

// While the preview is up, once the window manager has minimised the print manager:
// "wmmain <label> preview iconic=<0|1>".
Step MainWhilePreviewUp(const char *label)
{
    return {"MainWhilePreviewUp", [label] {
                QWidget *preview = VisibleWindow("rep::Preview");
                if (preview == nullptr || preview->windowHandle() == nullptr ||
                    !preview->windowHandle()->isExposed() || !Iconic(VisibleWindow("TQRDialog")))
                    return false;
                std::printf("wmmain %s preview iconic=%d\n", *label != 0 ? label : stampaDocumento,
                            Iconic(VisibleWindow("TMain")) ? 1 : 0);
                std::fflush(stdout);
                return true;
            }};
}

// --- The "comparison" scenario ---------------------------------------------------------------------

bool ClosePreview()
{
    QWidget *preview = VisibleWindow("rep::Preview");
    if (preview == nullptr || preview->windowHandle() == nullptr || !preview->windowHandle()->isExposed())
        return false;
    QTimer::singleShot(0, preview, [preview] { preview->close(); });
    return true;
}

QList<Step> PrintedComparison()
{
    return {V2K_STEP(ShowsMainWindow),
            V2K_STEP(Settled),
            OpenPath("OpenComparison", QStringLiteral("&Magazzino/Statistic&he/Confronto Venduto Mensile")),
            Press("ConfirmSelection", "TSListini", QStringLiteral("&Conferma")),
            Press("Compute", "TFConfronta", QStringLiteral("&Continua")),
            Press("Preview", "TQRDialog", QStringLiteral("Ante&prima")),
            V2K_STEP(ClosePreview),
            Press("CloseManager", "TQRDialog", QStringLiteral("&Annulla")),
            Closed("ManagerClosed", "TQRDialog"),
            V2K_STEP(Settled)};
}

// --- The "articleprint" scenario ------------------------------------------------------------------
// The article form's print previewed and the print manager left with "&Annulla"; "wmmain article
// manager|preview iconic=<0|1>" tell the main window's state meanwhile, "wmarticle iconic=<0|1>" the
// form's once the manager has gone.

bool PressArticlePrint()
{
    QWidget *form = VisibleWindow("TFArticoli");
    if (form == nullptr) return false;
    for (QToolButton *button : form->findChildren<QToolButton *>())
        if (button->isVisible() && button->isEnabled() && button->text() == QStringLiteral("Stampa")) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
    return false;
}

bool ReportArticleFormState()
{
    QWidget *form = VisibleWindow("TFArticoli");
    if (form == nullptr || QApplication::activeWindow() != form) return false;
    std::printf("wmarticle iconic=%d\n", Iconic(form) ? 1 : 0);
    std::fflush(stdout);
    return true;
}

QList<Step> PrintedArticles()
{
    return {V2K_STEP(ShowsMainWindow),
            V2K_STEP(Settled),
            OpenPath("OpenArticles", QStringLiteral("&Archivi/&Articoli")),
            Active("ArticlesActive", "TFArticoli"),
            V2K_STEP(PressArticlePrint),
            MainWhileManagerUp("article", "TFArticoli"),
            Press("Preview", "TQRDialog", QStringLiteral("Ante&prima")),
            MainWhilePreviewUp("article"),
            V2K_STEP(ClosePreview),
            Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla")),
            Closed("ManagerClosed", "TQRDialog"),
            V2K_STEP(ReportArticleFormState)};
}

// --- The "formprint" scenario ---------------------------------------------------------------------
// Forms opened from the menu bar that print from their own button: each prepares what it prints,
// brings up the print manager and leaves it with "&Annulla". "wmmain <label> manager iconic=<0|1>"
// tells the main window's state while the manager is up, "wmform <label> iconic=<0|1>" the form's
// once the manager has gone.

Step ReportPrintedFormState(const char *label, const char *windowClass)
{
    return {"ReportPrintedFormState", [label, windowClass] {
                QWidget *form = VisibleWindow(windowClass);
                // Once the form has the keyboard back: the window manager has shown it again by then.
                if (form == nullptr || VisibleWindow("TQRDialog") != nullptr ||
                    QApplication::activeModalWidget() != nullptr || QApplication::activeWindow() != form)
                    return false;
                std::printf("wmform %s iconic=%d\n", label, Iconic(form) ? 1 : 0);
                std::fflush(stdout);
                QTimer::singleShot(0, form, &QWidget::close);
                return true;
            }};
}

// A push button or a tool button of the window, clicked once the step is over.
Step PressAnyButton(const char *name, const char *windowClass, const QString &caption)
{
    return {name, [windowClass, caption] {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr) return false;
                for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                    if (button->isVisible() && button->isEnabled() && button->text() == caption) {
                        QTimer::singleShot(0, button,
                                           [button] { QTest::mouseClick(button, Qt::LeftButton); });
                        return true;
                    }
                return false;
            }};
}

struct PrintedForm {
    const char *label;
    const char *path;
    const char *windowClass;
    const char *prepare; // the button that prepares what is printed, nullptr for none
    const char *print;
};

const PrintedForm printedForms[] = {
    {"staff", "&Risorse/&Riepilogo/Presenze/&Personale", "TRPresenze", "&Esegui", "&Stampa"},
    {"ledgers", "&Archivi/&Mastri", "TFMastri", nullptr, "Stampa"},
};

QList<Step> PrintedForms()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    for (const PrintedForm &form : printedForms) {
        steps << OpenPath("OpenForm", QString::fromUtf8(form.path)) << Active("FormActive", form.windowClass);
        if (form.prepare != nullptr)
            steps << Press("Prepare", form.windowClass, QString::fromUtf8(form.prepare))
                  << V2K_STEP(NothingModal);
        steps << PressAnyButton("PressPrint", form.windowClass, QString::fromUtf8(form.print))
              << MainWhileManagerUp(form.label, form.windowClass)
              << Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla"))
              << Closed("ManagerClosed", "TQRDialog") << ReportPrintedFormState(form.label, form.windowClass)
              << Closed("FormClosed", form.windowClass);
    }
    return steps;
}

// --- The "docprint" scenario -----------------------------------------------------------------------
// Three new invoices printed before they are registered, each from a form just opened: the print
// manager left with "&Annulla", left after a preview, and printed to a PDF file. Once the manager
// has gone, the form's state as the window manager keeps it (WM_STATE and _NET_WM_STATE, read as
// xprop reads them): "wmstate <how> iconic=<0|1> hidden=<0|1>"; then the form is closed unregistered.

Step NewInvoice(const char *how)
{
    return {"NewInvoice", [how] {
                documento = 1; // the invoice of the week
                stampaDocumento = how;
                return true;
            }};
}

bool ReportFormState()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    if (form == nullptr || VisibleWindow("TQRDialog") != nullptr ||
        QApplication::activeModalWidget() != nullptr)
        return false;
    const QString state = WindowManagerState(form);
    std::printf("wmstate %s iconic=%d hidden=%d\n", stampaDocumento,
                state.contains(QStringLiteral("window state: Iconic")) ? 1 : 0,
                state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) ? 1 : 0);
    std::fflush(stdout);
    return true;
}

bool CloseDocument()
{
    QWidget *form = VisibleWindow("TFDocumenti");
    if (form == nullptr) return false;
    QTimer::singleShot(0, form, &QWidget::close);
    return true;
}

QList<Step> PrintedInvoices()
{
    QList<Step> steps{V2K_STEP(ShowsMainWindow), V2K_STEP(Settled)};
    const auto invoice = [&steps](const char *how, const QList<Step> &manager) {
        steps << NewInvoice(how)
              << OpenPath("OpenDocuments", QStringLiteral("&Documenti/Registrazione Documenti"))
              << Active("DocumentActive", "TFDocumenti") << V2K_STEP(TypeHeader) << V2K_STEP(TypeCode)
              << V2K_STEP(TypeQuantity) << Press("PressPrint", "TFDocumenti", QStringLiteral("&Stampa"))
              << V2K_STEP(CloseMessage) << MainWhileManagerUp("", "TFDocumenti") << manager
              << Closed("ManagerClosed", "TQRDialog") << V2K_STEP(Settled) << V2K_STEP(ReportFormState)
              << V2K_STEP(CloseDocument) << Closed("DocumentClosed", "TFDocumenti");
    };
    invoice("cancel", {Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla"))});
    invoice("preview",
            {Press("Preview", "TQRDialog", QStringLiteral("Ante&prima")), MainWhilePreviewUp(""),
             V2K_STEP(ClosePreview), Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla"))});
    invoice("print", {V2K_STEP(PrintOnShownManager), V2K_STEP(NameThePdf), V2K_STEP(PdfDone)});
    return steps;
}

// --- The "restore" scenario -------------------------------------------------------------------------
// "Ricerca Magazzino", below the main window's menu bar, is minimised and brought back through the
// window manager, as its title bar's button and a task bar do; the main window, near the top of the
// screen, steps aside for a report's print manager, left with "&Annulla", then goes the same way. "restored
// <what> before=<x>,<y> after=<x>,<y>": the window's frame as the X server holds it before and after, once
// the window manager has dealt with every request the program made meanwhile.

QRect frameBefore;

// On the screen, placed, with the keyboard, and nothing asked of the window manager pending.
bool AtRest(QWidget *window)
{
    return window != nullptr && QApplication::activeWindow() == window && !window->isMinimized() &&
           window->windowHandle()->isExposed() && !window->property("v2kPlacedOnceFramed").toBool() &&
           !Iconic(window) && driver::AllRequestsDealtWith(window) && driver::FrameWhole(window);
}

Step NoteFrame(const char *windowClass)
{
    return {"NoteFrame", [windowClass] {
                QWidget *window = VisibleWindow(windowClass);
                if (!AtRest(window)) return false;
                frameBefore = FrameOnScreen(QString::number(window->winId()));
                return !frameBefore.isEmpty();
            }};
}

// Minimised by the window manager (WM_CHANGE_STATE, IconicState), and once it is, brought back by
// it (_NET_ACTIVE_WINDOW from a pager).
Step MinimiseAndRestore(const char *windowClass)
{
    return {"MinimiseAndRestore", [windowClass, asked = false]() mutable {
                QWidget *window = VisibleWindow(windowClass);
                if (window == nullptr) return false;
                if (!asked) driver::AskWindowManager(window, "WM_CHANGE_STATE", 3);
                asked = true;
                if (!window->isMinimized() || !Iconic(window)) return false;
                driver::AskWindowManager(window, "_NET_ACTIVE_WINDOW", 2);
                asked = false;
                return true;
            }};
}

Step ReportRestored(const char *what, const char *windowClass)
{
    return {"ReportRestored", [what, windowClass] {
                QWidget *window = VisibleWindow(windowClass);
                if (!AtRest(window)) return false;
                const QRect after = FrameOnScreen(QString::number(window->winId()));
                std::printf("restored %s before=%d,%d after=%d,%d\n", what, frameBefore.x(), frameBefore.y(),
                            after.x(), after.y());
                std::fflush(stdout);
                return true;
            }};
}

QList<Step> RestoredWindows()
{
    return {V2K_STEP(ShowsMainWindow),
            NoteFrame("TMain"), // the search is placed below its menu bar where it stands
            OpenPath("OpenSearch", QStringLiteral("&Magazzino/Ricerca &Movimenti")),
            NoteFrame("TRMagazzino"),
            MinimiseAndRestore("TRMagazzino"),
            ReportRestored("search", "TRMagazzino"),
            Step{"CloseSearch", [] { return VisibleWindow("TRMagazzino")->close(); }},
            NoteFrame("TMain"),
            OpenPath("OpenReport", QStringLiteral("&Magazzino/&Stampe/Lista Articoli Inseriti")),
            V2K_STEP(ConfirmParameters),
            Press("CancelManager", "TQRDialog", QStringLiteral("&Annulla")),
            Closed("ManagerClosed", "TQRDialog"),
            ReportRestored("print", "TMain"),
            NoteFrame("TMain"),
            MinimiseAndRestore("TMain"),
            ReportRestored("main", "TMain")};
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
