#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"

#include "tests/app/ui/kit/KitTestSupport.h"
#include "tests/support/RunTask.h"
#include "tests/support/LogCapture.h"

#include <QAbstractButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace tessary;
using State = ConversationLiveVoice::State;

namespace {

constexpr State allStates[] = {State::idle,       State::permission, State::finishingPrevious,
                               State::connecting, State::live,       State::ending};

TEST(ConversationLiveVoice, EndWithoutCallDoesNothing)
{
    ConversationLiveVoice voice;
    std::vector<State> changes;
    QObject::connect(&voice, &ConversationLiveVoice::stateChanged, [&changes](State s) { changes.push_back(s); });
    test::runTask(voice.end(false));
    EXPECT_EQ(voice.state(), State::idle);
    EXPECT_TRUE(changes.empty());
}

TEST(ConversationLiveVoice, EndResetsACallThroughEnding)
{
    ConversationLiveVoice voice;
    voice.setStateForTesting(State::live, true, {true, QStringLiteral("Listening"), QStringLiteral("smile"), true});
    std::vector<State> changes;
    QObject::connect(&voice, &ConversationLiveVoice::stateChanged, [&changes](State s) { changes.push_back(s); });

    test::runTask(voice.end(false));

    EXPECT_EQ(changes, (std::vector{State::ending, State::idle}));
    EXPECT_FALSE(voice.speaking());
    EXPECT_EQ(voice.activityContent(), VoiceActivityAttributes::ContentState{});
}

TEST(ConversationLiveVoice, BackgroundLogsAndEndsOnlyCallsNotYetLive)
{
    QStringList lines;
    std::optional<test::LogCapture> capture(std::in_place, [&lines](const QString& line) { lines << line; });
    for (const State state : allStates) {
        SCOPED_TRACE(ConversationLiveVoice::stateName(state).toStdString());
        ConversationLiveVoice voice;
        voice.setStateForTesting(state);
        lines.clear();

        test::runTask(voice.handleBackground());

        const bool ends = state == State::permission || state == State::finishingPrevious || state == State::connecting;
        EXPECT_EQ(voice.state(), ends ? State::idle : state);
        EXPECT_EQ(lines, QStringList{QStringLiteral("[LiveVoice] background state=") +
                                     ConversationLiveVoice::stateName(state)});
    }
    capture.reset();
}

TEST(ConversationLiveVoice, SharedIsOneIdleInstance)
{
    EXPECT_EQ(&ConversationLiveVoice::shared(), &ConversationLiveVoice::shared());
    EXPECT_EQ(ConversationLiveVoice::shared().state(), State::idle);
}

TEST(LiveCallOverlayPresentation, ShowsOnlyACallWhileEnabled)
{
    const struct {
        State state;
        QString status;
        bool endEnabled;
    } rows[] = {
        {State::idle, QString(), false},
        {State::permission, QStringLiteral("Starting…"), true},
        {State::finishingPrevious, QStringLiteral("Finishing previous call…"), true},
        {State::connecting, QStringLiteral("Connecting…"), true},
        {State::live, QStringLiteral("Live"), true},
        {State::ending, QStringLiteral("Ending…"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ConversationLiveVoice::stateName(row.state).toStdString());
        EXPECT_EQ(LiveCallOverlayPresentation::make(row.state, false), LiveCallOverlayPresentation{});
        const auto shown = LiveCallOverlayPresentation::make(row.state, true);
        EXPECT_EQ(shown.visible, row.state != State::idle);
        EXPECT_EQ(shown.status, row.status);
        EXPECT_EQ(shown.endEnabled, row.endEnabled);
    }
}

// An overlay over a shown host, with its own controller.
struct OverlayFixture : ::testing::Test {
    ConversationLiveVoice voice;
    QWidget host;
    ConversationLiveCallOverlay* overlay = new ConversationLiveCallOverlay(&host, voice, true);

    void SetUp() override
    {
        host.resize(480, 320);
        host.show();
    }
    bool hiddenAndInert() const
    {
        return !overlay->isVisible() && overlay->testAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

TEST_F(OverlayFixture, FollowsTheStateAndTheEnabledFlag)
{
    EXPECT_TRUE(hiddenAndInert());

    voice.setStateForTesting(State::connecting);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->geometry().bottomLeft(), QPoint(0, host.height() - 1));
    EXPECT_EQ(overlay->width(), host.width());
    EXPECT_LT(overlay->height(), host.height()) << "a minimised bar leaves the content usable";

    overlay->setCallEnabled(false);
    EXPECT_TRUE(hiddenAndInert());
    overlay->setCallEnabled(true);
    EXPECT_TRUE(overlay->isVisible());

    host.resize(640, 400);
    EXPECT_EQ(overlay->width(), 640);
    EXPECT_EQ(overlay->geometry().bottom(), 399);

    // A layer added to the covered widget later stays beneath the call.
    new QWidget(&host);
    EXPECT_EQ(host.children().constLast(), overlay);

    voice.setStateForTesting(State::idle);
    EXPECT_TRUE(hiddenAndInert());
}

TEST_F(OverlayFixture, EndButtonEndsTheCall)
{
    voice.setStateForTesting(State::live);
    auto* end = overlay->findChild<QAbstractButton*>(QStringLiteral("live-call-end"));
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(end->isVisible());

    test::click(end);

    EXPECT_EQ(voice.state(), State::idle);
    EXPECT_TRUE(hiddenAndInert());
}

} // namespace
