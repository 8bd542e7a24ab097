#pragma once

#include <QEvent>
#include <QFocusEvent>

namespace ui {

// Whether a focus-in event is the user entering the field, which in many windows starts a new
// search (the list shown so far is closed). The keyboard given back to the window (after a box,
// a print, another window) or by the field's own drop-down is not: the field had it already.
inline bool FieldEntered(const QEvent *event)
{
    if (event->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace ui
