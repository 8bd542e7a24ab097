#include "platform/db/Event.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Handlers wired from different places all hear the event, whichever was wired first and
// whatever the owner assigns later; a handle takes its handler out.
TEST(EventTest, EveryHandlerHearsInItsPlaceAndAHandleTakesItOut)
{
    db::Event<QStringList &> event;
    EXPECT_FALSE(event);
    QStringList heard;
    auto totals = event.Add([](QStringList &log) { log << QStringLiteral("totali"); });
    event.AddFirst([](QStringList &log) { log << QStringLiteral("contesto"); });
    event = [](QStringList &log) { log << QStringLiteral("proprio"); };
    event.Add([](QStringList &log) { log << QStringLiteral("pannello"); });
    ASSERT_TRUE(event);
    event(heard);
    EXPECT_EQ(heard, (QStringList{"contesto", "proprio", "totali", "pannello"}));

    // The owner replaces only its own handler.
    event = [](QStringList &log) { log << QStringLiteral("nuovo"); };
    totals.Remove();
    totals.Remove(); // once out, nothing more
    heard.clear();
    event(heard);
    EXPECT_EQ(heard, (QStringList{"contesto", "nuovo", "pannello"}));

    // A handler added while the event runs is heard from the next time on.
    db::Event<QStringList &> growing;
    growing = [&growing](QStringList &log) {
        log << QStringLiteral("primo");
        growing.Add([](QStringList &later) { later << QStringLiteral("aggiunto"); });
    };
    heard.clear();
    growing(heard);
    EXPECT_EQ(heard, QStringList{"primo"});

    // A handle outliving its event does nothing.
    db::Event<QStringList &>::Handle orphan;
    {
        db::Event<QStringList &> gone;
        orphan = gone.Add([](QStringList &) {});
    }
    orphan.Remove();
}

} // namespace
