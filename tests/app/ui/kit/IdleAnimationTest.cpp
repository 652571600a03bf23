#include "Tessary/ui/kit/CaretRest.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"

#include "TessaryCore/base/ManualClock.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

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

// A spinner asks for its next spoke only once the last was drawn: scrolled out of view it stops after
// one frame that is never drawn, and turns again as soon as it is scrolled back into view.
TEST(ProgressSpinner, TurnsOnlyWhileDrawn)
{
    QScrollArea area;
    area.resize(200, 120);
    auto* content = new QWidget;
    content->setFixedSize(180, 1200);
    auto* spinner = new ProgressSpinner(20, Palette::accent(), content);
    spinner->move(80, 1100);
    area.setWidget(content);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QCoreApplication::processEvents();

    spinner->advance(); // the timer's next spoke
    QCoreApplication::processEvents();
    EXPECT_FALSE(spinner->spinning()) << "below the fold nothing is drawn, so nothing turns";

    area.ensureWidgetVisible(spinner);
    QCoreApplication::processEvents();
    EXPECT_TRUE(spinner->spinning()) << "drawn again, it asks for its next spoke";
    spinner->advance();
    QCoreApplication::processEvents();
    EXPECT_TRUE(spinner->spinning()) << "in view it keeps turning";

    area.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    spinner->advance();
    QCoreApplication::processEvents();
    EXPECT_FALSE(spinner->spinning()) << "scrolled away again";
}

} // namespace
