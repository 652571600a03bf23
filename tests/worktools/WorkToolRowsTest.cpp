/*
 * Checks that the list model behind the work tool screens can follow edits of a store's list row
 * by row and still show what a full rebuild would show. A small list of named, grouped entries
 * stands in for the store: a test edits it, tells the model what changed through follow(), and
 * compares a mirror of the model with rows worked out from scratch. Signal spies check that the
 * model gets there by insertions and not by resetting.
 */
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "tests/support/ModelMirror.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Kind = RowChange::Kind;

// A store's list in small: each entry a name and the group (section) it belongs to.
struct Entry {
    QString name;
    // An index into the headers given to setEntries(), from 0 to 2 in these tests.
    int group;
};

struct Sectioned {
    std::vector<Entry> entries;
    QString search;
    WorkToolRows rows;

    // The callbacks capture this and read entries and search at the time of each call, so a
    // Sectioned must stay where it was built and must not be copied or moved.
    Sectioned()
    {
        // Head and tail are the model's own rows, which stay when no entry is left.
        rows.setHead({{.kind = WorkToolRow::Kind::header, .title = QStringLiteral("Top")}});
        rows.setTail({{.kind = WorkToolRow::Kind::note, .title = QStringLiteral("End")}});
        // A group of -1 hides an entry, which is how the search filters. The group number also
        // picks the header: group 1 has none, so its entries follow those of group 0 directly.
        rows.setEntries(
            {.count = [this] { return entries.size(); },
             .group = [this](size_t i) { return entries[i].name.contains(search) ? entries[i].group : -1; },
             .row = [this](size_t i) { return WorkToolRow{.title = entries[i].name, .tag = int(i)}; },
             .headers = {WorkToolRow{.kind = WorkToolRow::Kind::header, .title = QStringLiteral("First")}, std::nullopt,
                         WorkToolRow{.kind = WorkToolRow::Kind::header, .title = QStringLiteral("Third")}}});
    }

    // What the rows must read, worked out from nothing.
    std::vector<QString> expected() const
    {
        std::vector<QString> out{QStringLiteral("Top")};
        const QString headers[] = {QStringLiteral("First"), QString(), QStringLiteral("Third")};
        for (int g = 0; g < 3; ++g) {
            std::vector<QString> shown;
            for (const Entry& e : entries)
                if (e.group == g && e.name.contains(search))
                    shown.push_back(e.name);
            // A header shows only when its group has a visible entry, so it has to come and go
            // with the first and last one.
            if (!shown.empty() && !headers[g].isEmpty())
                out.push_back(headers[g]);
            out.insert(out.end(), shown.begin(), shown.end());
        }
        out.push_back(QStringLiteral("End"));
        return out;
    }
};

Entry entry(const char* name, int group)
{
    return {QString::fromLatin1(name), group};
}

TEST(WorkToolRows, EveryEditOfTheStoresListKeepsTheRowsAsTheyWouldBeBuiltAnew)
{
    Sectioned s;
    s.entries = {entry("ann", 0), entry("bob", 1), entry("cat", 0), entry("dan", 2), entry("eve", 1)};
    s.rows.refilter();
    // The mirror and the spy are attached after the first fill, so that only the steps below are
    // measured.
    ModelMirror view(s.rows);
    QSignalSpy resets(&s.rows, &QAbstractItemModel::modelReset);
    ASSERT_EQ(view.rows, s.expected());

    struct Step {
        const char* what;
        std::function<void(std::vector<Entry>&)> edit;
        // Positions count entries in the store's own order, not rows on screen. An insertion gives
        // the place of the new entries after the edit, a removal the place they had before it.
        RowChange change;
    };
    const std::vector<Step> steps{
        {"a page appended",
         [](auto& e) {
             e.insert(e.end(), {entry("fay", 2), entry("gus", 0)});
         },
         {Kind::inserted, 5, 2}},
        {"an entry inserted first in a group without one yet",
         [](auto& e) { e.insert(e.begin() + 1, entry("ida", 2)); },
         {Kind::inserted, 1, 1}},
        {"two removed, one of them a group's last",
         [](auto& e) { e.erase(e.begin() + 1, e.begin() + 3); },
         {Kind::removed, 1, 2}},
        {"an entry that moves to another group", [](auto& e) { e[0].group = 2; }, {Kind::changed, 0, 1}},
        {"an entry changed in place", [](auto& e) { e[1].name = QStringLiteral("cyd"); }, {Kind::changed, 1, 1}},
        {"the last entry of a group removed", [](auto& e) { e.erase(e.begin() + 2); }, {Kind::removed, 2, 1}},
        {"a group emptied by moving its entries",
         [](auto& e) {
             // Only ann at 0 and fay at 3 move, but a change is a single range, so {changed, 0, 4}
             // also covers the two entries between them that stay as they are.
             for (Entry& x : e)
                 if (x.group == 2)
                     x.group = 1;
         },
         {Kind::changed, 0, 4}},
        {"an entry moved into a group with a header and no entries",
         [](auto& e) { e[0].group = 2; },
         {Kind::changed, 0, 1}},
        {"the first group emptied",
         [](auto& e) {
             // Here cyd and gus move, and the reported range covers all five entries. The header
             // "First" has to go with the last entry of its group.
             for (Entry& x : e)
                 if (x.group == 0)
                     x.group = 1;
         },
         {Kind::changed, 0, 5}},
        {"an entry appended to a group with a header and no entries",
         [](auto& e) { e.push_back(entry("hal", 0)); },
         {Kind::inserted, 5, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The edit comes before follow(), since the model reads the changed entries through its
        // callbacks.
        step.edit(s.entries);
        s.rows.follow({step.change});
        EXPECT_EQ(view.rows, s.expected());
        EXPECT_EQ(view.read(), view.rows);
    }
    EXPECT_EQ(resets.count(), 0) << "no edit rebuilt the list";

    // A search shows the entries again by the new rule; a cleared list leaves the model's own rows.
    s.search = QStringLiteral("a");
    // A changed rule is not an edit of the list, so it goes through refilter(). With "a" only ann,
    // fay and hal are left: Top, First, hal, fay, Third, ann, End.
    s.rows.refilter();
    EXPECT_EQ(view.rows, s.expected());
    s.entries.clear();
    s.rows.follow({{Kind::reset, 0, 0}});
    EXPECT_EQ(view.rows, (std::vector<QString>{QStringLiteral("Top"), QStringLiteral("End")}));
}

TEST(WorkToolRows, AnAppendedPageIsOneInsertionAndTheOwnRowsChangeOnlyWhenTheyDiffer)
{
    Sectioned s;
    s.entries = {entry("ann", 0)};
    s.rows.refilter();
    ModelMirror view(s.rows);
    QSignalSpy inserted(&s.rows, &QAbstractItemModel::rowsInserted);
    s.entries.insert(s.entries.end(), {entry("abe", 0), entry("ari", 0), entry("bob", 1)});
    s.rows.follow({{Kind::inserted, 1, 3}});
    ASSERT_EQ(inserted.count(), 2) << "the run of the first group at once, then the second";
    // Before the page the rows are Top 0, First 1, ann 2, End 3. So abe and ari go in as rows 3 to
    // 4 in one signal, and bob follows in a second.
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 4);

    view.redrawn.clear();
    // The same tail again must not cause a redraw.
    s.rows.setTail({{.kind = WorkToolRow::Kind::note, .title = QStringLiteral("End")}});
    EXPECT_TRUE(view.redrawn.empty());
    // The tail may also grow: a paging row is put in before the note.
    s.rows.setTail({{.kind = WorkToolRow::Kind::paging, .title = QStringLiteral("More")},
                    {.kind = WorkToolRow::Kind::note, .title = QStringLiteral("End")}});
    EXPECT_EQ(view.rows.back(), QStringLiteral("End"));
    EXPECT_EQ(view.rows[view.rows.size() - 2], QStringLiteral("More"));
    EXPECT_EQ(view.read(), view.rows);
}

} // namespace
} // namespace tessary::test
