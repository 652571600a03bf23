/*
 * Compares percentEncodedPathSegment() with a table of texts and the segments expected for them.
 * Text is encoded by its UTF-8 bytes, in capital hex digits, and an empty result stands for a
 * refusal.
 */
#include "TessaryCore/base/PathSegment.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(PathSegment, EncodesEverythingButTheUnreservedCharactersAndRefusesDotSegments)
{
    struct Case {
        QString text;
        const char* expected;
    };
    // The percent sign is encoded too, so %2F becomes %252F and decodes to the same text; three
    // dots are no dot segment and pass.
    const Case cases[] = {
        {QStringLiteral("a/b"), "a%2Fb"},
        {QStringLiteral("a.b_c~d-9Z"), "a.b_c~d-9Z"},
        {QStringLiteral("a+b"), "a%2Bb"},
        {QStringLiteral("?x=1#f"), "%3Fx%3D1%23f"},
        {QStringLiteral("%2F"), "%252F"},
        {QStringLiteral("a b"), "a%20b"},
        {QStringLiteral("..."), "..."},
        {QStringLiteral("./"), ".%2F"},
        {QString::fromUtf8("é😀"), "%C3%A9%F0%9F%98%80"},
        {QString(), ""},
        {QStringLiteral("."), ""},
        {QStringLiteral(".."), ""},
        {QString(QChar(0xD800)), ""},
        {QStringLiteral("a") + QChar(0xDC00), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentEncodedPathSegment(c.text), QString::fromLatin1(c.expected)) << c.text.toStdString();
}
