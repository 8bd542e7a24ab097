// Tab in every window of the commands goes through the fields in the order they stand.

#include "StartupFixture.h"
#include "support/Registrations.h"

#include "platform/ui/TabOrder.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMultiMap>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

using test::StartupTest;

namespace {

// How a reader finds the field on the screen: its caption, its label's, or its kind.
QString Named(const QWidget *field)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(field);
        button && !button->text().isEmpty())
        return button->text();
    for (const QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() != nullptr && (label->buddy() == field || label->buddy()->focusProxy() == field) &&
            !label->text().isEmpty())
            return label->text();
    if (!field->objectName().isEmpty()) return field->objectName();
    return QString::fromLatin1(field->metaObject()->className());
}

// Shown in the window, or on a page of a page control that is not the current one.
bool ShownOrOnAPage(const QWidget *field, const QWidget *window)
{
    for (const QWidget *w = field; w != window && w != nullptr; w = w->parentWidget()) {
        if (!w->isHidden()) continue;
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        if (stack == nullptr || qobject_cast<const QTabWidget *>(stack->parentWidget()) == nullptr)
            return false;
    }
    return true;
}

// Each place where Tab leaves the layout's order, as "Tab from A goes to B, laid out C"; none when
// it follows it. The chain goes round, so a chain that only starts elsewhere is the same order.
QStringList StepsOffTheLayout(QWidget &window, const QStringList &keptApart)
{
    QList<QWidget *> laidOut = ui::FieldsAsLaidOut(&window);
    laidOut.removeIf(
        [&](const QWidget *w) { return !ShownOrOnAPage(w, &window) || keptApart.contains(Named(w)); });
    const QSet<QWidget *> fields(laidOut.cbegin(), laidOut.cend());
    QList<QWidget *> chain;
    for (QWidget *w = window.nextInFocusChain(); w != nullptr && w != &window; w = w->nextInFocusChain())
        if (fields.contains(w) && !chain.contains(w)) chain << w;
    QStringList steps;
    if (chain.size() != laidOut.size()) {
        steps << QStringLiteral("%1 of %2 fields in the chain").arg(chain.size()).arg(laidOut.size());
        return steps;
    }
    for (qsizetype i = 0; i < laidOut.size(); ++i) {
        QWidget *field = laidOut.at(i);
        QWidget *expected = laidOut.at((i + 1) % laidOut.size());
        QWidget *next = chain.at((chain.indexOf(field) + 1) % chain.size());
        if (next != expected)
            steps << QStringLiteral("Tab from \"%1\" goes to \"%2\", laid out \"%3\"")
                         .arg(Named(field), Named(next), Named(expected));
    }
    return steps;
}

// A Tab order other than the layout's sent a value typed after Tab into a field standing
// elsewhere (a worker's address stored as his number). In every window the commands open, Tab
// goes row by row, left to right, through each group and page whole, except where a window's
// design keeps another order.
void TabsThroughTheFieldsAsTheyStand(StartupTest &t)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    // Fields a window keeps elsewhere in its order than the layout shows them, with the reason:
    // the chain passes them over where they stand, and the rest follows the layout.
    const QMultiMap<QString, std::pair<QString, QString>> keptApart{
        {QStringLiteral("TFProdotti"),
         {QStringLiteral("&Trova"), QStringLiteral("one of the form's buttons, after the model's fields: Tab "
                                                   "goes from \"Modello\" to \"Marca\"")}},
    };
    QStringList found, errors;
    const auto scan = [&](QWidget &window) {
        const QString name = QString::fromLatin1(window.metaObject()->className());
        QStringList apart;
        for (const auto &[field, reason] : keptApart.values(name))
            apart << field;
        for (const QString &step : StepsOffTheLayout(window, apart))
            found << name + QStringLiteral(": ") + step;
    };
    const int opened = test::ForEveryCommandWindow(scan, errors);
    EXPECT_GT(opened, 90);
    EXPECT_EQ(errors, QStringList());
    found.removeDuplicates();
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace

TEST_F(StartupTest, EveryWindowOfTheCommandsTabsThroughItsFieldsAsTheyStand)
{
    TabsThroughTheFieldsAsTheyStand(*this);
}

// With rows in the lists, and a record shown where the new company has none.
TEST_F(StartupTest, EveryWindowOfTheCommandsTabsThroughItsFieldsAsTheyStandOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    TabsThroughTheFieldsAsTheyStand(*this);
}
