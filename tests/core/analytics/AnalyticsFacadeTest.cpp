/*
 * Tests the static analytics facade and the report of a mini app's first load. Calls to the facade
 * reach a recording sink, which lists them in order and keeps the properties sent along, so the
 * tests can check what was forwarded and what was dropped. The facade's state is shared by the
 * whole process, so each test that configures it must also shut it down. The load visit needs no
 * facade: it hands its event to a callback and takes its times as plain numbers.
 */
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "tests/support/RecordingAnalytics.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using JV = AnalyticsJSONValue;
using test::RecordingSink;

// Gives each test a freshly configured facade with a sink it can inspect.
class AnalyticsFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink is owned by the returned pointer, which goes to Analytics. The fixture keeps
        // only a borrowed raw pointer, taken before ownership moves.
        Analytics::configure([this] {
            auto made = std::make_unique<RecordingSink>();
            sink = made.get();
            return made;
        });
    }
    // Needed between tests because a second configure is ignored: without the shutdown, the next
    // test's factory would not run and its sink would stay null.
    void TearDown() override { Analytics::shutdown(); }
    RecordingSink* sink = nullptr;
};

TEST(AnalyticsFacadeUnconfigured, DropsEverything)
{
    Analytics::capture(AnalyticsEventName::send_code_tapped);
    Analytics::screen(AnalyticsScreen::chat);
    Analytics::identify(QUuid::createUuid());
    Analytics::reset();
    EXPECT_FALSE(Analytics::isConfigured());
    EXPECT_EQ(Analytics::client(), nullptr);

    // Nothing was remembered before configure: the first screen view afterwards is recorded.
    RecordingSink* sink = nullptr;
    Analytics::configure([&sink] {
        auto made = std::make_unique<RecordingSink>();
        sink = made.get();
        return made;
    });
    // This is the same screen as the one dropped above. If the dropped call had been remembered,
    // this view would be skipped as a repeat.
    Analytics::screen(AnalyticsScreen::chat);
    EXPECT_EQ(sink->calls, QStringList{"capture $screen"});
    Analytics::shutdown();
}

TEST_F(AnalyticsFacade, ScreenViewsSkipRepeatsUntilReset)
{
    // Only a view equal to the one just before it is skipped. The second sign-up view follows
    // verifyCode and counts, the third does not, which makes three captures out of four calls.
    for (AnalyticsScreen s : {AnalyticsScreen::welcomeSignUp, AnalyticsScreen::verifyCode,
                              AnalyticsScreen::welcomeSignUp, AnalyticsScreen::welcomeSignUp})
        Analytics::screen(s);
    EXPECT_EQ(sink->calls.count(QStringLiteral("capture $screen")), 3);
    EXPECT_EQ(sink->properties.back().at(QStringLiteral("$screen_name")),
              JV::fromString(QStringLiteral("welcome_sign_up")));

    Analytics::reset();
    Analytics::screen(AnalyticsScreen::welcomeSignUp);
    EXPECT_EQ(sink->calls.mid(3), (QStringList{"reset", "register", "capture $screen"}));
    // properties has no entry for reset, so its index runs behind calls: after three screen
    // captures, register is calls[4] but properties[3].
    EXPECT_EQ(sink->properties[3].at(QStringLiteral("authenticated")), JV::fromBool(false));
}

TEST_F(AnalyticsFacade, EventsIdentifyAndScreenshots)
{
    const QUuid user = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    Analytics::capture(AnalyticsEventName::delete_account_tapped,
                       {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("profile"))},
                        {AnalyticsPropertyKey::viewID, AnalyticsValue::fromUuid(user)}});
    Analytics::identify(user);
    Analytics::captureScreenshot(std::nullopt);
    Analytics::captureScreenshot(AnalyticsScreen::profile);
    // identify is followed by a register call that marks the user as authenticated. As identify
    // adds no properties entry, register's are at index 1 and the two screenshots' at 2 and 3.
    EXPECT_EQ(sink->calls,
              (QStringList{"capture delete_account_tapped", "identify 6f9619ff-8b86-d011-b42d-00c04fc964ff", "register",
                           "capture screenshot_taken", "capture screenshot_taken"}));
    EXPECT_EQ(sink->properties[0].at(QStringLiteral("view_id")),
              JV::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
    EXPECT_EQ(sink->properties[1].at(QStringLiteral("authenticated")), JV::fromBool(true));
    EXPECT_TRUE(sink->properties[2].empty()) << "no screen declared: no screen property";
    EXPECT_EQ(sink->properties[3].at(QStringLiteral("screen")), JV::fromString(QStringLiteral("profile")));

    // A second configure is ignored: the first uploader stays.
    bool made = false;
    Analytics::configure([&made] {
        made = true;
        return std::make_unique<RecordingSink>();
    });
    EXPECT_FALSE(made);
    EXPECT_EQ(Analytics::client(), sink);
}

TEST(MiniAppLoadVisit, ReportedOnceWithModeAndElapsedTime)
{
    std::vector<AnalyticsEvent> events;
    const auto record = [&events](const AnalyticsEvent& e) { events.push_back(e); };
    const auto text = [](const AnalyticsEvent& e, AnalyticsPropertyKey key) {
        return e.properties.at(key).stringValue().value_or(QString());
    };

    // Times are in seconds and the report is in milliseconds. The second begin is ignored, so the
    // span runs from 10.0 to 10.25 and gives 250; the second finish adds no event. These values
    // are exact in binary, which allows the comparison for equality below.
    MiniAppLoadVisit timed(QStringLiteral("gmail"), record);
    timed.begin(10.0);
    timed.begin(11.0);
    timed.finish(MiniAppLoadVisit::Outcome::ready, 10.25);
    timed.finish(MiniAppLoadVisit::Outcome::cancelled, 12.0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, AnalyticsEventName::mini_app_initial_load_completed);
    EXPECT_EQ(text(events[0], AnalyticsPropertyKey::destination), QStringLiteral("gmail"));
    EXPECT_EQ(text(events[0], AnalyticsPropertyKey::mode), QStringLiteral("initial_load"));
    EXPECT_EQ(text(events[0], AnalyticsPropertyKey::status), QStringLiteral("ready"));
    EXPECT_EQ(text(events[0], AnalyticsPropertyKey::stage), QStringLiteral("accepted_root_state"));
    EXPECT_EQ(events[0].properties.at(AnalyticsPropertyKey::elapsedMS).jsonValue(), JV::fromDouble(250.0));
    EXPECT_EQ(text(events[0], AnalyticsPropertyKey::viewID), timed.id().toString(QUuid::WithoutBraces).toLower());

    // A visit finished without begin means the content was already there: the mode says so and the
    // elapsed time is 0, whatever time is passed. The name custom-mcp is reported as other instead
    // of being sent as it is.
    MiniAppLoadVisit settled(QStringLiteral("custom-mcp"), record);
    settled.finish(MiniAppLoadVisit::Outcome::accessRequired, 5.0);
    EXPECT_EQ(text(events[1], AnalyticsPropertyKey::destination), QStringLiteral("other"));
    EXPECT_EQ(text(events[1], AnalyticsPropertyKey::mode), QStringLiteral("already_available"));
    EXPECT_EQ(text(events[1], AnalyticsPropertyKey::status), QStringLiteral("access_required"));
    EXPECT_EQ(events[1].properties.at(AnalyticsPropertyKey::elapsedMS).jsonValue(), JV::fromDouble(0.0));
}

TEST(MiniAppLoadVisit, OutcomeFromTheScreensFlags)
{
    using O = MiniAppLoadVisit::Outcome;
    // The flags are weighed in a fixed order. Loading holds back any outcome, then required access
    // wins over failure. A failure is partial if there is content to show and an error if not.
    // After that partial wins over empty, and empty over ready. With no content and no failure
    // there is no outcome yet, even if isEmpty is set.
    const struct {
        bool hasContent, isLoading, failed, accessRequired, isEmpty, isPartial;
        std::optional<O> outcome;
    } cases[] = {
        {true, true, true, true, false, false, std::nullopt},
        {true, false, true, true, false, false, O::accessRequired},
        {true, false, true, false, false, false, O::partial},
        {false, false, true, false, false, false, O::error},
        {true, false, false, false, true, true, O::partial},
        {true, false, false, false, true, false, O::empty},
        {true, false, false, false, false, false, O::ready},
        {false, false, false, false, true, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            MiniAppLoadVisit::outcomeFor(c.hasContent, c.isLoading, c.failed, c.accessRequired, c.isEmpty, c.isPartial),
            c.outcome);
}

} // namespace
