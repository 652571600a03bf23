/*
 * Checks three decisions about putting dictated text into a field: what the field should hold
 * afterwards, whether the insertion may happen at all, and which spaces the text needs around it.
 * Each is a static function that gets its whole input as arguments, so tables of cases cover them
 * without a real field. The decisions are tested apart from each other: expectedValue() is given
 * text as it stands and is not expected to add spaces.
 */
#include "TessaryCore/dictation/DictationInsertionPolicy.h"
#include "TessaryCore/dictation/DictationSpacing.h"

#include <gtest/gtest.h>

using namespace tessary;
using Range = DictationInsertionPolicy::Range;

TEST(DictationInsertionPolicy, ExpectedValue)
{
    // Ranges count UTF-16 units, so this string has length 4: a is at 0, the emoji at 1 and 2, and
    // b at 3. Hence {3, 1} replaces b, {4, 0} appends, and {5, 0} lies past the end.
    const QString emoji = QString::fromUtf16(u"a\U0001F600b"); // the emoji takes two units
    struct Case {
        QString original;
        Range range;
        QString text;
        std::optional<QString> expected;
    };
    // A range is accepted when neither number is negative and location plus length does not pass
    // the end. In "Hello world", 11 units long, {6, 5} ends at 11 and is replaced, while {6, 6}
    // ends at 12 and gives nullopt. A length of 0 inserts without removing anything, and {11, 0}
    // appends. notFound is refused as a location and as a length.
    const Case cases[] = {
        {"Hello world", {6, 5}, "there", QString("Hello there")},
        {"Hello world", {11, 0}, "!", QString("Hello world!")},
        {"Hello world", {0, 0}, "Oh ", QString("Oh Hello world")},
        {"Hello world", {0, 11}, "Bye", QString("Bye")},
        {"Hello world", {6, 5}, "", QString("Hello ")},
        {"", {0, 0}, "first", QString("first")},
        {"Hello world", {12, 0}, "x", std::nullopt},
        {"Hello world", {6, 6}, "x", std::nullopt},
        {"Hello world", {11, 1}, "x", std::nullopt},
        {"Hello world", {6, -1}, "x", std::nullopt},
        {"Hello world", {-1, 0}, "x", std::nullopt},
        {"Hello world", {DictationInsertionPolicy::notFound, 0}, "x", std::nullopt},
        {"Hello world", {0, DictationInsertionPolicy::notFound}, "x", std::nullopt},
        {emoji, {3, 1}, "c", QString::fromUtf16(u"a\U0001F600c")},
        {emoji, {4, 0}, "!", QString::fromUtf16(u"a\U0001F600b!")},
        {emoji, {5, 0}, "!", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationInsertionPolicy::expectedValue(c.original, c.range, c.text), c.expected)
            << c.original.toStdString() << " @" << c.range.location << "+" << c.range.length;
}

TEST(DictationInsertionPolicy, AllowsInsertOnlyWhenEveryConditionHolds)
{
    // The one accepted combination, in which `secure` must be false while the other flags must be
    // true. Each row below departs from it in a single argument, so a failing row names the
    // condition that was not honoured.
    EXPECT_TRUE(DictationInsertionPolicy::allowsInsert(42, 42, true, true, false, true));
    struct Case {
        const char* name;
        // Empty when no application is in front, which must count as a mismatch with the target
        // 42.
        std::optional<qint32> currentPID;
        bool sameElement, sameSelection, secure, currentSession;
    };
    const Case failing[] = {
        {"no application in front", std::nullopt, true, true, false, true},
        {"another application", 43, true, true, false, true},
        {"another element", 42, false, true, false, true},
        {"selection moved", 42, true, false, false, true},
        {"secure input", 42, true, true, true, true},
        {"stale session", 42, true, true, false, false},
    };
    for (const Case& c : failing)
        EXPECT_FALSE(DictationInsertionPolicy::allowsInsert(42, c.currentPID, c.sameElement, c.sameSelection, c.secure,
                                                            c.currentSession))
            << c.name;
}

TEST(DictationSpacing, Insertion)
{
    const std::optional<QString> none;
    struct Case {
        const char16_t* text;
        // The neighbours may be longer than one character. What counts is the character that
        // touches the insertion: the last of `before` and the first of `after`. In "Hello," that
        // is the comma.
        std::optional<QString> before;
        std::optional<QString> after;
        const char16_t* expected;
    };
    // Both sides follow the same rule, applied to the two characters that would meet. A space is
    // added when the left one is a letter, a number or closing punctuation and the right one is a
    // letter or a number, unless either belongs to a script written without spaces. For "(aside)"
    // between "a" and "b", the pair a and ( gets nothing, while ) and b get a space, which gives
    // "(aside) ".
    const Case cases[] = {
        // Between words and after the end of a phrase.
        {u"world", QString("Hello"), none, u" world"},
        {u"world", QString("Hello,"), QString("!"), u" world"},
        {u"next", QString("end."), QString("more"), u" next "},
        {u"next", QString("one;"), QString("2"), u" next "},
        {u"3", QString("page"), QString("of"), u" 3 "},
        {u"word", QString::fromUtf16(u"said\u201D"), none, u" word"},
        {u"word", QString::fromUtf16(u"it\u2019"), none, u" word"},
        {u"word", QString::fromUtf16(u"\u00BB"), none, u" word"},
        {u"word", QString("(a)"), QString("[b]"), u" word"},
        // Inside brackets and quotes, before closing punctuation.
        {u"hi", QString("("), QString(")"), u"hi"},
        {u"hi", QString("\""), QString("\""), u"hi"},
        {u"hi", QString("'"), QString("'"), u"hi"},
        {u"hi", QString::fromUtf16(u"\u201C"), QString::fromUtf16(u"\u201D"), u"hi"},
        {u"hi", QString::fromUtf16(u"\u00AB"), QString::fromUtf16(u"\u00BB"), u"hi"},
        {u"hi", QString::fromUtf16(u"\uFF08"), QString::fromUtf16(u"\uFF09"), u"hi"},
        {u"hi", QString("["), QString("]."), u"hi"},
        {u"hi", QString("{"), QString(":"), u"hi"},
        // A straight quote or apostrophe ends no phrase.
        {u"word", QString("\""), none, u"word"},
        {u"word", QString("don'"), none, u"word"},
        // White space and other symbols on the left add nothing.
        {u"word", QString("end "), none, u"word"},
        {u"word", QString("end\n"), none, u"word"},
        {u"word", QString("end\t"), none, u"word"},
        {u"word", QString("well-"), none, u"word"},
        {u"word", QString("#"), none, u"word"},
        {u"word", QString::fromUtf16(u"a\u00A0"), none, u"word"},
        {u"word", QString("a"), QString(" b"), u" word"},
        {u"word", QString("a"), QString("\r\nb"), u" word"},
        // A text that starts or ends with something other than a letter or number.
        {u"-word", QString("a"), none, u"-word"},
        {u"word-", QString("a"), QString("b"), u" word-"},
        {u"(aside)", QString("a"), QString("b"), u"(aside) "},
        {u"done.", QString("a"), QString("next"), u" done. "},
        // Scripts written without spaces.
        {u"\u4F60\u597D", QString::fromUtf16(u"\u6211\u8BF4"), none, u"\u4F60\u597D"},
        {u"word", QString::fromUtf16(u"\u3072\u3089\u304C\u306A"), QString::fromUtf16(u"\u30AB\u30BF"), u"word"},
        {u"word", QString::fromUtf16(u"\u0E44\u0E17\u0E22"), none, u"word"},
        {u"word", QString::fromUtf16(u"\u1781\u17D2\u1798\u17C2\u179A"), none, u"word"},
        {u"word", QString::fromUtf16(u"\uFF76"), none, u"word"},
        {u"word", none, QString::fromUtf16(u"\U00020000"), u"word"},
        {u"\u4E2D", QString("abc"), QString("def"), u"\u4E2D"},
        // Hangul is spaced like Latin text.
        {u"\uD55C\uAD6D", QString::fromUtf16(u"\uC548\uB155"), none, u" \uD55C\uAD6D"},
        // Whole characters: an accented letter and an emoji are single characters.
        {u"e\u0301t\u00E9", QString("caf"), none, u" e\u0301t\u00E9"},
        {u"word", QString::fromUtf16(u"a\U0001F600"), none, u"word"},
        {u"\u0394", QString("x"), none, u" \u0394"},
        // Text that is empty or white space only comes back unchanged; so do missing neighbours.
        {u"", QString("a"), QString("b"), u""},
        {u"  ", QString("a"), QString("b"), u"  "},
        {u"\n", QString("a"), QString("b"), u"\n"},
        {u"word", QString(""), QString(""), u"word"},
        {u"word", none, none, u"word"},
        // The text itself is never trimmed.
        {u" word ", QString("a"), QString("b"), u" word "},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(DictationSpacing::insertion(text, c.before, c.after), QString::fromUtf16(c.expected))
            << "'" << text.toStdString() << "' before '" << c.before.value_or("<none>").toStdString() << "' after '"
            << c.after.value_or("<none>").toStdString() << "'";
    }
}
