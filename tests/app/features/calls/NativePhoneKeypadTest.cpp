/*
 * Exercises the phone keypad on its own, without a server or app state. A small harness holds the
 * text and the hand-offs that the pad reports through its callbacks. Input comes in by key
 * buttons, key events, paste and the text field, and has to end up as the same value under the
 * same limit. Calling turns that value into a normalised number for the hand-off, or does nothing
 * if it cannot.
 */
#include "Tessary/features/calls/ui/NativePhoneKeypad.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "TessaryCore/conversation/QuibbSourceReference.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// value and asked are declared before pad because the pad's initialiser reads value and its
// callbacks write to both. Those callbacks capture this, so a Keypad has to stay where it was
// created.
struct Keypad {
    QString value;
    std::vector<QuibbHandoff> asked;
    NativePhoneKeypad pad{value, [this](const QString& text) { value = text; },
                          [this](const QuibbHandoff& handoff) { asked.push_back(handoff); }, QStringLiteral("Juniper")};

    // Sends the event straight to the pad, so neither focus nor a visible window is needed, and
    // the result is there when the call returns.
    void type(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&pad, &press);
    }
};

TEST(NativePhoneKeypad, OnlyANumberThatNormalisesCanBeHandedOn)
{
    struct Case {
        QString text;
        std::optional<QString> title;
    };
    // Ten digits get +1 in front; eleven that start with 1 get just the plus. With a leading plus
    // the digits are kept, and seven are enough, but sixteen are too many and a first digit of 0
    // is refused. A plus anywhere else is refused, and letters are not turned into digits.
    const std::vector<Case> cases{
        {"4155550123", "+14155550123"},
        {"(415) 555-0123", "+14155550123"},
        {"415.555.0123", "+14155550123"},
        {"1 415 555 0123", "+14155550123"},
        {"+44 20 7946 0958", "+442079460958"},
        {"+1234567", "+1234567"},
        {"+", std::nullopt},
        {"555-0123", std::nullopt},
        {"415555012", std::nullopt},
        {"+0415555012", std::nullopt},
        {"+1234567890123456", std::nullopt},
        {"1+", std::nullopt},
        {"415CALLNOW", std::nullopt},
    };
    for (const Case& c : cases) {
        Keypad k;
        k.pad.field()->setText(c.text);
        EXPECT_EQ(k.pad.callEnabled(), c.title.has_value()) << c.text.toStdString();
        EXPECT_EQ(k.pad.askButton()->isEnabled(), c.title.has_value()) << c.text.toStdString();
        // Called even when the button is disabled, so call() has to refuse a bad number by itself.
        k.pad.call();
        ASSERT_EQ(k.asked.size(), c.title ? 1u : 0u) << c.text.toStdString();
        if (c.title) {
            EXPECT_EQ(k.asked[0].title, *c.title);
            EXPECT_TRUE(k.asked[0].question.isEmpty());
        }
        EXPECT_EQ(k.pad.value(), c.text); // the text stays as it was
    }
}

TEST(NativePhoneKeypad, KeysAndTheKeyboardWorkTheSameNumberUpToFortyCharacters)
{
    Keypad k;
    EXPECT_FALSE(k.pad.deleteKey()->isEnabled());
    EXPECT_DOUBLE_EQ(k.pad.deleteKey()->opacity(), 0.3);
    EXPECT_TRUE(k.pad.deleteKey()->autoRepeat());
    k.pad.key(QStringLiteral("4"))->click();
    // A plus is accepted after a digit: the keys do not judge the text, and that is left to the
    // moment of asking.
    k.pad.key(QStringLiteral("+"))->click();
    EXPECT_EQ(k.value, "4+");
    EXPECT_TRUE(k.pad.deleteKey()->isEnabled());
    k.pad.deleteKey()->click();
    EXPECT_EQ(k.value, "4");

    // With the grid shown, typed digits, "+" and Backspace work the keys; Enter asks.
    for (const QChar digit : QStringLiteral("155550123"))
        k.type(Qt::Key(digit.unicode()), QString(digit));
    k.type(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(k.value, "4155550123");
    // Backspace takes off the final 3 and the next key puts it back, so the number asked about is
    // unchanged.
    k.type(Qt::Key_Backspace);
    k.type(Qt::Key_3, QStringLiteral("3"));
    k.type(Qt::Key_Return);
    ASSERT_EQ(k.asked.size(), 1u);
    EXPECT_EQ(k.asked[0].title, "+14155550123");

    // Forty characters at most, whatever brings them.
    Keypad full;
    for (int i = 0; i < 45; ++i)
        full.pad.pressKey(QStringLiteral("9"));
    EXPECT_EQ(full.value, QString(40, u'9'));
    Pasteboard::system().setText(QString(50, u'5'), false);
    Keypad pasted;
    pasted.type(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(pasted.value, QString(40, u'5'));
    // 2 + 45 makes 47 characters, cut to 40. The field also accepts letters, so the limit does not
    // depend on the text being a number.
    pasted.pad.field()->setText(QStringLiteral("12") + QString(45, u'x'));
    EXPECT_EQ(pasted.pad.value().size(), 40);
    // A key press on a full text changes nothing.
    pasted.pad.pressKey(QStringLiteral("1"));
    EXPECT_EQ(pasted.pad.value().size(), 40);
    // Characters count as the user sees them.
    Keypad flags;
    // The flag is two code points and four QChars, but one character to the user. The 45 visible
    // characters are cut to the flag and 39 x, which is 43 QChars; a limit on QChars would have
    // kept fewer.
    flags.pad.field()->setText(QString(45, u'x').replace(0, 1, QStringLiteral("\U0001F1FA\U0001F1F8")));
    EXPECT_EQ(flags.pad.value(), QStringLiteral("\U0001F1FA\U0001F1F8") + QString(39, u'x'));
}

TEST(NativePhoneKeypad, EditingTheFieldHidesTheKeysUntilDone)
{
    Keypad k;
    k.pad.show();
    // isHidden() tells whether the widget itself was hidden, so these checks do not depend on a
    // window really being on screen.
    EXPECT_FALSE(k.pad.grid()->isHidden());
    EXPECT_TRUE(k.pad.doneButton()->isHidden());
    k.pad.setEditing(true);
    EXPECT_TRUE(k.pad.grid()->isHidden());
    EXPECT_FALSE(k.pad.doneButton()->isHidden());
    k.pad.doneButton()->click();
    EXPECT_FALSE(k.pad.editing());
    EXPECT_FALSE(k.pad.grid()->isHidden());

    // Asking ends editing first and leaves the text.
    k.pad.setEditing(true);
    k.pad.field()->setText(QStringLiteral("4155550123"));
    k.pad.call();
    EXPECT_FALSE(k.pad.editing());
    EXPECT_EQ(k.pad.value(), "4155550123");
}

TEST(NativePhoneKeypad, KeysSayWhatTheyAre)
{
    Keypad k;
    EXPECT_EQ(k.pad.key(QStringLiteral("+"))->accessibleName(), "Add country code prefix");
    EXPECT_EQ(k.pad.key(QStringLiteral("7"))->accessibleName(), "7");
    EXPECT_EQ(k.pad.deleteKey()->accessibleName(), "Delete last digit");
    // The letters are those printed on a telephone key. 1, + and 0 have none and give an empty
    // string.
    EXPECT_EQ(NativePhoneKeypad::letters(QStringLiteral("7")), "PQRS");
    for (const char* bare : {"1", "+", "0"})
        EXPECT_TRUE(NativePhoneKeypad::letters(QString::fromLatin1(bare)).isEmpty());
    EXPECT_EQ(NativePhoneKeypad::digits(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "0"}));
    // The name passed to the constructor is used in the label.
    EXPECT_EQ(k.pad.askButton()->accessibleName(), "Ask Juniper");
}

} // namespace
} // namespace tessary::test
