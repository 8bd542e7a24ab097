#include "platform/ui/MaskKeys.h"

#include "platform/ui/AppFilter.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

namespace {

const char kOpening[] = "v2kOpeningOnAField";

class MaskedTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched != m_delivering) {
            auto *edit = qobject_cast<QLineEdit *>(watched);
            if (edit == nullptr || edit->inputMask().isEmpty()) return false;
            m_delivering = edit;
            QCoreApplication::sendEvent(edit, event);
            m_delivering = nullptr;
            // A click past the first blank would type where the mask has no room left for the
            // digits ("18122026" clicked into the year of an empty date kept "1812"): the cursor
            // goes back to the first blank.
            const int free = FirstBlank(*edit);
            if (!edit->hasSelectedText() && free >= 0 && edit->cursorPosition() > free)
                edit->setCursorPosition(free);
            return true;
        }
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            watched->setProperty(kOpening, true);
            return false;
        }
        if (event->type() != QEvent::FocusIn || watched == m_delivering || !watched->isWidgetType())
            return false;
        // The first field a window opens on, given by the window or by the form's own opening
        // code, is entered as by Tab; a click is not.
        QWidget *window = static_cast<QWidget *>(watched)->window();
        // A dialog sends one to itself as it is shown, before any field has the focus.
        if (window == watched) return false;
        const bool opening = window->property(kOpening).toBool();
        if (opening) window->setProperty(kOpening, QVariant());
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
        const bool byOpening = opening && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason;
        if (edit == nullptr || edit->inputMask().isEmpty() || (!byKeys && !byOpening)) return false;
        // The edit (and whatever watches it) takes the focus first, placing its cursor; the
        // selection comes after.
        m_delivering = edit;
        QCoreApplication::sendEvent(edit, event);
        m_delivering = nullptr;
        // A dialog being shown sends its field the focus before its window is active: the field
        // is already the window's, and keeps the selection when the window becomes active.
        if (edit->hasFocus() || edit->window()->focusWidget() == edit) edit->selectAll();
        return true;
    }

private:
    // The first position of a masked edit that waits for a character; -1 when it is full.
    static int FirstBlank(const QLineEdit &edit)
    {
        QString mask = edit.inputMask();
        QChar blank = QLatin1Char(' ');
        if (const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
            semicolon >= 0 && semicolon + 1 < mask.size()) {
            blank = mask.at(semicolon + 1);
            mask.truncate(semicolon);
        }
        static const QString inputs = QStringLiteral("AaNnXx90DdHhBb#");
        const QString shown = edit.displayText();
        int position = 0;
        for (qsizetype i = 0; i < mask.size() && position < shown.size(); ++i) {
            const QChar c = mask.at(i);
            if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) continue;
            if (c == QLatin1Char('\\')) {
                ++i; // a literal
            } else if (inputs.contains(c) && shown.at(position) == blank) {
                return position;
            }
            ++position;
        }
        return -1;
    }

    QObject *m_delivering = nullptr;
};

} // namespace

void MaskedEditsSelectOnTab()
{
    InstallAppFilterOnce<MaskedTab>("v2kMaskedEditsSelectOnTab");
}

} // namespace ui
