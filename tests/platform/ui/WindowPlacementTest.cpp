#include "platform/ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

using ui::PlacedFrame;

// The screen's available area is 0,0 1280x1000 (a panel below); a main window in the classic
// layout stands at the top with its menu bar.
TEST(WindowPlacementTest, FramesStayInsideTheScreenAndOffTheMainMenu)
{
    const QRect available(0, 0, 1280, 1000);
    const QRect main(10, 10, 800, 120);
    const QRect menu(14, 40, 792, 22);
    const struct {
        const char *what;
        QRect frame;
        bool onTop;
        QRect placed;
    } cases[] = {
        {"inside already", QRect(100, 200, 400, 300), false, QRect(100, 200, 400, 300)},
        {"title bar above the top", QRect(50, -30, 400, 300), false, QRect(50, 0, 400, 300)},
        {"beyond the right and lower edges", QRect(1100, 900, 400, 300), false, QRect(880, 700, 400, 300)},
        {"larger than the screen", QRect(-20, -20, 1400, 1200), false, QRect(0, 0, 1280, 1000)},
        {"an ordinary window may cover the menu", QRect(100, 20, 400, 300), false, QRect(100, 20, 400, 300)},
        {"on top: below the main window", QRect(100, 20, 400, 300), true, QRect(100, 130, 400, 300)},
        {"on top, too tall for below: below the menu", QRect(100, 20, 400, 900), true,
         QRect(100, 62, 400, 900)},
        {"on top, clear of the menu", QRect(100, 300, 400, 300), true, QRect(100, 300, 400, 300)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlacedFrame(c.frame, available, c.onTop, {main}, {menu}), c.placed);
    }
}

// A gauge shown in a tool window of its own over the main window comes up centred over it, not at
// the top of the screen.
TEST(WindowPlacementTest, AToolWindowComesUpCentredOverItsOwner)
{
    ui::KeepWindowsInsideScreen();
    QWidget owner;
    owner.setGeometry(200, 150, 600, 400);
    owner.show();
    QWidget gauge(&owner, Qt::Tool | Qt::FramelessWindowHint);
    gauge.resize(300, 60);
    gauge.show();
    const QPoint offset = gauge.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << gauge.frameGeometry().x() << "," << gauge.frameGeometry().y();
}

// Over a main window reduced to its menu bar at the top of the screen, a window comes up centred
// over it, or centred on the screen when it is marked so, instead of against the menu bar.
TEST(WindowPlacementTest, AWindowMarkedSoComesUpCentredOnTheScreen)
{
    ui::KeepWindowsInsideScreen();
    QWidget owner;
    owner.setGeometry(10, 10, 790, 20);
    owner.show();
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen);
        QWidget window(&owner, Qt::Dialog | Qt::FramelessWindowHint);
        window.resize(500, 300);
        if (onScreen) ui::CentredOnScreen(window);
        window.show();
        const QRect over = onScreen ? window.screen()->availableGeometry() : owner.frameGeometry();
        const QRect inside = window.screen()->availableGeometry();
        const QPoint centre(std::clamp(over.center().x(), inside.left() + 250, inside.right() - 250),
                            std::clamp(over.center().y(), inside.top() + 150, inside.bottom() - 150));
        EXPECT_LE((window.frameGeometry().center() - centre).manhattanLength(), 2)
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
    }
}

namespace {

// A window that goes to a corner of the screen as it is shown, as the document form goes to the
// left edge.
class ToTheCorner : public QWidget {
protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        ui::MoveFrame(*this, QPoint(0, 0));
    }
};

} // namespace

// Moved while it is being shown, before the window manager has framed it, a window places its
// frame there, not its client area: its left border and title bar stay on the screen.
TEST(WindowPlacementTest, AWindowMovedAsItIsShownPlacesItsFrame)
{
    ui::KeepWindowsInsideScreen();
    ToTheCorner window;
    window.resize(500, 300);
    window.show();
    EXPECT_EQ(ui::FrameTopLeft(window), QPoint(0, 0));
    EXPECT_TRUE(window.screen()->availableGeometry().contains(
        QRect(ui::FrameTopLeft(window), ui::FrameSize(window))));
}
