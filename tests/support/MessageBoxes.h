#pragma once
// Message boxes really shown (no DialogScript), for what only a shown box does: it takes the
// window's focus from the field the user was in.

#include <QObject>

namespace test {

// While alive, each message box is counted and closed as soon as it is on screen.
class ShownBoxes : public QObject {
public:
    ShownBoxes();
    ~ShownBoxes() override;
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_count = 0;
};

} // namespace test
