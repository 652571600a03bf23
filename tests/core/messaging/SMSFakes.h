/*
 * Plays the three network clients of the SMS features in memory. A test fills the answer queues,
 * and a request is recorded, takes its answer, waits at the gate if `hold` is set, and then
 * returns or throws a 500 error. Because the answer is taken before the wait, held requests get
 * their answers in the order they were made, whatever happens to the queues meanwhile. The free
 * functions build records with fixed values, and `smsSettle()` runs the event loop so that the
 * stores under test can react.
 */
#pragma once

#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/AssistantNumberClient.h"
#include "TessaryCore/net/ContactIdentityClient.h"
#include "TessaryCore/net/SMSClient.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QObject>

#include <deque>
#include <optional>
#include <vector>

namespace tessary::test {

// Requests that wait: a held call resumes when `open()` is called, every held call at once.
class SMSGate : public QObject {
    Q_OBJECT
public:
    int waiting = 0;
    QCoro::Task<> pass(bool hold)
    {
        // A call that isn't held goes straight through and never counts as waiting.
        if (!hold)
            co_return;
        ++waiting;
        // Waits for the signal, which is why the gate is a `QObject`. An `open()` with nobody
        // waiting is not remembered: a call held afterwards waits for the next one.
        co_await qCoro(this, &SMSGate::opened);
        --waiting;
    }
    void open() { emit opened(); }
signals:
    void opened();
};

// Answers in order; an absent answer is a failure (500). Every request is recorded.
class FakeSMS : public SMSClient, public AssistantNumberClient, public ContactIdentityClient {
public:
    struct Call {
        QString what; // "threads", "messages", "read", "number", "enable", "disable", "release", "identities"
        QString text; // the query, the peer or the number
        std::optional<QString> cursor;
    };

    // An empty queue and a queued `nullopt` both make the request fail, so a failure can be placed
    // between two good answers.
    std::deque<std::optional<NativeSMSThreadPage>> threadPages;
    std::deque<std::optional<NativeSMSMessagePage>> messagePages;
    std::deque<bool> reads;
    std::deque<std::optional<AssistantNumber>> numbers;
    // Here an empty queue means success, as it does for `reads`; only a queued false throws. Tests
    // that don't care about the change itself can leave it empty.
    std::deque<bool> changes;
    // Not a queue: the same list answers each lookup, whatever was asked.
    std::vector<NativeContactIdentityResult> found;
    std::vector<Call> calls;
    // Read when a request reaches the gate. Clearing it later does not free requests that already
    // wait.
    bool hold = false;
    SMSGate gate;

    int count(const QString& what) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.what == what;
        return n;
    }

    // The latest request of a kind.
    const Call& last(const QString& what) const
    {
        // The reference points into `calls`, so the next recorded request may invalidate it.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what)
                return *it;
        // With no match the caller gets an empty record that lives as long as the program, so the
        // reference stays valid.
        static const Call none;
        return none;
    }

    // Parameters come by value because the coroutine may pause at the gate, after the caller's own
    // variables are gone.
    QCoro::Task<NativeSMSThreadPage> smsThreads(QString query, std::optional<QString> cursor, QString) override
    {
        calls.push_back({QStringLiteral("threads"), query, cursor});
        auto answer = take(threadPages);
        co_await gate.pass(hold);
        // The outer optional is empty when the queue had nothing, the inner one when a failure was
        // queued.
        if (!answer || !*answer)
            throw APIError::httpError(500, QStringLiteral("down"));
        co_return NativeSMSThreadPage(**answer);
    }
    QCoro::Task<NativeSMSMessagePage> smsMessages(QString peer, std::optional<QString> cursor, QString) override
    {
        calls.push_back({QStringLiteral("messages"), peer, cursor});
        auto answer = take(messagePages);
        co_await gate.pass(hold);
        if (!answer || !*answer)
            throw APIError::httpError(500, QStringLiteral("down"));
        co_return NativeSMSMessagePage(**answer);
    }
    QCoro::Task<> markRead(QString peer, QString) override
    {
        calls.push_back({QStringLiteral("read"), peer, std::nullopt});
        auto ok = take(reads);
        co_await gate.pass(hold);
        if (ok && !*ok)
            throw APIError::httpError(500, QStringLiteral("down"));
    }
    QCoro::Task<AssistantNumber> assistantNumber(QString) override
    {
        calls.push_back({QStringLiteral("number"), QString(), std::nullopt});
        auto answer = take(numbers);
        co_await gate.pass(hold);
        if (!answer || !*answer)
            throw APIError::httpError(500, QStringLiteral("down"));
        co_return AssistantNumber(**answer);
    }
    QCoro::Task<> enableNumber(QString) override { return change(QStringLiteral("enable"), QString()); }
    QCoro::Task<> disableNumber(QString) override { return change(QStringLiteral("disable"), QString()); }
    // Records the number, which lets a test check that the raw form was sent; enabling and
    // disabling record an empty text.
    QCoro::Task<> releaseNumber(QString number, QString) override { return change(QStringLiteral("release"), number); }
    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString, CancellationToken) override
    {
        // Returns before anything is recorded, and has to, since `front()` below needs at least
        // one query.
        if (queries.empty())
            co_return std::vector<NativeContactIdentityResult>{};
        // Keeps the first query's value only, and the lookup skips the gate, so `hold` doesn't
        // delay it.
        calls.push_back({QStringLiteral("identities"), queries.front().value, std::nullopt});
        co_return found;
    }

private:
    template <typename T>
    static std::optional<T> take(std::deque<T>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        // Moved out before `pop_front()` destroys the element.
        T front = std::move(queue.front());
        queue.pop_front();
        return front;
    }
    QCoro::Task<> change(QString what, QString number)
    {
        calls.push_back({what, number, std::nullopt});
        auto ok = take(changes);
        co_await gate.pass(hold);
        if (ok && !*ok)
            throw APIError::httpError(500, QStringLiteral("down"));
    }
};

inline NativeSMSThread smsThread(const char* peer, bool unread = false)
{
    return NativeSMSThread{QString::fromLatin1(peer), QStringLiteral("2026-03-04T15:07:00Z"), QStringLiteral("inbound"),
                           QStringLiteral("hi"), unread};
}

inline NativeSMSThreadPage threadPage(std::vector<const char*> peers, std::optional<const char*> next)
{
    NativeSMSThreadPage page;
    for (const char* p : peers)
        page.threads.push_back(smsThread(p));
    // Without a next cursor the page keeps its default one.
    if (next)
        page.next_cursor = QString::fromLatin1(*next);
    return page;
}

inline AssistantSMSMessage smsMessage(const QString& id, const QString& body = QStringLiteral("hi"))
{
    return AssistantSMSMessage{
        id,    QStringLiteral("+14155550101"),        QStringLiteral("inbound"), body, {}, QStringLiteral("received"),
        false, QStringLiteral("2026-03-04T15:07:00Z")};
}

inline NativeSMSMessagePage messagePage(std::vector<const char*> ids, std::optional<const char*> next)
{
    NativeSMSMessagePage page;
    for (const char* id : ids)
        page.messages.push_back(smsMessage(QString::fromLatin1(id)));
    if (next)
        page.next_cursor = QString::fromLatin1(*next);
    return page;
}

// Lets queued work and resumed requests run.
inline void smsSettle()
{
    // A resumed coroutine may queue more work, so one round is not enough for a chain of steps.
    // Five rounds are a fixed limit, and no time passes on a manual clock.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace tessary::test
