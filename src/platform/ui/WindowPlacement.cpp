#include "platform/ui/WindowPlacement.h"

#include "platform/ui/AppFilter.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// The same rectangle starting at another top.
QRect WithTop(QRect frame, int top)
{
    frame.moveTop(top);
    return frame;
}

bool Fits(const QRect &frame, const QRect &available)
{
    return frame.top() >= available.top() && frame.bottom() <= available.bottom();
}

QRect Clamp(QRect frame, const QRect &available)
{
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}

QMargins FrameMargins(const QWidget &window)
{
    if (const QWindow *handle = window.windowHandle(); handle != nullptr && handle->isExposed()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull()) return margins;
    }
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    // Not framed yet: a window manager's usual border and title bar.
    const int border = 4;
    const int title = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 24);
    return {border, title + border, border, border};
}

bool IsPlacedWindow(const QWidget *widget)
{
    if (widget == nullptr || !widget->isWindow()) return false;
    // A tool window (a gauge over its owner) is placed as a dialog is.
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// A window shown while a window of the program stays on top (the main window does) would open
// behind it: it stays on top as well, and being the newer one it comes up in front.
void KeepInFront(QWidget &window)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    QWindow *handle = window.windowHandle();
    if (handle == nullptr || handle->flags().testFlag(Qt::WindowStaysOnTopHint)) return;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() &&
            other->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && other->windowType() == Qt::Window) {
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
            return;
        }
}

const char kCentredOnScreen[] = "v2kCentredOnScreen";

void Centre(QWidget &window)
{
    const QWidget *owner = window.parentWidget() != nullptr && !window.property(kCentredOnScreen).toBool()
                               ? window.parentWidget()->window()
                               : nullptr;
    QScreen *screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect over =
        owner != nullptr && owner->isVisible() ? owner->frameGeometry() : screen->availableGeometry();
    const QMargins margins = FrameMargins(window);
    QRect frame(QPoint(), window.size().grownBy(margins));
    frame.moveCenter(over.center());
    window.move(frame.topLeft());
}

// Set on a window from its first show until the window manager has framed it.
const char kAwaitingFrame[] = "v2kPlacedOnceFramed";

bool Framed(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    return handle != nullptr && handle->isExposed() && !handle->frameMargins().isNull();
}

bool Placeable(const QWidget &window)
{
    return window.isVisible() && !window.isMaximized() && !window.isFullScreen();
}

class Placement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) &&
            watched->isWidgetType()) {
            // Placed before the window manager had framed it, the window was placed by an estimate
            // of its frame (and a move while unframed places the client area, not the frame):
            // once the frame is there, it is placed again by the real one. When that happens
            // depends on the window manager alone.
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->property(kAwaitingFrame).toBool() && Framed(*widget)) {
                widget->setProperty(kAwaitingFrame, QVariant());
                if (Placeable(*widget)) KeepInsideScreen(*widget);
            }
            return false;
        }
        // A spontaneous show is a window coming back from minimised, which the window manager puts
        // back where it stood. Placed again before it was on the screen, its position (its
        // frame's, once Qt knows the frame) was taken for its client area's, and the window came
        // back one title bar lower.
        if (type == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (IsPlacedWindow(widget)) {
                KeepInFront(*widget);
                if (!widget->isMaximized() && !widget->isFullScreen()) {
                    // A window that asked for no place would be put wherever the window manager
                    // likes, partly off the screen too: it comes up centred over its owner.
                    if (!widget->testAttribute(Qt::WA_Moved)) Centre(*widget);
                    KeepInsideScreen(*widget);
                    if (!Framed(*widget)) widget->setProperty(kAwaitingFrame, true);
                    // The window's own show handler may move it after this (the document form
                    // goes to the left edge): once it has, it is placed again.
                    QMetaObject::invokeMethod(
                        widget,
                        [widget] {
                            if (Placeable(*widget)) KeepInsideScreen(*widget);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        return false;
    }
};

} // namespace

QRect PlacedFrame(const QRect &frame, const QRect &available, bool staysOnTop,
                  const QList<QRect> &mainWindows, const QList<QRect> &menuBars)
{
    QRect placed = Clamp(frame, available);
    if (!staysOnTop) return placed;
    for (int i = 0; i < menuBars.size(); ++i) {
        if (!placed.intersects(menuBars.at(i))) continue;
        const QRect below =
            i < mainWindows.size() ? WithTop(placed, mainWindows.at(i).bottom() + 1) : QRect();
        if (below.isValid() && Fits(below, available))
            placed = below;
        else
            placed = Clamp(WithTop(placed, menuBars.at(i).bottom() + 1), available);
    }
    return placed;
}

namespace {

// Whether move() would place the window's client area rather than its frame: so it does for a
// window created and not framed yet (as it is while it is being shown).
bool MovesClientArea(const QWidget &window)
{
    return window.testAttribute(Qt::WA_WState_Created) && !Framed(window);
}

} // namespace

QPoint FrameTopLeft(const QWidget &window)
{
    // pos() is where the frame goes, asked for or already there; for a window created and not
    // framed yet it is where its client area goes.
    const QMargins margins = FrameMargins(window);
    return MovesClientArea(window) ? window.pos() - QPoint(margins.left(), margins.top()) : window.pos();
}

QSize FrameSize(const QWidget &window)
{
    return window.size().grownBy(FrameMargins(window));
}

void MoveFrame(QWidget &window, const QPoint &frameTopLeft)
{
    const QMargins margins = FrameMargins(window);
    if (MovesClientArea(window))
        window.move(frameTopLeft + QPoint(margins.left(), margins.top()));
    else
        window.move(frameTopLeft);
}

void KeepInsideScreen(QWidget &window)
{
    QScreen *screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QMargins margins = FrameMargins(window);
    const QRect frame(FrameTopLeft(window), window.size().grownBy(margins));
    QList<QRect> mains, bars;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<QMainWindow *>(other);
        if (main == nullptr || main == &window || !main->isVisible()) continue;
        QMenuBar *bar =
            main->menuWidget() != nullptr ? qobject_cast<QMenuBar *>(main->menuWidget()) : nullptr;
        if (bar == nullptr || !bar->isVisible()) continue;
        mains << main->frameGeometry();
        bars << QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    }
    // On top also when it was put there only to come up in front of a main window on top.
    const QWindow *handle = window.windowHandle();
    const bool onTop = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) ||
                       (handle != nullptr && handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect placed = PlacedFrame(frame, screen->availableGeometry(), onTop, mains, bars);
    if (placed == frame) return;
    const QSize client = placed.size().shrunkBy(margins);
    if (client != window.size()) window.resize(client);
    MoveFrame(window, placed.topLeft());
}

void KeepWindowsInsideScreen()
{
    InstallAppFilterOnce<Placement>("v2kWindowPlacement");
}

void CentredOnScreen(QWidget &window)
{
    window.setProperty(kCentredOnScreen, true);
}

} // namespace ui
