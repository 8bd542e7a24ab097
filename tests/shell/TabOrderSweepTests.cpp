// Tab in every window of the commands goes through the fields as they stand.

#include "StartupFixture.h"
#include "support/Registrations.h"

#include "platform/ui/TabOrder.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using test::StartupTest;

namespace {

// How a reader finds the field on the screen: its caption, its label's, or its kind.
QString Named(const QWidget *field)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(field);
        button && !button->text().isEmpty())
        return button->text();
    for (const QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() == field && !label->text().isEmpty()) return label->text();
    if (!field->objectName().isEmpty()) return field->objectName();
    return QString::fromLatin1(field->metaObject()->className());
}

// The first place where Tab leaves the layout's order: "after A: B, laid out C"; empty when it
// follows it.
QString FirstStepOffTheLayout(QWidget &window)
{
    const QList<QWidget *> laidOut = ui::FieldsAsLaidOut(&window);
    const QSet<QWidget *> fields(laidOut.cbegin(), laidOut.cend());
    QList<QWidget *> chain;
    QWidget *w = &window;
    do {
        if (fields.contains(w) && !chain.contains(w)) chain << w;
        w = w->nextInFocusChain();
    } while (w != nullptr && w != &window);
    for (qsizetype i = 0; i < std::min(chain.size(), laidOut.size()); ++i)
        if (chain.at(i) != laidOut.at(i))
            return QStringLiteral("after \"%1\": \"%2\", laid out \"%3\"")
                .arg(i > 0 ? Named(chain.at(i - 1)) : QStringLiteral("the window"), Named(chain.at(i)),
                     Named(laidOut.at(i)));
    return {};
}

} // namespace

// A Tab order other than the layout's sent a value typed after Tab into a field standing
// elsewhere (a staff member's address stored as his number). In every window the commands open,
// Tab goes row by row, left to right, through each group and page whole, except where a window's
// specification names another order.
TEST_F(StartupTest, EveryWindowOfTheCommandsTabsThroughItsFieldsAsTheyStand)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    // Windows that keep an order of their own, with the reason their specification gives.
    const QMap<QString, QString> ownOrder{};
    QStringList found, errors, kept;
    const auto scan = [&](QWidget &window) {
        const QString name = QString::fromLatin1(window.metaObject()->className());
        if (ui::KeepsOwnTabOrder(&window)) {
            kept << name;
            return;
        }
        if (const QString step = FirstStepOffTheLayout(window); !step.isEmpty())
            found << name + QStringLiteral(" ") + step;
    };
    const int opened = test::ForEveryCommandWindow(scan, errors);
    EXPECT_GT(opened, 90);
    EXPECT_EQ(errors, QStringList());
    found.removeDuplicates();
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
    kept.removeDuplicates();
    kept.sort();
    EXPECT_EQ(kept, QStringList(ownOrder.keys()));
}
