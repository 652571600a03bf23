/*
 * Drives the code field with key presses, a paste-like insert and a mouse click, and reads back
 * the code, the active box and the box geometry. The active box is the next one to fill, and there
 * is none when the code is complete or the input has lost the focus.
 */
#include "Tessary/ui/kit/OTPInputView.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tessary;

namespace {

TEST(OTPInputView, KeepsDigitsOnlyAndMarksTheNextBox)
{
    OTPInputView field;
    field.resize(400, 80);
    QSignalSpy changes(&field, &OTPInputView::codeChanged);
    field.show();
    // Focus can be checked only in an active window, so the test stops here if the window never
    // gets that far.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    EXPECT_TRUE(field.input()->hasFocus()) << "the field takes the focus when shown";
    EXPECT_EQ(field.activeIndex(), 0);

    QTest::keyClicks(field.input(), QStringLiteral("1a2-3"));
    EXPECT_EQ(field.code(), QStringLiteral("123"));
    EXPECT_EQ(field.activeIndex(), 3);
    EXPECT_EQ(changes.count(), 3) << "a letter or a hyphen changes nothing";

    // After 123 there is room for three digits: 4, 5 and 6 are kept, 7 and 8 are dropped.
    field.input()->insert(QString::fromUtf16(u"4 \u0665-6 78"));
    EXPECT_EQ(field.code(), QStringLiteral("123456")) << "pasted separators go, other scripts' digits become ASCII";
    EXPECT_EQ(field.activeIndex(), std::nullopt) << "complete: no box is next";
    QTest::keyClick(field.input(), Qt::Key_9);
    EXPECT_EQ(field.code(), QStringLiteral("123456")) << "a seventh digit is dropped";

    QTest::keyClick(field.input(), Qt::Key_Backspace);
    EXPECT_EQ(field.activeIndex(), 5);
    field.input()->clearFocus();
    EXPECT_EQ(field.activeIndex(), std::nullopt) << "without the focus no box is active";
    QTest::mouseClick(&field, Qt::LeftButton, {}, field.boxRect(2).center());
    EXPECT_TRUE(field.input()->hasFocus()) << "a click on the boxes gives the focus back";

    EXPECT_EQ(field.boxRect(0).size(), QSize(48, 58));
    field.resize(200, 80);
    EXPECT_LT(field.boxRect(0).width(), 48) << "narrower when the row has less room";
    // QRect::right() is left + width - 1, so a difference of 11 is a gap of 10 pixels.
    EXPECT_EQ(field.boxRect(1).left() - field.boxRect(0).right(), 11);
}

} // namespace
