#include "TessaryCore/google/NativeGoogleDocument.h"
#include "TessaryCore/google/NativeGooglePresentation.h"

#include "tests/support/Decodes.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using Element = NativeGoogleDocument::Element;
using Text = NativeGoogleDocumentText;
using Preview = NativeGoogleDocumentText::Preview;

// Builders of the Docs API's JSON.
QJsonObject run(const QString& content)
{
    return QJsonObject{{"textRun", QJsonObject{{"content", content}}}};
}

QJsonObject paragraph(QJsonArray runs)
{
    return QJsonObject{{"paragraph", QJsonObject{{"elements", runs}}}};
}

QJsonObject para(const QString& content)
{
    return paragraph(QJsonArray{run(content)});
}

QJsonObject table(const QList<QList<QJsonArray>>& rows)
{
    QJsonArray tableRows;
    for (const auto& row : rows) {
        QJsonArray cells;
        for (const QJsonArray& content : row)
            cells.append(QJsonObject{{"content", content}});
        tableRows.append(QJsonObject{{"tableCells", cells}});
    }
    return QJsonObject{{"table", QJsonObject{{"tableRows", tableRows}}}};
}

std::vector<Element> elements(const QJsonArray& array)
{
    return json::decode<std::vector<Element>>(QJsonValue(array));
}

Preview read(const QJsonArray& array, qint64 limit = 100000, qint64 depth = 20)
{
    return Text::read(elements(array), limit, depth);
}

// Tables nested `levels` deep, each in the first cell of the one before, each cell also
// holding the paragraph "L<depth>\n"; then the paragraph "after\n".
QJsonArray nestedTables(int levels)
{
    QJsonArray inner;
    for (int level = levels; level >= 1; --level) {
        QJsonArray cell{para(QStringLiteral("L%1\n").arg(level))};
        for (const auto& value : inner)
            cell.append(value);
        inner = QJsonArray{table({{cell}})};
    }
    inner.append(para(QStringLiteral("after\n")));
    return inner;
}

} // namespace

TEST(GoogleDocsModel, DecodesStrictlyAndFlattensTabsDepthFirst)
{
    const char* doc =
        R"({"documentId":"d","title":"Plan","tabs":[)"
        R"({"tabProperties":{"tabId":"A","title":"A"},"childTabs":[)"
        R"({"tabProperties":{"tabId":"A1","title":"A1"},"childTabs":[{"tabProperties":{"tabId":"A1a","title":"x"}}]},)"
        R"({"tabProperties":{"tabId":"A2","title":"A2"},"documentTab":{"body":{"content":[]}}}]},)"
        R"({"tabProperties":{"tabId":"B","title":"B"}}]})";
    const auto document = json::decode<NativeGoogleDocument>(QByteArray(doc));
    QStringList order;
    for (const auto* tab : document.flattenedTabs())
        order << tab->id();
    EXPECT_EQ(order, (QStringList{"A", "A1", "A1a", "A2", "B"}));
    test::expectKeys<NativeGoogleDocument>(
        doc,
        {{"title", nullptr, false},
         {"tabs", "[{\"documentTab\":{}}]", false},
         {"tabs", "[{\"tabProperties\":{\"title\":\"t\"}}]", false},
         {"tabs", "[{\"tabProperties\":{\"tabId\":\"t\"}}]", false},
         {"body", "{\"content\":[{\"paragraph\":{\"bullet\":{\"nestingLevel\":1.5}}}]}", false},
         {"body", "{\"content\":[{\"paragraph\":{\"bullet\":{}}}]}", true},
         {"body", "{\"content\":[{\"paragraph\":{\"elements\":[{\"textRun\":{\"content\":7}}]}}]}", false},
         {"body", "{\"content\":[{\"paragraph\":{\"elements\":[{\"textRun\":{\"textStyle\":{\"bold\":1}}}]}}]}", false},
         {"body", "{\"content\":[{\"sectionBreak\":{}}]}", true}});
    const auto bare = json::decode<NativeGoogleDocument>(QByteArray(R"({"documentId":"d","title":"t"})"));
    EXPECT_TRUE(bare.flattenedTabs().empty());

    // A chain of 25 tabs lists its first 21.
    QJsonObject chain{{"tabProperties", QJsonObject{{"tabId", "t24"}, {"title", "t"}}}};
    for (int i = 23; i >= 0; --i)
        chain = QJsonObject{{"tabProperties", QJsonObject{{"tabId", QStringLiteral("t%1").arg(i)}, {"title", "t"}}},
                            {"childTabs", QJsonArray{chain}}};
    const auto deep = json::decode<NativeGoogleDocument>(
        QJsonValue(QJsonObject{{"documentId", "d"}, {"title", "t"}, {"tabs", QJsonArray{chain}}}));
    const auto flat = deep.flattenedTabs();
    ASSERT_EQ(flat.size(), 21u);
    EXPECT_EQ(flat.back()->id(), QStringLiteral("t20"));

    const auto both = elements(QJsonArray{QJsonObject{{"paragraph", QJsonObject{}}, {"table", QJsonObject{}}}});
    EXPECT_TRUE(both[0].paragraph && both[0].table);
}

TEST(GoogleDocsModel, RunsReadAsTextTitleOrMarker)
{
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"({"textRun":{"content":""},"richLink":{"richLinkProperties":{"title":"Budget"}}})", ""},
        {R"({"textRun":{},"richLink":{"richLinkProperties":{"title":"Budget","uri":"https://x"}}})", "Budget"},
        {R"({"richLink":{"richLinkProperties":{"uri":"https://x"}}})", "[Embedded content]"},
        {R"({"richLink":{"richLinkProperties":{"uri":"https://x"}},"inlineObjectElement":{}})",
         "[Image \u2014 open in Google Docs]"},
        {R"({"inlineObjectElement":{"inlineObjectId":"i"}})", "[Image \u2014 open in Google Docs]"},
        {R"({"pageBreak":{}})", "[Embedded content]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::decode<Element::Run>(QByteArray(c.json)).plainText(), QString::fromUtf8(c.text)) << c.json;
}

TEST(GoogleDocsText, BudgetAndDepthLimits)
{
    const QJsonArray hello{paragraph(QJsonArray{run("Hello "), run("world\n")})};
    EXPECT_EQ(read(hello), (Preview{"Hello world\n", false}));
    EXPECT_EQ(read(hello, 12), (Preview{"Hello world\n", false}));
    EXPECT_EQ(read(hello, 3), (Preview{"Hel", true}));
    EXPECT_EQ(read(hello, 0), (Preview{"", true}));
    EXPECT_EQ(read(hello, -5), (Preview{"", true}));
    EXPECT_EQ(read(hello, 100000, -1), (Preview{"", true}));
    EXPECT_EQ(read(QJsonArray{}, 0), (Preview{"", false}));
    EXPECT_EQ(read(QJsonArray{}, 10, -1), (Preview{"", true}));
    // Anything after a budget used up exactly marks the preview, even without text.
    EXPECT_EQ(read(QJsonArray{para("abc"), QJsonObject{}}, 3), (Preview{"abc", true}));
    EXPECT_EQ(read(QJsonArray{paragraph(QJsonArray{run("abc"), run("")})}, 3), (Preview{"abc", true}));
    // Nothing to read leaves the preview whole.
    EXPECT_EQ(read(QJsonArray{QJsonObject{}, QJsonObject{{"paragraph", QJsonObject{}}},
                              QJsonObject{{"table", QJsonObject{}}}, QJsonObject{{"tableOfContents", QJsonObject{}}}}),
              (Preview{"", false}));
    EXPECT_EQ(read(QJsonArray{QJsonObject{{"tableOfContents", QJsonObject{{"content", QJsonArray{}}}}}}, 10, 0),
              (Preview{"", true}));
    EXPECT_EQ(read(QJsonArray{QJsonObject{{"tableOfContents", QJsonObject{{"content", QJsonArray{para("toc\n")}}}}}}),
              (Preview{"toc\n", false}));

    // Characters are what the user sees: a family emoji and a flag count once each.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    EXPECT_EQ(read(QJsonArray{para(family + flag + "e\u0301x")}, 3), (Preview{family + flag + "e\u0301", true}));
    EXPECT_EQ(read(QJsonArray{para("a\r\nb")}, 2), (Preview{"a\r\n", true}));

    // Markers count against the budget like text.
    EXPECT_EQ(
        read(QJsonArray{paragraph(QJsonArray{QJsonObject{{"inlineObjectElement", QJsonObject{}}}, run("x")})}, 29),
        (Preview{"[Image \u2014 open in Google Docs]", true}));
    EXPECT_EQ(read(QJsonArray{paragraph(QJsonArray{QJsonObject{}})}, 18), (Preview{"[Embedded content]", false}));
}

TEST(GoogleDocsText, TablesSeparateCellsByTabAndRowsByLineFeed)
{
    const auto cell = [](const char* text) { return QJsonArray{para(QString::fromLatin1(text) + u'\n')}; };
    EXPECT_EQ(read(QJsonArray{table({{cell("a"), cell("b")}, {cell("c"), cell("d")}})}),
              (Preview{"a\n\tb\n\nc\n\td\n", false}));
    // An empty first row adds nothing, yet the row after it is still not the first; a later
    // empty row adds its line feed.
    QJsonObject withEmpty = table({{cell("a")}, {cell("b")}});
    QJsonObject inner = withEmpty["table"].toObject();
    QJsonArray rows = inner["tableRows"].toArray();
    rows.prepend(QJsonObject{});
    rows.insert(2, QJsonObject{{"tableCells", QJsonArray{}}});
    inner["tableRows"] = rows;
    withEmpty["table"] = inner;
    EXPECT_EQ(read(QJsonArray{withEmpty}), (Preview{"\na\n\n\nb\n", false}));
}

TEST(GoogleDocsText, TablesNestedTwentyFiveDeepReadTwentyLevelsAndGoOn)
{
    const Preview preview = read(nestedTables(25));
    QString expected;
    for (int level = 1; level <= 20; ++level)
        expected += QStringLiteral("L%1\n").arg(level);
    // The table lying in the list at depth 20 adds its (absent) separators; deeper cells are skipped.
    expected += QStringLiteral("after\n");
    EXPECT_EQ(preview.text, expected);
    EXPECT_TRUE(preview.truncated);
    EXPECT_EQ(read(nestedTables(20)), (Preview{expected, false}));
}

TEST(GoogleDocsText, FarDeeperNestingStillDecodesAndReadsTwentyLevels)
{
    const Preview preview = read(nestedTables(150));
    EXPECT_TRUE(preview.text.startsWith(QStringLiteral("L1\nL2\n")));
    EXPECT_TRUE(preview.text.endsWith(QStringLiteral("L20\nafter\n")));
    EXPECT_TRUE(preview.truncated);
}

TEST(GoogleDocsText, LongParagraphsStopAtTheBudget)
{
    const QString nineThousand(9000, u'x');
    QJsonArray many;
    for (int i = 0; i < 20; ++i)
        many.append(para(nineThousand));
    const Preview preview = read(many);
    EXPECT_EQ(preview.text.size(), 100000);
    EXPECT_TRUE(preview.truncated);
    const Preview exact = read(QJsonArray{many[0], many[1]}, 18000);
    EXPECT_EQ(exact.text.size(), 18000);
    EXPECT_FALSE(exact.truncated);
    EXPECT_EQ(read(many, 250000), preview);

    const auto twelveThousand = elements(QJsonArray{para(QString(12000, u'y'))});
    EXPECT_EQ(twelveThousand[0].text(), QString(10000, u'y'));
}

TEST(GoogleSlidesModel, DecodesAndReadsSlidesLikeDocuments)
{
    EXPECT_FALSE(test::decodes<NativeGooglePresentation>(R"({"presentationId":"p"})"));
    const auto noSlides = json::decode<NativeGooglePresentation>(QByteArray(R"({"presentationId":"p","title":"t"})"));
    EXPECT_FALSE(noSlides.slides);
    EXPECT_FALSE(test::decodes<NativeGooglePresentation>(
        R"({"presentationId":"p","title":"t","slides":[{"pageElements":[]}]})"));

    const auto slide = [](const char* json) { return json::decode<NativeGooglePresentation::Slide>(QByteArray(json)); };
    const auto empty = slide(R"({"objectId":"s"})");
    EXPECT_EQ(empty.preview(), (Preview{"", false}));
    EXPECT_EQ(empty.text(), QString());

    const auto titled = slide(
        R"({"objectId":"s","pageElements":[)"
        R"({"shape":{"text":{"textElements":[{"textRun":{"content":"Title\n"}}]}}},)"
        R"({"image":{}},)"
        R"({"shape":{"text":{"textElements":[{"paragraphMarker":{}},{"textRun":{"content":"Line 1\n"}},{"textRun":{}},{"textRun":{"content":"Line 2\n"}}]}}}]})");
    EXPECT_EQ(titled.preview(), (Preview{"Title\nLine 1\nLine 2\n", false}));
    EXPECT_EQ(titled.text(), QStringLiteral("Title\nLine 1\nLine 2"));
    EXPECT_EQ(
        slide(
            R"({"objectId":"s","pageElements":[{"shape":{"text":{"textElements":[{"textRun":{"content":"\n\t Hello\u2028\n"}}]}}}]})")
            .text(),
        QStringLiteral("Hello"));

    const auto grid = slide(
        R"({"objectId":"s","pageElements":[{"table":{"tableRows":[)"
        R"({"tableCells":[{"text":{"textElements":[{"textRun":{"content":"a"}}]}},{"text":{"textElements":[{"textRun":{"content":"b"}}]}}]},)"
        R"({"tableCells":[]},)"
        R"({"tableCells":[{"text":{"textElements":[{"textRun":{"content":"c"}}]}},{}]}]}}]})");
    EXPECT_EQ(grid.preview(), (Preview{"a\nb\n\nc\n", false}));
}

TEST(GoogleSlidesText, GroupsPastTheDepthLimitAreSkippedAndTheWalkGoesOn)
{
    using PElement = NativeGooglePresentation::Element;
    const auto shape = [](const QString& text) {
        return QJsonObject{{"shape", QJsonObject{{"text", QJsonObject{{"textElements", QJsonArray{run(text)}}}}}}};
    };
    QJsonArray group{shape(QStringLiteral("g25"))};
    for (int level = 24; level >= 0; --level)
        group = QJsonArray{shape(QStringLiteral("g%1 ").arg(level)),
                           QJsonObject{{"elementGroup", QJsonObject{{"children", group}}}}};
    group.append(shape(QStringLiteral("after")));
    const auto elementsOf = json::decode<std::vector<PElement>>(QJsonValue(group));
    const Preview preview = NativeGoogleSlideText::read(elementsOf, 100000, 20);
    QString expected;
    for (int level = 0; level <= 20; ++level)
        expected += QStringLiteral("g%1 ").arg(level);
    EXPECT_EQ(preview.text, expected + QStringLiteral("after"));
    EXPECT_TRUE(preview.truncated);

    const auto flat = json::decode<std::vector<PElement>>(
        QJsonValue(QJsonArray{shape("top"), QJsonObject{{"elementGroup", QJsonObject{{"children", QJsonArray{}}}}}}));
    EXPECT_EQ(NativeGoogleSlideText::read(flat, 100000, 0), (Preview{"top", true}));
    EXPECT_EQ(NativeGoogleSlideText::read(flat, 0, 20), (Preview{"", true}));
    EXPECT_EQ(NativeGoogleSlideText::read({}, 0, 20), (Preview{"", false}));
    EXPECT_EQ(NativeGoogleSlideText::read({}, 10, -1), (Preview{"", true}));
    EXPECT_EQ(NativeGoogleSlideText::read(flat, 250000, 20), NativeGoogleSlideText::read(flat, 100000, 20));
    EXPECT_EQ(NativeGoogleSlideText::read(flat, 2, 20), (Preview{"to", true}));
    EXPECT_EQ(NativeGoogleSlideText::read(flat, 3, 20), (Preview{"top", true}));
    EXPECT_EQ(flat[0].text(), QStringLiteral("top"));
}
