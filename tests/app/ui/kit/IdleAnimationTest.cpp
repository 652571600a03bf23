#include "Tessary/ui/kit/CaretRest.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/QuibbAvatarGlyph.h"
#include "Tessary/ui/style/Palette.h"

#include "TessaryCore/base/ManualClock.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// A moving glyph draws frames only while its pose changes and it is on screen; hiding what holds
// it stops its timer.
TEST(QuibbAvatarGlyph, SchedulesFramesOnlyWhileMovingAndShown)
{
    QWidget cover;
    auto* glyph = new QuibbAvatarGlyph(Qt::green, 1.0, &cover);
    glyph->setReaction(QuibbAvatarReaction::write);
    glyph->setMoving(true);
    EXPECT_FALSE(glyph->scheduled()) << "not shown yet";

    cover.show();
    EXPECT_TRUE(glyph->animating()) << "a pen that writes moves on every frame";

    cover.hide();
    EXPECT_TRUE(glyph->moving());
    EXPECT_FALSE(glyph->scheduled());

    cover.show();
    glyph->setReaction(QuibbAvatarReaction::blink);
    EXPECT_FALSE(glyph->animating()) << "a still face draws no frames";
    EXPECT_TRUE(glyph->scheduled()) << "but waits for its next blink";
    glyph->setConnecting(true);
    EXPECT_TRUE(glyph->animating()) << "connecting bobs";
    glyph->setConnecting(false);
    glyph->setMoving(false);
    EXPECT_FALSE(glyph->scheduled());
}

// When a face that does nothing but blink wakes next: once per blink cycle, then frame by frame
// through the 0.22 s blink, with a last frame that opens the eyes again.
TEST(QuibbAvatarGlyph, AStillFaceWakesOnlyForItsBlinks)
{
    using R = QuibbAvatarReaction;
    const double frame = QuibbAvatarGlyph::frameMs / 1000.0;
    struct Case {
        R reaction;
        bool connecting;
        double t;
        std::optional<double> next;
    } cases[] = {
        {R::blink, false, 0, 2.365},     {R::blink, false, 2.0, 0.365}, {R::still, false, 2.4, frame},
        {R::blink, false, 2.57, 0.015},  {R::blink, false, 2.6, 5.265}, {R::blink, false, 5.5 + 1.0, 1.365},
        {R::scan, false, 1.0, frame},    {R::breathe, false, 9.0, frame}, {R::still, true, 1.0, frame},
    };
    for (const Case& c : cases) {
        const auto next = QuibbAvatarGlyph::nextChange(c.reaction, c.connecting, c.t);
        ASSERT_TRUE(next) << c.t;
        EXPECT_NEAR(*next, *c.next, 0.0015) << rawValue(c.reaction).toStdString() << " at " << c.t;
    }

    // The whole of one cycle of a still face: a handful of wake-ups, all but one inside the blink.
    int wakes = 0;
    for (double t = 0; t < 5.5;) {
        t += *QuibbAvatarGlyph::nextChange(R::blink, false, t);
        ++wakes;
    }
    EXPECT_LE(wakes, 10);

    EXPECT_EQ(QuibbAvatarGlyph::eyeOpening(0), 1.0);
    EXPECT_EQ(QuibbAvatarGlyph::eyeOpening(2.3), 1.0);
    EXPECT_NEAR(QuibbAvatarGlyph::eyeOpening(0.45 * 5.5), 0.12, 1e-9) << "closed to 12% at its middle";
    EXPECT_EQ(QuibbAvatarGlyph::eyeOpening(2.6), 1.0);
}

// The caret blinks with the desktop's period, stops at its timeout after the last input (drawn,
// not blinking) and blinks again at the next key; with blinking off it never blinks or waits.
TEST(CaretRest, TheCursorStopsBlinkingAtTheDesktopsTimeoutAndWakesOnInput)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int before = hints->cursorFlashTime();
    ManualClock clock;
    {
        CaretRest caret(clock);
        caret.setBlink({.periodMs = 1200, .timeoutSeconds = 10});
        QPlainTextEdit field;
        field.show();
        field.setFocus();
        EXPECT_EQ(hints->cursorFlashTime(), 1200);

        clock.advance(std::chrono::seconds(6));
        QTest::keyClick(&field, Qt::Key_A);
        clock.advance(std::chrono::seconds(6));
        EXPECT_FALSE(caret.resting()) << "a key restarts the timeout";
        EXPECT_EQ(clock.pendingSleepers(), 1) << "one wait, however many keys";
        clock.advance(std::chrono::seconds(4));
        EXPECT_TRUE(caret.resting());
        EXPECT_EQ(hints->cursorFlashTime(), 0);
        EXPECT_EQ(clock.pendingSleepers(), 0) << "at rest nothing waits";

        QTest::keyClick(&field, Qt::Key_B);
        EXPECT_FALSE(caret.resting());
        EXPECT_EQ(hints->cursorFlashTime(), 1200);
        EXPECT_EQ(field.toPlainText(), QStringLiteral("ab"));

        caret.setBlink({.periodMs = 0});
        EXPECT_EQ(hints->cursorFlashTime(), 0);
        clock.advance(std::chrono::seconds(11));
        EXPECT_EQ(clock.pendingSleepers(), 0);
    }
    EXPECT_EQ(hints->cursorFlashTime(), 0) << "the desktop's own choice outlives the rest";
    hints->setCursorFlashTime(before);
}

TEST(ProgressSpinner, TurnsOnlyWhileShown)
{
    QWidget page;
    auto* spinner = new ProgressSpinner(20, Palette::accent(), &page);
    EXPECT_FALSE(spinner->spinning());
    page.show();
    EXPECT_TRUE(spinner->spinning());
    page.hide();
    EXPECT_FALSE(spinner->spinning());
}

} // namespace
