/*
 * Gives a column of an item view either a combo box of given texts or a "..." button that hands
 * the cell's text to a callback. Both are delegates owned by the view, which asks them for editors
 * and routes painting and mouse events through them. The pick list fills its box once, may filter
 * keys while the user types, and completes a partial word when the cell is written. The "..."
 * button exists in two forms, painted on the current cell and a real child of an open line editor,
 * and both end in the same callback.
 */
#include "platform/ui/PickList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

// Set on the combo box itself, so each new editor starts unfilled.
const char *const kFilled = "pickListFilled";

// The keys of a pick list that takes only its texts: a printable key that would leave the editor
// holding what starts none of them is answered with a beep and not typed.
class OnlyTheseKeys : public QObject {
public:
    OnlyTheseKeys(const QStringList &texts, QLineEdit &edit) : QObject(&edit), m_texts(texts), m_edit(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Keys without printable text, such as the arrows and Backspace, and Ctrl or Alt
        // combinations go through untested.
        if (typed.isEmpty() || !typed.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Builds the text the key would produce, before the edit changes. With "Roma" shown and
        // its "ma" selected by the completion, typing "s" tests "Ros", not "Romas".
        QString after = m_edit.text();
        if (m_edit.hasSelectedText())
            after.replace(m_edit.selectionStart(), m_edit.selectedText().size(), typed);
        else
            after.insert(m_edit.cursorPosition(), typed);
        const bool starts = std::any_of(m_texts.cbegin(), m_texts.cend(), [&after](const QString &text) {
            return text.startsWith(after, Qt::CaseInsensitive);
        });
        if (starts) return false;
        QApplication::beep();
        return true;
    }

private:
    QStringList m_texts;
    QLineEdit &m_edit;
};

class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(const QStringList &texts, bool onlyThese, QObject *parent)
        : QStyledItemDelegate(parent), m_texts(texts), m_onlyThese(onlyThese)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        // Otherwise Enter on a text outside the list would add it to the box's entries.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(m_texts);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        if (m_onlyThese) {
            // The key that opens the editor reaches the box, the next ones its line.
            auto *keys = new OnlyTheseKeys(m_texts, *box->lineEdit());
            box->installEventFilter(keys);
            box->lineEdit()->installEventFilter(keys);
        }
        return box;
    }

    // Once, when the editor opens: the row shown again meanwhile must not overwrite what is typed.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        if (box->property(kFilled).toBool()) return;
        box->setProperty(kFilled, true);
        const QString text = index.data(Qt::EditRole).toString();
        // A value outside the list gives index -1, which empties the line; setting the text
        // afterwards shows the value all the same.
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
        // With everything selected, the next typed key replaces the old value and is tested on its
        // own by OnlyTheseKeys.
        box->lineEdit()->selectAll();
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        QString text = box->currentText();
        // A partial word the completion has not reached yet (typed faster than it ran).
        for (const QString &proposed : m_texts) {
            // The first entry in list order that starts with the text wins, in the entry's own
            // spelling: "ro" becomes "Roma" when that comes before "Rosso". Empty text, and text
            // that starts no entry, are written as they stand.
            if (!text.isEmpty() && proposed.startsWith(text, Qt::CaseInsensitive)) {
                text = proposed;
                break;
            }
        }
        model->setData(index, text, Qt::EditRole);
    }

private:
    QStringList m_texts;
    bool m_onlyThese;
};

const QString kEllipsis = QStringLiteral("...");

int EllipsisWidth(const QWidget &widget, int height)
{
    // Room for the dots plus 8 pixels, or the cell height up to 20, whichever is larger. With dots
    // 10 wide, a height of 16 gives 18 and a height of 24 gives 20.
    return std::max(widget.fontMetrics().horizontalAdvance(kEllipsis) + 8, std::min(height, 20));
}

QRect EllipsisRect(const QWidget &widget, const QRect &cell)
{
    const int width = std::min(EllipsisWidth(widget, cell.height()), cell.width());
    // QRect::right() is the last pixel inside, hence the + 1: a cell from 100 to 179 with a button
    // 20 wide puts the button at 160 to 179.
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

class EllipsisDelegate : public QStyledItemDelegate {
public:
    EllipsisDelegate(QAbstractItemView &view, std::function<void(const QString &)> press)
        : QStyledItemDelegate(&view), m_view(view), m_press(std::move(press))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *edit = qobject_cast<QLineEdit *>(editor);
        // The base class picks the editor by the value's type; one that is not a line edit is
        // returned without a button.
        if (edit == nullptr) return editor;
        // A child that takes no focus: pressing it leaves the editor's text as it is.
        auto *button = new QToolButton(edit);
        button->setText(kEllipsis);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        auto *self = const_cast<EllipsisDelegate *>(this);
        QObject::connect(button, &QToolButton::clicked, edit, [self, edit] {
            // The text is read before the editor is closed. Nothing is committed to the model
            // here, so what was typed reaches only the callback.
            const QString text = edit->text();
            Q_EMIT self->closeEditor(edit, QAbstractItemDelegate::NoHint);
            self->m_press(text);
        });
        return edit;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        auto *edit = qobject_cast<QLineEdit *>(editor);
        auto *button = edit != nullptr ? edit->findChild<QToolButton *>() : nullptr;
        if (button == nullptr) return;
        const int width = EllipsisWidth(*edit, edit->height());
        button->setGeometry(edit->width() - width, 0, width, edit->height());
        // The right margin keeps the text and the cursor from running under the button.
        edit->setTextMargins(0, 0, width, 0);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index != m_view.currentIndex()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect button = EllipsisRect(m_view, option.rect);
        QStyleOptionViewItem cell = option;
        // The cell's content is drawn only up to the button, so a long text is not hidden beneath
        // it.
        cell.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, cell, index);
        QStyleOptionButton look;
        look.initFrom(&m_view);
        // initFrom has filled in the view's own rectangle and state, so both are replaced after
        // it.
        look.rect = button;
        look.text = kEllipsis;
        look.state = QStyle::State_Enabled | (m_down ? QStyle::State_Sunken : QStyle::State_Raised);
        m_view.style()->drawControl(QStyle::CE_PushButton, &look, painter, &m_view);
    }

    // The view hands the cell's mouse events here before it moves the current cell: a press on
    // the button of the current cell is the button's, and the release on it presses it.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool release = event->type() == QEvent::MouseButtonRelease;
        // The second press of a quick double click arrives as this event instead of a press; it is
        // treated as one so that its release counts too.
        const bool twice = event->type() == QEvent::MouseButtonDblClick;
        if (!press && !release && !twice)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool onButton = mouse->button() == Qt::LeftButton && index == m_view.currentIndex() &&
                              EllipsisRect(m_view, option.rect).contains(mouse->position().toPoint());
        if (press || twice) {
            // Assigned on every press, so a press elsewhere also clears a mark left by an earlier
            // one.
            m_down = onButton;
            if (onButton) m_view.viewport()->update(option.rect);
            return onButton || QStyledItemDelegate::editorEvent(event, model, option, index);
        }
        // The release alone is not enough. A press on another cell leaves m_down false, then the
        // view makes that cell current, and the release may well lie over its new button; that
        // click only selects the cell.
        const bool pressed = m_down && onButton;
        // Cleared before the callback runs, so that a repaint during it shows the button raised.
        m_down = false;
        m_view.viewport()->update(option.rect);
        if (!pressed) return QStyledItemDelegate::editorEvent(event, model, option, index);
        // With no editor involved, the callback gets the model's value.
        m_press(index.data(Qt::EditRole).toString());
        return true;
    }

private:
    QAbstractItemView &m_view;
    std::function<void(const QString &)> m_press;
    bool m_down = false;
};

} // namespace

void SetEllipsis(QAbstractItemView &view, int column, std::function<void(const QString &text)> press)
{
    // The view does not take ownership of a delegate set for a column; the parent given in the
    // constructor does. Storing a new value is left to the callback.
    view.setItemDelegateForColumn(column, new EllipsisDelegate(view, std::move(press)));
}

void SetPickList(QAbstractItemView &view, int column, const QStringList &texts, bool onlyThese)
{
    // The delegate keeps its own copy of the list, so later changes to the caller's list do not
    // reach the column.
    view.setItemDelegateForColumn(column, new PickListDelegate(texts, onlyThese, &view));
}

} // namespace ui
