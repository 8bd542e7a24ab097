#include "platform/ui/ReadOnlyLook.h"

#include "platform/ui/AppFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <optional>

namespace ui {

namespace {

const char *const kLook = "v2kReadOnlyLook";

// Whether a text field takes no typing; nothing for any other object. A line edit inside an
// editable drop-down or a spin box answers for its box.
std::optional<bool> TextReadOnly(const QObject *object)
{
    if (auto *line = qobject_cast<const QLineEdit *>(object)) return line->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(object)) return plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(object)) return rich->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(object)) return spin->isReadOnly();
    return std::nullopt;
}

// A key that would change a field's text.
bool Types(const QKeyEvent &key)
{
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut)) return true;
    const QString text = key.text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return printable || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
}

class ReadOnlyFields : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ReadOnlyChange && type != QEvent::Polish && type != QEvent::KeyPress)
            return false;
        const std::optional<bool> readOnly = TextReadOnly(watched);
        if (!readOnly) return false;
        auto *field = static_cast<QWidget *>(watched);
        if (type != QEvent::KeyPress) {
            ShowReadOnly(*field, *readOnly);
            return false;
        }
        const auto &key = *static_cast<QKeyEvent *>(event);
        // The field's own handler runs after this one and may start the edit that makes it
        // writable: the sign is for a field that is still read-only once the key has been handled.
        if (*readOnly && field->isEnabled() && Types(key)) {
            QTimer::singleShot(0, field, [field] {
                if (TextReadOnly(field).value_or(false)) QApplication::beep();
            });
        } else if (!*readOnly && DropsAtLength(*field, key)) {
            QApplication::beep();
        }
        return false;
    }
};

} // namespace

bool DropsAtLength(const QWidget &field, const QKeyEvent &key)
{
    const auto *line = qobject_cast<const QLineEdit *>(&field);
    // A masked field's length is its mask's, where a typed key overwrites.
    if (line == nullptr || !line->inputMask().isEmpty() || line->hasSelectedText()) return false;
    const QString text = key.text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return printable && line->text().size() >= line->maxLength();
}

void ReadOnlyFieldsShowIt()
{
    InstallAppFilterOnce<ReadOnlyFields>("v2kReadOnlyFieldsShowIt");
}

void ShowReadOnly(QWidget &widget, bool readOnly)
{
    if (widget.property(kLook).toBool() == readOnly) return;
    widget.setProperty(kLook, readOnly);
    QPalette palette = widget.palette();
    const QPalette standard = QApplication::palette(&widget);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Base,
                         readOnly ? standard.brush(group, QPalette::Window)
                                  : standard.brush(group, QPalette::Base));
        // A drop-down draws its face with the button colour and its text with the button text.
        palette.setBrush(group, QPalette::ButtonText,
                         readOnly ? standard.brush(QPalette::Disabled, QPalette::ButtonText)
                                  : standard.brush(group, QPalette::ButtonText));
    }
    widget.setPalette(palette);
}

bool LooksReadOnly(const QWidget &widget)
{
    if (!widget.isEnabled()) return true;
    if (auto *box = qobject_cast<const QComboBox *>(&widget); box != nullptr && box->lineEdit() != nullptr)
        return LooksReadOnly(*box->lineEdit());
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(&widget)) return spin->property(kLook).toBool();
    return widget.property(kLook).toBool();
}

} // namespace ui
