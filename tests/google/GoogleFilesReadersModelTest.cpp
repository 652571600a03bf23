/*
 * Checks how Google file readers turn what the service returns into what they show, working on the
 * content builder, the reader stores and the row presentation without any widget. The document
 * content tests write elements as JSON, decode them with elements() and pass them to
 * Content::build, so they cover decoding as well as the limits. The store tests share one pattern:
 * load() records a request in the fake client, the test answers or fails that request by its
 * index, and flush() has to run before the store's state is read. Indexes follow the order of
 * sending, so an added load() shifts the later ones in the same test.
 */
#include "TessaryCore/google/DriveFileReaderStore.h"
#include "TessaryCore/google/NativeGoogleDocumentContent.h"
#include "TessaryCore/google/GoogleDocumentReaderStore.h"
#include "TessaryCore/google/GoogleSheetReaderStore.h"
#include "TessaryCore/google/GoogleSlidesReaderStore.h"
#include "TessaryCore/google/NativeGoogleFileRowPresentation.h"
#include "tests/google/FakeGoogleFilesClient.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Element = NativeGoogleDocument::Element;
using Content = NativeGoogleDocumentContent;

// Builds one text run. The textStyle key is left out when the style is empty, so an unstyled run
// decodes with no style at all instead of an empty one.
QJsonObject run(const QString& text, QJsonObject style = {})
{
    QJsonObject textRun{{"content", text}};
    if (!style.isEmpty())
        textRun.insert(u"textStyle", style);
    return QJsonObject{{"textRun", textRun}};
}

// Builds one paragraph element from its runs. The style is tested with isNull(), not isEmpty(), so
// the default QString() leaves the key out while an empty but non-null string would still be
// written.
QJsonObject paragraph(QJsonArray runs, const QString& style = QString(), bool bullet = false)
{
    QJsonObject p{{"elements", runs}};
    if (!style.isNull())
        p.insert(u"paragraphStyle", QJsonObject{{"namedStyleType", style}});
    // The nesting level is deliberately not zero: the bullet test expects a plain "• " prefix, so
    // a level of 3 must not add anything to it.
    if (bullet)
        p.insert(u"bullet", QJsonObject{{"nestingLevel", 3}});
    return QJsonObject{{"paragraph", p}};
}

// Builds a table in which every cell holds one paragraph with the same text, nested the way a
// document body nests its paragraphs. The characters in it are therefore rows times columns times
// the text's length, which is what the character limit is measured against.
QJsonObject table(int rows, int columns, const QString& cellText)
{
    QJsonArray tableRows;
    for (int r = 0; r < rows; ++r) {
        QJsonArray cells;
        for (int c = 0; c < columns; ++c)
            cells.append(QJsonObject{{"content", QJsonArray{paragraph({run(cellText)})}}});
        tableRows.append(QJsonObject{{"tableCells", cells}});
    }
    return QJsonObject{{"table", QJsonObject{{"tableRows", tableRows}}}};
}

// Decodes through the JSON layer instead of filling the structs by hand, so a key that the decoder
// stops reading fails these tests too.
std::vector<Element> elements(const QJsonArray& array)
{
    return json::decode<std::vector<Element>>(QJsonValue(array));
}

QJsonArray repeated(int count, const QJsonObject& element)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(element);
    return out;
}

TEST(GoogleDocumentContent, LimitsOnElementsCharactersRowsAndCells)
{
    // Each case crosses one limit, apart from the first and last. Of 250 paragraphs 200 are kept.
    // Eleven paragraphs of 9,000 come to 99,000 characters and a twelfth still fits, but at
    // 108,000 the rest are dropped. One paragraph is cut at 10,000 characters. A table is a single
    // row of the content however many rows it has, so cutting it to 200 rows or 26 columns shows
    // in limited and not in the count. A section break gives no row and does not set limited.
    const struct {
        const char* name;
        QJsonArray content;
        size_t rows;
        bool limited;
    } cases[] = {
        {"empty", {}, 0, false},
        {"250 short paragraphs", repeated(250, paragraph({run("line\n")})), 200, true},
        {"15 paragraphs of 9000", repeated(15, paragraph({run(QString(9000, u'a'))})), 12, true},
        {"a paragraph of 10500", {paragraph({run(QString(6000, u'a')), run(QString(4500, u'b'))})}, 1, true},
        {"201 rows", {table(201, 2, "x")}, 1, true},
        {"30 cells", {table(2, 30, "x")}, 1, true},
        {"a section break counts", QJsonArray{QJsonObject{{"sectionBreak", QJsonObject{}}}, paragraph({run("a")})}, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Content content = Content::build(elements(c.content));
        EXPECT_EQ(content.rows.size(), c.rows);
        EXPECT_EQ(content.limited, c.limited);
    }

    // The 12th of those long paragraphs is shown whole, with its own limit.
    const Content twelve = Content::build(elements(repeated(15, paragraph({run(QString(9000, u'a'))}))));
    EXPECT_EQ(std::get<Content::Paragraph>(twelve.rows[11]).spans[0].text.size(), 9000);
    // The 10,000 characters belong to the whole paragraph and not to each run: the first run uses
    // 6,000, which leaves 4,000 of the second run's 4,500.
    const Content cut = Content::build(elements({paragraph({run(QString(6000, u'a')), run(QString(4500, u'b'))})}));
    EXPECT_EQ(std::get<Content::Paragraph>(cut.rows[0]).spans[1].text.size(), 4000);
    // Both table limits apply at once: 201 rows become 200, and 30 cells in a row become 26.
    const Content wide = Content::build(elements({table(201, 30, "x")}));
    const auto& grid = std::get<Content::Table>(wide.rows[0]);
    EXPECT_EQ(grid.rows.size(), 200u);
    EXPECT_EQ(grid.rows[0].size(), 26u);

    // Three cells of 6000: the first whole, the second cut to 4000, then nothing more.
    const Content big = Content::build(elements({table(3, 3, QString(6000, u'c'))}));
    const auto& bigGrid = std::get<Content::Table>(big.rows[0]);
    // The 10,000 characters are shared by the whole table. The first cell takes 6,000 and the
    // second the remaining 4,000, so the third cell and the two rows below are left out instead of
    // being kept as empty cells.
    ASSERT_EQ(bigGrid.rows.size(), 1u);
    ASSERT_EQ(bigGrid.rows[0].size(), 2u);
    EXPECT_EQ(bigGrid.rows[0][1].size(), 4000);
    EXPECT_TRUE(big.limited);
}

TEST(GoogleDocumentContent, StylesBulletsAndOnlySafeLinks)
{
    // The last paragraph mixes every kind of run the builder has to tell apart. Its final two
    // elements carry no textRun, so their text has to come from the builder.
    const QJsonArray content{
        paragraph({run("T")}, "TITLE"),
        paragraph({run("H")}, "HEADING_6"),
        paragraph({run("t")}, "title"),
        paragraph({run("item")}, QString(), true),
        paragraph({run("both", {{"bold", true}, {"italic", true}}), run("plain", {{"bold", false}}),
                   run("mail", {{"link", QJsonObject{{"url", "mailto:a@example.com"}}}}),
                   run("script", {{"link", QJsonObject{{"url", "javascript:alert(1)"}}}}),
                   run("loud", {{"link", QJsonObject{{"url", "HTTPS://example.com/x"}}}}),
                   run("styled", {{"link", QJsonObject{{"url", "https://style.example/"}}}}),
                   QJsonObject{{"richLink",
                                QJsonObject{{"richLinkProperties", QJsonObject{{"uri", "https://rich.example/"}}}}}},
                   QJsonObject{{"inlineObjectElement", QJsonObject{}}}}),
    };
    const Content c = Content::build(elements(content));
    ASSERT_EQ(c.rows.size(), 5u);
    EXPECT_EQ(std::get<Content::Paragraph>(c.rows[0]).style, Content::Style::title);
    EXPECT_EQ(std::get<Content::Paragraph>(c.rows[1]).style, Content::Style::heading);
    // Style names are matched with their case: "TITLE" is a title, while "title" falls back to
    // body text.
    EXPECT_EQ(std::get<Content::Paragraph>(c.rows[2]).style, Content::Style::body);
    EXPECT_EQ(std::get<Content::Paragraph>(c.rows[3]).prefix, QStringLiteral("• "));
    const auto& spans = std::get<Content::Paragraph>(c.rows[4]).spans;
    // Eight elements must give eight spans. A run whose link is refused keeps its text and loses
    // just the link, so nothing the author wrote disappears. The check is an ASSERT because the
    // lines below index into the spans.
    ASSERT_EQ(spans.size(), 8u);
    EXPECT_TRUE(spans[0].bold && spans[0].italic);
    // The style is present here with bold set to false, so the builder has to read the value and
    // not merely notice that the key exists.
    EXPECT_FALSE(spans[1].bold);
    EXPECT_FALSE(spans[2].link) << "mailto is not linked";
    EXPECT_FALSE(spans[3].link) << "javascript is not linked";
    // The scheme is compared without regard to case, so "HTTPS:" is linked just as "https:" is.
    EXPECT_TRUE(spans[4].link);
    EXPECT_EQ(spans[5].link->host(), QStringLiteral("style.example"));
    // A rich link has no run text, so a placeholder stands in for it, and the address from its
    // properties still becomes the link.
    EXPECT_EQ(spans[6].text, QStringLiteral("[Embedded content]"));
    EXPECT_EQ(spans[6].link->host(), QStringLiteral("rich.example"));
    EXPECT_EQ(spans[7].text, QStringLiteral("[Image — open in Google Docs]"));
}

TEST(GoogleDocumentContent, ALargeDocumentReadsOnlyItsFirstElements)
{
    // 100,000 elements cost what 200 do: only the first 200 are looked at.
    const std::vector<Element> many = elements(repeated(1000, paragraph({run("line\n")})));
    // A thousand elements are decoded once and copied a hundred times, which gives the 100,000
    // without decoding that much JSON.
    std::vector<Element> huge;
    huge.reserve(100000);
    for (int i = 0; i < 100; ++i)
        huge.insert(huge.end(), many.begin(), many.end());
    const Content c = Content::build(huge);
    EXPECT_EQ(c.rows.size(), 200u);
    EXPECT_TRUE(c.limited);
}

// Builds a document whose body always reads "body" and whose tabs each hold their own title as
// text. With no tabs given, the optional stays unset instead of holding an empty list, which is
// the case where the reader has to fall back to the body.
NativeGoogleDocument document(std::vector<std::pair<QString, QString>> tabs)
{
    NativeGoogleDocument d;
    d.documentId = QStringLiteral("doc");
    d.title = QStringLiteral("Plan");
    d.body = NativeGoogleDocument::Body{elements({paragraph({run("body")})})};
    if (!tabs.empty()) {
        d.tabs.emplace();
        for (const auto& [id, title] : tabs) {
            NativeGoogleDocument::Tab tab;
            tab.tabProperties = {id, title};
            tab.documentTab =
                NativeGoogleDocument::Tab::Content{NativeGoogleDocument::Body{elements({paragraph({run(title)})})}};
            d.tabs->push_back(tab);
        }
    }
    return d;
}

TEST(GoogleDocumentReader, TheNewestLoadWinsAndTheTabSurvivesWhileItExists)
{
    FakeGoogleFilesClient client;
    GoogleDocumentReaderStore model(client, QStringLiteral("doc"), QStringLiteral("tok"));
    model.load();
    model.load();
    // The answers arrive in reverse order. The second request brings two tabs, then the first
    // brings none, so accepting the late answer would leave the reader with no tabs.
    client.documents[1].answer(document({{"t1", "One"}, {"t2", "Two"}}));
    flush();
    client.documents[0].answer(document({}));
    flush();
    EXPECT_EQ(model.tabs().size(), 2u) << "the superseded answer was dropped";
    // Nothing has been chosen yet, so the first tab is selected.
    EXPECT_EQ(model.tabID(), QStringLiteral("t1"));
    model.setTabID(QStringLiteral("t2"));
    EXPECT_EQ(model.sectionTitle(), QStringLiteral("Two"));

    model.load();
    client.documents[2].answer(document({{"t1", "One"}, {"t2", "Two"}}));
    flush();
    EXPECT_EQ(model.tabID(), QStringLiteral("t2"));
    model.load();
    // The chosen t2 is missing from this answer, so the selection moves to the first tab there is.
    // In the load before, t2 was still present and stayed selected.
    client.documents[3].answer(document({{"t3", "Three"}}));
    flush();
    EXPECT_EQ(model.tabID(), QStringLiteral("t3"));

    // A 403 that only forbids download keeps the document; one without it clears it.
    model.load();
    client.documents[4].fail(APIError::httpError(403, QStringLiteral("download_not_permitted")));
    flush();
    EXPECT_TRUE(model.document());
    EXPECT_EQ(model.error(), QStringLiteral("Couldn’t refresh. Showing the last loaded version."));
    model.load();
    client.documents[5].failStatus(401);
    flush();
    EXPECT_TRUE(model.document()) << "an expired sign-in is an ordinary failure";
    model.load();
    client.documents[6].fail(APIError::httpError(403, QString()));
    flush();
    EXPECT_FALSE(model.document());
    EXPECT_EQ(model.error(), QStringLiteral("Couldn’t open this document. Check Google access and try again."));
    EXPECT_FALSE(model.loading());

    NativeGoogleDocument untitled = document({});
    untitled.title.clear();
    GoogleDocumentReaderStore other(client, QStringLiteral("doc"), QStringLiteral("tok"));
    other.load();
    // The second store shares the client, so its request comes after the seven already recorded,
    // and back() finds it without counting them.
    client.documents.back().answer(untitled);
    flush();
    EXPECT_EQ(other.shownTitle(), QStringLiteral("Untitled document"));
    EXPECT_EQ(other.sectionTitle(), QStringLiteral("Document"));
    EXPECT_EQ(other.shownElements().size(), 1u) << "no tabs: the body";
}

// What the document, workbook and presentation readers share: a first read that fails has nothing
// to show, a failed refresh keeps what was read, lost access clears it, a new read clears the
// error, and an odd id never leaves the device. Each reader says so in its own words.
template <typename Store, typename Requests>
void expectEditorReaderFailures(Requests requests, typename Store::Record record, const QString& refreshFailed,
                                const QString& openFailed)
{
    // The requests callable picks the list of the fake client that this store's loads land in,
    // which lets one body serve three record types. The steps depend on each other: indexes 0 to 3
    // are the four loads of the first store, and the last part relies on that total.
    FakeGoogleFilesClient client;
    Store store(client, QStringLiteral("file_1"), QStringLiteral("tok"));
    store.load();
    EXPECT_TRUE(store.loading());
    ASSERT_EQ(requests(client).size(), 1u);
    // The template keyword is needed because the type of the request depends on the Requests
    // parameter; without it the compiler would read the angle bracket as a comparison.
    EXPECT_EQ(requests(client)[0].template get<0>(), QStringLiteral("file_1"));
    EXPECT_EQ(requests(client)[0].template get<1>(), QStringLiteral("tok"));
    requests(client)[0].fail(APIError::httpError(500, QString()));
    flush();
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.error(), openFailed);

    store.load();
    EXPECT_FALSE(store.error()) << "a new read clears the error";
    requests(client)[1].answer(record);
    flush();
    EXPECT_TRUE(store.record().has_value());
    EXPECT_FALSE(store.error());
    // The version is taken after a good read and compared after a failed refresh. It must not
    // move, since the record it stands for has not changed.
    const qint64 version = store.version();

    store.load();
    requests(client)[2].fail(APIError::httpError(403, QStringLiteral("download_not_permitted")));
    flush();
    EXPECT_TRUE(store.record().has_value()) << "a failed refresh keeps what was read";
    EXPECT_EQ(store.error(), refreshFailed);
    EXPECT_EQ(store.version(), version);

    store.load();
    requests(client)[3].fail(APIError::httpError(403, QString()));
    flush();
    EXPECT_FALSE(store.record().has_value()) << "lost access clears it";
    EXPECT_EQ(store.error(), openFailed);
    EXPECT_FALSE(store.loading());

    // The id holds a slash and dots. The store reports the same error as for a failed first read
    // and stops loading, although no request was made that could have failed.
    Store odd(client, QStringLiteral("../file"), QStringLiteral("tok"));
    odd.load();
    flush();
    EXPECT_EQ(requests(client).size(), 4u) << "nothing was sent";
    EXPECT_EQ(odd.error(), openFailed);
    EXPECT_FALSE(odd.loading());
}

// Runs the shared checks for the three stores with their own texts. The lambdas return auto& so
// that they hand back the fake's own list and not a copy of it. An empty workbook or presentation
// is enough, because even an empty record counts as something read.
TEST(GoogleEditorReaders, AFailedRefreshKeepsTheFileAndLostAccessClearsIt)
{
    {
        SCOPED_TRACE("document");
        expectEditorReaderFailures<GoogleDocumentReaderStore>(
            [](FakeGoogleFilesClient & c) -> auto& { return c.documents; }, document({}),
            QStringLiteral("Couldn’t refresh. Showing the last loaded version."),
            QStringLiteral("Couldn’t open this document. Check Google access and try again."));
    }
    {
        SCOPED_TRACE("workbook");
        expectEditorReaderFailures<GoogleSheetReaderStore>(
            [](FakeGoogleFilesClient & c) -> auto& { return c.workbooks; }, NativeGoogleWorkbook{},
            QStringLiteral("Couldn’t refresh this workbook. Loaded details are kept here."),
            QStringLiteral("Couldn’t open this workbook. Check access and try again."));
    }
    {
        SCOPED_TRACE("presentation");
        expectEditorReaderFailures<GoogleSlidesReaderStore>(
            [](FakeGoogleFilesClient & c) -> auto& { return c.presentations; }, NativeGooglePresentation{},
            QStringLiteral("Couldn’t refresh this presentation. Loaded slides are kept here."),
            QStringLiteral("Couldn’t open this presentation. Check access and try again."));
    }
}

TEST(GoogleDriveReader, PreviewRulesByCapabilityAndFailure)
{
    FakeGoogleFilesClient client;
    // A missing capability is not a refusal: the first case carries no capabilities and is still
    // previewed. An explicit false stops the preview with the owner's restriction as the reason,
    // and a PDF that may be downloaded is stopped by its type.
    const struct {
        const char* name;
        const char* mime;
        std::optional<bool> canDownload;
        bool asksPreview;
        const char* unavailable;
    } cases[] = {
        {"text", "text/plain", std::nullopt, true, ""},
        {"doc", "application/vnd.google-apps.document", true, true, ""},
        {"forbidden", "text/plain", false, false, "Preview restricted by the file owner."},
        {"pdf", "application/pdf", true, false, "Open in Google Drive to preview this file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client for each case keeps the counts at zero and makes index 0 this case's own
        // request.
        FakeGoogleFilesClient fake;
        DriveFileReaderStore model(fake, QStringLiteral("f"), QStringLiteral("tok"));
        model.loadDetails();
        NativeGoogleFile f = googleFile("f", QString::fromLatin1(c.mime));
        if (c.canDownload)
            f.capabilities = NativeGoogleFile::Capabilities{c.canDownload, std::nullopt};
        fake.details[0].answer(f);
        flush();
        // The test never asks for the preview here: the store sends that request itself once the
        // details have arrived and allow it.
        EXPECT_EQ(fake.previews.size(), c.asksPreview ? 1u : 0u);
        EXPECT_EQ(model.previewUnavailable(), QString::fromUtf8(c.unavailable));
    }

    DriveFileReaderStore model(client, QStringLiteral("f"), QStringLiteral("tok"));
    model.loadDetails();
    model.loadDetails();
    // This differs from the document store, where a second load() sends a second request and the
    // newest one wins.
    ASSERT_EQ(client.details.size(), 1u) << "one details load at a time";
    client.details[0].answer(googleFile("f"));
    flush();
    client.previews[0].answer({QString(100000, u'x'), std::nullopt, 1, false});
    flush();
    EXPECT_FALSE(model.previewTruncated()) << "exactly the limit shows whole";
    model.retryPreview();
    client.previews[1].fail(APIError::httpError(403, QStringLiteral("download_not_permitted")));
    flush();
    // The earlier preview text is dropped here, unlike a document, which stays on screen after the
    // same failure of a refresh.
    EXPECT_FALSE(model.preview());
    EXPECT_TRUE(model.previewError());
    EXPECT_TRUE(model.file()) << "details stay";
    model.retryPreview();
    // A 403 with any other code than download_not_permitted counts as lost access, even though it
    // came from the preview request, so the details go as well.
    client.previews[2].fail(APIError::httpError(403, QStringLiteral("nope")));
    flush();
    EXPECT_FALSE(model.file());
    EXPECT_EQ(model.error(), QStringLiteral("Google access changed. Restore access to view this file."));

    // The size arrives as text and must be a number from end to end: "12kb" gives nothing, not 12.
    // The last value has 20 digits, more than a qint64 can hold, and gives nothing instead of a
    // wrapped number.
    const struct {
        const char* size;
        std::optional<qint64> value;
    } sizes[] = {{"12345", 12345},
                 {"+12", 12},
                 {"", std::nullopt},
                 {"12kb", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
    for (const auto& s : sizes) {
        NativeGoogleFile f = googleFile("f");
        f.size = QString::fromLatin1(s.size);
        EXPECT_EQ(DriveFileReaderStore::size(f), s.value) << s.size;
    }
}

TEST(GoogleFileRows, NamesMarksAndDatesInTheInjectedLocaleAndZone)
{
    // A name of one space is kept as it is. The fallback text replaces an empty name and does not
    // trim.
    NativeGoogleFile f = googleFile("f", QStringLiteral("image/png"), QStringLiteral(" "));
    EXPECT_EQ(NativeGoogleFileRowPresentation::name(f), QStringLiteral(" "));
    f.name.clear();
    EXPECT_EQ(NativeGoogleFileRowPresentation::name(f), QStringLiteral("Untitled file"));
    using Tint = NativeGoogleFileRowPresentation::Tint;
    // Types are matched with their case, so "IMAGE/PNG" gets the same mark as a file with no type.
    // The two entries with asset set carry no tint, while the others do.
    const struct {
        std::optional<QString> mime;
        const char* mark;
        bool asset;
        Tint tint;
    } marks[] = {
        {QStringLiteral("application/vnd.google-apps.spreadsheet"), "connection-sheets", true, Tint::none},
        {QStringLiteral("application/vnd.google-apps.presentation"), "connection-slides", true, Tint::none},
        {QStringLiteral("application/pdf"), "doc.richtext", false, Tint::red},
        {QStringLiteral("image/png"), "photo", false, Tint::blue},
        {QStringLiteral("IMAGE/PNG"), "doc.text.fill", false, Tint::blue},
        {QStringLiteral("application/vnd.google-apps.folder"), "folder", false, Tint::blue},
        {std::nullopt, "doc.text.fill", false, Tint::blue},
    };
    for (const auto& m : marks) {
        f.mimeType = m.mime;
        EXPECT_EQ(NativeGoogleFileRowPresentation::mark(f),
                  (NativeGoogleFileRowPresentation::Mark{QString::fromLatin1(m.mark), m.asset, m.tint}));
    }
    // Zone and locale are passed in, so the expected text does not depend on the machine that runs
    // the test.
    const DeviceCalendar newYork{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
    f.mimeType = QStringLiteral("application/pdf");
    // Just after midnight UTC is still the evening before in New York.
    f.modifiedTime = QStringLiteral("2024-03-10T03:30:00.000Z");
    // New York is five hours behind UTC at this moment, as its clocks go forward later that same
    // night, so 03:30 on March 10 is 22:30 on March 9.
    EXPECT_EQ(NativeGoogleFileRowPresentation::metadata(f, newYork), QStringLiteral("PDF · Mar 9, 2024"));
    // A date that cannot be parsed takes its separator with it, leaving the type alone.
    f.modifiedTime = QStringLiteral("yesterday");
    EXPECT_EQ(NativeGoogleFileRowPresentation::metadata(f, newYork), QStringLiteral("PDF"));
}

} // namespace
} // namespace tessary::test
