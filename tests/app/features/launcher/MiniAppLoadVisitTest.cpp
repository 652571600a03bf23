/*
 * Checks how a mini app session turns presentations and load outcomes into analytics events. A
 * recording sink collects the captures, and a helper flattens each completed-load event into one
 * "destination mode status" string so that whole lists can be compared. The sessions share one
 * sink, so later expectations read the last entry or skip the earlier ones.
 */
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"
#include "tests/support/RecordingAnalytics.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using JV = AnalyticsJSONValue;
using O = MiniAppLoadVisit::Outcome;

QStringList reported(const test::RecordingSink& sink)
{
    QStringList out;
    for (qsizetype i = 0; i < sink.calls.size(); ++i) {
        if (sink.calls[i] != u"capture mini_app_initial_load_completed")
            continue;
        // The calls and their properties are read as parallel lists, so the index of a matching
        // call picks its properties.
        const auto& p = sink.properties[size_t(i)];
        out << *p.at(QStringLiteral("destination")).string() + u' ' + *p.at(QStringLiteral("mode")).string() + u' '
                   + *p.at(QStringLiteral("status")).string();
    }
    return out;
}

TEST(MiniAppLoadVisits, OnePerPresentationReportedOnce)
{
    test::RecordedAnalytics analytics;
    NativeMiniAppSession gmail(NativeConnectorDestination::feature(QStringLiteral("gmail")));
    gmail.markPresented(true);
    gmail.record(O::ready);
    // The first visit is already settled by ready, so this adds no event. It does replace the
    // session's outcome, which the second presentation reports as partial.
    gmail.record(O::partial);
    gmail.markPresented(false);
    // A resident screen presented again is a new visit, already settled.
    gmail.markPresented(true);
    EXPECT_EQ(reported(analytics.sink()), (QStringList{"gmail initial_load ready", "gmail already_available partial"}));
    EXPECT_EQ(analytics.sink().properties.back().at(QStringLiteral("elapsed_ms")), JV::fromDouble(0));

    NativeMiniAppSession calendar(NativeConnectorDestination::feature(QStringLiteral("calendar")));
    calendar.markPresented(true);
    calendar.markPresented(false);
    EXPECT_EQ(reported(analytics.sink()).last(), QStringLiteral("calendar initial_load cancelled"));
    EXPECT_EQ(calendar.outcome(), std::nullopt) << "leaving does not change the session's outcome";

    NativeMiniAppSession settings(NativeConnectorDestination::feature(QStringLiteral("settings")));
    settings.markPresented(true);
    // No outcome was recorded here: presenting settings is enough to report a finished visit.
    EXPECT_EQ(reported(analytics.sink()).last(), QStringLiteral("settings already_available local"));

    NativeMiniAppSession store(NativeConnectorDestination::store());
    NativeMiniAppSession mcp(NativeConnectorDestination::customMCP(std::nullopt, false));
    store.markPresented(true);
    store.record(O::empty);
    mcp.markPresented(true);
    mcp.record(O::accessRequired);
    // Entries 0 to 3 are two for gmail, one for calendar and one for settings, so mid(4) leaves
    // the last two sessions.
    EXPECT_EQ(reported(analytics.sink()).mid(4),
              (QStringList{"connector-store initial_load empty", "other initial_load access_required"}));
}

} // namespace
