/*
 * Compares safeFileName() with a table of names and the file name expected for each. The last path
 * component is kept as it is, spaces included, and a fallback takes its place when it is empty, a
 * dot name or holds a null character.
 */
#include "TessaryCore/base/SafeFileName.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(SafeFileName, KeepsTheLastComponentAndReplacesNamesThatLeaveTheFolder)
{
    struct Case {
        QString name;
        const char* expected;
    };
    // Trailing slashes don't count: reports/ gives reports, while dir/./ comes down to a single
    // dot and gets the fallback.
    const Case cases[] = {
        {QStringLiteral("q3.pdf"), "q3.pdf"},
        {QStringLiteral("reports/q3.pdf"), "q3.pdf"},
        {QStringLiteral("../../x.txt"), "x.txt"},
        {QStringLiteral("reports/"), "reports"},
        {QStringLiteral(" spaced name .txt"), " spaced name .txt"},
        {QStringLiteral("a\\b.txt"), "a\\b.txt"}, // not a separator here
        {QString(), "download"},
        {QStringLiteral("/"), "download"},
        {QStringLiteral("//"), "download"},
        {QStringLiteral("."), "download"},
        {QStringLiteral(".."), "download"},
        {QStringLiteral("a/.."), "download"},
        {QStringLiteral("dir/./"), "download"},
        {QStringLiteral("bad") + QChar(u'\0') + QStringLiteral(".txt"), "download"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.name), QString::fromUtf8(c.expected)) << c.name.toStdString();
    // The second argument replaces the default fallback, download.
    EXPECT_EQ(safeFileName(u"..", QStringLiteral("file")), QStringLiteral("file"));
}
