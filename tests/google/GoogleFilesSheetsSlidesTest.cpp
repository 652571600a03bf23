/*
 * Tests the stores behind the Sheets and Slides readers without any widgets. A test starts a load,
 * answers the request the fake client recorded and runs the event loop with flush(), then looks at
 * the store's state. Load after load is sent to the same store, so later checks depend on what
 * earlier steps left selected or loaded. The tables of inputs cover the limits on ranges, ids and
 * picture addresses, where a refused input must leave the earlier state alone or end in an error.
 */
#include "TessaryCore/google/GoogleSheetReaderStore.h"
#include "TessaryCore/google/GoogleSlidesReaderStore.h"
#include "tests/google/FakeGoogleFilesClient.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The grid pair is rows first, then columns. Without it gridProperties stays unset, which the
// store treats as a tab of unknown size and not as one of size zero.
NativeGoogleSheetTab tab(qint64 id, QString title, std::optional<std::pair<qint64, qint64>> grid,
                         std::optional<QString> type = {})
{
    NativeGoogleSheetTab t;
    t.sheetId = id;
    t.title = std::move(title);
    if (grid)
        t.gridProperties = NativeGoogleSheetTab::Grid{grid->first, grid->second};
    t.sheetType = std::move(type);
    return t;
}

// Takes the tabs by value and moves them into the sheets in the given order, which matters because
// the store picks its first tab from that order.
NativeGoogleWorkbook workbook(std::vector<NativeGoogleSheetTab> tabs)
{
    NativeGoogleWorkbook w;
    w.spreadsheetId = QStringLiteral("book");
    w.properties.title = QStringLiteral("Budget");
    for (auto& t : tabs)
        w.sheets.push_back({std::move(t)});
    return w;
}

TEST(GoogleSheetReader, RangesAreCheckedAgainstTheFormAndTheTabsGrid)
{
    FakeGoogleFilesClient client;
    GoogleSheetReaderStore model(client, QStringLiteral("book"), QStringLiteral("tok"));
    // The default before anything is loaded: 50 rows by 8 columns.
    EXPECT_EQ(model.cells(), QStringLiteral("A1:H50"));
    model.load();
    client.workbooks[0].answer(workbook({tab(9, "Chart", std::nullopt, QStringLiteral("OBJECT")),
                                         tab(1, "Sales", std::pair{100, 4}), tab(2, "Notes", std::nullopt)}));
    flush();
    // The chart tab comes first but has the type OBJECT and no cells, so the choice falls on the
    // next tab. The default range is then cut to its grid: 8 columns become 4, so H turns into D,
    // while 50 rows fit within 100.
    EXPECT_EQ(model.selectedTab()->title, QStringLiteral("Sales"));
    EXPECT_EQ(model.cells(), QStringLiteral("A1:D50"));

    // The entries run in order on one store. The first sets B2:C10, and the refused ones after it
    // must leave that range in place, so moving an entry changes what the others should expect.
    const struct {
        const char* typed;
        const char* validation;
        const char* applied;
    } ranges[] = {
        {" b2:c10\n", "", "B2:C10"},
        {"A1:Z201", "Use an A1 range, up to 200 rows and 26 columns.", "B2:C10"},
        {"A1:AA2", "Use an A1 range, up to 200 rows and 26 columns.", "B2:C10"},
        {"C1:B2", "Use an A1 range, up to 200 rows and 26 columns.", "B2:C10"},
        {"A0:B2", "Use an A1 range, up to 200 rows and 26 columns.", "B2:C10"},
        {"Sales!A1:B2", "Use an A1 range, up to 200 rows and 26 columns.", "B2:C10"},
        {"A1:E5", "Choose a range within this tab’s 100 rows and 4 columns.", "B2:C10"},
        {"A90:D101", "Choose a range within this tab’s 100 rows and 4 columns.", "B2:C10"},
        {"a1:d100", "", "A1:D100"},
    };
    // The general form is checked before the tab's grid, which decides the message. A1:Z201 has
    // 201 rows and A1:AA2 has 27 columns, so both break the general limit. A1:E5 is small enough
    // but reaches column 5 of 4, and A90:D101 covers only 12 rows but ends at row 101 of 100.
    // A1:D100 fills the grid exactly and is accepted.
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.typed);
        model.setInput(QString::fromLatin1(r.typed));
        model.applyRange();
        // No message is treated as an empty one, to match the empty text in the table. The
        // messages are read as UTF-8 because of their curly apostrophe.
        EXPECT_EQ(model.validation().value_or(QString()), QString::fromUtf8(r.validation));
        EXPECT_EQ(model.cells(), QString::fromLatin1(r.applied));
    }
    // A tab without a grid takes any well-formed range; choosing it applies its default.
    model.selectTab(2);
    EXPECT_EQ(model.cells(), QStringLiteral("A1:H50"));
    // Exactly at both limits: 200 rows, and Z is column 26.
    model.setInput(QStringLiteral("Z1:Z200"));
    model.applyRange();
    EXPECT_EQ(model.cells(), QStringLiteral("Z1:Z200"));
    const QString key = model.gridKey();

    // A refresh keeps the tab and range while the tab exists.
    model.load();
    client.workbooks[1].answer(workbook({tab(1, "Sales", std::pair{100, 4}), tab(2, "Notes", std::nullopt)}));
    flush();
    // The chart tab has gone from this answer, so Notes has a new position in the workbook, yet
    // the key for tab and range must not change.
    EXPECT_EQ(model.gridKey(), key);
    model.load();
    // Neither earlier tab is left, so the store falls back to the first one and its default range:
    // 3 rows by 3 columns gives A1:C3.
    client.workbooks[2].answer(workbook({tab(5, "Other", std::pair{3, 3})}));
    flush();
    EXPECT_EQ(model.cells(), QStringLiteral("A1:C3"));
}

TEST(GoogleSheetReader, TheGridRefusesOddRequestsAndReportsLostAccessLast)
{
    FakeGoogleFilesClient client;
    // One reason for refusal per entry: a slash in the id, an empty tab title, a title of 151
    // characters and a range of 201 rows.
    const struct {
        const char* id;
        QString tab;
        const char* cells;
    } refused[] = {{"book/x", QStringLiteral("Sales"), "A1:B2"},
                   {"book", QString(), "A1:B2"},
                   {"book", QString(151, u't'), "A1:B2"},
                   {"book", QStringLiteral("Sales"), "A1:B201"}};
    for (const auto& r : refused) {
        GoogleSheetGridStore grid(client, QString::fromLatin1(r.id), r.tab, QString::fromLatin1(r.cells),
                                  QStringLiteral("tok"), {});
        grid.load();
        flush();
        EXPECT_TRUE(grid.error());
        EXPECT_EQ(grid.errorText(), QStringLiteral("Couldn’t load values. Try again."));
    }
    // The client is shared by the four stores above, so one check after the loop covers them
    // together.
    EXPECT_TRUE(client.values_.empty()) << "nothing was sent";

    int lost = 0;
    // A title of 150 characters is the longest accepted, next to the 151 refused above. The
    // callback counts reports of lost access.
    GoogleSheetGridStore grid(client, QStringLiteral("book"), QString(150, u't'), QStringLiteral("B2:C3"),
                              QStringLiteral("tok"), [&] { ++lost; });
    grid.load();
    grid.load();
    ASSERT_EQ(client.values_.size(), 1u) << "one load at a time";
    EXPECT_EQ(client.values_[0].get<2>(), QStringLiteral("B2:C3"));
    NativeGoogleSheetValues values;
    // The reply names another range and holds one cell where B2:C3 has four. The store keeps it
    // all the same, as the check after the next failure shows.
    values.range = QStringLiteral("x");
    values.values = std::vector<std::vector<NativeGoogleSheetValues::Cell>>{{NativeGoogleSheetValues::Cell::number(3)}};
    client.values_[0].answer(values);
    flush();
    grid.load();
    // The body decides what a 403 means. With this text it is an ordinary failure and the values
    // stay; with an empty body, further down, access counts as lost, so the values are cleared and
    // the callback runs once.
    client.values_[1].fail(APIError::httpError(403, QStringLiteral("download_not_permitted")));
    flush();
    EXPECT_TRUE(grid.values()) << "an ordinary failure keeps the values";
    EXPECT_EQ(grid.errorText(), QStringLiteral("Couldn’t refresh values. Loaded values are kept here."));
    EXPECT_EQ(lost, 0);
    grid.load();
    client.values_[2].fail(APIError::httpError(403, QString()));
    flush();
    EXPECT_FALSE(grid.values());
    EXPECT_EQ(lost, 1);
}

// Slides are named s1, s2 and so on. A negative count leaves the list unset, which differs from 0,
// where the list exists but is empty.
NativeGooglePresentation deck(int slides)
{
    NativeGooglePresentation p;
    p.presentationId = QStringLiteral("deck");
    p.title = QStringLiteral("Pitch");
    if (slides >= 0) {
        p.slides.emplace();
        for (int i = 1; i <= slides; ++i) {
            NativeGooglePresentation::Slide s;
            s.objectId = QStringLiteral("s%1").arg(i);
            p.slides->push_back(s);
        }
    }
    return p;
}

TEST(GoogleSlidesReader, TheChosenSlideSurvivesRefreshesAndPicturesNeedASafeAddress)
{
    FakeGoogleFilesClient client;
    GoogleSlidesReaderStore model(client, QStringLiteral("deck"), QStringLiteral("tok"));
    EXPECT_TRUE(model.pageID().isEmpty());
    model.load();
    client.presentations[0].answer(deck(12));
    flush();
    EXPECT_EQ(model.pageID(), QStringLiteral("s1"));
    // A choice other than the first slide, since s1 would also be the result of a store that
    // forgot its choice on refresh.
    model.setPageID(QStringLiteral("s3"));
    EXPECT_EQ(GoogleSlidesReaderStore::slideLabel(3, 12), QStringLiteral("Slide 3 of 12"));
    EXPECT_TRUE(model.providerURL()->toString().endsWith(QStringLiteral("#slide=id.s3")));
    model.load();
    client.presentations[1].answer(deck(12));
    flush();
    EXPECT_EQ(model.pageID(), QStringLiteral("s3"));
    model.load();
    // With two slides s3 no longer exists, so the choice returns to the first.
    client.presentations[2].answer(deck(2));
    flush();
    EXPECT_EQ(model.pageID(), QStringLiteral("s1"));
    model.load();
    // A presentation without a slide list still counts as loaded, but has no page to show.
    client.presentations[3].answer(deck(-1));
    flush();
    EXPECT_TRUE(model.pageID().isEmpty());
    EXPECT_FALSE(model.currentSlide());
    model.load();
    client.presentations[4].failStatus(401);
    flush();
    EXPECT_TRUE(model.presentation()) << "401 is never loss of access here";
    EXPECT_EQ(model.error(), QStringLiteral("Couldn’t refresh this presentation. Loaded slides are kept here."));

    // The first five entries vary the answered address: http and https pass, while another scheme,
    // a missing host or no address does not. The last three have an id or page name with a
    // character the store does not take in that place.
    const struct {
        const char* id;
        const char* page;
        std::optional<QString> answer;
        bool url;
    } thumbnails[] = {
        {"deck", "s1", QStringLiteral("https://pictures.example/1.png"), true},
        {"deck", "s1", QStringLiteral("http://pictures.example/1.png"), true},
        {"deck", "s1", QStringLiteral("ftp://pictures.example/1.png"), false},
        {"deck", "s1", QStringLiteral("https:///1.png"), false},
        {"deck", "s1", std::nullopt, false},
        {"deck", ":s1", QString(), false},
        {"deck", "-s1", QString(), false},
        {"de/ck", "s1", QString(), false},
    };
    for (const auto& t : thumbnails) {
        SCOPED_TRACE(t.page);
        FakeGoogleFilesClient fake;
        GoogleSlideThumbnailStore thumbnail(fake, QString::fromLatin1(t.id), QString::fromLatin1(t.page),
                                            QStringLiteral("tok"), {});
        thumbnail.load();
        // An id refused up front leaves no request to answer, and reading index 0 would then go
        // past the end.
        if (!fake.thumbnails.empty())
            fake.thumbnails[0].answer({t.answer});
        flush();
        EXPECT_EQ(thumbnail.url().has_value(), t.url);
        // A finished load ends with either a picture address or an error, not with both or
        // neither.
        EXPECT_EQ(thumbnail.error(), !t.url);
    }
}

} // namespace
} // namespace tessary::test
