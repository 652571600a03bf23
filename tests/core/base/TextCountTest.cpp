/*
 * Checks that text is counted, cut and walked by the same idea of where a character ends. Two
 * units are in play: the scalar, one code point however many UTF-16 units it takes, and the
 * grapheme cluster, which may hold several scalars. The first table gives both counts for the same
 * text, the cutting tests compare prefixes, and the last test checks that trimming a cluster
 * leaves the cluster count alone.
 */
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
    // A hex escape takes every hex digit that follows it, so \xD800x ends before the x; a letter
    // from a to f in that place would become part of the number.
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
    // Four UTF-16 units but three scalars, as the emoji is a surrogate pair. Two scalars from the
    // left are therefore three units; a cut after two units would leave half the emoji.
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
    // Six clusters: a, man, family, accented e, flag and z. A \U escape takes exactly eight
    // digits, so the z stays a letter of its own.
    const QString text = u'a' + man + family + QString::fromUtf16(u"e\u0301\U0001F1E9\U0001F1EAz");
    // The index is the number of clusters asked for, so a further entry has to add one whole
    // cluster to the entry before it.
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
    // The joined text is a temporary that ends with this statement, and a view owns no characters,
    // so each cluster is copied before it goes into the list.
    forEachGrapheme(u'a' + man + flag, [&clusters](QStringView c) {
        clusters << c.toString();
        return true;
    });
    EXPECT_EQ(clusters, (QStringList{"a", man, flag}));
}

TEST(TextCount, BoundedClustersDropWhatOneCharacterCarriesPastItsBounds)
{
    const auto repeated = [](const QString& piece, int times) {
        QString out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const QString acute = QString::fromUtf16(u"\u0301");
    const QString family = QString::fromUtf16(u"\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467"
                                              u"\U0001F3FB\u200D\U0001F466\U0001F3FB");
    const QString man = QString::fromUtf16(u"\U0001F468");
    const QString zwj = QString::fromUtf16(u"\u200D");
    // Two bounds show here: eight marks after a base, and ten joins in a ZWJ sequence. Twenty
    // marks without a letter leave nine, as the first stands in for the base. The marks past the
    // plane take two UTF-16 units each and eight still stay, so scalars are counted. The family
    // has ten scalars after its first and stays whole, so eight is no limit on cluster length.
    const struct {
        const char* what;
        QString text;
        QString bounded;
    } cases[] = {
        {"plain text", QStringLiteral("Packing list\n- socks"), QStringLiteral("Packing list\n- socks")},
        {"a letter with two marks", QString::fromUtf16(u"e\u0323\u0302t"), QString::fromUtf16(u"e\u0323\u0302t")},
        {"eight marks stay", u'a' + repeated(acute, 8) + u'b', u'a' + repeated(acute, 8) + u'b'},
        {"the ninth of nine goes", u'a' + repeated(acute, 9) + u'b', u'a' + repeated(acute, 8) + u'b'},
        {"the ninth goes", u'a' + repeated(acute, 999) + u'b', u'a' + repeated(acute, 8) + u'b'},
        {"each letter keeps its own", repeated(u'a' + repeated(acute, 20), 3), repeated(u'a' + repeated(acute, 8), 3)},
        {"marks without a letter", repeated(acute, 20), repeated(acute, 9)},
        {"marks past the plane", QString::fromUtf16(u"x") + repeated(QString::fromUtf16(u"\U0001D165"), 12),
         QString::fromUtf16(u"x") + repeated(QString::fromUtf16(u"\U0001D165"), 8)},
        {"an emoji family with skin tones", family, family},
        {"a flag", QString::fromUtf16(u"\U0001F1E9\U0001F1EA"), QString::fromUtf16(u"\U0001F1E9\U0001F1EA")},
        {"a keycap", QString::fromUtf16(u"1\uFE0F\u20E3"), QString::fromUtf16(u"1\uFE0F\u20E3")},
        {"an endless joined sequence", repeated(man + zwj, 1000) + man, repeated(man + zwj, 10) + man},
        {"nothing", QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boundedClusters(c.text), c.bounded) << c.what;
        // Trimming works inside a cluster: a with 999 marks and then b is two clusters before and
        // after.
        EXPECT_EQ(graphemeCount(boundedClusters(c.text)), graphemeCount(c.text)) << c.what;
    }
}
