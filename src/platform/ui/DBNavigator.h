#pragma once

#include <QFlags>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

namespace db {
class Dataset;
}

namespace ui {

enum class NavButton : unsigned {
    First = 0x1,
    Prior = 0x2,
    Next = 0x4,
    Last = 0x8,
    Insert = 0x10,
    Delete = 0x20,
    Edit = 0x40,
    Post = 0x80,
    Cancel = 0x100,
    Refresh = 0x200
};
Q_DECLARE_FLAGS(NavButtons, NavButton)

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::NavButtons)

namespace ui {

// The row of record buttons over a dataset, enabled by the dataset's state and position.
// Every action, from a click or from BtnClick (pop-up menus press the buttons through it),
// first asks BeforeAction, which can refuse it (an editor asking before it leaves an edited
// record); failures show their message. Deleting asks "Eliminare il record?" first.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget *parent = nullptr);
    DBNavigator(db::Dataset *dataset, NavButtons visible, QWidget *parent = nullptr);

    // Forms move the navigator between the datasets of their pages.
    void SetDataset(db::Dataset *dataset);
    db::Dataset *DataSet() const { return m_dataset; }
    void SetVisibleButtons(NavButtons buttons);
    void SetHint(NavButton button, const QString &hint);
    void SetConfirmDelete(bool on) { m_confirmDelete = on; }

    QToolButton *Button(NavButton button) const;
    // Whether the button's action makes sense now (its enabled state, whether shown or not).
    bool CanRun(NavButton button) const;
    // Presses a button: the guard, the action, errors shown. Returns whether the action ran.
    bool BtnClick(NavButton button);

    // Return false (or throw db::Abort) to drop the action silently.
    std::function<bool(NavButton)> BeforeAction;

Q_SIGNALS:
    // After an action ran.
    void Clicked(ui::NavButton button);

private:
    void Run(NavButton button);
    // A new record shown in an editing grid of the window is typed from its first cell.
    void EnterNewRecord();
    void UpdateButtons();

    db::Dataset *m_dataset = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QList<QToolButton *> m_buttons; // in the order of NavButton
    bool m_confirmDelete = true;
    bool m_readAhead = false; // a read-ahead of one row is queued
};

} // namespace ui
