// The steps and readers that the driver's scenarios share: finding the windows shown, the menu
// bar's paths, the print manager's PDF file and what the window manager keeps about its windows.

#include "DriverSteps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace driver::detail {

namespace {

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

QPointer<QWidget> printManager; // the print manager last confirmed

QString XProperty(const QStringList &arguments)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

} // namespace

QWidget *VisibleWindow(const char *className)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits(className)) return window;
    return nullptr;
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

// --- The print manager's PDF file, as the "pdf" scenario and the printing ones write it --------

int printed = 0; // the menu paths already printed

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

// --- What the window manager keeps about its windows -------------------------------------------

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

// --- Steps made for a window or a menu path ------------------------------------------------------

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
                // A user clicks a box once it is on the screen: a click on a box the window system
                // has not shown yet is lost, and the box then waits for ever.
                if (question->windowHandle() == nullptr || !question->windowHandle()->isExposed())
                    return false;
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

} // namespace driver::detail
