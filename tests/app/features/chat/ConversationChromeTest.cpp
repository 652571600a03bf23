/*
 * Checks the rules behind the chat page's surroundings, mostly as plain values without a window:
 * which banner shows, what the top bar offers, how wide the column is, when the list scrolls, how
 * the working dots move and when a header change is reported. Tables of cases feed the stateless
 * rules. The scroll anchoring and the header reporter remember earlier calls, so there the order
 * of the calls is part of what is tested. The last test lays out a real status row view and
 * measures its notice.
 */
#include <QTimeZone>
#include "Tessary/features/chat/ConversationChrome.h"
#include "Tessary/features/chat/ConversationScrollAnchoring.h"
#include "Tessary/features/chat/ConversationWorkingIndicatorMotion.h"
#include "Tessary/features/chat/QuibbHeaderReporter.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using Banner = ConversationBanner::Kind;
using Scroll = ConversationScrollAnchoring::Scroll;
using State = LiveVoice::State;

// The rows are ordered by precedence: an unavailable chat beats a file error, which beats a lost
// connection. A check in progress hides the connection banner but not the file error. The status
// is matched exactly, so "Failed" with a capital gives no banner.
TEST(ConversationBanner, AtMostOneBannerAndTheUnavailableChatComesFirst)
{
    const std::optional<QString> failed = QStringLiteral("failed");
    const std::optional<QString> none;
    const std::optional<QString> fileError = QStringLiteral("Unable to open this file. Try again.");
    const std::optional<QString> lost = QStringLiteral("The connection was lost.");
    struct Case {
        std::optional<QString> status;
        bool resetting;
        std::optional<QString> fileError;
        bool checking;
        std::optional<QString> error;
        std::optional<Banner> expected;
        const char* action;
    };
    const Case cases[] = {
        {failed, false, fileError, false, lost, Banner::unavailable, "Start new chat"},
        {failed, true, none, false, none, Banner::unavailable, "Starting new chat"},
        {QStringLiteral("Failed"), false, none, false, none, std::nullopt, ""},
        {none, false, fileError, false, lost, Banner::fileError, "Dismiss"},
        {none, false, fileError, true, lost, Banner::fileError, "Dismiss"},
        {none, false, none, false, lost, Banner::connection, "Try again"},
        {none, false, none, true, lost, std::nullopt, ""},
        {none, false, none, false, none, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto banner = ConversationBanner::of(c.status, c.resetting, c.fileError, c.checking, c.error);
        // An assertion, because the kind of an absent banner can't be read below. Rows that expect
        // none leave the loop at the continue, so their action text is never compared.
        ASSERT_EQ(banner.has_value(), c.expected.has_value()) << c.status.value_or("none").toStdString();
        if (!banner)
            continue;
        EXPECT_EQ(banner->kind, *c.expected);
        EXPECT_EQ(banner->actionTitle, QString::fromUtf8(c.action));
        EXPECT_EQ(banner->busy, c.resetting);
    }
    const auto file = ConversationBanner::of(none, false, fileError, false, lost);
    EXPECT_EQ(file->title, QStringLiteral("File couldn’t open"));
    EXPECT_EQ(file->actionSymbol, QStringLiteral("xmark"));
    const auto connection = ConversationBanner::of(none, false, none, false, lost);
    EXPECT_EQ(connection->title, QStringLiteral("Connection interrupted"));
    EXPECT_EQ(connection->message, *lost);
}

// The inputs are given by position, so a change in the order of the fields changes what each row
// means. In the idle rows the button is enabled only where the last two flags are false and true;
// the live rows stay enabled with those flags either way. The fourth flag turns the button into
// the way back to the chat. The live row with a false third flag hides the controls.
TEST(ConversationTopBar, TheTrailingButtonFollowsTheLaunchpadAndTheCall)
{
    struct Case {
        ConversationTopBar::Inputs in;
        const char* label;
        const char* identifier;
        bool enabled;
        bool controls;
    };
    using In = ConversationTopBar::Inputs;
    const Case cases[] = {
        {In{State::idle, false, false, false, true, false, true}, "Start voice conversation", "header-start-voice",
         true, true},
        {In{State::idle, false, false, false, true, false, false}, "Start voice conversation", "header-start-voice",
         false, true},
        {In{State::idle, false, false, false, true, true, true}, "Start voice conversation", "header-start-voice",
         false, true},
        {In{State::live, true, true, false, true, true, false}, "Return to voice conversation", "header-start-voice",
         true, true},
        {In{State::live, true, false, false, true, false, true}, "Return to voice conversation", "header-start-voice",
         true, false},
        {In{State::live, true, true, true, true, false, true}, "Return to chat", "launchpad-return-chat", true, true},
    };
    for (const Case& c : cases) {
        const ConversationTopBar bar = ConversationTopBar::of(c.in);
        EXPECT_EQ(bar.trailingLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(bar.trailingIdentifier, QString::fromUtf8(c.identifier));
        EXPECT_EQ(bar.trailingEnabled, c.enabled) << c.label;
        EXPECT_EQ(bar.showsControls, c.controls) << c.label;
    }
    // Default inputs have no chat list, so there is no navigation at all. Busy dictation leaves
    // the navigation visible and only disables it.
    ConversationTopBar::Inputs noList;
    EXPECT_FALSE(ConversationTopBar::of(noList).showsNavigation);
    noList.hasChatList = true;
    noList.dictationBusy = true;
    EXPECT_TRUE(ConversationTopBar::of(noList).showsNavigation);
    EXPECT_FALSE(ConversationTopBar::of(noList).navigationEnabled);
}

// The numbers fit a margin of 48 and a cap of 820: 868 - 48 = 820, 867 - 48 = 819, and 20 - 48 is
// raised to 0. Without the margin, 820 stays 820. The inset fits the header's height plus 8 with a
// floor of 104, so 120 gives 128. The header's width fits 128 less than the column with a floor of
// 100: 820 gives 692, while 150 would leave 22 and gets 100.
TEST(ConversationGeometry, TheReadingColumnAndTheRoomForTheHeader)
{
    EXPECT_EQ(conversationContentWidth(868, true), 820);
    EXPECT_EQ(conversationContentWidth(867, true), 819);
    EXPECT_EQ(conversationContentWidth(820, false), 820);
    EXPECT_EQ(conversationContentWidth(20, true), 0);
    EXPECT_EQ(ConversationTopBar::topInset(0), 104);
    EXPECT_EQ(ConversationTopBar::topInset(120), 128);
    EXPECT_EQ(ConversationTopBar::headerMaxWidth(820), 692);
    EXPECT_EQ(ConversationTopBar::headerMaxWidth(150), 100);
}

// Builds a message with a single text part. The delivery defaults to canonical; a test that means
// a send in progress has to pass the sending state, as the draft below does.
ConversationMessage message(QString id, QString role, QString text,
                            ConversationDeliveryState delivery = ConversationDeliveryState::canonical)
{
    ConversationMessage m;
    m.id = std::move(id);
    m.role = std::move(role);
    m.content.push_back({QStringLiteral("output_text"), std::move(text)});
    m.delivery = delivery;
    return m;
}

TEST(ConversationScrollAnchoring, TheFirstHistoryAndEverySendGoToTheEnd)
{
    ConversationScrollAnchoring anchoring;
    // An empty history neither scrolls nor uses up the initial jump, which the first real message
    // then gets. The same message a second time moves nothing.
    EXPECT_EQ(anchoring.newestChanged(nullptr), Scroll::none);
    EXPECT_FALSE(anchoring.didScrollToInitialHistory());
    const auto reply = message(QStringLiteral("m1"), QStringLiteral("assistant"), QStringLiteral("hi"));
    EXPECT_EQ(anchoring.newestChanged(&reply), Scroll::jump);
    EXPECT_TRUE(anchoring.didScrollToInitialHistory());
    EXPECT_EQ(anchoring.newestChanged(&reply), Scroll::none);

    anchoring.geometryChanged(2000, 1700); // scrolled away
    EXPECT_TRUE(anchoring.showsScrollToBottom());
    const auto draft =
        message(QStringLiteral("d"), QStringLiteral("user"), QStringLiteral("me"), ConversationDeliveryState::sending);
    EXPECT_EQ(anchoring.newestChanged(&draft), Scroll::jump) << "a send brings the end wherever the reader was";
    // The button appears from a distance of 96: 2000 - 1905 = 95 keeps it hidden, 2000 - 1904 = 96
    // shows it.
    anchoring.geometryChanged(2000, 1905);
    EXPECT_FALSE(anchoring.showsScrollToBottom());
    anchoring.geometryChanged(2000, 1904);
    EXPECT_TRUE(anchoring.showsScrollToBottom());
}

// Growth of the reply's text is followed near the end and ignored once the reader has scrolled
// away. A change of status alone does not scroll, since the text is the same. A user's message
// gives no scroll here because newestChanged answers for sends.
TEST(ConversationScrollAnchoring, AStreamingReplyIsFollowedOnlyNearTheEnd)
{
    ConversationScrollAnchoring anchoring;
    const auto a = message(QStringLiteral("r"), QStringLiteral("assistant"), QStringLiteral("Hel"));
    auto b = a;
    b.content[0].text = QStringLiteral("Hello");
    auto statusOnly = a;
    statusOnly.status = QStringLiteral("completed");
    const auto user = message(QStringLiteral("u"), QStringLiteral("user"), QStringLiteral("x"));
    struct Case {
        std::optional<ConversationMessage> before;
        std::optional<ConversationMessage> after;
        bool scrolledAway;
        Scroll expected;
    };
    const Case cases[] = {
        {a, b, false, Scroll::jump},          {a, b, true, Scroll::none},
        {a, statusOnly, false, Scroll::none}, {std::nullopt, a, false, Scroll::jump},
        {a, user, false, Scroll::none},       {a, std::nullopt, false, Scroll::none},
    };
    for (const Case& c : cases) {
        // Set for every row, since all rows share one anchoring object. Otherwise the distance of
        // 500 from the scrolled-away row would still hold in the rows after it.
        anchoring.geometryChanged(1000, c.scrolledAway ? 500 : 1000);
        EXPECT_EQ(anchoring.lastMessageChanged(c.before, c.after), c.expected);
    }
    // With the first flag false nothing scrolls. The second flag replaces the animated scroll by a
    // jump.
    EXPECT_EQ(anchoring.keyboardShown(true, false), Scroll::animated);
    EXPECT_EQ(anchoring.keyboardShown(true, true), Scroll::jump);
    EXPECT_EQ(anchoring.keyboardShown(false, false), Scroll::none);
}

// The expected lifts fit 3 · sin²(π · p), where p is how far a dot is through a rise and fall of
// 0.72 s that starts 0.12 s later for each dot. At 0.36 s dot 0 is halfway, which is the peak of
// 3. Dot 1 has run 0.24 s, p = 1/3, which gives 0.75 of the lift; dot 2 has run 0.12 s, p = 1/6,
// which gives 0.25. The last dot ends at 0.24 + 0.72 = 0.96 s.
TEST(ConversationWorkingIndicatorMotion, ThreeDotsRiseInAWaveAndRestUnderReducedMotion)
{
    using M = ConversationWorkingIndicatorMotion;
    const auto top = M::dot(0, 0.36, false);
    EXPECT_NEAR(top.lift, 3, 1e-9);
    EXPECT_NEAR(top.opacity, 1, 1e-9);
    EXPECT_NEAR(M::dot(1, 0.36, false).lift, 3 * 0.75, 1e-9);
    EXPECT_NEAR(M::dot(2, 0.36, false).lift, 3 * 0.25, 1e-9);
    // Between 0.96 and 1.2 s into a cycle every dot rests, in the first cycle and two cycles later.
    for (const double t : {1.0, 1.1, 2 * M::cycle + 1.0}) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(M::dot(i, t, false).opacity, 0.35, 1e-9) << t << " " << i;
    }
    EXPECT_NEAR(M::dot(2, 0.1, false).lift, 0, 1e-9) << "a dot rests until its delay has passed";
    // At the moment of dot 0's peak, reduced motion gives each dot the same fixed lift and
    // opacity, so the comparison can be exact.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(M::dot(i, 0.36, true).lift, 0);
        EXPECT_EQ(M::dot(i, 0.36, true).opacity, 0.65);
    }
}

TEST(QuibbHeaderReporter, EachDistinctDisplayIsReportedOnceWhileTheWindowIsActive)
{
    QuibbHeaderReporter reporter(true);
    QuibbActivityState working;
    working.label = QStringLiteral("Searching");
    working.busy = true;
    const QuibbHeaderDisplay first{working, false};
    // A fixed time in UTC, so the test depends on neither the clock nor the time zone of the
    // machine.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    auto properties = reporter.report(first, true, now);
    ASSERT_TRUE(properties);
    EXPECT_EQ(reporter.sequence(), 1);
    EXPECT_FALSE(reporter.report(first, true, now)) << "unchanged";

    QuibbActivityState idle;
    EXPECT_FALSE(reporter.report({idle, false}, false, now)) << "the window is in the background";
    EXPECT_FALSE(reporter.report({working, false}, false, now));
    EXPECT_FALSE(reporter.report(first, true, now)) << "activation with the display last reported";
    EXPECT_TRUE(reporter.report({working, true}, true, now)) << "reduced motion changes the display";
    // Counts the reports that were handed out, two so far. The calls that returned nothing,
    // unchanged or in the background, did not advance the number.
    EXPECT_EQ(reporter.sequence(), 2);

    // A reporter built with false hands out nothing, even for a new display in an active window,
    // and its sequence stays at 0.
    QuibbHeaderReporter quiet(false);
    EXPECT_FALSE(quiet.report(first, true, now));
    EXPECT_EQ(quiet.sequence(), 0);
}

} // namespace

#include "Tessary/features/chat/ui/ConversationStatusRowsView.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/voice/MicrophoneNotice.h"

#include <QFontMetrics>
#include <QLayout>

// The call's notice under the composer reads on one line where the column has room for it, wraps only in a
// narrower one, and stands clear of the window's edge below it.
TEST(ConversationStatusRowsView, TheNoticeUnderTheComposerTakesTheColumnsWidth)
{
    ConversationStatusRowsView below(ConversationStatusRowsView::Place::belowComposer, {});
    ConversationStatusRows rows;
    rows.voiceNotice = QString::fromUtf8(MicrophoneNotice::voice);
    below.setRows(rows);
    const MiniDesignLabel* label = below.voiceNoticeLabel();
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    const int oneLine = metrics.horizontalAdvance(*rows.voiceNotice);
    // One width with room to spare and one too narrow. If the text measures 400, the widths are
    // 600 and 320, and 320 has to wrap into two lines. The second width is narrower than the text
    // only while the text measures about 240 or more.
    for (const int width : {oneLine + 200, oneLine / 2 + 120}) {
        SCOPED_TRACE(width);
        const int height = below.layout()->totalHeightForWidth(width);
        below.resize(width, height);
        // The view is never shown, so its layout is run by hand. Before that the label does not
        // have the width it is measured with below.
        below.layout()->activate();
        // Leading lies between lines but not after the last one, so n lines are n · lineSpacing -
        // leading high. Adding the leading back makes the division come out at n.
        const int lines = (label->heightForWidth(label->width()) + metrics.leading()) / metrics.lineSpacing();
        EXPECT_EQ(lines, width > oneLine ? 1 : 2);
        // The bottom of a QRect is its last row of pixels, not the one after it. In a view 40 high
        // with the label's last row at 31, 40 - 1 - 31 leaves 8 free rows.
        const int bottom = label->mapTo(&below, label->rect().bottomLeft()).y();
        EXPECT_GE(below.height() - 1 - bottom, 8) << "clear of the edge below";
    }
}
