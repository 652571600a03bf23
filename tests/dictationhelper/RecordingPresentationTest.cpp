/*
 * Checks the texts, actions and notifications a recording model derives from its state, and how a
 * floating panel shows them. The tests set the model through its setters and read the menu, or the
 * panel built on it, straight afterwards. Texts and buttons follow the model by themselves, while
 * showing and hiding are checked after a call to refresh(). The panel keeps a pointer to the
 * model, so the model is declared first and outlives it. New levels pass from the model to the
 * panel's waveform, which eases toward them or jumps, depending on the global theme traits; the
 * test that changes those puts them back.
 */
#include "QuibbDictation/presentation/RecordingPresentation.h"
#include "QuibbDictation/ui/RecordingPanel.h"
#include "Tessary/ui/style/Theme.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace tessary::test {
namespace {

using Phase = RecordingPresentation::Phase;
using A = RecordingPresentation::MenuAction;

// The defaults describe a helper that is set up, idle and ready, so a case names only what
// differs, and {} alone gives "Ready to dictate". Designated initializers must follow the order of
// the fields here.
struct State {
    Phase phase = Phase::idle;
    bool setupComplete = true;
    bool enabled = true;
    bool microphone = true;
    bool accessibility = true;
    bool shortcutReady = true;
    bool hasTranscript = false;
    bool canRetry = false;
    QString message;
};

TEST(RecordingPresentationTest, MenuFollowsPhaseAndPermissions)
{
    // An empty detail means the menu has no second line, which is not the same as an empty string.
    // The order of the actions counts, since the lists are compared element by element.
    struct Case {
        std::string name;
        State state;
        QString title;
        std::optional<QString> detail;
        std::vector<A> actions;
    };
    const QString ready = QStringLiteral("Hold your shortcut to speak. Release to insert.");
    // The first row also has dictation off and the microphone missing, to show that setup outranks
    // both. For a failure, canRetry decides where the message goes: with it, the title is fixed
    // and the message is the detail; without it, the message itself is the title, there is no
    // detail, and setup is offered instead of another try.
    const std::vector<Case> cases{
        {"setup never done wins over everything",
         {.setupComplete = false, .enabled = false, .microphone = false},
         "Dictate in any app",
         std::nullopt,
         {A::setUp}},
        {"off", {.enabled = false}, "Dictation is off", std::nullopt, {A::turnOn}},
        {"no microphone", {.microphone = false}, "Microphone access needed", std::nullopt, {A::openMicrophone}},
        {"no accessibility", {.accessibility = false}, "Allow Quibb to insert text", ready, {A::openAccessibility}},
        {"no shortcut", {.shortcutReady = false}, "Shortcut unavailable", std::nullopt, {A::setUp}},
        {"ready", {}, "Ready to dictate", ready, {A::startDictation}},
        {"ready with a kept transcript",
         {.hasTranscript = true},
         "Ready to dictate",
         ready,
         {A::startDictation, A::copyLastTranscript}},
        {"recording",
         {.phase = Phase::recording},
         "Listening…",
         QStringLiteral("Release your key to finish · Esc to cancel"),
         {A::finishDictation, A::cancelDictation}},
        {"transcribing",
         {.phase = Phase::transcribing},
         "Transcribing…",
         QStringLiteral("Turning your speech into words."),
         {A::cancelDictation}},
        {"not inserted",
         {.phase = Phase::ready, .hasTranscript = true},
         "Couldn’t insert your words",
         QStringLiteral("Copy, click your text field, then press Ctrl+V."),
         {A::copyTranscript}},
        {"retryable failure",
         {.phase = Phase::error, .canRetry = true, .message = "Transcription timed out. Try again."},
         "Couldn’t transcribe",
         QStringLiteral("Transcription timed out. Try again."),
         {A::tryAgain}},
        {"failure that needs setup",
         {.phase = Phase::error, .message = "Allow Microphone in System Settings to dictate."},
         "Allow Microphone in System Settings to dictate.",
         std::nullopt,
         {A::setUp}},
        {"failure without a message", {.phase = Phase::error}, "", std::nullopt, {A::setUp}},
        {"copied",
         {.phase = Phase::copied},
         "Copied to clipboard",
         QStringLiteral("Click your text field and press Ctrl+V."),
         {}},
    };
    for (const Case& c : cases) {
        // A new model for each row keeps one row's state out of the next. Whether setup is
        // complete goes in through the constructor; the rest goes through setters.
        RecordingPresentation model(c.state.setupComplete);
        model.setPhase(c.state.phase);
        model.setEnabled(c.state.enabled);
        model.setMicrophone(c.state.microphone);
        model.setAccessibility(c.state.accessibility);
        model.setShortcutReady(c.state.shortcutReady);
        model.setHasTranscript(c.state.hasTranscript);
        model.setCanRetryRecording(c.state.canRetry);
        model.setMessage(c.state.message);
        EXPECT_EQ(model.menuTitle(), c.title) << c.name;
        EXPECT_EQ(model.menuDetail(), c.detail) << c.name;
        EXPECT_EQ(model.menuActions(), c.actions) << c.name;
    }
}

TEST(RecordingPresentationTest, ChangedRunsOnAssignmentObserversOnlyOnChange)
{
    RecordingPresentation model(false);
    int changed = 0;
    // The two ways of listening differ: this callback runs on each phase assignment, even of an
    // equal value, while the signal is sent only when the value differs. Two identical assignments
    // therefore give 2 and 1.
    model.statusChanged = [&] { ++changed; };
    QSignalSpy updated(&model, &RecordingPresentation::changed);
    model.setPhase(Phase::recording);
    model.setPhase(Phase::recording);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(updated.count(), 1);

    changed = 0;
    model.setSeconds(1.2);
    model.setSeconds(1.9);
    EXPECT_EQ(changed, 1) << "0 → 1 s changes the whole second once";
    // Fractions are cut off, not rounded: 1.9 still counted as second 1, so only 2.0 brings the
    // next call.
    model.setSeconds(2.0);
    EXPECT_EQ(changed, 2);
    // NaN never equals itself and has no whole second, so the model stores 0 in its place.
    model.setSeconds(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model.seconds(), 0);

    // The setters above have sent signals too, so the spy is emptied before counting.
    updated.clear();
    model.setLevels(model.levels());
    EXPECT_EQ(updated.count(), 0) << "an equal list notifies nobody";
}

TEST(RecordingPanelTest, PillTextsPlacementAndButtons)
{
    // Whole seconds are cut, then split by 60: 75.9 becomes 75, which is 1:15. Minutes are not
    // padded, and a negative time shows as zero.
    for (const auto& [seconds, text] : std::vector<std::pair<double, QString>>{
             {0, "0:00"}, {59.99, "0:59"}, {75.9, "1:15"}, {600, "10:00"}, {-3, "0:00"}})
        EXPECT_EQ(pillElapsedText(seconds), text) << seconds;
    // A 1440 × 820 usable area starting 80 down: centred, 16 above its bottom.
    EXPECT_EQ(pillOrigin(QRect(0, 80, 1440, 820), QSize(440, 76)), QPoint(500, 80 + 820 - 16 - 76));

    RecordingPresentation model(true);
    RecordingPanel panel(&model);
    int cancels = 0;
    int dismissals = 0;
    model.cancel = [&] { ++cancels; };
    model.dismiss = [&] { ++dismissals; };

    model.setPhase(Phase::recording);
    panel.refresh(model);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.buttonLabels(), QStringList{"Cancel dictation"});
    model.setHandsFree(true);
    // No refresh() comes between the setter and this check: the buttons follow the model directly.
    // Hands-free has no key to release, so a stop button joins the cancel one.
    EXPECT_EQ(panel.buttonLabels(), (QStringList{"Stop recording", "Cancel dictation"}));
    const QPoint placed = panel.pos();
    // Stands for the user dragging the pill. Placing it again on the next refresh would undo the
    // drag.
    panel.move(placed + QPoint(5, 5));
    model.setPhase(Phase::transcribing);
    panel.refresh(model);
    EXPECT_EQ(panel.pos(), placed + QPoint(5, 5)) << "a visible pill stays where it is";

    model.setMessage(QStringLiteral("Allow Microphone in System Settings to dictate."));
    model.setPhase(Phase::error);
    // The same rule as in the menu: without a retry the message is the title and the subtitle
    // stays empty.
    EXPECT_EQ(panel.titleText(), model.message());
    EXPECT_EQ(panel.subtitleText(), QString());
    EXPECT_EQ(panel.buttonLabels(), QStringList{"Dismiss"});
    model.setCanRetryRecording(true);
    EXPECT_EQ(panel.titleText(), QStringLiteral("Couldn’t transcribe"));
    EXPECT_EQ(panel.buttonLabels(), (QStringList{"Try Again", "Dismiss"}));

    model.setPhase(Phase::idle);
    panel.refresh(model);
    EXPECT_FALSE(panel.isVisible());
    // The pill must not take keyboard focus from the app the user is dictating into, either when
    // shown or when clicked.
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(RecordingPanelTest, LevelsEaseInUnlessMotionIsReducedAndNothingRunsBetweenChanges)
{
    // Bars run from 3 at silence to 25 at full level, and a level above 1 is held at 25.
    EXPECT_EQ(PillWaveform::barHeight(0), 3);
    EXPECT_EQ(PillWaveform::barHeight(1), 25);
    EXPECT_EQ(PillWaveform::barHeight(7), 25);

    // Traits are global to the process. The first half relies on the saved ones allowing motion.
    const ThemeTraits saved = Theme::traits();
    RecordingPresentation model(true);
    RecordingPanel panel(&model);
    model.setPhase(Phase::recording);
    panel.refresh(model);
    PillWaveform* wave = panel.waveform();
    ASSERT_TRUE(waitUntil([&] { return wave->isVisible(); }));
    EXPECT_FALSE(wave->animating()) << "nothing runs before the levels change";

    std::vector<double> loud(RecordingPresentation::levelCount, 1.0);
    model.setLevels(loud);
    EXPECT_TRUE(wave->animating());
    // Read right after the change, before the animation has had time to arrive.
    EXPECT_LT(wave->shownLevels().front(), 1.0) << "the bars ease toward the new levels";
    ASSERT_TRUE(waitUntil([&] { return !wave->animating(); }));
    // Exact equality: the animation ends on the target values themselves, not close to them.
    EXPECT_EQ(wave->shownLevels(), loud);

    Theme::setTraits({.reduceMotion = true});
    std::vector<double> quiet(RecordingPresentation::levelCount, 0.2);
    model.setLevels(quiet);
    EXPECT_FALSE(wave->animating());
    EXPECT_EQ(wave->shownLevels(), quiet) << "reduced motion draws the new levels at once";
    // Besides protecting later tests, this turns motion back on for the last part, which needs a
    // running animation.
    Theme::setTraits(saved);

    // Hidden mid-animation, it stops where the levels are going.
    model.setLevels(loud);
    // Fatal, because hiding the panel proves nothing here unless the bars are still moving from
    // 0.2 to 1.0.
    ASSERT_TRUE(wave->animating());
    model.setPhase(Phase::idle);
    panel.refresh(model);
    EXPECT_FALSE(wave->animating());
    EXPECT_EQ(wave->shownLevels(), loud);
}

} // namespace
} // namespace tessary::test
