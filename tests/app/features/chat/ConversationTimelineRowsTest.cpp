/*
 * Checks how the timeline model turns a store's messages, calls, browsers and downloads into rows,
 * and how it keeps those rows current. A test fills the fake store, builds the model on it, edits
 * the store's list and then announces the edit. emitChanged names only a field, so the model has
 * to compare its own copy with the list, while emitRows names the rows and is taken at its word.
 * The edit must come before the announcement, because the model reads the list when told. Signal
 * spies and row revisions then show which rows would be drawn again.
 */
#include <QTimeZone>
#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "TessaryCore/conversation/store/ConversationMessageList.h"
#include "tests/support/FakeConversationScreenStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tessary;
using namespace tessary::test;

using Kind = ConversationTimelineRows::Kind;
using Field = ConversationStore::Field;

namespace {

// The text is built from the id, so messages with different ids differ in content as well, and a
// row showing the wrong one can be told apart.
ConversationMessage message(const QString& id, std::optional<QString> createdAt = std::nullopt)
{
    ConversationMessage m;
    m.id = id;
    m.role = QStringLiteral("assistant");
    m.createdAt = std::move(createdAt);
    m.content.push_back({QStringLiteral("output_text"), QStringLiteral("text of ") + id});
    m.revision = ConversationRevision::next(); // as a store's messages have
    return m;
}

// Without a message to follow, a call gets a row of its own above the messages. With one, it is
// listed inside that message's row.
ConversationVoiceTranscript call(const QString& id, std::optional<QString> after)
{
    ConversationVoiceTranscript c;
    c.id = id;
    c.afterMessageID = std::move(after);
    c.transcript.push_back({QStringLiteral("user"), QStringLiteral("hello")});
    return c;
}

TEST(ConversationTimelineRows, RowsComeInTheTimelinesOrder)
{
    FakeConversationScreenStore store;
    store.moreBefore = true;
    ConversationFile download;
    download.filename = QStringLiteral("old.pdf");
    download.url = QStringLiteral("https://x/old.pdf");
    store.downloads = {download};
    store.messageList = {message(QStringLiteral("m1")), message(QStringLiteral("m2"))};
    // The order below decides where each browser goes: b0 stands before the first message and gets
    // its own row, b1 follows m1 and joins its row, and b9 is missing from the order and gets no
    // place.
    store.browserList = {{QStringLiteral("b0"), QStringLiteral("t0"), QStringLiteral("br"), QStringLiteral("open")},
                         {QStringLiteral("b1"), QStringLiteral("t1"), QStringLiteral("br"), QStringLiteral("open")},
                         {QStringLiteral("b9"), QStringLiteral("t9"), QStringLiteral("br"), QStringLiteral("open")}};
    store.order = {QStringLiteral("b0"), QStringLiteral("m1"), QStringLiteral("b1"), QStringLiteral("m2")};
    store.calls = {call(QStringLiteral("c0"), std::nullopt), call(QStringLiteral("c1"), QStringLiteral("m1"))};
    store.typing = true;
    ConversationTimelineRows model(store);

    // Row by row: 0 is the load control, 1 old.pdf, 2 b0, 3 c0, 4 m1, 5 m2 and 6 the working row.
    // The row numbers used below come from this list.
    const std::vector<Kind> kinds{Kind::loadControl, Kind::earlierDownload, Kind::browser, Kind::call,
                                  Kind::message,     Kind::message,         Kind::working};
    ASSERT_EQ(model.rowCount(), int(kinds.size()));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.kind(row), kinds[size_t(row)]) << row;
    EXPECT_EQ(model.firstMessageRow(), 4);
    const auto first = model.row(4);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0]->id, QStringLiteral("c1"));
    ASSERT_EQ(first.browsers.size(), 1u) << "calls first, then browsers; b9 is not in the order";
    EXPECT_EQ(first.browsers[0]->id, QStringLiteral("b1"));
    EXPECT_EQ(model.row(2).browser->id, QStringLiteral("b0"));
    EXPECT_EQ(model.row(3).call->id, QStringLiteral("c0"));
}

TEST(ConversationTimelineRows, DayHeadersWhereTheDayChangesOrTheTimeIsUnknown)
{
    FakeConversationScreenStore store;
    store.messageList = {message(QStringLiteral("a"), QStringLiteral("2026-03-01T10:00:00Z")),
                         message(QStringLiteral("b"), QStringLiteral("2026-03-02T10:00:00Z")),
                         message(QStringLiteral("c"), QStringLiteral("2026-03-02T11:00:00.500Z")),
                         message(QStringLiteral("d"), QStringLiteral("not a date")),
                         message(QStringLiteral("e"), QStringLiteral("2026-03-02T12:00:00Z"))};
    ConversationTimelineRows model(store);
    // A fixed time in UTC, like the messages' own stamps, so "Today" and "Yesterday" don't depend
    // on when the test runs.
    const QDateTime now(QDate(2026, 3, 2), QTime(18, 0), QTimeZone::utc());
    EXPECT_EQ(model.dayHeader(0, now), QStringLiteral("Yesterday"));
    EXPECT_EQ(model.dayHeader(1, now), QStringLiteral("Today"));
    // Message c falls on the same day as b just before it, so the header above b covers both.
    EXPECT_FALSE(model.dayHeader(2, now));
    EXPECT_FALSE(model.dayHeader(3, now)) << "no time, no header";
    // Only the message directly before counts. Message e shares its day with b and c, but d stands
    // between them without a time, so the header is shown again.
    EXPECT_EQ(model.dayHeader(4, now), QStringLiteral("Today")) << "its predecessor has no time";
}

TEST(ConversationTimelineRows, AStreamedDeltaChangesOneRowAndADraftKeepsItsRow)
{
    FakeConversationScreenStore store;
    ConversationMessage draft = message(QStringLiteral("local"));
    draft.role = QStringLiteral("user");
    // The client turn is what ties the draft to its confirmed copy. The id changes below, and by
    // id alone the row would look removed and another inserted.
    draft.clientTurnID = QUuid::createUuid();
    draft.delivery = ConversationDeliveryState::sending;
    store.messageList = {message(QStringLiteral("m1")), draft};
    ConversationTimelineRows model(store);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The backend's copy of the draft: another id, the same client turn.
    const quint64 before = model.revision(1);
    store.edit(1, [](ConversationMessage& confirmed) {
        confirmed.id = QStringLiteral("msg_9");
        confirmed.delivery = ConversationDeliveryState::canonical;
    });
    store.emitChanged(Field::messages);
    // No row may come, go or be reset: a view would lose the draft's place and layout, while a
    // plain change keeps them.
    EXPECT_EQ(inserted.count() + removed.count() + reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    // The row stays where it is but gets a new revision, since what it shows has changed.
    EXPECT_NE(model.revision(1), before);

    // A reply streams in: one row appended, then that row changes.
    changed.clear();
    store.messageList.push_back(message(QStringLiteral("r")));
    store.emitChanged(Field::messages);
    EXPECT_EQ(inserted.count(), 1);
    const quint64 others = model.revision(0);
    store.edit(2, [](ConversationMessage& m) { m.content[0].text += QStringLiteral(" more"); });
    // Cleared again so that a change signal sent along with the append is not counted as part of
    // the delta.
    changed.clear();
    store.emitChanged(Field::messages);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    // The first two arguments of dataChanged are the top left and bottom right index. Both being
    // row 2 means the signal covers that row alone.
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.revision(0), others);

    // The same change announced by row.
    changed.clear();
    store.edit(2, [](ConversationMessage& m) { m.content[0].text += QStringLiteral(" again"); });
    // Handed straight to the model this time: a kind, the first row and a count, so one changed
    // row starting at 2.
    model.apply({{RowChange::Kind::changed, 2, 1}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
}

TEST(ConversationTimelineRows, RowsTheStoreNamesAreTakenWithoutComparingTheList)
{
    FakeConversationScreenStore store;
    store.messageList = {message(QStringLiteral("m1")), message(QStringLiteral("m2"))};
    ConversationTimelineRows model(store);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    store.messageList.push_back(message(QStringLiteral("r")));
    store.emitRows({{RowChange::Kind::inserted, 2, 1}});
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so index 1 is the first new row.
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(model.rowCount(), 3);

    // Two rows differ but the store names one: the model believes the store, so a delta costs the
    // same however long the conversation is.
    changed.clear();
    const quint64 first = model.revision(0);
    // This edit is left out of the announcement on purpose. Had the model compared the list, row 0
    // would have been reported too and its revision would have moved.
    store.edit(0, [](ConversationMessage& m) { m.content[0].text += QStringLiteral(" edited"); });
    store.edit(2, [](ConversationMessage& m) { m.content[0].text += QStringLiteral(" more"); });
    store.emitRows({{RowChange::Kind::changed, 2, 1}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.revision(0), first);

    // Its copy kept in step with what was named, an edit nobody names is still found by itself.
    changed.clear();
    store.edit(2, [](ConversationMessage& m) { m.content[0].text += QStringLiteral(" again"); });
    store.emitChanged(Field::messages);
    // Row 0 still differs from the model's copy because its edit was never taken over, and row 2
    // was edited once more just now. If the model had quietly copied the whole list earlier, only
    // row 2 would be found.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0) << "the unnamed edit of the first row";
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 2);
}

// A store that names no rows: whatever edit of its list changed a message, the row showing it is
// drawn again (a row that keeps its revision shows the message it showed), and a row the edit
// left alone keeps its layout.
TEST(ConversationTimelineRows, EveryEditOfTheStoresListRedrawsItsRowsWhenNoneAreNamed)
{
    // Works on a copy and changes only the text. The copy keeps its id and its revision number, so
    // the test does not mark the message as changed by itself.
    const auto edited = [](ConversationMessage m) {
        m.content[0].text += QStringLiteral(" edited");
        return m;
    };
    ConversationMessageList list;
    list.replaceFrom(0, {message(QStringLiteral("a")), message(QStringLiteral("b")), message(QStringLiteral("c"))});
    FakeConversationScreenStore store;
    store.messageList = list.items();
    ConversationTimelineRows model(store);
    // Kept across all cases, so a revision stays bound to the first message seen with it, even
    // after its row has moved or gone.
    std::map<quint64, ConversationMessage> shown; // a row's revision -> the message it showed then
    const auto expectCurrent = [&](const char* what) {
        // The store has nothing but messages here, so a row number is also an index into the list.
        // A failed assertion leaves only this lambda, and the test goes on.
        ASSERT_EQ(model.rowCount(), int(list.size())) << what;
        for (int row = 0; row < model.rowCount(); ++row) {
            // A revision not seen before is recorded with its message and passes. One seen before
            // must still belong to an equal message: if b were edited and its row kept the old
            // revision, the map would return the unedited b and the row would be reported as
            // stale.
            const auto [at, added] = shown.try_emplace(model.revision(row), list.at(row));
            EXPECT_TRUE(added || at->second == list.at(row)) << what << ": row " << row << " is stale";
        }
    };
    // Records the starting rows before any edit. Without this, a row left stale by the first case
    // would be taken as new and pass.
    expectCurrent("shown");

    ConversationMessage draft = message(QStringLiteral("local"));
    draft.role = QStringLiteral("user");
    draft.clientTurnID = QUuid::createUuid();
    struct Case {
        const char* what;
        std::function<void()> edit;
        int untouched; // a row that keeps its revision; -1 for none
    };
    // The cases build on each other and must run in this order. The list grows from a, b, c to
    // five rows with the draft at index 4, and to six with the prepended one. Cutting from 4
    // leaves 0, a, b, c, the next case leaves 0, y, a, and the last leaves z, a.
    const std::vector<Case> cases{
        {"appended", [&] { list.append(message(QStringLiteral("d"))); }, 0},
        {"replaced", [&] { list.replace(1, edited(list.at(1))); }, 3},
        {"a draft appended", [&] { list.append(draft); }, 0},
        {"the draft confirmed under the backend's id",
         [&] {
             ConversationMessage confirmed = list.at(4);
             confirmed.id = QStringLiteral("msg_9");
             list.replace(4, confirmed);
         },
         0},
        {"prepended", [&] { list.prepend({message(QStringLiteral("0"))}); }, -1},
        {"the same rows from a start",
         [&] {
             list.replaceFrom(2, {edited(list.at(2)), list.at(3), list.at(4), list.at(5)});
         },
         0},
        {"rows from a start removed", [&] { list.replaceFrom(4, {}); }, 0},
        {"rows from a start replaced",
         [&] {
             list.replaceFrom(1, {message(QStringLiteral("y")), list.at(1)});
         },
         -1},
        {"everything replaced",
         [&] {
             list.replaceFrom(0, {message(QStringLiteral("z")), list.at(2)});
         },
         -1},
    };
    for (const Case& c : cases) {
        // Read before the edit, as there is no way to ask for it later. The 0 is only a filler for
        // cases that name no row, and it is never compared.
        const quint64 untouched = c.untouched >= 0 ? model.revision(c.untouched) : 0;
        c.edit();
        // The store holds a copy of the list, so it has to be refreshed after each edit and before
        // the announcement.
        store.messageList = list.items();
        store.emitChanged(Field::messages);
        expectCurrent(c.what);
        if (c.untouched >= 0) {
            EXPECT_EQ(model.revision(c.untouched), untouched) << c.what;
        }
    }
}

TEST(ConversationTimelineRows, TheWorkingRowAndTheHeadFollowTheStore)
{
    FakeConversationScreenStore store;
    store.messageList = {message(QStringLiteral("m1"))};
    ConversationTimelineRows model(store);
    EXPECT_EQ(model.rowCount(), 1);
    store.typing = true;
    store.emitChanged(Field::waitingForReply);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.kind(1), Kind::working);
    store.moreBefore = true;
    store.emitChanged(Field::hasMoreBefore);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.kind(0), Kind::loadControl);
    // The load control goes in at the top and pushes the message from row 0 to row 1, so row
    // numbers don't last across a change at the head.
    EXPECT_EQ(model.kind(1), Kind::message);
    store.typing = false;
    store.emitChanged(Field::waitingForReply);
    // The working row has gone, which leaves the load control and the message.
    EXPECT_EQ(model.rowCount(), 2);

    ConversationBrowser browser{QStringLiteral("b1"), QStringLiteral("t1"), QStringLiteral("br"),
                                QStringLiteral("open")};
    EXPECT_FALSE(model.browserFinished(browser));
    // The answer follows the browser's turn, t1, and not its own id. The store's browser list is
    // never filled, so the browser needn't be in it.
    store.finishedTurns.insert(QStringLiteral("t1"));
    EXPECT_TRUE(model.browserFinished(browser));
}

} // namespace

TEST(ConversationTimelineRows, ARowInsertedBeforeAnotherRefreshesItsDayHeader)
{
    FakeConversationScreenStore store;
    store.messageList = {message(QStringLiteral("a"), QStringLiteral("2026-03-01T10:00:00Z")),
                         message(QStringLiteral("c"), QStringLiteral("2026-03-02T10:00:00Z"))};
    ConversationTimelineRows model(store);
    const QDateTime now(QDate(2026, 3, 2), QTime(18, 0), QTimeZone::utc());
    // Message c has a header at first because a, just before it, is from the day before.
    ASSERT_EQ(model.dayHeader(1, now), QStringLiteral("Today"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Inserted between them on the later day: the row after it loses its header.
    store.messageList.insert(store.messageList.begin() + 1,
                             message(QStringLiteral("b"), QStringLiteral("2026-03-02T09:00:00Z")));
    // The list has changed but the model has not been told, so its row 1 is still c. After the
    // announcement c is row 2, which is why the last check compares row 2 with this value.
    const quint64 before = model.revision(1);
    store.emitRows({{RowChange::Kind::inserted, 1, 1}});
    EXPECT_FALSE(model.dayHeader(2, now));
    // The new row is announced as an insertion, so the single change signal is the one for c. Its
    // message is the same as before, but its header depends on the row above, so it needs a new
    // revision to be drawn without one.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_NE(model.revision(2), before) << "the row after the new one is drawn again";
}
