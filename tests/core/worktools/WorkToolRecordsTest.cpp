/*
 * Checks the records read from GitHub, Linear, Monday, Notion and Granola. Sample JSON is decoded
 * as it stands and then with single keys changed, to show which are required and how strict their
 * types are. Records are then asked for names, statuses, search matches, links and handoffs, the
 * last being the question and source passed on to Quibb. The JSON samples are shared by decoding
 * and search tests, so an edit to one can affect several expectations.
 */
#include "TessaryCore/worktools/GitHubRecords.h"
#include "TessaryCore/notes/GranolaRecords.h"
#include "TessaryCore/worktools/LinearRecords.h"
#include "TessaryCore/worktools/MondayRecords.h"
#include "TessaryCore/notes/NotionRecords.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// The id is too large for a double to hold exactly, and the description has words found nowhere
// else, so a search that looked there would be noticed.
const char* githubItem = R"({"id":9007199254740993,"title":"Fix it","number":42,"repository":"acme/tools",)"
                         R"("author":"ana","state":"open","labels":["Urgent"],"description":"hidden words"})";

// Comments, assignee and the team's states are left out on purpose: a record without them must
// decode.
const char* linearIssue =
    R"({"id":"i1","identifier":"ENG-7","title":"Crash on start","url":"https://linear.app/x","priority":2,)"
    R"("priorityLabel":"High","updatedAt":"2025-03-05T10:00:00Z","state":{"id":"s1","name":"Todo","type":"unstarted"},)"
    R"("team":{"id":"t1","name":"Core","key":"ENG"},"labels":{"nodes":[{"id":"l1","name":"bug"}]},)"
    R"("project":{"id":"p1","name":"Launch"},"description":"Stack trace here"})";

} // namespace

TEST(GitHubRecords, DecodingKeepsIntegersExactAndFailsOnWrongTypes)
{
    const auto item = json::decode<NativeGitHubItem>(QByteArray(githubItem));
    // This is 2^53 + 1. Passed through a double it would come back as 9007199254740992, so the
    // decoder has to keep the integer itself.
    EXPECT_EQ(item.id, 9007199254740993LL);
    // In these tables nullptr stands for a key that is left out, and "null" for the JSON value.
    // The id allows neither, while the title may be null. 9223372036854775808 is one more than a
    // signed 64-bit integer can hold and must fail, not wrap around. Numbers do not pass for
    // booleans, and list elements are checked one by one.
    test::expectKeys<NativeGitHubItem>(githubItem, {{"id", nullptr, false},
                                                    {"id", "null", false},
                                                    {"id", "1.5", false},
                                                    {"id", "9223372036854775808", false},
                                                    {"id", R"("1")", false},
                                                    {"title", "null", true},
                                                    {"title", "3", false},
                                                    {"private", "true", true},
                                                    {"private", R"("yes")", false},
                                                    {"labels", R"(["a",1])", false},
                                                    {"stargazers_count", "2.5", false},
                                                    {"merged", "0", false}});
    // The JSON key is a C++ keyword, so the member has another name.
    EXPECT_TRUE(json::decode<NativeGitHubItem>(QByteArray(R"({"id":1,"private":true})")).isPrivate.value());
    const QByteArray page = QByteArray(R"({"items":[)") + githubItem + R"(],"has_more":true})";
    EXPECT_EQ(json::decode<NativeGitHubCollection>(page).items.size(), 1u);
    // The second item has no id, and one bad item fails the whole page instead of being skipped.
    EXPECT_FALSE(test::decodes<NativeGitHubCollection>(R"({"items":[{"id":1},{"title":"x"}],"has_more":false})"));
    EXPECT_FALSE(test::decodes<NativeGitHubCollection>(R"({"items":[]})"));
}

TEST(GitHubRecords, ReferencesValidateLinkAndHandOff)
{
    using K = NativeGitHubKind;
    const QString hundred(100, u'a');
    // The owner allows neither dots nor underscores, while the repository name allows both but
    // cannot be "." or "..", which have a special meaning in a URL path. Each part has 1 to 100
    // ASCII characters. Issues and pulls need a number above zero, and a repository must not have
    // one.
    const struct {
        NativeGitHubReference ref;
        bool valid;
    } cases[] = {
        {{K::repositories, "acme", "my.repo_v2-x", std::nullopt}, true},
        {{K::repositories, "ac_me", "tools", std::nullopt}, false},
        {{K::repositories, "ac.me", "tools", std::nullopt}, false},
        {{K::repositories, "acme", ".", std::nullopt}, false},
        {{K::repositories, "acme", "..", std::nullopt}, false},
        {{K::repositories, hundred, hundred, std::nullopt}, true},
        {{K::repositories, hundred + u'a', "x", std::nullopt}, false},
        {{K::repositories, "x", hundred + u'a', std::nullopt}, false},
        {{K::repositories, "", "x", std::nullopt}, false},
        {{K::repositories, "acme", "", std::nullopt}, false},
        {{K::repositories, "acme", "tools", 1}, false},
        {{K::pulls, "acme", "tools", 0}, false},
        {{K::issues, "acme", "tools", -4}, false},
        {{K::issues, "acme", "tools", std::nullopt}, false},
        {{K::issues, "acme", "t\u00F6ols", 3}, false},
        {{K::pulls, "acme", "tools", 42}, true},
    };
    for (const auto& c : cases) {
        // The title can be asked for even when the reference is invalid, so it serves as the
        // failure message. The link and the handoff exist exactly when the reference is valid.
        EXPECT_EQ(c.ref.valid(), c.valid) << c.ref.title().toStdString();
        EXPECT_EQ(c.ref.url().has_value(), c.valid);
        EXPECT_EQ(c.ref.handoff().has_value(), c.valid);
    }
    const NativeGitHubReference pull{K::pulls, "acme", "tools", 42};
    EXPECT_EQ(pull.title(), QStringLiteral("acme/tools #42"));
    // The web address says "pull" although the kind is "pulls"; issues keep their plural.
    EXPECT_EQ(pull.url()->toString(), QStringLiteral("https://github.com/acme/tools/pull/42"));
    EXPECT_EQ((NativeGitHubReference{K::issues, "acme", "tools", 7}).url()->toString(),
              QStringLiteral("https://github.com/acme/tools/issues/7"));
    const NativeGitHubReference repo{K::repositories, "acme", "tools", std::nullopt};
    EXPECT_EQ(repo.title(), QStringLiteral("acme/tools"));
    EXPECT_EQ(repo.url()->toString(), QStringLiteral("https://github.com/acme/tools"));

    const QuibbHandoff handoff = *pull.handoff();
    EXPECT_EQ(handoff.question, QStringLiteral("Help me with this GitHub pull request."));
    EXPECT_EQ(handoff.title, QStringLiteral("acme/tools #42"));
    EXPECT_EQ(handoff.behavior, QuibbHandoff::Behavior::holdQuestion);
    // Fields not set here keep their defaults, so the comparison also fails if the handoff fills
    // in something extra.
    QuibbSourceReference expected;
    expected.source = QuibbSourceReference::Source::github;
    expected.kind = QStringLiteral("pulls");
    expected.owner = QStringLiteral("acme");
    expected.repo = QStringLiteral("tools");
    expected.number = QuibbSourceReference::Number::item(42);
    EXPECT_EQ(handoff.source, expected);
    EXPECT_FALSE(handoff.file || handoff.scopeDetail);
    // Every call gives a new id, so two handoffs of the same reference are not equal as a whole.
    EXPECT_NE(pull.handoff()->id, handoff.id);
    EXPECT_EQ(repo.handoff()->question, QStringLiteral("Help me with this GitHub repository."));
    EXPECT_FALSE(repo.handoff()->source->number);

    EXPECT_EQ(GitHubKinds::fromRawValue(u"pulls"), K::pulls);
    EXPECT_FALSE(GitHubKinds::fromRawValue(u"Pulls"));
    EXPECT_EQ(GitHubKinds::title(K::pulls), QStringLiteral("Pull requests"));
    EXPECT_EQ(GitHubKinds::symbol(K::repositories), QStringLiteral("book.closed"));
}

TEST(GitHubRecords, ItemNamesStatusesReferencesAndSearch)
{
    NativeGitHubItem item;
    EXPECT_EQ(item.name(), QStringLiteral("Untitled"));
    EXPECT_EQ(item.status(), QStringLiteral("Repository"));
    item.full_name = QStringLiteral("acme/tools");
    EXPECT_EQ(item.name(), QStringLiteral("acme/tools"));
    // A title that is present but empty still wins over full_name; only an absent title falls
    // through to it, and then to "Untitled".
    item.title = QString();
    EXPECT_EQ(item.name(), QString());

    const auto status = [](std::optional<QString> state, std::optional<bool> merged, std::optional<bool> draft,
                           std::optional<bool> isPrivate, std::optional<bool> archived = std::nullopt) {
        NativeGitHubItem i;
        i.state = std::move(state);
        i.merged = merged;
        i.draft = draft;
        i.isPrivate = isPrivate;
        i.archived = archived;
        return i.status();
    };
    // The order of the checks decides. Merged beats closed, closed beats draft, and draft beats
    // open. "OPEN" is not recognised as a state, so that item falls through to its visibility and
    // reads Public. Archived comes before public or private.
    EXPECT_EQ(status(QStringLiteral("closed"), true, std::nullopt, std::nullopt), QStringLiteral("Merged"));
    EXPECT_EQ(status(QStringLiteral("closed"), std::nullopt, true, std::nullopt), QStringLiteral("Closed"));
    EXPECT_EQ(status(QStringLiteral("open"), false, true, std::nullopt), QStringLiteral("Draft"));
    EXPECT_EQ(status(QStringLiteral("open"), std::nullopt, std::nullopt, std::nullopt), QStringLiteral("Open"));
    EXPECT_EQ(status(QStringLiteral("OPEN"), std::nullopt, std::nullopt, false), QStringLiteral("Public"));
    EXPECT_EQ(status(std::nullopt, std::nullopt, std::nullopt, true), QStringLiteral("Private"));
    EXPECT_EQ(status(std::nullopt, std::nullopt, std::nullopt, false, true), QStringLiteral("Archived"));

    NativeGitHubItem row;
    // The number is valid for an issue, so the rows below can fail only through the repository
    // text, which needs exactly one slash with something on both sides.
    row.number = 42;
    for (const char* bad : {"a/b/c", "a//b", "ab", "/ab", ""}) {
        row.repository = QString::fromLatin1(bad);
        EXPECT_FALSE(row.reference(NativeGitHubKind::issues)) << bad;
    }
    row.repository.reset();
    row.full_name = QStringLiteral("acme/tools");
    // The item still has number 42, but a reference to a repository leaves it out, since it would
    // be invalid with one. With no repository set, full_name supplies the owner and name.
    EXPECT_EQ(row.reference(NativeGitHubKind::repositories),
              (NativeGitHubReference{NativeGitHubKind::repositories, "acme", "tools", std::nullopt}));
    // When both are set, repository wins over full_name.
    row.repository = QStringLiteral("org/app");
    EXPECT_EQ(row.reference(NativeGitHubKind::pulls)->title(), QStringLiteral("org/app #42"));
    row.number.reset();
    EXPECT_FALSE(row.reference(NativeGitHubKind::pulls));

    const auto found = json::decode<NativeGitHubItem>(QByteArray(githubItem));
    // The query is trimmed and compared without regard to case. Labels are searched, and
    // "acme/tools ana" matches because repository and author stand next to each other in the
    // searched text. A blank query matches nothing, so a caller that wants the full list must not
    // filter with one.
    EXPECT_TRUE(found.matches(u"  urgent \n"));
    EXPECT_TRUE(found.matches(u"FIX"));
    EXPECT_TRUE(found.matches(u"acme/tools ana"));
    EXPECT_FALSE(found.matches(u"   "));
    EXPECT_FALSE(found.matches(u"hidden"));
    // The search sees the displayed name, including the placeholder for an item without a title.
    EXPECT_TRUE(NativeGitHubItem{}.matches(u"untitled"));
}

TEST(LinearRecords, StrictCamelCaseRecords)
{
    const auto issue = json::decode<NativeLinearIssue>(QByteArray(linearIssue));
    // Missing lists stay unset and are not turned into empty ones, so "not loaded" can be told
    // from "none".
    EXPECT_FALSE(issue.comments);
    EXPECT_FALSE(issue.team.states);
    EXPECT_FALSE(issue.assignee);
    // A comment list must come with its page info, but the team's states need only nodes. An
    // optional object may be absent or null; once present it must be complete, so an empty user or
    // assignee fails. The row with priority_label passes because the unknown key is ignored and
    // priorityLabel is still there.
    test::expectKeys<NativeLinearIssue>(
        linearIssue,
        {{"comments", "null", true},
         {"comments", R"({"nodes":[]})", false},
         {"comments", R"({"nodes":[{"id":"c","body":"","createdAt":"x"}],"pageInfo":{"hasNextPage":true}})", true},
         {"comments", R"({"nodes":[{"id":"c","body":"","createdAt":"x","user":{}}],"pageInfo":{"hasNextPage":true}})",
          false},
         {"team", R"({"id":"t","name":"n","key":"k","states":null})", true},
         {"team", R"({"id":"t","name":"n","key":"k","states":{"nodes":[]}})", true},
         {"team", R"({"id":"t","name":"n"})", false},
         {"priority", R"("2")", false},
         {"priority", "2.5", false},
         {"priority", "-9223372036854775808", true},
         {"labels", nullptr, false},
         {"assignee", "{}", false},
         {"assignee", R"({"name":"Ana"})", true},
         {"priority_label", R"("High")", true},
         {"priorityLabel", nullptr, false},
         {"state", R"({"id":"s","name":"n"})", false}});
    const QByteArray pageInfo = R"({"hasNextPage":true,"endCursor":null})";
    const QByteArray list =
        QByteArray(R"({"issues":{"nodes":[)") + linearIssue + R"(],"pageInfo":)" + pageInfo
        + R"(},"projects":{"nodes":[{"id":"p","name":"Launch","url":"u","status":{"name":"Started","type":"started"}}],"pageInfo":)"
        + pageInfo + "}}";
    const auto collection = json::decode<NativeLinearCollection>(list);
    EXPECT_TRUE(collection.issues.pageInfo.hasNextPage);
    EXPECT_FALSE(collection.issues.pageInfo.endCursor);
    EXPECT_FALSE(collection.projects.nodes[0].targetDate);
    // Cuts the text just before the projects key and closes the outer object again. The result is
    // valid JSON, so it can be refused only for the missing key. The issue's own "project" key
    // does not match the search because of the closing quote.
    QByteArray noProjects = list.left(list.indexOf(R"(,"projects")")) + "}";
    EXPECT_FALSE(test::decodes<NativeLinearCollection>(noProjects.constData()));
    // The wrong type sits deep inside one issue, and it still fails the whole collection.
    QByteArray textPriority = list;
    textPriority.replace(R"("priority":2)", R"("priority":"2")");
    EXPECT_FALSE(test::decodes<NativeLinearCollection>(textPriority.constData()));
    EXPECT_TRUE(test::decodes<NativeLinearIssueResponse>((QByteArray(R"({"issue":)") + linearIssue + "}").constData()));
}

TEST(LinearRecords, SearchAndHandOffs)
{
    auto issue = json::decode<NativeLinearIssue>(QByteArray(linearIssue));
    // The query must appear as one run of text. "7 crash" matches across identifier and title.
    // "start launch" needs two spaces because the searched text has an empty part between the
    // title and the project name here. Description, labels and team are not searched.
    const struct {
        const char16_t* query;
        bool matches;
    } cases[] = {
        {u"   ", false},          {u"  crash ", true},      {u"eng-7", true},  {u"CRASH ON", true}, {u"7 crash", true},
        {u"start launch", false}, {u"start  launch", true}, {u"stack", false}, {u"bug", false},     {u"core", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(issue.matches(c.query), c.matches) << QString::fromUtf16(c.query).toStdString();
    issue.title = QStringLiteral("Caf\u00E9 menu");
    // The query spells the accented letter as e plus a combining accent, while the title has it as
    // one character; the two forms must match. Accents still count, so plain "cafe" does not
    // match, not even as the start of the decomposed form.
    EXPECT_TRUE(issue.matches(u"cafe\u0301"));
    EXPECT_TRUE(issue.matches(u"CAF\u00C9"));
    EXPECT_FALSE(issue.matches(u"cafe menu"));
    EXPECT_FALSE(issue.matches(u"cafe"));

    issue.title = QString();
    const QuibbHandoff first = issue.handoff();
    const QuibbHandoff second = issue.handoff();
    // An empty title leaves the separator and its trailing space in place.
    EXPECT_EQ(first.title, QStringLiteral("ENG-7 \u00B7 "));
    EXPECT_EQ(first.question, QStringLiteral("Help me plan this Linear issue."));
    EXPECT_EQ(first.source->kind, QStringLiteral("issue"));
    EXPECT_EQ(first.source->id, QStringLiteral("i1"));
    EXPECT_NE(first.id, second.id);
    // The ids always differ, so one is copied over to show that everything else is equal.
    QuibbHandoff same = second;
    same.id = first.id;
    EXPECT_EQ(same, first);

    NativeLinearProject project{"p1", "Launch", std::nullopt, "u", {"Started", "started"}, std::nullopt};
    const QuibbHandoff planned = project.handoff();
    EXPECT_EQ(planned.question, QStringLiteral("Help me plan this Linear project."));
    EXPECT_EQ(planned.title, QStringLiteral("Launch"));
    EXPECT_EQ(planned.source->kind, QStringLiteral("project"));
}

TEST(MondayRecords, RecordsDatesAndHandOff)
{
    const char* page =
        R"({"board":{"id":"b1","name":"Sprint"},"items":[{"id":"i","name":"Task","fields":[]}],"statuses":null})";
    const auto decoded = json::decode<NativeMondayPage>(QByteArray(page));
    EXPECT_FALSE(decoded.statuses);
    EXPECT_TRUE(decoded.items[0].fields.empty());
    // A field without its text fails the page, as does an item without a field list, although an
    // empty list is fine. Statuses may be null or a list but not a single string.
    test::expectKeys<NativeMondayPage>(
        page, {{"items", nullptr, false},
               {"items", R"([{"id":"i","name":"Task"}])", false},
               {"items", R"([{"id":"i","name":"T","fields":[{"id":"f","label":"L","type":"date"}]}])", false},
               {"statuses", R"(["Done"])", true},
               {"statuses", R"("Done")", false},
               {"board", R"({"id":"b"})", false},
               {"cursor", "7", false}});
    // The first text lacks the scope, which is required even when there are no boards.
    EXPECT_FALSE(test::decodes<NativeMondayBoards>(R"({"boards":[]})"));
    EXPECT_TRUE(test::decodes<NativeMondayBoards>(R"({"boards":[{"id":"b","name":"n","url":null}],"scope":"all"})"));

    const auto field = [](const char* type, const char* text) {
        return NativeMondayItem::Field{"f", "Due", QString::fromLatin1(type), QString::fromLatin1(text)};
    };
    // The zones lie on either side of UTC. Reading the date as UTC midnight and showing it in Los
    // Angeles would give Mar 4, and so would reading it as local midnight in Kiritimati and
    // showing it in UTC. The day must not pass through a zone conversion.
    for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati"}) {
        test::ScopedLocale pinned("en_US", zone);
        EXPECT_EQ(NativeMondayItem::display(field("date", "2025-03-05")), QStringLiteral("Mar 5, 2025")) << zone;
    }
    // Text that is not a date in the exact year-month-day form is shown unchanged. "2025-13-45"
    // has the right shape but names no real day, so it is left alone too.
    for (const char* text : {"2025-3-5", "2025-03-05T10:00:00Z", "2025-13-45", ""})
        EXPECT_EQ(NativeMondayItem::display(field("date", text)), QString::fromLatin1(text));
    // The field type is compared by exact case, and a text field is never reformatted even if it
    // looks like a date.
    EXPECT_EQ(NativeMondayItem::display(field("Date", "2025-03-05")), QStringLiteral("2025-03-05"));
    EXPECT_EQ(NativeMondayItem::display(field("text", "2025-03-05")), QStringLiteral("2025-03-05"));

    NativeMondayItem item{"i9", "", std::nullopt, std::nullopt, {}};
    const QuibbHandoff handoff = item.handoff(QStringLiteral("b1"));
    // An empty name stays empty here, with no "Untitled" placeholder as for GitHub items. The
    // board id is given by the caller.
    EXPECT_EQ(handoff.title, QString());
    EXPECT_EQ(handoff.question, QStringLiteral("Help me with this Monday item."));
    EXPECT_EQ(handoff.source->boardID, QStringLiteral("b1"));
    EXPECT_EQ(handoff.source->id, QStringLiteral("i9"));
    EXPECT_FALSE(handoff.source->number);
}

TEST(NativeNotion, RecordsAccessAndIconLinks)
{
    const char* collection =
        R"({"status":"ready","pages":[{"id":"p","title":"","url":"u","display_icon":null}],"sample":null})";
    const auto decoded = json::decode<NativeNotionCollection>(QByteArray(collection));
    EXPECT_FALSE(decoded.pages[0].display_icon);
    EXPECT_FALSE(decoded.sample.value_or(false));
    // An icon may be null, but an empty object is refused. An empty page list is valid, a missing
    // one is not.
    test::expectKeys<NativeNotionCollection>(
        collection, {{"pages", nullptr, false},
                     {"pages", "[]", true},
                     {"pages", R"([{"id":"p","title":"","url":"u","display_icon":{}}])", false},
                     {"next_cursor", "1", false},
                     {"sample", R"("true")", false}});
    // Three exact statuses mean the connection has to be restored by the user or an owner. A plain
    // "error" is not one of them, and neither case nor stray spaces are forgiven.
    for (const auto& [status, lost] : std::vector<std::pair<const char*, bool>>{{"ready", false},
                                                                                {"error", false},
                                                                                {"Disconnected", false},
                                                                                {"disconnected", true},
                                                                                {"reconnect_required", true},
                                                                                {"permission", true},
                                                                                {" permission", false}})
        EXPECT_EQ((NativeNotionCollection{QString::fromLatin1(status), {}}).lostAccess(), lost) << status;

    const auto block = json::decode<NativeNotionBlock>(QByteArray(R"({"id":"b","type":"todo","text":""})"));
    EXPECT_FALSE(block.checked.value_or(false));
    // A section has its own status, so one can fail while the home as a whole is ready. It must
    // list its pages even then.
    EXPECT_TRUE(
        test::decodes<NativeNotionHome>(R"({"status":"ready","sections":{"recent":{"status":"error","pages":[]}}})"));
    EXPECT_FALSE(test::decodes<NativeNotionHome>(R"({"status":"ready","sections":{"recent":{"status":"error"}}})"));
    EXPECT_FALSE(test::decodes<NativeNotionContent>(R"({"page":{"id":"p","title":"t","url":"u"}})"));

    // An image link must start with lower-case https, name a host, have no user part and use port
    // 443, written out or implied. QUrl lowers the scheme when it parses, so refusing "HTTPS"
    // means looking at the original text. The type must be exactly "image", even when the link
    // itself is fine.
    const struct {
        const char* type;
        const char* url;
        bool shown;
    } icons[] = {{"image", "https://img.example.com/a.png", true},
                 {"image", "https://img.example.com:443/a.png", true},
                 {"image", "https://img.example.com:8443/a.png", false},
                 {"image", "http://img.example.com/a.png", false},
                 {"image", "HTTPS://img.example.com/a.png", false},
                 {"image", "https://user@img.example.com/a.png", false},
                 {"image", "https://user:pw@img.example.com/a.png", false},
                 {"image", "https:///a.png", false},
                 {"image", nullptr, false},
                 {"emoji", "https://img.example.com/a.png", false},
                 {"Image", "https://img.example.com/a.png", false}};
    for (const auto& c : icons) {
        // A missing link is passed as an unset optional, because fromLatin1 on a null pointer
        // would give a string that is present but empty.
        NativeNotionIcon icon{QString::fromLatin1(c.type), std::nullopt,
                              c.url ? std::optional<QString>(QString::fromLatin1(c.url)) : std::nullopt};
        EXPECT_EQ(icon.imageURL().has_value(), c.shown) << c.type << " " << (c.url ? c.url : "-");
    }
}

TEST(NativeGranola, RecordsFailWithoutRequiredKeys)
{
    const char* meeting = R"({"id":"m","title":"","date":"2025-03-05T10:00:00Z","attendees":[]})";
    // Attendees are plain strings, kept with whatever note or address they include. The date is
    // required, while its label may be null.
    test::expectKeys<NativeGranolaMeeting>(meeting, {{"attendees", nullptr, false},
                                                     {"attendees", R"(["Ana (note creator) <a@x.io>"])", true},
                                                     {"date", nullptr, false},
                                                     {"date_label", "null", true},
                                                     {"date_label", "5", false}});
    // A page must say what period it covers, even when it has no meetings.
    EXPECT_FALSE(test::decodes<NativeGranolaPage>(R"({"meetings":[]})"));
    EXPECT_FALSE(
        json::decode<NativeGranolaPage>(QByteArray(R"({"meetings":[],"coverage":"Last 30 days","preview":null})"))
            .preview.value_or(false));
    // Notes may be present although the flag says they are not supported; decoding accepts the
    // pair, so a reader has to check the flag itself.
    const auto detail = json::decode<NativeGranolaDetail>(QByteArray(
        R"({"id":"m","title":"t","date":"d","attendees":[],"private_notes_supported":false,"private_notes":"x"})"));
    EXPECT_EQ(detail.private_notes_supported, false);
    const char* transcript = R"({"transcript":"Hello","truncated":true,"next_offset":5})";
    // Whether the text was cut off must be stated as a real boolean. The next offset may be null,
    // but if given it must be a whole number.
    test::expectKeys<NativeGranolaTranscriptPage>(transcript, {{"truncated", nullptr, false},
                                                               {"truncated", "null", false},
                                                               {"next_offset", R"("5")", false},
                                                               {"next_offset", "5.5", false},
                                                               {"next_offset", "null", true}});
}
