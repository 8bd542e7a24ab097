/*
 * Makes the numeric keypad's decimal key type the Italian decimal separator in the widget it is
 * installed on. An event filter owned by that widget swallows the key's press and release and
 * sends a comma key event in place of each.
 */
#include "platform/ui/NumericKeys.h"

#include "platform/core/Italian.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QWidget>

namespace ui {

namespace {

class DecimalKeyFilter : public QObject {
public:
    explicit DecimalKeyFilter(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (!IsKeypadDecimal(key)) return false;
        // The replacement carries no keypad modifier, so it passes this filter unchanged.
        const QString separator = ItalianLocale().decimalPoint();
        QKeyEvent replacement(key.type(), Qt::Key_Comma, key.modifiers() & ~Qt::KeypadModifier, separator,
                              key.isAutoRepeat());
        // sendEvent delivers before it returns and takes no ownership, so the replacement can live
        // on the stack.
        QApplication::sendEvent(watched, &replacement);
        return true;
    }
};

} // namespace

bool IsKeypadDecimal(const QKeyEvent &event)
{
    // A period or comma from the main keyboard lacks the keypad modifier and is left alone.
    return event.modifiers().testFlag(Qt::KeypadModifier) &&
           (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma);
}

void InstallDecimalKey(QWidget *numericEdit)
{
    numericEdit->installEventFilter(new DecimalKeyFilter(numericEdit));
}

} // namespace ui
