/*
 * Drives GoogleFileLibraryStore with a fake client and a hand-moved clock, so each test decides
 * when a pause ends and in what order answers arrive. A load goes through stages: a pause, a
 * connection check, then a listing if the grant allows browsing, whose answer becomes rows.
 * Appearing, searching, refreshing and changing the token wait for the pause, while load, loadMore
 * and retry send their check at once. After an answer is given, flush has to run before the model
 * is inspected, so that the waiting code can take it in.
 */
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/google/GoogleFileLibraryStore.h"
#include "tests/google/FakeGoogleFilesClient.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Kind = NativeGoogleFileKind;
using Model = GoogleFileLibraryStore;
using O = MiniAppLoadVisit::Outcome;
using namespace std::chrono_literals;

// Every capability word, the default for Library::grant.
const std::vector<QString> all{QStringLiteral("drive"), QStringLiteral("docs"), QStringLiteral("sheets"),
                               QStringLiteral("slides")};

// One model with its own client and clock, plus the steps that carry a load forward. The order is
// appear, settle, grant, then an answer to listing().
struct Library {
    FakeGoogleFilesClient client;
    ManualClock clock;
    // Declared last because its constructor takes client and clock, which have to exist by then
    // and are destroyed after it.
    Model model;

    explicit Library(Kind kind = Kind::drive, Model::Options options = {})
        : model(client, clock, kind, QStringLiteral("tok"), std::move(options))
    {
    }
    // Past the pause, through the grant, to the listing request.
    void settle() { clock.advance(Model::debounce); }
    // Answers the newest check, then flushes so that the listing request, if the grant allows one,
    // is already out on return. The assertion leaves only this helper when no check was made; the
    // calling test goes on.
    void grant(std::vector<QString> words = all, QString status = QStringLiteral("connected"))
    {
        ASSERT_FALSE(client.checks.empty());
        client.checks.back().answer(googleConnection(std::move(status), std::move(words)));
        flush();
    }
    // The newest listing request, so one has to exist. Its arguments are read by position: 1
    // query, 2 page token, 3 folder, 4 kind filter, 5 session token.
    auto& listing() { return client.listings.back(); }
    std::vector<QString> ids() const
    {
        std::vector<QString> out;
        for (const auto& f : model.rows())
            out.push_back(f.id);
        return out;
    }
    // Shown, paused, granted and answered with `page`.
    void loaded(NativeGoogleFilePage page)
    {
        // Appearing only starts the pause; the check that grant() answers goes out once settle()
        // has moved the clock.
        model.appear();
        settle();
        grant();
        listing().answer(std::move(page));
        flush();
    }
};

// Turns plain literals into the vector type that rows and capability words are compared and passed
// as.
std::vector<QString> list(std::initializer_list<const char*> ids)
{
    std::vector<QString> out;
    for (const char* id : ids)
        out.push_back(QString::fromLatin1(id));
    return out;
}

TEST(GoogleFileLibrary, TypingIsDebouncedAndTheSentItemsFollowTheCutQuery)
{
    Library l;
    l.model.appear();
    // Four changes with no time between them give one check, for the last text. Its outer spaces
    // are trimmed before it is sent.
    for (const char* text : {"r", "re", "rep", " report "})
        l.model.setSearch(QString::fromLatin1(text));
    l.clock.advance(200ms);
    EXPECT_TRUE(l.client.checks.empty()) << "still inside the pause";
    // 200 ms and 50 ms together reach the 250 ms at which the pause ends.
    l.clock.advance(50ms);
    ASSERT_EQ(l.client.checks.size(), 1u);
    l.grant();
    ASSERT_EQ(l.client.listings.size(), 1u);
    EXPECT_EQ(l.listing().get<1>(), QStringLiteral("report"));
    EXPECT_EQ(l.listing().get<2>(), QString());
    EXPECT_EQ(l.listing().get<3>(), QString()) << "the top level sends an empty folder";
    EXPECT_EQ(l.listing().get<4>(), QStringLiteral("all"));
    EXPECT_EQ(l.listing().get<5>(), QStringLiteral("tok"));

    // Spaces around the same text ask the same question: nothing starts.
    l.listing().answer(filePage({"a"}));
    flush();
    l.model.setSearch(QStringLiteral("report  "));
    l.settle();
    EXPECT_EQ(l.client.checks.size(), 1u);

    // Past the cap the key does not change; the cut differs per kind.
    const struct {
        Kind kind;
        qsizetype sent;
    } caps[] = {{Kind::drive, 256}, {Kind::slides, 200}, {Kind::docs, 200}};
    // Each kind gets a fresh Library, so the check and listing counts start from zero.
    for (const auto& c : caps) {
        Library k(c.kind);
        k.model.appear();
        k.model.setSearch(QString(300, u'x'));
        k.settle();
        k.grant();
        ASSERT_EQ(k.client.listings.size(), 1u);
        EXPECT_EQ(k.listing().get<1>().size(), c.sent);
        // The load has to end cleanly first, since a key whose load failed is loaded again.
        k.listing().answer(filePage({}));
        flush();
        // For Drive, 300 and 301 characters are both cut to the same 256, so the key is equal and
        // the model sees no new question.
        k.model.setSearch(QString(301, u'x'));
        k.settle();
        EXPECT_EQ(k.client.checks.size(), 1u) << "typing past the cap starts no load";
    }
}

TEST(GoogleFileLibrary, GrantsDecideAccessBrowsingAndOutcome)
{
    // Access to a kind and browsing are separate answers. Docs alone gives access to documents but
    // no listing, which also needs drive; drive alone gives no access to sheets. A status other
    // than "connected" removes both, even when the words are there.
    const struct {
        Kind kind;
        const char* status;
        std::vector<QString> words;
        bool kindAccess;
        bool browse;
        Model::Block block;
        const char* connectTitle;
    } cases[] = {
        {Kind::drive, "connected", list({"drive"}), true, true, Model::Block::browsing, "Connect Google Drive"},
        {Kind::docs, "connected", list({"docs"}), true, false, Model::Block::browsing, "Connect Google Docs"},
        {Kind::docs, "connected", list({"docs", "drive"}), true, true, Model::Block::browsing, "Connect Google Docs"},
        {Kind::sheets, "connected", list({"drive"}), false, false, Model::Block::connect, "Connect Google Sheets"},
        {Kind::sheets, "reconnect_required", list({"sheets", "drive"}), false, false, Model::Block::connect,
         "Reconnect Google Sheets"},
        {Kind::slides, "unavailable", list({"slides", "drive"}), false, false, Model::Block::unavailable,
         "Connect Google Slides"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Library l(c.kind);
        l.model.appear();
        l.settle();
        l.grant(c.words, QString::fromLatin1(c.status));
        EXPECT_EQ(l.model.hasKindAccess(), c.kindAccess);
        EXPECT_EQ(l.model.canBrowse(), c.browse);
        EXPECT_EQ(l.model.block(), c.block);
        EXPECT_EQ(l.model.connectTitle(), QString::fromUtf8(c.connectTitle));
        EXPECT_EQ(l.client.listings.size(), c.browse ? 1u : 0u) << "a listing only with browsing";
        // Cases that browse stop here, because their listing is still unanswered and the model is
        // rightly loading.
        if (c.browse)
            continue;
        EXPECT_FALSE(l.model.loading());
        EXPECT_FALSE(l.model.error());
        EXPECT_TRUE(l.model.rows().empty());
        // This holds for docs without drive too: the block is browsing, as the kind itself is
        // granted, yet the outcome reports the missing access.
        EXPECT_EQ(l.model.outcome(), O::accessRequired);
    }
    // The message depends on the kind alone, so no load is needed. Documents can still be opened
    // by link, and only their wording offers it.
    Library docs(Kind::docs);
    EXPECT_EQ(docs.model.missingDriveMessage(),
              QStringLiteral("Browsing files needs Google Drive access. You can still open a link."));
    Library slides(Kind::slides);
    EXPECT_EQ(slides.model.missingDriveMessage(), QStringLiteral("Browsing presentations needs Google Drive access."));
}

TEST(GoogleFileLibrary, PagesMergeByIdAndPagingEndsOnRepeatsAndConsumedTokens)
{
    Library l;
    l.loaded(filePage({"a", "b", "b"}, QStringLiteral("t1")));
    EXPECT_EQ(l.ids(), list({"a", "b"})) << "a repeat inside the page is dropped";
    EXPECT_EQ(l.model.outcome(), O::ready);
    ASSERT_EQ(l.model.moreToken(), QStringLiteral("t1"));

    // The first call takes the token and the second finds its load under way, so the checks go
    // from one to two.
    l.model.loadMore();
    l.model.loadMore();
    ASSERT_EQ(l.client.checks.size(), 2u) << "one load per token";
    l.grant();
    ASSERT_EQ(l.client.listings.size(), 2u);
    EXPECT_EQ(l.listing().get<2>(), QStringLiteral("t1"));
    // Of b and c only c is new. The page names t1 as its next token although t1 was just used, and
    // following it would fetch the same page forever.
    l.listing().answer(filePage({"b", "c"}, QStringLiteral("t1")));
    flush();
    EXPECT_EQ(l.ids(), list({"a", "b", "c"}));
    EXPECT_FALSE(l.model.moreToken()) << "a token already loaded ends paging";
    EXPECT_TRUE(l.model.consumedCursors().contains(QStringLiteral("t1")));

    // A next page made only of rows already shown ends paging too; an empty token does as well.
    Library r;
    r.loaded(filePage({"a"}, QStringLiteral("t1")));
    r.model.loadMore();
    r.grant();
    // The token t2 is unused, but the page adds no row, so the model drops the token instead of
    // paging on without progress.
    r.listing().answer(filePage({"a"}, QStringLiteral("t2")));
    flush();
    EXPECT_FALSE(r.model.page()->nextPageToken);
    Library e;
    e.loaded(filePage({"a"}, QString()));
    EXPECT_FALSE(e.model.page()->nextPageToken);
    EXPECT_FALSE(e.model.moreToken());

    // A refresh is a first load: the token may come again and is asked for again.
    l.model.refreshFiles();
    l.settle();
    l.grant();
    // The refresh replaces the rows and forgets the consumed tokens, so t1 counts as new again.
    l.listing().answer(filePage({"z"}, QStringLiteral("t1")));
    flush();
    EXPECT_EQ(l.ids(), list({"z"}));
    EXPECT_TRUE(l.model.consumedCursors().isEmpty());
    l.model.loadMore();
    // The first load, the next page, the refresh and this next page make four.
    EXPECT_EQ(l.client.checks.size(), 4u);
}

// The model announces changes in its own row order, while GoogleFileListRows shows folders and
// files in two groups with headers. One announcement can therefore become several insertions at
// other positions.
TEST(GoogleFileLibrary, AFurtherPageInsertsItsRowsAndANewSearchResetsThem)
{
    using Change = RowChange::Kind;
    Library l;
    GoogleFileListRows rows(true, l.model.rows());
    rows.setListing(true);
    // Connected before the first load, so the list follows the model from its first reset on.
    QObject::connect(&l.model, &RowsNotifier::rowsChanged, &rows, &GoogleFileListRows::follow);
    std::vector<std::vector<RowChange>> announced;
    QObject::connect(&l.model, &RowsNotifier::rowsChanged,
                     [&](const std::vector<RowChange>& changes) { announced.push_back(changes); });
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    const auto folder = [](const char* id) {
        return googleFile(QString::fromLatin1(id), QStringLiteral("application/vnd.google-apps.folder"));
    };

    NativeGoogleFilePage first = filePage({"a"}, QStringLiteral("t1"));
    // Puts the folder ahead of a, giving two model rows: the reset is announced as start 0, count
    // 2.
    first.files->insert(first.files->begin(), folder("f1"));
    l.loaded(first);
    EXPECT_EQ(announced.back(), (std::vector<RowChange>{{Change::reset, 0, 2}}));
    EXPECT_EQ(rows.rowCount(), 4) << "the folders' header, f1, the files' header, a";
    EXPECT_TRUE(inserted.isEmpty());

    // Drops what the first load recorded, so the checks below see the further page alone.
    announced.clear();
    reset.clear();
    l.model.loadMore();
    l.grant();
    NativeGoogleFilePage next = filePage({"a", "b"});
    // The page is a, b, f2. With a dropped, the model appends b and f2 after its two rows, which
    // is one insertion at 2 with count 2.
    next.files->push_back(folder("f2"));
    l.listing().answer(next);
    flush();
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Change::inserted, 2, 2}}})) << "a was listed already";
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[0].at(1).toInt(), 2) << "f2 after f1";
    // Once f2 is in at 2, the files' header stands at 3 and a at 4, which puts b at 5.
    EXPECT_EQ(inserted[1].at(1).toInt(), 5) << "b after a";
    // The row's text has several lines; the name is the first.
    EXPECT_EQ(rows.index(2).data().toString().section(u'\n', 0, 0), QStringLiteral("Name of f2"));
    EXPECT_TRUE(reset.isEmpty());

    announced.clear();
    inserted.clear();
    l.model.setSearch(QStringLiteral("plans"));
    l.settle();
    l.grant();
    l.listing().answer(filePage({"p"}));
    flush();
    ASSERT_FALSE(announced.empty());
    // Only the last announcement is compared, because the new search clears the old rows before
    // its own answer brings p.
    EXPECT_EQ(announced.back(), (std::vector<RowChange>{{Change::reset, 0, 1}}));
    EXPECT_FALSE(reset.isEmpty());
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(rows.rowCount(), 2) << "the files' header and p";
}

// Requests are answered out of order on purpose. An answer counts only while its load, search and
// token are still the current ones.
TEST(GoogleFileLibrary, LateAnswersForAnOlderLoadSearchOrAccountAreDropped)
{
    Library l;
    l.loaded(filePage({"a"}));
    // Two refreshes in a row: the first load's answer comes last and changes nothing.
    auto first = l.model.load(QString());
    auto second = l.model.load(QString());
    // One check from loaded() and one for each refresh; neither refresh waits for the pause.
    ASSERT_EQ(l.client.checks.size(), 3u);
    // The second refresh, at index 2, is answered first and sends listing 1. The first refresh
    // then gets its grant too late and sends nothing.
    l.client.checks[2].answer(googleConnection(QStringLiteral("connected"), all));
    flush();
    l.client.checks[1].answer(googleConnection(QStringLiteral("connected"), all));
    flush();
    ASSERT_EQ(l.client.listings.size(), 2u) << "the superseded load stops after its grant";
    // The dropped answer must not end the loading state, which belongs to the newer load.
    EXPECT_TRUE(l.model.loading());
    l.client.listings[1].answer(filePage({"new"}));
    flush();
    EXPECT_FALSE(l.model.loading());
    EXPECT_EQ(l.ids(), list({"new"}));

    // A search starts; the unsearched listing answers late and is dropped.
    l.model.setSearch(QStringLiteral("q"));
    auto stale = l.model.load(QString());
    l.model.setSearch(QStringLiteral("q2"));
    // This is the check made for "q". The search for "q2" is still in its pause and has sent no
    // check, so back() cannot be its own.
    l.client.checks.back().answer(googleConnection(QStringLiteral("connected"), all));
    flush();
    EXPECT_TRUE(l.model.rows().empty()) << "the new search cleared the rows";
    l.settle();
    l.grant();
    l.listing().answer(filePage({"found"}));
    flush();
    EXPECT_EQ(l.ids(), list({"found"}));
    EXPECT_EQ(l.listing().get<1>(), QStringLiteral("q2"));

    // Another account: an answer for the old token does not land.
    Library a;
    a.model.appear();
    a.settle();
    a.grant();
    // The token changes while the listing for "tok" is open. Clearing the rows is not enough; the
    // late answer has to be refused as well, or one account's files would show under another.
    a.model.setToken(QStringLiteral("other"));
    a.client.listings[0].answer(filePage({"old"}));
    flush();
    EXPECT_TRUE(a.model.rows().empty());
    // The new token starts a pause of its own, and the next check and listing carry it.
    a.settle();
    a.grant();
    EXPECT_EQ(a.listing().get<5>(), QStringLiteral("other"));
}

TEST(GoogleFileLibrary, FailuresAreWordedByWhatWasLoadedAndAccessLossClearsTheList)
{
    // Each case picks whether rows were loaded before, which stage fails and with what. A 403
    // counts as lost access and clears the rows, unless its body says download_not_permitted. A
    // 401 keeps them, like a server error.
    const struct {
        const char* name;
        bool loadedBefore;
        bool failCheck;
        bool nextPage;
        int status;
        const char* body;
        const char* error;
        bool permission;
        bool rowsKept;
    } cases[] = {
        {"check fails fresh", false, true, false, 500, "", "Couldn’t check your Google connection.", false, false},
        {"check fails on refresh", true, true, false, 500, "", "Couldn’t refresh files. Loaded files are kept here.",
         false, true},
        {"first listing fails", false, false, false, 500, "", "Couldn’t load files. Try again.", false, false},
        {"refresh fails", true, false, false, 502, "", "Couldn’t refresh files. Loaded files are kept here.", false,
         true},
        {"next page fails", true, false, true, 500, "", "Couldn’t load more files. Try again.", false, true},
        {"403 download only", true, false, false, 403, "download_not_permitted",
         "Couldn’t refresh files. Loaded files are kept here.", false, true},
        {"403 access lost", true, false, false, 403, "insufficient", "Couldn’t load files. Try again.", true, false},
        {"401 expired sign-in", true, false, false, 401, "", "Couldn’t refresh files. Loaded files are kept here.",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library l;
        if (c.loadedBefore) {
            l.loaded(filePage({"a", "b"}, QStringLiteral("t1")));
        } else {
            l.model.appear();
            l.settle();
        }
        // Link sheet and selection are set before the failure, so it can be seen whether the
        // failure closes them.
        l.model.setOpenLink(true);
        l.model.setSelection(QStringLiteral("a"));
        if (c.loadedBefore) {
            // Asks for the page behind t1, or for the first page again; an empty token means a
            // first load.
            if (c.nextPage)
                l.model.loadMore();
            else
                l.model.load(QString());
        }
        // The 401 has a constructor of its own and is not built through httpError.
        const APIError error =
            c.status == 401 ? APIError::unauthorized() : APIError::httpError(c.status, QString::fromLatin1(c.body));
        // Fails the load at its first stage; otherwise the check passes and the listing fails.
        if (c.failCheck) {
            l.client.checks.back().fail(error);
            flush();
        } else {
            l.grant();
            l.listing().fail(error);
            flush();
        }
        EXPECT_EQ(l.model.error(), QString::fromUtf8(c.error));
        EXPECT_FALSE(l.model.loading());
        EXPECT_EQ(l.model.permissionError(), c.permission);
        EXPECT_EQ(l.model.rows().empty(), !c.rowsKept);
        EXPECT_EQ(l.model.openLink(), !c.permission) << "losing access closes the link sheet";
        EXPECT_EQ(l.model.selection().has_value(), !c.permission);
        // Lost access is shown through the reconnect title rather than as a failure with a retry.
        EXPECT_EQ(l.model.showsFailure(), !c.permission);
        if (c.permission) {
            EXPECT_EQ(l.model.connectTitle(), QStringLiteral("Reconnect Google Drive"));
        }
        // Remembers which page to ask for again. It is t1 after a failed next page and empty when
        // a first load failed.
        EXPECT_EQ(l.model.retryCursor(), c.nextPage ? QStringLiteral("t1") : QString());
        // Kept rows make a failure partial. Without rows it is an access question or a plain
        // error.
        EXPECT_EQ(l.model.outcome(), c.rowsKept ? O::partial : c.permission ? O::accessRequired : O::error);
    }
}

TEST(GoogleFileLibrary, RetryAsksForTheFailedPageAndTheKeyedLoadRunsOnlyUntilItSucceeds)
{
    Library l;
    l.loaded(filePage({"a"}, QStringLiteral("t1")));
    l.model.loadMore();
    l.grant();
    l.listing().failStatus(500);
    flush();
    EXPECT_FALSE(l.model.moreToken()) << "no load-more row while the failure shows";
    // Goes straight to a new check, with no pause. The token t1 can be sent again because a failed
    // page does not count as consumed.
    l.model.retry();
    l.grant();
    EXPECT_EQ(l.listing().get<2>(), QStringLiteral("t1"));
    l.listing().answer(filePage({"b"}));
    flush();
    EXPECT_EQ(l.ids(), list({"a", "b"}));
    EXPECT_FALSE(l.model.error());

    // Coming back to a cleanly loaded key sends nothing.
    const auto checks = l.client.checks.size();
    l.model.disappear();
    l.model.appear();
    // Lets the pause run out, so a load that was wrongly started would show up in the count.
    l.settle();
    EXPECT_EQ(l.client.checks.size(), checks);

    // After a failed keyed load, the same key loads again when the screen returns.
    Library f;
    f.model.appear();
    f.settle();
    // The load fails at its check, so its key is not marked as loaded, and appearing again makes
    // the second check.
    f.client.checks.back().failStatus(500);
    flush();
    f.model.disappear();
    f.model.appear();
    f.settle();
    EXPECT_EQ(f.client.checks.size(), 2u);
    // The host's refresh keeps the rows on screen during the reload.
    f.grant();
    f.listing().answer(filePage({"a"}));
    flush();
    // Loading is true and the outcome empty at once, although the check is sent only after the
    // pause. The rows stay until the new answer arrives.
    f.model.setExternalRefresh(1);
    EXPECT_EQ(f.ids(), list({"a"}));
    EXPECT_TRUE(f.model.loading());
    EXPECT_EQ(f.model.outcome(), std::nullopt);
    f.settle();
    EXPECT_EQ(f.client.checks.size(), 3u);
}

TEST(GoogleFileLibrary, HeadersEmptyStatesAndNotesFollowTheSearch)
{
    Library l;
    l.loaded(filePage({}));
    EXPECT_EQ(l.model.filesHeader(), QStringLiteral("Files"));
    EXPECT_TRUE(l.model.showsEmpty());
    EXPECT_EQ(l.model.emptyTitle(), QStringLiteral("No files returned"));
    EXPECT_EQ(l.model.outcome(), O::empty);
    // Spaces alone are trimmed to nothing and do not count as a search.
    l.model.setSearch(QStringLiteral("   "));
    EXPECT_EQ(l.model.filesHeader(), QStringLiteral("Files"));
    // Header and empty title follow the typed text immediately, before the pause has ended.
    l.model.setSearch(QStringLiteral(" budget "));
    EXPECT_EQ(l.model.filesHeader(), QStringLiteral("Search results"));
    EXPECT_EQ(l.model.emptyTitle(), QStringLiteral("No matching files"));

    // The options are folder id, folder name and kind filter, in that order.
    Library folder(Kind::drive, {QStringLiteral("f1"), QString(), QStringLiteral("images")});
    folder.model.appear();
    folder.settle();
    folder.grant();
    EXPECT_EQ(folder.listing().get<3>(), QStringLiteral("f1"));
    EXPECT_EQ(folder.listing().get<4>(), QStringLiteral("images"));
    EXPECT_EQ(folder.model.filesHeader(), QString()) << "an empty folder name heads its files";
    NativeGoogleFilePage partial = filePage({"x"});
    // The service says that it did not search everything, so the outcome is partial even though
    // the load succeeded and brought a row.
    partial.incompleteSearch = true;
    folder.listing().answer(partial);
    flush();
    EXPECT_EQ(folder.model.outcome(), O::partial);

    Library docs(Kind::docs);
    EXPECT_EQ(docs.model.filesHeader(), QStringLiteral("Documents"));
    // The filter goes only into Drive listings, so for documents the model keeps "all".
    docs.model.setFilter(QStringLiteral("images"));
    EXPECT_EQ(docs.model.filter(), QStringLiteral("all")) << "only Drive filters by type";
}

TEST(GoogleFileLibrary, OpenByLinkNeedsThePresentedSessionAndOpensTheReader)
{
    Library l(Kind::docs);
    // The second argument is false here, and the request to open the sheet is then ignored.
    l.model.setOpenLink(true, false);
    EXPECT_FALSE(l.model.openLink());
    l.model.setOpenLink(true);
    EXPECT_TRUE(l.model.openLink());
    // Closes the sheet and selects the id in one step. The screen has not appeared and nothing was
    // granted, so opening by link does not depend on a listing.
    l.model.openByLink(QStringLiteral("doc_1"));
    EXPECT_FALSE(l.model.openLink());
    EXPECT_EQ(l.model.selection(), QStringLiteral("doc_1"));
}

} // namespace
} // namespace tessary::test
