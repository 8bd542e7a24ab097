/*
 * Checks what becomes of an exception that leaves a handler run by a mouse click: a failure gives
 * one dialog with its text, while db::Abort shows nothing. Both tests throw from the clicked
 * handler of a shown button and read the dialogs recorded by a DialogScript. They set up no
 * application object themselves, so one must already exist.
 */
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A failure leaving a click's handler is shown to the user, and the program goes on taking input.
TEST(ApplicationTest, FailureLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"server error",
         [] {
             throw db::Error(QStringLiteral("Un testo è troppo lungo per il suo campo."),
                             db::ServerFault::TooLong);
         },
         QStringLiteral("Un testo è troppo lungo per il suo campo.")},
        {"other failure", [] { throw std::runtime_error("Indice fuori dai limiti"); },
         QStringLiteral("Indice fuori dai limiti")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton button(QStringLiteral("Cerca"));
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            // Only the first click fails, so the second one proves that events still reach the
            // handler after a failure.
            if (++clicks == 1) c.fail();
        });
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        // Made anew for each case and before the click, so that the count checked below belongs to
        // this case.
        DialogScript script;
        QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, c.shown);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(clicks, 2);
        // Still the one dialog of the first click.
        EXPECT_EQ(script.Shown().size(), 1u);
    }
}

// A step stopped on purpose has already told the user why.
TEST(ApplicationTest, AbortLeavingAnEventHandlerShowsNothing)
{
    QPushButton button(QStringLiteral("Cerca"));
    QObject::connect(&button, &QPushButton::clicked, [] { throw db::Abort(); });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    DialogScript script;
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(script.Shown().empty());
}

} // namespace
