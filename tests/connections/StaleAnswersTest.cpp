/*
 * Checks that an answer arriving too late changes nothing in the store's connection statuses, its
 * custom servers or a provider's page, and that a page's failure stays visible until a later read
 * answers. One fake plays all three clients of the store and parks reads as held requests, to be
 * answered in whatever order a test needs. Each case tells the shared harness how to start a read,
 * switch account, start a newer read, close, release the first answer and say what shows. Request
 * 0 is the read started first and request 1 the one begun after it, an order the stale-answer
 * cases rely on.
 */
#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/net/AssistantNumberClient.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/HeldAnswerCases.h"
#include "tests/support/ReadRules.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessary::test {
namespace {
// Its own names: the files of this folder are compiled together.
namespace connectionsStale {

// The connections' statuses, the custom servers and the number, every read held.
class FakeConnections : public FakeConnectionStatusClient, public CustomMCPClient, public AssistantNumberClient {
public:
    // Held in the order the calls came, so a request's index tells which read it belongs to.
    std::vector<HeldRequest<NativeConnectionSummary, QString>> summaries;
    std::vector<HeldRequest<CustomMCPConnections, QString>> lists;
    // With this set, custom servers are answered at once and not held.
    std::optional<CustomMCPConnections> listAnswer = CustomMCPConnections{true, {}};

    QCoro::Task<NativeConnectionSummary> summary(QString token) override { return hold(summaries, std::move(token)); }

    QCoro::Task<CustomMCPConnections> list(QString token) override
    {
        if (listAnswer)
            co_return *listAnswer;
        co_return co_await hold(lists, std::move(token));
    }
    QCoro::Task<CustomMCPConnection> create(QString, QString, QString) override
    {
        // With no co_await or co_return in its body this is a plain function, so the exception
        // leaves at the call itself and not through the returned task. The other unscripted
        // methods here behave the same.
        throw std::logic_error("not scripted");
    }
    QCoro::Task<QUrl> authorize(QUuid, QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<CustomMCPConnection> saveCredential(QUuid, QString, QString, QString) override
    {
        throw std::logic_error("not scripted");
    }
    QCoro::Task<CustomMCPConnection> remove(QUuid, QString) override { throw std::logic_error("not scripted"); }

    QCoro::Task<AssistantNumber> assistantNumber(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<> enableNumber(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<> disableNumber(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<> releaseNumber(QString, QString) override { throw std::logic_error("not scripted"); }
};

ServiceConnection googleConnection(const QString& mark)
{
    ServiceConnection c = ServiceConnection::withStatus(QStringLiteral("connected"));
    c.email = mark + QStringLiteral("@example.com");
    return c;
}

NativeConnectionSummary summary(const QString& mark)
{
    NativeConnectionSummary s;
    s.google = googleConnection(mark);
    return s;
}

// The account's one connection store, its answers held by the fake.
struct Store : HeldAnswerCase {
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    FakeConnections client;
    // One fake fills all three client roles. The store is declared after the client and the
    // settings it refers to, so it is built after them and destroyed before them.
    NativeConnectionStore store{client, client, client, defaults};
    std::optional<QString> session = QStringLiteral("tok");
    // Handed only to the first read of a case. Newer reads are started without it, so closing
    // cancels the old read alone.
    CancellationToken cancel;
    // Keeps the started tasks for the life of the case. Being the last member here, it is
    // destroyed before the store and the client.
    std::vector<QCoro::Task<>> running;

    // Gives an empty string both when there is no Google connection and when the connection has no
    // address.
    QString google() const
    {
        const auto connection = store.summary(QStringLiteral("google"));
        return connection ? connection->email.value_or(QString()) : QString();
    }
};

struct Summary : Store {
    void start() override { running.push_back(store.refresh(session, std::nullopt, cancel)); }
    // The app refreshes the store for the account signed in now.
    void switchAccount() override
    {
        session = QStringLiteral("other");
        running.push_back(store.refresh(session));
        // The first request is still held, so this refresh's request is number 1. at() throws if
        // the refresh asked for nothing, which stops the case from passing by accident.
        client.summaries.at(1).answer(summary(QStringLiteral("other")));
    }
    void startNewer() override
    {
        running.push_back(store.refresh(session));
        client.summaries.at(1).answer(summary(heldMark(true)));
    }
    void close() override { cancel.cancel(); }
    // Answers the oldest request, with the mark for the old answer, whatever newer request has
    // been answered meanwhile.
    void release(bool fail) override { answerOrFail(client.summaries.at(0), fail, summary(heldMark(false))); }
    QString shown() const override
    {
        // A failure adds its own word, so a late error that slips through changes the text just as
        // a late success would.
        return google() + (store.failed().empty() ? QString() : QStringLiteral(" failed"));
    }
};

CustomMCPConnections servers(const QString& mark)
{
    CustomMCPConnection c;
    c.id = QUuid::createUuid();
    c.name = mark;
    c.url = QStringLiteral("https://mcp.example/") + mark;
    c.status = QStringLiteral("connected");
    return CustomMCPConnections{true, {c}};
}

struct CustomServers : Store {
    // Clears the ready answer before any read starts, so list calls are held like the statuses.
    CustomServers() { client.listAnswer.reset(); }
    NativeCustomMCPStore& custom() { return store.customMCP(); }

    void start() override { running.push_back(custom().refresh(session, cancel)); }
    void switchAccount() override
    {
        session = QStringLiteral("other");
        running.push_back(custom().refresh(session));
        client.lists.at(1).answer(servers(QStringLiteral("other")));
    }
    void startNewer() override
    {
        running.push_back(custom().refresh(session));
        client.lists.at(1).answer(servers(heldMark(true)));
    }
    void close() override { cancel.cancel(); }
    void release(bool fail) override { answerOrFail(client.lists.at(0), fail, servers(heldMark(false))); }
    QString shown() const override
    {
        QStringList out;
        for (const auto& c : store.customMCP().connections())
            out << c.name;
        // Names and error text form one string, so a stale list and a stale error are both caught
        // by one comparison.
        return out.join(u' ') + store.customMCP().error().value_or(QString());
    }
};

ConnectionService googleService()
{
    for (const ConnectionService& s : ConnectionService::all())
        if (s.provider == u"google")
            return s;
    // Without the service there is nothing for the page cases to load, so they end here and not on
    // an empty service.
    throw std::logic_error("no Google service");
}

// A provider's page reads its connection again when it shows.
struct ConnectionPage : Store {
    // The page asks for the session through a callback, so it sees a switched account without
    // being rebuilt. The base holds the store and is complete before this member is built.
    ConnectionDetailStore page{googleService(), {&store, [this] { return session; }, [] { return true; }}, false};

    void start() override { running.push_back(page.loadConnection(cancel)); }
    // Only the token changes and no second read starts, unlike in the two cases above, so the held
    // answer is still the only one asked for.
    void switchAccount() override { session = QStringLiteral("other"); }
    void startNewer() override
    {
        running.push_back(page.loadConnection());
        client.checks.at(1).answer(googleConnection(heldMark(true)));
    }
    void close() override { cancel.cancel(); }
    void release(bool fail) override { answerOrFail(client.checks.at(0), fail, googleConnection(heldMark(false))); }
    // The page's connection is read back from the store, while the error is the page's own.
    QString shown() const override { return google() + page.error().value_or(QString()); }
};

TEST(ConnectionStaleAnswers, NothingOfAStaleAnswerShowsAndTheNewerStateStays)
{
    expectStaleAnswersDropped({
        {"connection statuses", makeHeldAnswerCase<Summary>},
        {"custom servers", makeHeldAnswerCase<CustomServers>},
        {"a provider's page", makeHeldAnswerCase<ConnectionPage>},
    });
}

// A provider's page for the rules every store read keeps: a failed load stays shown while the next
// one runs, and only an answer of its own takes it away.
struct ConnectionPageRead : ReadRuleCase {
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    FakeConnections client;
    NativeConnectionStore store{client, client, client, defaults};
    std::optional<QString> session = QStringLiteral("tok");
    ConnectionDetailStore page{googleService(), {&store, [this] { return session; }, [] { return true; }}, false};

    void signOut() override { session.reset(); }
    void start() override { page.loadConnection(); }
    int held() const override { return heldCount(client.checks); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.checks, index, fail, googleConnection(QStringLiteral("read")));
    }
    // Worked out from what there is to show: with a connection or an error at hand the page does
    // not count as loading, even while another read runs.
    bool loading() const override { return !store.summary(QStringLiteral("google")) && !page.error(); }
    bool failureShown() const override { return page.error().has_value(); }
    QString content() const override
    {
        const auto connection = store.summary(QStringLiteral("google"));
        return connection ? connection->email.value_or(QString()) : QString();
    }
};

TEST(ConnectionReadRules, AProvidersPageKeepsItsFailureShownUntilItsRefreshAnswers)
{
    expectErrorRule({{readRow<ConnectionPageRead>("a provider's page"), ErrorThroughRefresh::keptUntilItAnswers}});
}

} // namespace connectionsStale
} // namespace
} // namespace tessary::test
