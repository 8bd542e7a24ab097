/*
 * Groups the texts of a window's live controls by mnemonic letter and returns the letters with two
 * or more claims. Buttons, labels and tabs all go through the same lambda into one map, so they
 * compete with each other, and the map's order sorts the result by letter.
 */
#include "support/Accelerators.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QTabBar>
#include <QWidget>

namespace test {

namespace {

// "&Conferma" gives Alt+C; taking the key without its modifier leaves "C", lowered to "c". A text
// without a mnemonic gives a null QChar, which the caller skips.
QChar Letter(const QString &text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (mnemonic.isEmpty()) return {};
    return QKeySequence(mnemonic[0].key()).toString().toLower().at(0);
}

// findChildren also descends into dialogs owned by the window; comparing window() leaves their
// controls out.
bool Live(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->isEnabled() && w->window() == window;
}

} // namespace

QStringList SharedAccelerators(QWidget *window)
{
    QMap<QChar, QStringList> claims;
    auto claim = [&claims](const QString &text) {
        if (const QChar letter = Letter(text); !letter.isNull()) claims[letter] << text;
    };
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (Live(button, window)) claim(button->text());
    for (QLabel *label : window->findChildren<QLabel *>())
        if (Live(label, window) && label->buddy() != nullptr) claim(label->text());
    for (QTabBar *tabs : window->findChildren<QTabBar *>())
        if (Live(tabs, window))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i) && tabs->isTabVisible(i)) claim(tabs->tabText(i));
    QStringList shared;
    for (auto it = claims.cbegin(); it != claims.cend(); ++it)
        if (it.value().size() > 1)
            shared << QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return shared;
}

} // namespace test
