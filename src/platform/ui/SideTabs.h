#pragma once

#include <QTabWidget>

namespace ui {

// A page control whose tabs stand down its left side, one under the other, their captions read
// across: a form with more pages than fit side by side shows every tab at once, where tabs along
// the top would hide most of them behind scroll arrows.
class SideTabs : public QTabWidget {
public:
    explicit SideTabs(QWidget *parent = nullptr);
};

} // namespace ui
