/*
 * Builds a row of tool buttons that move through and change a db::Dataset, each enabled only while
 * its action can run. The dataset's signals lead to UpdateButtons, which asks CanRun about every
 * button. A click goes through BtnClick, which consults CanRun and the BeforeAction hook, hands
 * the action to Run and deals with what it throws. Run first lets open editors write their text
 * where the action moves or posts, and after an insert it sends the keyboard to a grid over the
 * same dataset.
 */
#include "platform/ui/DBNavigator.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace ui {

namespace {

struct ButtonSpec {
    NavButton button;
    const char *name;
    const char *glyph;
    const char *hint;
};

// The order here is the order on screen, and also the order of m_buttons, which the constructor
// fills by walking this table; IndexOf relies on the two matching.
const ButtonSpec kButtons[] = {
    {NavButton::First, "First", "|◀", "Primo"},      {NavButton::Prior, "Prior", "◀", "Precedente"},
    {NavButton::Next, "Next", "▶", "Successivo"},    {NavButton::Last, "Last", "▶|", "Ultimo"},
    {NavButton::Insert, "Insert", "+", "Inserisci"}, {NavButton::Delete, "Delete", "−", "Elimina"},
    {NavButton::Edit, "Edit", "▲", "Edit"},          {NavButton::Post, "Post", "✓", "Registra"},
    {NavButton::Cancel, "Cancel", "✗", "Annulla"},   {NavButton::Refresh, "Refresh", "↻", "Aggiorna"},
};

int IndexOf(NavButton button)
{
    for (int i = 0; i < int(std::size(kButtons)); ++i) {
        if (kButtons[i].button == button) return i;
    }
    // A value with no entry in the table falls back to the first button, so the index is valid
    // even then.
    return 0;
}

bool IsEditing(const db::Dataset &dataset)
{
    return dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert;
}

} // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const ButtonSpec &spec : kButtons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setText(QString::fromUtf8(spec.glyph));
        button->setToolTip(QString::fromUtf8(spec.hint));
        button->setFocusPolicy(Qt::NoFocus);
        // Copied by value because the lambda outlives the loop iteration.
        const NavButton which = spec.button;
        connect(button, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        row->addWidget(button);
        m_buttons << button;
    }
    UpdateButtons();
}

// Delegating builds the buttons first; SetVisibleButtons looks them up in m_buttons.
DBNavigator::DBNavigator(db::Dataset *dataset, NavButtons visible, QWidget *parent) : DBNavigator(parent)
{
    SetVisibleButtons(visible);
    SetDataset(dataset);
}

void DBNavigator::SetDataset(db::Dataset *dataset)
{
    // The former dataset must be let go first: its destroyed signal would otherwise clear
    // m_dataset while another one is shown, and setting the same dataset twice would double every
    // update.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset != nullptr) {
        const auto update = [this] { UpdateButtons(); };
        m_connections << connect(dataset, &db::Dataset::DataReset, this, update)
                      << connect(dataset, &db::Dataset::CurrentChanged, this, update)
                      << connect(dataset, &db::Dataset::StateChanged, this, update)
                      << connect(dataset, &db::Dataset::RowsInserted, this, update)
                      << connect(dataset, &db::Dataset::RowRemoved, this, update)
                      << connect(dataset, &QObject::destroyed, this, [this] {
                             // Cleared before the update, so that CanRun sees no dataset and turns
                             // every button off.
                             m_dataset = nullptr;
                             UpdateButtons();
                         });
    }
    UpdateButtons();
}

void DBNavigator::SetVisibleButtons(NavButtons buttons)
{
    for (const ButtonSpec &spec : kButtons)
        Button(spec.button)->setVisible(buttons.testFlag(spec.button));
}

void DBNavigator::SetHint(NavButton button, const QString &hint)
{
    Button(button)->setToolTip(hint);
}

QToolButton *DBNavigator::Button(NavButton button) const
{
    return m_buttons.at(IndexOf(button));
}

bool DBNavigator::CanRun(NavButton button) const
{
    const db::Dataset *dataset = m_dataset;
    if (dataset == nullptr || !dataset->Active()) return false;
    const bool editing = IsEditing(*dataset);
    const bool canModify = dataset->CanModify();
    const int row = dataset->CurrentRow();
    switch (button) {
    case NavButton::First:
    case NavButton::Prior:
        return row > 0;
    // With 50 rows fetched, row 48 passes on the count (48 < 49), while row 49 passes only if more
    // can be fetched; Eof turns both buttons off in either case.
    case NavButton::Next:
    case NavButton::Last:
        // A lazily read dataset may have rows beyond those fetched; a press at the end finds none.
        return row >= 0 && !dataset->Eof() && (row < dataset->FetchedCount() - 1 || dataset->CanFetchMore());
    case NavButton::Insert:
        return canModify;
    case NavButton::Delete:
        return canModify && row >= 0;
    case NavButton::Edit:
        return canModify && !editing;
    case NavButton::Post:
    case NavButton::Cancel:
        return canModify && editing;
    // Needs no CanModify, so a read-only dataset can still be refreshed.
    case NavButton::Refresh:
        return !editing;
    }
    return false;
}

void DBNavigator::UpdateButtons()
{
    for (const ButtonSpec &spec : kButtons)
        Button(spec.button)->setEnabled(CanRun(spec.button));
    // On the last row read of a dataset that reads lazily, "next" and "last" are on while the rows
    // to come are unknown: one row is read ahead, once the dataset's own signal is over (a grid
    // may still be taking in the rows it reset), so that the only row of a table offers none.
    const db::Dataset *dataset = m_dataset;
    // m_readAhead keeps a single timer pending however many signals arrive. With one row fetched
    // and row 0 current, 0 == 1 - 1 asks for one more; once two are fetched the test fails and the
    // reading ahead stops.
    if (m_readAhead || dataset == nullptr || !dataset->Active() || IsEditing(*dataset) ||
        dataset->CurrentRow() != dataset->FetchedCount() - 1 || !dataset->CanFetchMore())
        return;
    m_readAhead = true;
    QTimer::singleShot(0, this, [this] {
        m_readAhead = false;
        db::Dataset *dataset = m_dataset;
        // Tested again because the dataset may have been replaced, closed, moved or put in edit
        // before the timer fired.
        if (dataset == nullptr || !dataset->Active() || IsEditing(*dataset) ||
            dataset->CurrentRow() != dataset->FetchedCount() - 1 || !dataset->CanFetchMore())
            return;
        try {
            dataset->FetchMore(1);
        } catch (const std::exception &) {
            // Reading ahead is a courtesy: the rows are read, and any fault shown, on the next step.
        }
        UpdateButtons();
    });
}

// Returns true only when Run finished. An Abort ends the click silently, a ScriptError goes on to
// the caller and other standard exceptions are shown here.
bool DBNavigator::BtnClick(NavButton button)
{
    bool ran = false;
    try {
        // CanRun is asked a second time because BeforeAction may itself have changed the dataset's
        // state or row.
        if (CanRun(button) && (!BeforeAction || BeforeAction(button)) && CanRun(button)) {
            Run(button);
            ran = true;
        }
    } catch (const ScriptError &) {
        // The rethrow skips the update below, so the buttons are brought up to date here.
        UpdateButtons();
        throw;
    } catch (const db::Abort &) {
    } catch (const std::exception &error) {
        ShowError(error);
    }
    UpdateButtons();
    // Emitted last, when the buttons already show the new state.
    if (ran) Q_EMIT Clicked(button);
    return ran;
}

// The buttons take no focus: without this, the keys typed after "+" would go on to whatever
// control had the focus, and the new row's texts would start a column late.
void DBNavigator::EnterNewRecord()
{
    if (m_dataset == nullptr) return;
    for (DBGrid *grid : window()->findChildren<DBGrid *>()) {
        // The first matching grid takes the keyboard; with none, the focus stays where it was.
        if (grid->DataSet() == m_dataset && grid->isVisible() && grid->Options().editing) {
            grid->EnterFirstCell();
            return;
        }
    }
}

void DBNavigator::Run(NavButton button)
{
    // Not checked for null: BtnClick calls this right after CanRun, which refuses a missing
    // dataset.
    db::Dataset &dataset = *m_dataset;
    // A refused text throws before the second switch, so the dataset neither moves nor posts.
    switch (button) {
    case NavButton::First:
    case NavButton::Prior:
    case NavButton::Next:
    case NavButton::Last:
    case NavButton::Post:
        // Editors still holding typed text write it before the record is posted.
        if (IsEditing(dataset) && !UpdateRecord(dataset)) throw db::Abort();
        break;
    default:
        break;
    }
    switch (button) {
    case NavButton::First:
        dataset.First();
        break;
    case NavButton::Prior:
        dataset.Prior();
        break;
    case NavButton::Next:
        dataset.Next();
        break;
    case NavButton::Last:
        dataset.Last();
        break;
    case NavButton::Insert:
        dataset.Insert();
        // Must follow Insert, since EnterFirstCell does nothing unless the grid is editing a
        // record.
        EnterNewRecord();
        break;
    case NavButton::Delete:
        // Any answer but OK aborts, so BtnClick returns false and Clicked is not emitted; with
        // m_confirmDelete off no question is asked.
        if (m_confirmDelete && MessageDlg(QStringLiteral("Eliminare il record?"), DialogType::Confirmation,
                                          mbOkCancel) != mrOk) {
            throw db::Abort();
        }
        dataset.Delete();
        break;
    case NavButton::Edit:
        dataset.Edit();
        break;
    case NavButton::Post:
        dataset.Post();
        break;
    case NavButton::Cancel:
        dataset.Cancel();
        break;
    case NavButton::Refresh:
        dataset.Refresh();
        break;
    }
}

} // namespace ui
