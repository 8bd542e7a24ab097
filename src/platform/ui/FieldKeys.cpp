#include "platform/ui/FieldKeys.h"

#include "platform/ui/AppFilter.h"
#include "platform/ui/ReadOnlyLook.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <optional>

namespace ui {

namespace {

// What the user may select in a multi-line field; nothing for any other object.
std::optional<Qt::TextInteractionFlags> TextFlags(QObject *object)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(object)) return plain->textInteractionFlags();
    if (auto *rich = qobject_cast<QTextEdit *>(object)) return rich->textInteractionFlags();
    return std::nullopt;
}

// Before a shortcut sees the key, as a line edit does for itself, read-only or not.
class ReadOnlyTextKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Copy) && !key->matches(QKeySequence::SelectAll)) return false;
        const auto flags = TextFlags(watched);
        if (!flags || !(*flags & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))) return false;
        key->accept();
        return true;
    }
};

class TypedNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (combo == nullptr || combo->isEditable() || combo->view()->isVisible()) return false;
        const auto &key = *static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (key.key() == Qt::Key_Space && modifiers == Qt::NoModifier && m_combo == combo &&
            m_typing.elapsed() <= QApplication::keyboardInputInterval()) {
            m_typing.start();
            // Searched for as any other character typed; the box's own Space would open its list.
            QKeyEvent space(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(combo, &space);
            return true;
        }
        // A space goes on with a name already begun (the one sent above among them), never starts one.
        const QString text = key.text();
        const bool types = !text.isEmpty() && text.at(0).isPrint() &&
                           (!text.at(0).isSpace() || m_combo == combo) &&
                           !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        m_combo = types ? combo : nullptr;
        if (types) m_typing.start();
        return false;
    }

private:
    QPointer<QComboBox> m_combo; // the box typed into last, while typing goes on
    QElapsedTimer m_typing;
};

// The drop-down or spin box whose value a wheel over `object` would change: the box itself, or
// the edit inside it.
QWidget *ValueBox(QObject *object)
{
    const auto isBox = [](QObject *o) {
        return qobject_cast<QComboBox *>(o) != nullptr || qobject_cast<QAbstractSpinBox *>(o) != nullptr;
    };
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    if (isBox(object)) return static_cast<QWidget *>(object);
    QObject *parent = object->parent();
    return parent != nullptr && isBox(parent) ? static_cast<QWidget *>(parent) : nullptr;
}

class WheelInFocusedBoxes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            // The wheel gives a box the focus before the box takes the wheel, which would then
            // find it focused: the box is gone into by a click or the keyboard only.
            auto *box = qobject_cast<QWidget *>(watched);
            if (box != nullptr && ValueBox(box) == box && box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel) return false;
        QWidget *box = ValueBox(watched);
        if (box == nullptr || box->hasFocus() || box->isAncestorOf(QApplication::focusWidget())) return false;
        if (auto *combo = qobject_cast<QComboBox *>(box); combo != nullptr && combo->view()->isVisible())
            return false;
        // Left to what holds the box (a scrolling page) as if the box were not there.
        event->ignore();
        return true;
    }
};

} // namespace

void FieldsKeepTheirKeys()
{
    InstallAppFilterOnce<ReadOnlyTextKeys>("v2kReadOnlyTextKeys");
    InstallAppFilterOnce<TypedNames>("v2kTypedNamesKeepTheirSpaces");
    InstallAppFilterOnce<WheelInFocusedBoxes>("v2kWheelInFocusedBoxes");
    ReadOnlyFieldsShowIt();
}

} // namespace ui
