#include "platform/ui/NumberFields.h"

#include "platform/core/Italian.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/NumericKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace ui {

namespace {

const char kLimitsName[] = "v2kNumberLimits";

// The keys and the focus of a number field; owns the limits it was declared with, read each time
// they are needed.
class NumberKeys : public QObject {
public:
    NumberKeys(QLineEdit *edit, std::function<NumberLimits()> limits)
        : QObject(edit), limits(std::move(limits))
    {
        setObjectName(QLatin1String(kLimitsName));
        edit->installEventFilter(this);
    }

    std::function<NumberLimits()> limits;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!IsKeypadDecimal(*key)) return false;
            if (limits().whole)
                QApplication::beep();
            else if (!edit->isReadOnly())
                edit->insert(ItalianLocale().decimalPoint());
            return true;
        }
        if (event->type() == QEvent::FocusIn) {
            // After the edit has placed its cursor, as a program's focus or a key gives it.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A grid's cell editor opened by a typed key holds that key by now: selecting it would
            // let the next key replace it.
            if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, edit, [edit, shown = edit->text(), typed = edit->isModified()] {
                    if (edit->hasFocus() && edit->text() == shown && edit->isModified() == typed)
                        edit->selectAll();
                });
        }
        return false;
    }
};

NumberKeys *KeysOf(const QWidget &edit)
{
    return edit.findChild<NumberKeys *>(QLatin1String(kLimitsName), Qt::FindDirectChildrenOnly);
}

QString CaptionFor(const QLineEdit &edit)
{
    const QString caption = CaptionOf(edit);
    return caption.isEmpty() ? edit.accessibleName() : caption;
}

// Refuses with its message what the limits cannot hold; true when accepted.
bool Accepts(const QString &text, const NumberLimits &limits, const QString &caption)
{
    const TypedNumber typed = ReadTypedNumber(text, limits, caption);
    if (!typed.Refused()) return true;
    MessageDlg(typed.refusal, DialogType::Warning, mbOk);
    return false;
}

class NumberColumnDelegate : public QStyledItemDelegate {
public:
    NumberColumnDelegate(QAbstractItemView *grid, int column, const NumberLimits &limits)
        : QStyledItemDelegate(grid), column(column), limits(limits), m_grid(grid)
    {
    }

    const int column;
    const NumberLimits limits;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            new NumberKeys(line, [limits = limits] { return limits; });
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line != nullptr && Read(line->text()).Refused()) return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *line = qobject_cast<QLineEdit *>(watched);
        if (line == nullptr) return QStyledItemDelegate::eventFilter(watched, event);
        // The refusal's box has taken the focus: the view would write the cell and close the
        // editor behind it, and the refusal would then go back to an editor no longer there.
        if (m_refusing && event->type() == QEvent::FocusOut) return true;
        bool leaving = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            leaving = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                      key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down;
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_refusing;
        }
        if (!leaving || m_refusing || Check(line, event))
            return QStyledItemDelegate::eventFilter(watched, event);
        return true;
    }

private:
    QString Title() const
    {
        return m_grid->model()
            ->headerData(column, Qt::Horizontal)
            .toString()
            .remove(QLatin1Char('&'))
            .trimmed();
    }

    // The cell's number as typed; a decimal column holds an amount, bound as the record's amount
    // fields are by what Money holds.
    TypedNumber Read(const QString &text) const
    {
        TypedNumber typed = ReadTypedNumber(text, limits, Title());
        if (!limits.whole && !typed.Refused() && !typed.empty)
            typed.refusal = RefusalPastMoney(typed.value, Title(), text.trimmed());
        return typed;
    }

    bool Check(QLineEdit *line, QEvent *event)
    {
        const TypedNumber typed = Read(line->text());
        if (!typed.Refused()) return true;
        const QPointer<QLineEdit> editor = line;
        const QEvent::Type type = event->type();
        m_refusing = true;
        MessageDlg(typed.refusal, DialogType::Warning, mbOk);
        m_refusing = false;
        const auto back = [editor] {
            if (editor.isNull()) return;
            editor->setFocus(Qt::OtherFocusReason);
            editor->selectAll();
        };
        back();
        if (type == QEvent::FocusOut && !editor.isNull()) QTimer::singleShot(0, editor, back);
        return false;
    }

    QAbstractItemView *m_grid;
    bool m_refusing = false;
};

} // namespace

void NumberField(QLineEdit *edit, const NumberLimits &limits, const QString &caption)
{
    NumberField(edit, std::function<NumberLimits()>([limits] { return limits; }), caption);
}

void NumberField(QLineEdit *edit, std::function<NumberLimits()> limits, const QString &caption)
{
    if (NumberKeys *keys = KeysOf(*edit))
        keys->limits = std::move(limits);
    else
        new NumberKeys(edit, std::move(limits));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A field without a label of its own carries its caption where readers of the screen and the
    // refusals find it.
    if (!caption.isEmpty() && CaptionOf(*edit).isEmpty()) edit->setAccessibleName(caption);
    QPointer<QLineEdit> field = edit;
    SetLeaveRule(edit, [field] {
        if (field.isNull() || field->isReadOnly()) return true;
        NumberKeys *keys = KeysOf(*field);
        return keys == nullptr || Accepts(field->text(), keys->limits(), CaptionFor(*field));
    });
}

std::optional<NumberLimits> NumberFieldLimits(const QWidget &edit)
{
    if (NumberKeys *keys = KeysOf(edit)) return keys->limits();
    return std::nullopt;
}

std::optional<double> NumberOf(QLineEdit *edit)
{
    NumberKeys *keys = KeysOf(*edit);
    const TypedNumber typed =
        ReadTypedNumber(edit->text(), keys ? keys->limits() : NumberLimits::Decimal(), CaptionFor(*edit));
    if (typed.Refused()) MessageDlg(typed.refusal, DialogType::Warning, mbOk);
    if (typed.Refused() || typed.empty) return std::nullopt;
    return typed.value;
}

void NumberColumn(QAbstractItemView *grid, int column, const NumberLimits &limits)
{
    grid->setItemDelegateForColumn(column, new NumberColumnDelegate(grid, column, limits));
}

std::optional<NumberLimits> NumberColumnLimits(const QAbstractItemView &grid, int column)
{
    if (auto *delegate = dynamic_cast<NumberColumnDelegate *>(grid.itemDelegateForColumn(column)))
        return delegate->limits;
    return std::nullopt;
}

} // namespace ui
