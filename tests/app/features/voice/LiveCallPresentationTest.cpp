/*
 * Checks how a live voice call is turned into text and choices for the screen: status lines,
 * labels, paddings, audio outputs, link targets, file names and the overlay. The tests pass plain
 * values to the presentation functions and compare exact results, so a changed string or limit
 * fails here. No call runs and the clock is not read: the time-dependent checks get `now` and
 * offsets from it as arguments. Only the shared-results test builds up state, by feeding growing
 * lists to a `ConversationLiveResults`.
 */
#include "Tessary/features/voice/LiveCallPresentation.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using namespace LiveCallPresentation;
using State = LiveVoice::State;

const QDateTime now(QDate(2026, 3, 5), QTime(15, 7, 9), QTimeZone::utc());

TEST(LiveCallPresentation, StatusLinesByStateAndTheRunningDuration)
{
    // With no start time the bar tells less than the screen: idle, live and ending all read
    // "Connecting…" there. The idle screen line is whatever text the caller passes in, here
    // "pending".
    const struct {
        State state;
        QString screen;
        QString bar;
    } rows[] = {
        {State::idle, "pending", "Connecting\u2026"},
        {State::permission, "Allow microphone to call", "Microphone permission"},
        {State::finishingPrevious, "Finishing previous call\u2026", "Finishing previous call\u2026"},
        {State::connecting, "Connecting\u2026", "Connecting\u2026"},
        {State::live, "Connected", "Connecting\u2026"},
        {State::ending, "Ending call\u2026", "Connecting\u2026"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(screenStatus(row.state, std::nullopt, now, "pending"), row.screen);
        EXPECT_EQ(barStatus(row.state, std::nullopt, now), row.bar);
        // A start time wins over any state.
        EXPECT_EQ(screenStatus(row.state, now.addSecs(-42), now, "pending"), "0:42");
        // 3725 s is 1 h (3600), 2 min (120) and 5 s. Minutes are padded to two digits only when
        // hours precede them, as "0:42" above shows.
        EXPECT_EQ(barStatus(row.state, now.addSecs(-3725), now), "1:02:05");
    }
    EXPECT_EQ(screenStatus(State::idle, std::nullopt, now, QString()), QString());

    // The next wake-up lands just past the next whole second of the call, whenever the last one came.
    for (const int ms : {0, 1, 400, 999, 1000, 61999}) {
        const QDateTime at = now.addMSecs(ms);
        // At 400 ms into the call the wait has to be at least 600 ms; the limit of 1005 leaves a
        // few milliseconds beyond a full second.
        const int wait = msUntilNextSecond(now, at);
        EXPECT_GT(wait, 0);
        EXPECT_LE(wait, 1005);
        // For 61999 ms the next whole second is 61999 / 1000 + 1 = 62, so both sides must read
        // "1:02". Waking early would show the old second again, waking late would skip one.
        EXPECT_EQ(screenStatus(State::live, now, at.addMSecs(wait), "pending"),
                  screenStatus(State::live, now, now.addSecs(ms / 1000 + 1), "pending"))
            << ms;
    }
}

TEST(LiveCallPresentation, SharedResultsButtonAndPill)
{
    // Collects `seenFirst` items as one batch, then calls `collect` once per further item. Each
    // call gets the whole list so far, so repeated items must not count as new: results(3, true,
    // 1) collects 1, 2 and then 3 items and ends with 2 new.
    const auto results = [](int items, bool collapsed, int seenFirst) {
        ConversationLiveResults r(false);
        std::vector<ConversationVoiceSharedItem> shared;
        for (int i = 0; i < seenFirst; ++i)
            shared.push_back(
                {"link", QString::number(i), QStringLiteral("https://example.com/%1").arg(i), std::nullopt});
        r.collect(shared); // the first batch counts as seen
        for (int i = seenFirst; i < items; ++i) {
            shared.push_back(
                {"link", QString::number(i), QStringLiteral("https://example.com/%1").arg(i), std::nullopt});
            r.collect(shared);
        }
        r.collapsed = collapsed;
        return r;
    };
    EXPECT_EQ(sharedResultsButton(results(0, true, 0)), QString());
    EXPECT_EQ(sharedResultsButton(results(2, false, 2)), QString());
    EXPECT_EQ(sharedResultsButton(results(2, true, 2)), "Show 2 shared items");
    EXPECT_EQ(sharedResultsButton(results(3, true, 1)), "Show 3 shared items \u00B7 2 new");
    EXPECT_EQ(newItemsPill(0), QString());
    EXPECT_EQ(newItemsPill(1), "1 new item");
    EXPECT_EQ(newItemsPill(2), "2 new items");
}

TEST(LiveCallPresentation, DragAndPaddings)
{
    // The second distance must exceed 50 while the first stays under 50 to either side: 51 passes,
    // 50 does not, and a sideways 50 rules out even a drag of 80.
    EXPECT_TRUE(dragCollapses(49, 51));
    EXPECT_FALSE(dragCollapses(0, 50));
    EXPECT_FALSE(dragCollapses(50, 80));
    EXPECT_FALSE(dragCollapses(-50, 80));
    EXPECT_FALSE(dragCollapses(0, -80));
    // The paddings do not simply scale with the argument: 35 at 500 would give 70 at 1000, but 56
    // is expected, and 40 becomes 64 instead of 80.
    EXPECT_DOUBLE_EQ(headerTopPadding(500), 35);
    EXPECT_DOUBLE_EQ(controlsBottomPadding(500), 40);
    EXPECT_DOUBLE_EQ(headerTopPadding(1000), 56);
    EXPECT_DOUBLE_EQ(controlsBottomPadding(1000), 64);
}

TEST(LiveCallPresentation, OutputPickerFollowsTheRoute)
{
    using T = LiveVoiceAudioPort::Type;
    const LiveVoiceAudioPort speaker{"default", "Built-in Audio", T::builtInSpeaker};
    const LiveVoiceAudioPort headset{"bluez_output.1", "Headset", T::bluetoothHFP};
    const LiveVoiceAudioPort mic{"mic", "Microphone", T::builtInMicrophone};
    const std::vector<LiveVoiceAudioPort> ports{headset};

    // The route lists outputs, then inputs. The built-in speaker decides title and selection
    // although the headset is an output too, while `currentOutput` joins both names.
    const auto onSpeaker = OutputPicker::make(ports, {{speaker, headset}, {mic}}, "Desktop");
    EXPECT_EQ(onSpeaker.outputTitle, "Speaker");
    EXPECT_EQ(onSpeaker.selectedOutput, LiveVoiceAudioOutput::speaker());
    EXPECT_EQ(onSpeaker.currentOutput, "Built-in Audio, Headset");
    EXPECT_EQ(onSpeaker.inputs, ports);

    // Headphones whose route input is the built-in microphone: their name, no row chosen.
    const auto onHeadset = OutputPicker::make(ports, {{headset}, {mic}}, "Desktop");
    EXPECT_EQ(onHeadset.outputTitle, "Headset");
    EXPECT_EQ(onHeadset.outputSymbol, "headphones");
    EXPECT_EQ(onHeadset.selectedOutput, std::nullopt);
    // The chosen row follows the route's input: with the same output, the headset is selected only
    // when it is the input as well, and by its port id, not its name.
    EXPECT_EQ(OutputPicker::make(ports, {{headset}, {headset}}, "Desktop").selectedOutput,
              LiveVoiceAudioOutput::input("bluez_output.1"));

    const auto silent = OutputPicker::make({}, {}, "Desktop");
    EXPECT_EQ(silent.outputTitle, "Audio");
    EXPECT_EQ(silent.outputSymbol, "desktopcomputer");
    EXPECT_EQ(OutputPicker::rowSymbol(mic), "desktopcomputer");
    EXPECT_EQ(OutputPicker::rowSymbol(headset), "headphones");
}

TEST(LiveCallPresentation, WhereASharedLinkGoes)
{
    EXPECT_EQ(linkTarget(QUrl("javascript:alert(1)")), LinkTarget::ignore);
    EXPECT_EQ(linkTarget(QUrl("https://user:pw@example.com/")), LinkTarget::ignore);
    EXPECT_EQ(linkTarget(QUrl("https://link.tessary.app/pay")), LinkTarget::wallet);
    // Files are recognised by path, not host: two different hosts give `file`, while another path
    // under /api/v1/ is an ordinary page.
    EXPECT_EQ(linkTarget(QUrl("https://any.example/api/v1/files/x/report.pdf")), LinkTarget::file);
    EXPECT_EQ(linkTarget(QUrl("https://api.example/api/v1/conversations/uploads/a.png")), LinkTarget::file);
    EXPECT_EQ(linkTarget(QUrl("https://api.example/api/v1/other")), LinkTarget::page);
}

TEST(LiveCallPresentation, DownloadedFilesStayInTheirFolder)
{
    EXPECT_EQ(downloadName("reports/2026/q1.pdf"), "q1.pdf");
    EXPECT_EQ(downloadName(""), "download");
    // A trailing slash is skipped to reach the last real component. When none is left, or it is a
    // dot name that would mean a folder, the fixed name "download" is used.
    EXPECT_EQ(downloadName("a/"), "a");
    EXPECT_EQ(downloadName("/"), "download");
    EXPECT_EQ(downloadName(".."), "download");
    EXPECT_EQ(downloadName("x/.."), "download");
    EXPECT_EQ(downloadName("."), "download");
}

TEST(LiveCallPresentation, TheOverlayShowsACallOrAWaitingRequest)
{
    const auto pending = Overlay::make(true, State::idle, false, true, std::nullopt);
    EXPECT_TRUE(pending.fullScreen);
    EXPECT_EQ(pending.pendingStatus, "Connecting\u2026");
    EXPECT_FALSE(pending.canRetry);

    // A failure text replaces the waiting status and is what makes a retry possible.
    const auto failed = Overlay::make(true, State::idle, false, true, QStringLiteral("Check your connection."));
    EXPECT_EQ(failed.pendingStatus, "Check your connection.");
    EXPECT_TRUE(failed.canRetry);

    EXPECT_FALSE(Overlay::make(true, State::idle, false, false, std::nullopt).fullScreen);
    EXPECT_FALSE(Overlay::make(false, State::live, false, false, std::nullopt).fullScreen);
    const auto minimized = Overlay::make(true, State::live, true, false, std::nullopt);
    EXPECT_TRUE(minimized.bar);
    EXPECT_FALSE(minimized.fullScreen);
}

} // namespace
} // namespace tessary
