#include "TessaryCore/base/TextCount.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(TextCount, GraphemesAndScalars)
{
    struct Case {
        const char16_t* text;
        qsizetype graphemes;
        qsizetype scalars;
    };
    const Case cases[] = {
        {u"", 0, 0},
        {u"abc", 3, 3},
        {u"\U0001F1E9\U0001F1EA", 1, 2}, // flag: two regional indicators
        {u"e\u0301", 1, 2}, // decomposed accent
        {u"\u00E9", 1, 1}, // composed accent
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 5}, // family: ZWJ sequence
        {u"\U0001F44D\U0001F3FD", 1, 2}, // thumbs up with skin tone
        {u"\r\n", 1, 2},
        {u"a\U0001F600b", 3, 3},
        {u"\xD800x", 2, 2}, // a lone surrogate is one unit of its own
        {u"\U0001F468\u0DD8", 1, 2}, // emoji then a spacing mark: one cluster
        {u"\U0001F468\u0DD8\U0001F468\u0DD8", 2, 4},
        {u"\u0DD8\U0001F600", 2, 2},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(graphemeCount(text), c.graphemes) << text.toStdString();
        EXPECT_EQ(scalarCount(text), c.scalars) << text.toStdString();
    }
}

TEST(TextCount, LeftScalarsNeverSplitsAPair)
{
    const QString text = QString::fromUtf16(u"a\U0001F600b");
    EXPECT_EQ(leftScalars(text, 0), "");
    EXPECT_EQ(leftScalars(text, 1), "a");
    EXPECT_EQ(leftScalars(text, 2), QString::fromUtf16(u"a\U0001F600"));
    EXPECT_EQ(leftScalars(text, 10), text);
}

TEST(TextCount, LeftGraphemesCutsOnlyBetweenClusters)
{
    const QString man = QString::fromUtf16(u"\U0001F468\u0DD8");
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString text = u'a' + man + family + QString::fromUtf16(u"e\u0301\U0001F1E9\U0001F1EAz");
    const std::vector<QString> expected{"", "a", "a" + man, "a" + man + family,
                                        "a" + man + family + QString::fromUtf16(u"e\u0301")};
    for (qsizetype n = 0; n < qsizetype(expected.size()); ++n)
        EXPECT_EQ(leftGraphemes(text, n), expected[n]) << n;
    EXPECT_EQ(leftGraphemes(text, 7), text);
    EXPECT_EQ(leftGraphemes(text, 100), text);
    EXPECT_EQ(leftGraphemes(text, -1), "");
    EXPECT_EQ(leftGraphemes(u"", 3), "");
}

TEST(TextCount, FirstLastAndEachGraphemeKeepClustersWhole)
{
    const QString man = QString::fromUtf16(u"\U0001F468\u0DD8");
    const QString flag = QString::fromUtf16(u"\U0001F1E9\U0001F1EA");
    EXPECT_EQ(firstGrapheme(man + u'a'), man);
    EXPECT_EQ(lastGrapheme(u'a' + man), man);
    EXPECT_EQ(lastGrapheme(u'a' + flag), flag);
    EXPECT_TRUE(firstGrapheme(u"").isEmpty());
    EXPECT_TRUE(lastGrapheme(u"").isEmpty());

    QStringList clusters;
    forEachGrapheme(u'a' + man + flag, [&clusters](QStringView c) {
        clusters << c.toString();
        return true;
    });
    EXPECT_EQ(clusters, (QStringList{"a", man, flag}));
}
