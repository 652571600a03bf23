/*
 * Drives a ConversationStore against a scripted client and a manual clock, and supplies short
 * builders for the messages, pages and events a test feeds it. A test usually calls connect() to
 * bring the store to a loaded, connected state, then deliver() to send events down the newest
 * stream. It then checks the store itself, its private state through `access`, or the fields
 * listed in `notified`. Store coroutines advance while the Qt event loop is pumped, which settle()
 * does, so a check made straight after answering a call may still see the old state.
 */
#pragma once

#include "ScriptedConversationClient.h"

#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessary {

// Reads the store's private state for tests.
class ConversationStoreTestAccess {
public:
    // Keeps a reference, so the store must outlive this object. Getters that return references
    // show live state: copy the value first if a test compares before and after.
    explicit ConversationStoreTestAccess(ConversationStore& store) : s(store) { }
    ConversationStore& s;

    qint64 generation() const { return s.generation_; }
    qint64 streamGeneration() const { return s.streamGeneration_; }
    qint64 historyGeneration() const { return s.historyGeneration_; }
    qint64 historyRevision() const { return s.historyRevision_; }
    bool hasStreamTask() const { return bool(s.streamTask_); }
    bool connectionRequested() const { return s.connectionRequested_; }
    bool interrupted() const { return s.interrupted_; }
    bool loaded() const { return s.loaded_; }
    bool reading() const { return s.reading_; }
    const std::optional<QString>& token() const { return s.token_; }
    const std::optional<QString>& activityTurnID() const { return s.activityTurnID_; }
    const std::optional<ConversationStore::TurnResult>& turnResult() const { return s.turnResult_; }
    const QHash<QString, QString>& reconnectTerminals() const { return s.reconnectTerminals_; }
    const std::optional<QUuid>& pendingRequestInput() const { return s.pendingRequestInput_; }
    const std::optional<QUuid>& waitingForReply() const { return s.waitingForReply_; }
    const std::optional<QString>& environmentStatus() const { return s.environmentStatus_; }
    const std::optional<QString>& subscribedSessionID() const { return s.subscribedSessionID_; }
    const std::optional<QString>& oldestID() const { return s.oldestID_; }
    const std::optional<QString>& localNotice() const { return s.localNotice_; }
    const std::optional<QString>& loadedSessionID() const { return s.loadedSessionID_; }
    const QHash<QUuid, ConversationMessage>& drafts() const { return s.drafts_; }
    const QSet<QUuid>& confirmedDrafts() const { return s.confirmedDrafts_; }
    bool requestAccepted() const { return s.requestAccepted_; }
    bool backgroundStopPending() const { return s.backgroundStopPending_; }
    // Returned by value, unlike the optionals above, so an earlier result stays as it was when the
    // store moves on.
    std::optional<ConversationProgress> progress() const { return s.progress_; }
    // Writes the field directly and bypasses the store's own methods, so a test can set the flag
    // without opening or closing a stream.
    void setIsConnected(bool value) { s.isConnected_ = value; }
};

namespace test {

// Decodes a JSON literal (single quotes stand for double quotes) into a record.
template <typename T>
T decodeJson(QString text)
{
    text.replace(u'\'', u'"');
    return json::decode<T>(text.toUtf8());
}

inline ConversationEvent event(const QString& text)
{
    return decodeJson<ConversationEvent>(text);
}
inline ConversationMessage message(const QString& text)
{
    return decodeJson<ConversationMessage>(text);
}
inline ConversationPage page(const QString& text)
{
    return decodeJson<ConversationPage>(text);
}

// A message of the assistant or the user with one text part.
inline ConversationMessage textMessage(const QString& id, const QString& role, const QString& text,
                                       std::optional<QString> turnID = std::nullopt,
                                       std::optional<QString> status = QStringLiteral("completed"),
                                       std::optional<QString> phase = std::nullopt)
{
    ConversationMessage m;
    m.id = id;
    m.role = role;
    m.turnID = std::move(turnID);
    m.status = std::move(status);
    m.phase = std::move(phase);
    // The part is typed output_text for every role, so a user message built here differs from an
    // assistant one only in `role`.
    m.content = {ConversationContent{QStringLiteral("output_text"), text, std::nullopt}};
    return m;
}

inline ConversationMessage finalAnswer(const QString& id, const QString& turnID,
                                       const QString& text = QStringLiteral("Done"))
{
    return textMessage(id, QStringLiteral("assistant"), text, turnID, QStringLiteral("completed"),
                       QStringLiteral("final_answer"));
}

inline ConversationPage makePage(std::vector<ConversationMessage> newestFirst,
                                 std::optional<QString> sessionID = QStringLiteral("s1"),
                                 std::optional<QString> status = QStringLiteral("idle"))
{
    ConversationPage p;
    p.data = std::move(newestFirst);
    // Without a session id the page carries no session at all, and `status` is dropped with it.
    if (sessionID)
        p.session = ConversationSession{*sessionID, std::move(status)};
    return p;
}

inline ConversationEvent typed(const QString& type)
{
    ConversationEvent e;
    e.type = type;
    return e;
}

// The type can be changed to wrap the same message in another kind of event.
inline ConversationEvent messageEvent(const ConversationMessage& m, const QString& type = QStringLiteral("message"))
{
    ConversationEvent e = typed(type);
    e.message = m;
    return e;
}

inline ConversationEvent sessionEvent(const QString& id, std::optional<QString> status)
{
    ConversationEvent e = typed(QStringLiteral("session"));
    e.session = ConversationSession{id, std::move(status)};
    return e;
}

inline ConversationEvent turnEvent(const QString& type, const QString& turnID)
{
    ConversationEvent e = typed(type);
    e.turnID = turnID;
    return e;
}

// Holds the result of a store operation started now and finished later.
template <typename T>
struct Started {
    // Shared with the coroutine that fills it, so the slot stays valid even if the test drops its
    // Started before the operation ends.
    std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
    bool done() const { return result->has_value(); }
    // Dereferences without a check, so call it only once done() is true. An operation that throws
    // never fills the slot, and done() then stays false.
    T value() const { return **result; }
};

template <typename T>
Started<T> startTask(QCoro::Task<T>&& task)
{
    Started<T> started;
    // The task and the slot are parameters, not captures: parameters are moved into the coroutine
    // frame, while captures would die with the lambda at the end of this statement. The returned
    // task is dropped on purpose, as a QCoro coroutine runs on without it.
    [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        *out = co_await std::move(task);
    }(std::move(task), started.result);
    return started;
}

// Operations without a value need their own overload, since there is no optional of void; `true`
// in the slot just means finished.
inline Started<bool> startTask(QCoro::Task<>&& task)
{
    Started<bool> started;
    [](QCoro::Task<> task, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        co_await std::move(task);
        *out = true;
    }(std::move(task), started.result);
    return started;
}

class ConversationStoreTest : public ::testing::Test {
protected:
    ConversationStoreTest()
        : client(std::make_shared<ScriptedConversationClient>()), store(
                                                                      client, [](const QString&) {}, clock),
          access(store)
    {
        // Records each signal in order, repeats included, so tests can check both how often and in
        // what sequence fields were reported.
        QObject::connect(&store, &ConversationStore::changed,
                         [this](ConversationStore::Field field) { notified.push_back(field); });
    }

    // Lets queued work run until `done` holds (or nothing more can happen).
    bool settle(const std::function<bool()>& done = [] { return false; })
    {
        // The condition is tested before each round, so one that already holds processes no
        // events. The default condition never holds and therefore runs all 200 rounds.
        for (int i = 0; i < 200; ++i) {
            if (done())
                return true;
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        // Catches a condition that became true in the last round.
        return done();
    }

    // Counts everything recorded since the fixture was built, including what connect() caused,
    // unless the test clears `notified` in between.
    int notifications(ConversationStore::Field field) const
    {
        return static_cast<int>(std::count(notified.begin(), notified.end(), field));
    }

    // An index with no stream yet makes `at` throw, whereas lastStream() and lastPage() use `back`
    // and need at least one entry.
    ScriptedStream& stream(std::size_t index) { return *client->streams.at(index).stream; }
    ScriptedStream& lastStream() { return *client->streams.back().stream; }

    auto lastPage() { return client->pages.back(); }

    // start → session lookup → snapshot → stream; "ready" → first page, applied.
    void connect(ConversationPage first = makePage({}), const QString& token = QStringLiteral("tok"))
    {
        // The result is ignored because start() depends on answers given further down. A failed
        // ASSERT in this helper leaves only the helper, and the calling test goes on.
        startTask(store.start(token));
        ASSERT_TRUE(settle([&] { return !client->sessions.empty(); }));
        // The lookup answers with the id of the page's session, or s1 if the page has none, so
        // both name the same session. Snapshot calls are not answered here and stay open for the
        // test.
        client->sessions.back()->resolve(
            ConversationSession{first.session ? first.session->id : QStringLiteral("s1"), {}});
        ASSERT_TRUE(settle([&] { return !client->streams.empty(); }));
        // Counted before `ready` is pushed, so an earlier page call is not mistaken for the one it
        // triggers: with two calls on record, the wait is for a third.
        const auto pagesBefore = client->pages.size();
        lastStream().push(typed(QStringLiteral("ready")));
        ASSERT_TRUE(settle([&] { return client->pages.size() > pagesBefore; }));
        lastPage()->resolve(std::move(first));
        // Waits until the page has been applied as well as answered, so tests start from a store
        // that is not in the middle of a read.
        ASSERT_TRUE(settle([&] { return access.loaded() && !access.reading(); }));
        ASSERT_TRUE(store.isConnected());
    }

    // Delivers one event on the open stream and lets the store apply it.
    void deliver(ConversationEvent e)
    {
        // Settles without a condition, so the full run of rounds passes. That also lets a test
        // check that an event changed nothing.
        lastStream().push(std::move(e));
        settle();
    }

    // Members are built in this order: the store takes the clock and the client, and `access`
    // refers to the store, so the order must stay.
    ManualClock clock;
    std::shared_ptr<ScriptedConversationClient> client;
    ConversationStore store;
    ConversationStoreTestAccess access;
    std::vector<ConversationStore::Field> notified;
};

} // namespace test
} // namespace tessary
