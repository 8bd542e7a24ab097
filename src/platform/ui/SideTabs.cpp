#include "platform/ui/SideTabs.h"

#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

namespace ui {

namespace {

// The style lays tabs on the west side out tall and draws their captions turned a quarter: the
// tabs are laid out as wide as their captions and the captions drawn upright.
class AcrossTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override { return QTabBar::tabSizeHint(index).transposed(); }

    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionTab option;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i)) continue;
            initStyleOption(&option, i);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            painter.save();
            QRect label(QPoint(), option.rect.size().transposed());
            label.moveCenter(option.rect.center());
            option.rect = label;
            const QPoint centre = tabRect(i).center();
            painter.translate(centre);
            painter.rotate(90);
            painter.translate(-centre);
            painter.drawControl(QStyle::CE_TabBarTabLabel, option);
            painter.restore();
        }
    }
};

} // namespace

SideTabs::SideTabs(QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new AcrossTabBar(this));
    setTabPosition(QTabWidget::West);
}

} // namespace ui
