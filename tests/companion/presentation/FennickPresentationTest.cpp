/*
 * Checks the companion's display model, and the widget that draws it, against a clock that moves
 * by hand. Protocol updates and direct edits change one shared state, from which the status line,
 * the idle flag and the motion values are worked out; motion also depends on the time passed in.
 * The widget takes its frame schedule from the same model, so the last test changes the model and
 * reads the widget.
 */
#include "QuibbCompanion/presentation/FennickCharacter.h"
#include "QuibbCompanion/presentation/FennickPresentation.h"

#include "TessaryCore/base/ManualClock.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tessary;
using namespace std::chrono_literals;
using State = FennickPresentation::State;

// Where two conditions hold at once the stronger one is expected: drop target before dragging,
// then completed, the label and last hovering.
TEST(FennickPresentation, TheStatusLineSaysTheMostPressingThing)
{
    ManualClock clock;
    FennickPresentation model(clock, false);
    const struct {
        std::function<void(State&)> set;
        QString status;
    } cases[] = {
        {[](State&) {}, QString()},
        {[](State& s) { s.hovering = true; }, QStringLiteral("Open Quibb")},
        {[](State& s) {
             s.hovering = true;
             s.name = "Ada";
         },
         QStringLiteral("Open Ada")},
        {[](State& s) {
             s.hovering = true;
             s.label = "Connecting";
         },
         QStringLiteral("Connecting")},
        {[](State& s) {
             s.label = "Working";
             s.completed = true;
         },
         QStringLiteral("Ready for you")},
        {[](State& s) {
             s.completed = true;
             s.dragging = true;
         },
         QStringLiteral("A little to the left\u2026")},
        {[](State& s) {
             s.dragging = true;
             s.dropTarget = true;
         },
         QStringLiteral("Drop to add to chat")},
    };
    for (const auto& c : cases) {
        model.edit([&](State& s) {
            // The reset clears what the previous case set but keeps the last interaction, so the
            // idle clock does not shift between cases.
            const QDateTime last = s.lastInteraction;
            s = State{};
            s.lastInteraction = last;
            c.set(s);
        });
        EXPECT_EQ(model.status(), c.status) << c.status.toStdString();
    }
}

TEST(FennickPresentation, StateUpdatesFollowTheirRules)
{
    ManualClock clock;
    FennickPresentation model(clock, false);
    const QDateTime created = model.state().lastInteraction;
    // Without this step a restarted idle clock would still equal the creation time, and the check
    // below could not fail.
    clock.advance(10s);
    model.apply({"nonsense", "idle", "", "#FF0000", "Ada", false, true});
    EXPECT_EQ(model.state().reaction, QuibbAvatarReaction::blink) << "an unknown reaction blinks";
    EXPECT_EQ(model.state().lastInteraction, created) << "nothing that restarts the idle clock changed";
    EXPECT_EQ(model.state().color, QColor(Qt::red));
    EXPECT_EQ(model.state().name, QStringLiteral("Ada"));
    clock.advance(10s);
    model.apply({"write", "active", "Writing", "zz", "Ada", false, true});
    EXPECT_EQ(model.state().lastInteraction, clock.now()) << "the lifecycle changed";
    EXPECT_EQ(model.state().color, QColor(Qt::red)) << "a colour that does not read leaves the last one";
    EXPECT_FALSE(model.idle());
    // The lifecycle is back to idle, so completed alone decides the answer.
    model.apply({"write", "idle", "", "75F06F", "Ada", true, true});
    EXPECT_FALSE(model.idle()) << "a finished reply waiting is not idle";
}

TEST(FennickPresentation, ColoursReadAsTheLowBitsOfAHexNumber)
{
    // Hash signs at either end are dropped, a leading plus is allowed, and the number must fit in
    // 32 bits, of which the low 24 are the colour: 1FF0000 loses its leading 1 and gives FF0000,
    // while 100000000 needs 33 bits and is refused.
    const struct {
        QString text;
        std::optional<QColor> colour;
    } cases[] = {
        {"75F06F", QColor(0x75, 0xF0, 0x6F)},
        {"#75F06F", QColor(0x75, 0xF0, 0x6F)},
        {"##75f06f#", QColor(0x75, 0xF0, 0x6F)},
        {"+FF", QColor(0, 0, 0xFF)},
        {"1FF0000", QColor(0xFF, 0, 0)},
        {"FFFFFFFF", QColor(0xFF, 0xFF, 0xFF)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"75F0 6F", std::nullopt},
        {"0x10", std::nullopt},
        {"100000000", std::nullopt},
        {"-1", std::nullopt},
        {"+", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FennickPresentation::colorFromText(c.text), c.colour) << c.text.toStdString();
}

TEST(FennickPresentation, AnIdleCompanionBreathesAndWavesOnItsClock)
{
    ManualClock clock;
    FennickPresentation model(clock, false);
    const QDateTime start = model.state().lastInteraction;
    // The clock stands still in this test; what moves is the time handed to motion(), given in
    // seconds after the last interaction.
    const auto at = [&](double seconds) { return model.motion(start.addMSecs(qint64(seconds * 1000))); };
    EXPECT_EQ(at(44.9).wave, 0);
    // A wave starts after 45 idle seconds as two squared-sine swells of 1.8 s, one to each side.
    // At 45.9 the first is at its peak of 1, 47.0 falls in the second, and 48.7 is past the end at
    // 45 + 3.6 = 48.6.
    EXPECT_NEAR(at(45.9).wave, std::pow(std::sin(std::numbers::pi * 0.9 / 1.8), 2), 1e-9);
    EXPECT_EQ(at(45.9).side, -1);
    EXPECT_EQ(at(47.0).side, 1) << "the other way for the second half";
    EXPECT_EQ(at(48.7).wave, 0);
    EXPECT_GT(at(105.9).wave, 0.9) << "again a minute later";
    EXPECT_NEAR(at(0.7).breath, 0.018 * std::sin(std::numbers::pi * 0.7 / 2.8), 1e-9);

    model.edit([](State& s) { s.hovering = true; });
    EXPECT_EQ(at(45.9).wave, 0) << "hovering stops the wave";
    model.edit([](State& s) {
        s.hovering = false;
        s.completed = true;
    });
    EXPECT_EQ(at(45.9).wave, 0) << "not idle with a reply waiting";
    EXPECT_EQ(at(0.7).breath, 0);

    // The bounce after a click lasts 0.4 s; one in the future gives none.
    model.edit([&](State& s) { s.tappedAt = start; });
    EXPECT_NEAR(at(0.1).bounce, std::sin(std::numbers::pi * 0.25) * std::exp(-0.3), 1e-9);
    // In doubles the sine of pi is not quite zero, so an exact 0 needs the bounce to be cut off at
    // 0.4 s, not left to fade.
    EXPECT_EQ(at(0.4).bounce, 0);
    EXPECT_EQ(at(-0.1).bounce, 0);

    // Reduced motion stills everything.
    model.edit([&](State& s) {
        // Clears the waiting reply that had stilled wave and breath above; left set, it would
        // explain the zeros below without reduced motion.
        s.completed = false;
        s.pressed = true;
    });
    EXPECT_EQ(at(0.1).squash, 0.04);
    model.setReduceMotion(true);
    const auto still = at(45.9);
    EXPECT_EQ(still.wave, 0);
    EXPECT_EQ(at(0.7).breath, 0);
    EXPECT_EQ(at(0.1).bounce, 0);
    EXPECT_EQ(at(0.1).squash, 0);
}

TEST(FennickCharacter, DrawsFramesOnlyWhileSomethingMoves)
{
    ManualClock clock;
    FennickPresentation model(clock, false);
    FennickCharacter character(&model);
    // The value is in seconds until the next frame; an empty one means that none is due.
    EXPECT_EQ(character.nextFrame(), std::optional<double>(FennickCharacter::frameMs / 1000.0)) << "idle breathing";
    EXPECT_EQ(character.capsuleOpacity(), 0);

    model.apply({"blink", "active", "", "75F06F", "Quibb", false, true});
    const auto next = character.nextFrame();
    ASSERT_TRUE(next);
    EXPECT_GT(*next, 1.0) << "a busy face with nothing to do waits for its blink";
    model.apply({"write", "active", "Writing", "75F06F", "Quibb", false, true});
    EXPECT_LT(*character.nextFrame(), 0.05) << "the pen moves";
    EXPECT_EQ(character.capsuleOpacity(), 1);

    model.setReduceMotion(true);
    EXPECT_FALSE(character.nextFrame()) << "reduced motion: no frames at all";

    // Shown, and nothing scheduled while reduced; frames again once motion is back.
    character.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&character));
    QCoreApplication::processEvents();
    EXPECT_FALSE(character.scheduled());
    model.setReduceMotion(false);
    // Read with no turn of the event loop in between, so the widget has to react to the model's
    // change within the call itself.
    EXPECT_TRUE(character.scheduled());
    character.hide();
    EXPECT_FALSE(character.scheduled());
}
