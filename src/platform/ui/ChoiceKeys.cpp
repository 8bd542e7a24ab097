#include "platform/ui/ChoiceKeys.h"

#include "platform/db/Dataset.h"
#include "platform/ui/AppFilter.h"
#include "platform/ui/DBControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>

#include <optional>

namespace ui {

namespace {

class ChoiceOnCommit : public QObject {
public:
    explicit ChoiceOnCommit(QComboBox *combo) : QObject(combo), m_combo(combo)
    {
        // A pick from the list, or the choice emitted here, settles what was shown.
        connect(combo, &QComboBox::activated, this, [this] { m_from.reset(); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return Key(*static_cast<QKeyEvent *>(event));
        case QEvent::FocusOut: {
            // Another window coming forward, or the box's own list, is not leaving the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) Commit();
            return false;
        }
        case QEvent::Wheel:
            // The wheel would choose an item with every notch.
            return Ready(false);
        default:
            return false;
        }
    }

private:
    // Whether the keys may show another item. A data-aware box shows one only while its record is
    // being edited; a key that moves the choice starts that edit where the box may start one (as
    // it would without this filter), so that the first key already only shows its item.
    bool Ready(bool start) const
    {
        if (m_combo->isEditable() || !m_combo->isEnabled() || m_combo->view()->isVisible()) return false;
        auto *box = qobject_cast<DBComboBox *>(m_combo);
        return box == nullptr || box->Editing() || (start && box->StartEdit());
    }

    // The item an arrow or paging key shows; none for any other key.
    std::optional<int> Target(int key) const
    {
        switch (key) {
        case Qt::Key_Up:
            return m_combo->currentIndex() - 1;
        case Qt::Key_Down:
            return m_combo->currentIndex() + 1;
        case Qt::Key_PageUp:
        case Qt::Key_Home:
            return 0;
        case Qt::Key_PageDown:
        case Qt::Key_End:
            return m_combo->count() - 1;
        default:
            return std::nullopt;
        }
    }

    bool Key(const QKeyEvent &key)
    {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        // Without a choice pending, Return goes on to the window.
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return Ready(false) && Commit();
        if (Target(key.key())) {
            if (!Ready(true)) return false;
            Show(*Target(key.key()));
            return true;
        }
        const QString text = key.text();
        if (text.isEmpty() || !text.at(0).isPrint()) return false;
        if (!m_typing.isValid() || m_typing.elapsed() > QApplication::keyboardInputInterval())
            m_typed.clear();
        // A space before any letter opens the list, as it does in every box.
        if (m_typed.isEmpty() && text.at(0).isSpace()) return false;
        if (!Ready(true)) return false;
        m_typing.start();
        m_typed += text;
        int found = m_combo->findText(m_typed, Qt::MatchFixedString);
        if (found < 0) found = m_combo->findText(m_typed, Qt::MatchStartsWith);
        if (found >= 0) Show(found);
        return true;
    }

    void Show(int index)
    {
        if (index < 0 || index >= m_combo->count() || index == m_combo->currentIndex()) return;
        if (!m_from) m_from = m_combo->currentIndex();
        m_combo->setCurrentIndex(index);
    }

    // Emits the choice shown, when it differs from what stood before; returns whether one was pending.
    bool Commit()
    {
        if (!m_from) return false;
        const int from = *m_from;
        m_from.reset();
        m_typed.clear();
        const int index = m_combo->currentIndex();
        if (index >= 0 && index != from) Q_EMIT m_combo->activated(index);
        return true;
    }

    QComboBox *m_combo;
    std::optional<int> m_from; // the item shown before the keys moved it; none when settled
    QString m_typed;
    QElapsedTimer m_typing;
};

} // namespace

void ActsOnChoice(QComboBox *combo)
{
    static const char name[] = "v2kChoiceOnCommit";
    if (combo == nullptr || combo->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ChoiceOnCommit(combo);
    filter->setObjectName(QLatin1String(name));
    combo->installEventFilter(filter);
}

namespace {

bool OpensList(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           ((key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) && modifiers == Qt::AltModifier);
}

// The combo box whose own control (the box, or the edit of an editable one) is `w`.
QComboBox *ComboOf(QObject *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w)) return combo;
    auto *combo = w != nullptr ? qobject_cast<QComboBox *>(w->parent()) : nullptr;
    return combo != nullptr && combo->lineEdit() == w ? combo : nullptr;
}

class ListKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Taken before the shortcuts see it, the key then reaches the box, which opens its list.
        if (event->type() != QEvent::ShortcutOverride || !OpensList(*static_cast<QKeyEvent *>(event)))
            return false;
        QComboBox *combo = ComboOf(watched);
        if (combo == nullptr || !combo->isEnabled()) return false;
        event->accept();
        return true;
    }
};

} // namespace

void CombosKeepTheirListKeys()
{
    InstallAppFilterOnce<ListKeys>("v2kCombosKeepTheirListKeys");
}

} // namespace ui
