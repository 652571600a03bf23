#include "TessaryCore/google/NativeGoogleFileModels.h"
#include "TessaryCore/google/NativeGoogleFilesHandoff.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/google/NativeGoogleWorkbook.h"
#include "TessaryCore/net/APIError.h"

#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessary;

namespace {

using Input = NativeGoogleFilesInput;
using Kind = NativeGoogleFileKind;

template <typename T>
T decoded(const char* text)
{
    return json::decode<T>(QByteArray(text));
}

NativeGoogleFile file(std::optional<QString> mime, std::optional<bool> canDownload = std::nullopt)
{
    NativeGoogleFile f;
    f.id = QStringLiteral("f1");
    f.name = QStringLiteral("Budget");
    f.mimeType = std::move(mime);
    if (canDownload)
        f.capabilities = NativeGoogleFile::Capabilities{canDownload, std::nullopt};
    return f;
}

} // namespace

TEST(GoogleFileKinds, NamesPathsAndProviderLinks)
{
    for (const char* raw : {"drive", "docs", "sheets", "slides"}) {
        const auto kind = NativeGoogleFileKinds::fromRawValue(QString::fromLatin1(raw));
        ASSERT_TRUE(kind) << raw;
        EXPECT_EQ(NativeGoogleFileKinds::rawValue(*kind), QLatin1StringView(raw));
    }
    for (const char16_t* raw : {u"Docs", u"doc", u""})
        EXPECT_FALSE(NativeGoogleFileKinds::fromRawValue(raw));
    EXPECT_EQ(NativeGoogleFileKinds::path(Kind::slides), QStringLiteral("slides/presentations"));
    EXPECT_EQ(NativeGoogleFileKinds::title(Kind::sheets), QStringLiteral("Google Sheets"));
    EXPECT_EQ(NativeGoogleFileKinds::source(Kind::docs), QuibbSourceReference::Source::docs);

    const auto link = [](Kind kind, const char* id, std::optional<QString> page = std::nullopt) {
        const auto url = NativeGoogleFileKinds::providerURL(kind, QString::fromLatin1(id), page);
        return url ? url->toString(QUrl::FullyEncoded) : QStringLiteral("(none)");
    };
    EXPECT_EQ(link(Kind::docs, "1AbC_-9"), QStringLiteral("https://docs.google.com/document/d/1AbC_-9/edit"));
    EXPECT_EQ(link(Kind::drive, "1AbC"), QStringLiteral("https://drive.google.com/file/d/1AbC/view"));
    EXPECT_EQ(link(Kind::sheets, "1AbC"), QStringLiteral("https://docs.google.com/spreadsheets/d/1AbC/edit"));
    EXPECT_EQ(link(Kind::slides, "1AbC", QStringLiteral("g12_0:p3")),
              QStringLiteral("https://docs.google.com/presentation/d/1AbC/edit#slide=id.g12_0:p3"));
    // Ids go in unescaped, so only the provider's own forms are taken.
    for (const char* hostile : {"../../evil", "a/b", "a?x=1", "a#b", "%2F", ""})
        EXPECT_EQ(link(Kind::docs, hostile), QStringLiteral("(none)")) << hostile;
    EXPECT_EQ(link(Kind::slides, "1AbC", QStringLiteral("p#x")), QStringLiteral("(none)"));
}

TEST(GoogleFileRecords, PreviewAndTypeRules)
{
    const struct {
        std::optional<QString> mime;
        std::optional<bool> canDownload;
        bool preview;
        const char* label;
        bool folder;
    } cases[] = {
        {QStringLiteral("text/plain"), std::nullopt, true, "File", false},
        {QStringLiteral("text/plain"), false, false, "File", false},
        {QStringLiteral("application/vnd.google-apps.document"), false, false, "Google Docs", false},
        {QStringLiteral("application/vnd.google-apps.document"), true, true, "Google Docs", false},
        {QStringLiteral("application/vnd.google-apps.spreadsheet"), std::nullopt, true, "Google Sheets", false},
        {QStringLiteral("application/vnd.google-apps.presentation"), std::nullopt, true, "Google Slides", false},
        {QStringLiteral("application/vnd.google-apps.folder"), std::nullopt, false, "Folder", true},
        {QStringLiteral("application/vnd.google-apps.drawing"), std::nullopt, false, "File", false},
        {QStringLiteral("application/pdf"), true, false, "PDF", false},
        {QStringLiteral("image/png"), std::nullopt, false, "Image", false},
        {QStringLiteral("IMAGE/PNG"), std::nullopt, false, "File", false},
        {std::nullopt, std::nullopt, false, "File", false},
    };
    for (const auto& c : cases) {
        const NativeGoogleFile f = file(c.mime, c.canDownload);
        EXPECT_EQ(f.canPreview(), c.preview) << c.mime.value_or("(absent)").toStdString();
        EXPECT_EQ(f.typeLabel(), QLatin1StringView(c.label)) << c.mime.value_or("(absent)").toStdString();
        EXPECT_EQ(f.isFolder(), c.folder);
    }
    // Capabilities without canDownload do not block.
    NativeGoogleFile open = file(QStringLiteral("text/csv"));
    open.capabilities = NativeGoogleFile::Capabilities{};
    EXPECT_TRUE(open.canPreview());
}

TEST(GoogleFileRecords, DecodeStrictly)
{
    const char* page =
        R"({"files":[{"id":"f","name":"n","mimeType":"text/plain","size":"12","capabilities":{"canDownload":true}}],)"
        R"("nextPageToken":"t","incompleteSearch":true,"sample":false})";
    test::expectKeys<NativeGoogleFilePage>(
        page, {{"files", "[{\"id\":\"f\"}]", false},
               {"files", "[{\"name\":\"n\"}]", false},
               {"files", "[{\"id\":\"f\",\"name\":\"n\",\"size\":12}]", false},
               {"files", "[{\"id\":\"f\",\"name\":\"n\",\"capabilities\":{\"canEdit\":1}}]", false},
               {"files", "null", true},
               {"incompleteSearch", "\"yes\"", false}});
    const auto empty = decoded<NativeGoogleFilePage>("{}");
    EXPECT_FALSE(empty.files || empty.nextPageToken || empty.incompleteSearch || empty.sample);

    test::expectKeys<NativeDrivePreview>(R"({"content":"hi","coverage":"first 1 MB","bytes":2,"truncated":false})",
                                         {{"bytes", nullptr, false},
                                          {"truncated", nullptr, false},
                                          {"coverage", nullptr, true},
                                          {"bytes", "2.5", false},
                                          {"content", "null", false}});
}

TEST(GoogleFilesInput, AccessLostOnlyForRevokedAccess)
{
    EXPECT_TRUE(Input::accessLost(APIError::httpError(401, QString())));
    EXPECT_TRUE(Input::accessLost(APIError::httpError(403, QStringLiteral("{\"error\":\"insufficient_scope\"}"))));
    EXPECT_FALSE(Input::accessLost(APIError::httpError(403, QStringLiteral("{\"error\":\"download_not_permitted\"}"))));
    EXPECT_TRUE(Input::accessLost(APIError::httpError(403, QStringLiteral("DOWNLOAD_NOT_PERMITTED"))));
    EXPECT_FALSE(Input::accessLost(APIError::httpError(404, QString())));
    EXPECT_FALSE(Input::accessLost(APIError::httpError(409, QString())));
    EXPECT_FALSE(Input::accessLost(APIError::unauthorized()));
    EXPECT_FALSE(Input::accessLost(APIError::networkError(ErrorValue{})));
    EXPECT_FALSE(Input::accessLost(std::runtime_error("401")));
    EXPECT_TRUE(Input::accessLost(std::make_exception_ptr(APIError::httpError(401, QString()))));
    EXPECT_FALSE(Input::accessLost(std::exception_ptr()));
}

TEST(GoogleFilesInput, IdsAndPageIds)
{
    EXPECT_TRUE(Input::validID(QString(256, u'a')));
    EXPECT_FALSE(Input::validID(QString(257, u'a')));
    for (const char16_t* bad : {u"", u"a.b", u"a/b", u"a b", u"abc\n", u"..", u"%2F", u"\u00E9"})
        EXPECT_FALSE(Input::validID(bad));
    EXPECT_TRUE(Input::validPageID(u"_a:b-c"));
    EXPECT_TRUE(Input::validPageID(QString(256, u'p')));
    EXPECT_FALSE(Input::validPageID(QString(257, u'p')));
    for (const char16_t* bad : {u"", u"-a", u":a", u"a/b", u"a.b"})
        EXPECT_FALSE(Input::validPageID(bad));

    EXPECT_TRUE(Input::date(u"2025-03-14T09:30:00.123Z"));
    EXPECT_TRUE(Input::date(u"2025-03-14T09:30:00+01:00"));
    EXPECT_FALSE(Input::date(u"2025-03-14"));
}

TEST(GoogleFilesInput, PastedLinksBecomeIdsOfTheirOwnKindOnly)
{
    const struct {
        const char* text;
        Kind kind;
        const char* expected; // nullptr: none
    } cases[] = {
        {"  1AbC_-9 \n", Kind::docs, "1AbC_-9"},
        {"1AbC", Kind::drive, "1AbC"},
        {"https://docs.google.com/document/d/1AbC/edit", Kind::docs, "1AbC"},
        {"https://docs.google.com/document/d/1AbC/edit?usp=sharing#heading=h.1", Kind::docs, "1AbC"},
        {"https://docs.google.com/document/d/1AbC/edit", Kind::sheets, nullptr},
        {"https://docs.google.com/spreadsheets/u/2/d/1AbC/edit", Kind::sheets, "1AbC"},
        {"https://docs.google.com/spreadsheets/u/-2/d/1AbC", Kind::sheets, "1AbC"},
        {"https://docs.google.com/spreadsheets/d/1AbC/edit", Kind::sheets, "1AbC"},
        {"https://docs.google.com/document/u/2/d/1AbC/edit", Kind::docs, nullptr},
        {"https://docs.google.com/presentation/d/1AbC/edit", Kind::slides, "1AbC"},
        {"http://docs.google.com/document/d/1AbC/edit", Kind::docs, nullptr},
        {"HTTPS://docs.google.com/document/d/1AbC/edit", Kind::docs, nullptr},
        {"https://docs.google.com.evil.example/document/d/1AbC/edit", Kind::docs, nullptr},
        {"https://evil.example/document/d/1AbC/edit", Kind::docs, nullptr},
        {"https://docs.google.com@evil.example/document/d/1AbC/edit", Kind::docs, nullptr},
        {"https://docs.google.com/document/d/a.b/edit", Kind::docs, nullptr},
        {"https://docs.google.com/document/d/a%2Fb/edit", Kind::docs, nullptr},
        {"https://docs.google.com/document/d/%2E%2E/edit", Kind::docs, nullptr},
        {"https://docs.google.com/document/d/../edit", Kind::docs, nullptr},
        {"https://docs.google.com/document/d", Kind::docs, nullptr},
        {"https://docs.google.com/", Kind::docs, nullptr},
        {"https://docs.google.com/document/d/1AbC", Kind::drive, nullptr},
        {"a/b", Kind::docs, nullptr},
    };
    for (const auto& c : cases) {
        const auto id = Input::id(QString::fromLatin1(c.text), c.kind);
        if (c.expected)
            EXPECT_EQ(id, QLatin1StringView(c.expected)) << c.text;
        else
            EXPECT_EQ(id, std::nullopt) << c.text;
    }
}

TEST(GoogleFilesInput, SecureURLRefusesUserInfo)
{
    const struct {
        std::optional<QString> text;
        bool accepted;
    } cases[] = {
        {QStringLiteral("https://docs.google.com/document/d/x/edit"), true},
        {QStringLiteral("http://example.com/a"), true},
        {QStringLiteral("HTTPS://EXAMPLE.com/"), true},
        {QStringLiteral("https://trusted.example@attacker.example/"), false},
        {QStringLiteral("https://user:secret@example.com/"), false},
        {QStringLiteral("https://:secret@example.com/"), false},
        {QStringLiteral("https://@example.com/"), false},
        {QStringLiteral("example.com/a"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("mailto:ana@example.com"), false},
        {QStringLiteral("javascript:alert(1)//https://x"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Input::secureURL(c.text).has_value(), c.accepted) << c.text.value_or("(absent)").toStdString();
}

TEST(GoogleFilesInput, ColumnsAndRanges)
{
    const std::pair<qint64, const char*> columns[] = {{-5, "A"},  {0, "A"},   {1, "A"},    {26, "Z"},   {27, "AA"},
                                                      {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [n, letters] : columns)
        EXPECT_EQ(Input::column(n), QLatin1StringView(letters)) << n;

    using Bounds = Input::Bounds;
    const struct {
        const char* text;
        std::optional<Bounds> expected;
    } ranges[] = {
        {"A1:A1", Bounds{1, 1, 1, 1}},
        {"A1:Z200", Bounds{1, 26, 1, 200}},
        {"AA10:AB20", Bounds{27, 28, 10, 20}},
        {"B5:AA204", Bounds{2, 27, 5, 204}},
        {"ZY1:ZZ999999", std::nullopt},
        {"A1:Z201", std::nullopt},
        {"A1:AA1", std::nullopt},
        {"B2:A1", std::nullopt},
        {"A2:A1", std::nullopt},
        {"a1:b2", std::nullopt},
        {"A1 :B2", std::nullopt},
        {" A1:B2", std::nullopt},
        {"Sheet1!A1:B2", std::nullopt},
        {"A0:B2", std::nullopt},
        {"A01:B2", std::nullopt},
        {"A1:B1234567", std::nullopt},
        {"AAA1:AAA2", std::nullopt},
        {"A1:B2:C3", std::nullopt},
        {"A1", std::nullopt},
        {"", std::nullopt},
        {"\xEF\xBC\xA1"
         "1:B2",
         std::nullopt},
    };
    for (const auto& r : ranges)
        EXPECT_EQ(Input::range(QString::fromUtf8(r.text)), r.expected) << r.text;

    EXPECT_EQ(Input::quotedRange(u"Q1 budget", u"A1:H50"), QStringLiteral("'Q1 budget'!A1:H50"));
    EXPECT_EQ(Input::quotedRange(u"O'Brien", u"A1:B2"), QStringLiteral("'O''Brien'!A1:B2"));
}

TEST(GoogleWorkbook, TabsRangesAndDecoding)
{
    const char* workbook =
        R"({"spreadsheetId":"s1","properties":{"title":"Budget"},"sheets":[)"
        R"({"properties":{"sheetId":1,"title":"Grid","sheetType":"GRID","gridProperties":{"rowCount":10,"columnCount":3}}},)"
        R"({"properties":{"sheetId":2,"title":"Plain"}},)"
        R"({"properties":{"sheetId":3,"title":"Lower","sheetType":"grid"}},)"
        R"({"properties":{"sheetId":4,"title":"Chart","sheetType":"OBJECT"}}]})";
    const auto book = decoded<NativeGoogleWorkbook>(workbook);
    const auto readable = book.readableTabs();
    ASSERT_EQ(readable.size(), 2u);
    EXPECT_EQ(readable[0].id(), 1);
    EXPECT_EQ(readable[1].title, QStringLiteral("Plain"));
    EXPECT_TRUE(decoded<NativeGoogleWorkbook>(R"({"spreadsheetId":"s","properties":{"title":"t"},"sheets":[]})")
                    .readableTabs()
                    .empty());
    test::expectKeys<NativeGoogleWorkbook>(
        workbook,
        {{"sheets", nullptr, false},
         {"sheets", "[{\"properties\":{\"sheetId\":1,\"title\":\"t\",\"gridProperties\":{\"rowCount\":1}}}]", false},
         {"sheets", "[{\"properties\":{\"sheetId\":1.5,\"title\":\"t\"}}]", false},
         {"properties", "{}", false}});

    const auto range = [](std::optional<std::pair<qint64, qint64>> grid) {
        NativeGoogleSheetTab tab;
        if (grid)
            tab.gridProperties = NativeGoogleSheetTab::Grid{grid->first, grid->second};
        return tab.defaultRange();
    };
    EXPECT_EQ(range(std::nullopt), QStringLiteral("A1:H50"));
    EXPECT_EQ(range(std::pair{1000, 26}), QStringLiteral("A1:H50"));
    EXPECT_EQ(range(std::pair{10, 3}), QStringLiteral("A1:C10"));
    EXPECT_EQ(range(std::pair{0, 0}), QStringLiteral("A1:A1"));
    EXPECT_EQ(range(std::pair{-4, -9}), QStringLiteral("A1:A1"));
    EXPECT_EQ(range(std::pair{49, 8}), QStringLiteral("A1:H49"));
}

TEST(GoogleWorkbook, CellsAreAUnionAndNumbersReadBackExactly)
{
    using Cell = NativeGoogleSheetValues::Cell;
    const auto values = decoded<NativeGoogleSheetValues>(
        R"({"range":"'S'!A1:E1","values":[[null,"TRUE",true,5,"5",-3,0.1,1e-5,1.5e16]]})");
    ASSERT_TRUE(values.values);
    const std::vector<Cell> expected{Cell::empty(),     Cell::string("TRUE"), Cell::boolean(true),
                                     Cell::number(5),   Cell::string("5"),    Cell::number(-3),
                                     Cell::number(0.1), Cell::number(1e-5),   Cell::number(1.5e16)};
    EXPECT_EQ(values.values->at(0), expected);
    QStringList texts;
    for (const Cell& cell : values.values->at(0))
        texts << cell.text();
    EXPECT_EQ(texts, (QStringList{"", "TRUE", "TRUE", "5.0", "5", "-3.0", "0.1", "1e-05", "1.5e+16"}));
    EXPECT_FALSE(test::decodes<NativeGoogleSheetValues>(R"({"range":"A1:A2","values":[[1,{"v":2}]]})"));
    EXPECT_FALSE(test::decodes<NativeGoogleSheetValues>(R"({"range":"A1:A2","values":[[1],[[2]]]})"));
    EXPECT_FALSE(test::decodes<NativeGoogleSheetValues>(R"({"values":[]})"));

    for (const double n : {0.1 + 0.2, 1.0 / 3.0, 123456789.125, 1e-4, 9.999e15, 2.2250738585072014e-308,
                           std::numeric_limits<double>::max(), 42.0}) {
        const QString text = shortestNumberText(n);
        EXPECT_EQ(text.toDouble(), n) << text.toStdString();
        EXPECT_TRUE(text.contains(u'.') || text.contains(u'e')) << text.toStdString();
    }
    EXPECT_EQ(shortestNumberText(0.30000000000000004), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(shortestNumberText(1e-4), QStringLiteral("0.0001"));
    EXPECT_EQ(shortestNumberText(-0.0), QStringLiteral("-0.0"));
    EXPECT_EQ(shortestNumberText(1e15), QStringLiteral("1000000000000000.0"));
}

TEST(GoogleWorkbook, RowsHonourTheMajorDimension)
{
    using Cell = NativeGoogleSheetValues::Cell;
    const auto columns = decoded<NativeGoogleSheetValues>(
        R"({"range":"A1:C3","majorDimension":"COLUMNS","values":[[1,2],[],["a","b","c"]]})");
    const auto rows = columns.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<Cell>{Cell::number(1), Cell::empty(), Cell::string("a")}));
    EXPECT_EQ(rows[2], (std::vector<Cell>{Cell::empty(), Cell::empty(), Cell::string("c")}));
    EXPECT_TRUE(decoded<NativeGoogleSheetValues>(R"({"range":"A1","majorDimension":"COLUMNS"})").rows().empty());
    EXPECT_TRUE(decoded<NativeGoogleSheetValues>(R"({"range":"A1","majorDimension":"COLUMNS","values":[[],[]]})")
                    .rows()
                    .empty());
    const auto lower =
        decoded<NativeGoogleSheetValues>(R"({"range":"A1","majorDimension":"columns","values":[[1,2],[3]]})");
    EXPECT_EQ(lower.rows(), *lower.values);
    EXPECT_EQ(lower.rows()[1].size(), 1u);
    EXPECT_TRUE(decoded<NativeGoogleSheetValues>(R"({"range":"A1"})").rows().empty());
}

TEST(GoogleFilesHandoff, EachItemCarriesItsSourceAndQuestion)
{
    const auto drive = NativeGoogleFilesHandoff::drive(file(QStringLiteral("text/plain")));
    EXPECT_EQ(drive.question, QStringLiteral("Help me with this file."));
    EXPECT_EQ(drive.title, QStringLiteral("Budget"));
    EXPECT_EQ(drive.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_EQ(drive.source->source, QuibbSourceReference::Source::drive);
    EXPECT_EQ(drive.source->id, QStringLiteral("f1"));

    const auto document =
        NativeGoogleFilesHandoff::document(decoded<NativeGoogleDocument>(R"({"documentId":"d1","title":"Plan"})"));
    EXPECT_EQ(document.behavior, QuibbHandoff::Behavior::explicitAttach);
    EXPECT_EQ(document.question, QStringLiteral("Help me with this document."));
    EXPECT_EQ(document.source->source, QuibbSourceReference::Source::docs);

    const auto book =
        decoded<NativeGoogleWorkbook>(R"({"spreadsheetId":"s1","properties":{"title":"Budget"},"sheets":[]})");
    const auto sheet = NativeGoogleFilesHandoff::sheet(book, u"O'Brien", u"A1:B2");
    QuibbSourceReference sheetSource;
    sheetSource.source = QuibbSourceReference::Source::sheets;
    sheetSource.id = QStringLiteral("s1");
    sheetSource.range = QStringLiteral("'O''Brien'!A1:B2");
    EXPECT_EQ(sheet.source, sheetSource);
    EXPECT_EQ(sheet.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_FALSE(sheet.scopeDetail || sheet.file);

    const auto deck = decoded<NativeGooglePresentation>(
        R"({"presentationId":"p1","title":"Deck","slides":[{"objectId":"a"},{"objectId":"b"},{"objectId":"c"}]})");
    const auto third = NativeGoogleFilesHandoff::slides(deck, QStringLiteral("c"));
    EXPECT_EQ(third.scopeDetail, QStringLiteral("Slide 3"));
    EXPECT_EQ(third.source->pageID, QStringLiteral("c"));
    EXPECT_EQ(third.question, QStringLiteral("Help me review this presentation."));
    const auto missing = NativeGoogleFilesHandoff::slides(deck, QStringLiteral("z"));
    EXPECT_EQ(missing.source->pageID, QStringLiteral("z"));
    EXPECT_FALSE(missing.scopeDetail);
    EXPECT_FALSE(NativeGoogleFilesHandoff::slides(deck, std::nullopt).scopeDetail);
    EXPECT_NE(third.id, NativeGoogleFilesHandoff::slides(deck, QStringLiteral("c")).id);
}
