/*
 * Adapts four messaging stores to the read-rule tables, each running against one scripted client
 * whose reads stay open until the case answers them. A case struct maps its store onto the
 * ReadRuleCase hooks: start() asks for a read, held() counts the open requests, answer() ends one
 * with a value or a failure, and loading(), failureShown() and content() report what the store
 * then shows. MessagingSession holds the client, clock and session token the cases have in common,
 * and stores take the token through a callback, so signOut() changes what they find at their next
 * look. The functions at the end pass each struct to readRow with its label.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "TessaryCore/messaging/PhoneSettingsStore.h"
#include "TessaryCore/messaging/SmsInboxStore.h"
#include "TessaryCore/messaging/SmsThreadStore.h"
#include "TessaryCore/net/AssistantNumberClient.h"
#include "TessaryCore/net/ContactIdentityClient.h"
#include "TessaryCore/net/SMSClient.h"
#include "tests/core/reads/ReadRuleRows.h"
#include "tests/support/HeldRequest.h"

#include <QStringList>

namespace tessary::test {
namespace messagingReads {

// Every request held until the case answers it; a change and a name look-up answer at once.
class HeldSMS : public SMSClient, public AssistantNumberClient, public ContactIdentityClient {
public:
    // In these lists the first template argument is the type of the answer and the rest are the
    // call's arguments, in the order hold() receives them.
    std::vector<HeldRequest<NativeSMSThreadPage, QString, std::optional<QString>, QString>> threads;
    std::vector<HeldRequest<NativeSMSMessagePage, QString, std::optional<QString>, QString>> messages;
    std::vector<HeldRequest<AssistantNumber, QString>> numbers;

    QCoro::Task<NativeSMSThreadPage> smsThreads(QString query, std::optional<QString> cursor, QString token) override
    {
        return hold(threads, std::move(query), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeSMSMessagePage> smsMessages(QString peer, std::optional<QString> cursor, QString token) override
    {
        return hold(messages, std::move(peer), std::move(cursor), std::move(token));
    }
    // Completes without joining a held list, so it never adds to what held() counts.
    QCoro::Task<> markRead(QString, QString) override { co_return; }
    QCoro::Task<AssistantNumber> assistantNumber(QString token) override { return hold(numbers, std::move(token)); }
    QCoro::Task<> enableNumber(QString) override { co_return; }
    QCoro::Task<> disableNumber(QString) override { co_return; }
    QCoro::Task<> releaseNumber(QString, QString) override { co_return; }
    QCoro::Task<std::vector<NativeContactIdentityResult>> contactIdentities(std::vector<NativeContactIdentityQuery>,
                                                                            QString, CancellationToken) override
    {
        co_return std::vector<NativeContactIdentityResult>{};
    }
};

// Both number cases answer with this value, so their content() reads "+15550100" after any success
// and cannot tell one successful answer from another.
AssistantNumber connectedNumber()
{
    AssistantNumber number;
    number.available = true;
    number.status = QStringLiteral("connected");
    number.number = QStringLiteral("+15550100");
    number.smsReadiness = QStringLiteral("enabled");
    return number;
}

// A base rather than members of each case: base members are built before and destroyed after those
// of the derived struct, so the client, the clock and the session outlive the store that points at
// them.
struct MessagingSession : ReadRuleCase {
    HeldSMS client;
    ManualClock clock;
    std::optional<QString> session = QStringLiteral("tok");

    std::function<std::optional<QString>()> tokens()
    {
        // Reads the session at each call instead of copying it. The lambda keeps this, so the case
        // has to stay at its address while a store holds the callback.
        return [this] { return session; };
    }
    void signOut() override { session.reset(); }
};

struct Inbox : MessagingSession {
    // One object fills the three client slots, since HeldSMS implements all three interfaces.
    SmsInboxStore store{{&client, &client, &client, &clock, tokens()}};

    void start() override { store.loadThreads(false); }
    void startWithoutClearing() override { store.loadThreads(true); }
    int held() const override { return heldCount(client.threads); }
    void answer(int index, bool fail) override
    {
        // The peer is numbered by the size of the request list at the moment of answering, not by
        // index. With two requests recorded the thread is "+15550102" and its cursor "c+15550102";
        // two answers given at the same size carry the same peer.
        const QString peer = QStringLiteral("+1555010") + QString::number(client.threads.size());
        NativeSMSThread thread{peer, QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("inbound"),
                               QStringLiteral("Hi"), false};
        answerHeld(client.threads, index, fail, NativeSMSThreadPage{{thread}, QStringLiteral("c") + peer});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList peers;
        for (const NativeSMSThread& thread : store.threads())
            peers << thread.peer;
        // Joined in the store's order, so a list that grew reads "+15550101 +15550102" while a
        // replaced one reads as a single peer.
        return peers.join(u' ');
    }
};

struct Conversation : MessagingSession {
    SmsThreadStore store{client, QStringLiteral("+15550100"), tokens()};

    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    int held() const override { return heldCount(client.messages); }
    void answer(int index, bool fail) override
    {
        AssistantSMSMessage message;
        // Numbered by list size like the inbox's peers: with one request recorded the message is
        // "m1" and the cursor "cm1".
        message.message_id = QStringLiteral("m") + QString::number(client.messages.size());
        // The same peer the store was built with, so the message belongs to the open conversation.
        message.peer = QStringLiteral("+15550100");
        message.direction = QStringLiteral("inbound");
        message.body = QStringLiteral("Hi");
        message.status = QStringLiteral("received");
        message.timestamp = QStringLiteral("2026-01-01T10:00:00Z");
        answerHeld(client.messages, index, fail,
                   NativeSMSMessagePage{{message}, QStringLiteral("c") + message.message_id});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const AssistantSMSMessage& message : store.messages())
            ids << message.message_id;
        return ids.join(u' ');
    }
};

// The app-wide number of the account; its loads are handed the session's token.
struct Number : MessagingSession {
    NativeSMSNumberStore store{client};

    Number() { store.setTokens(tokens()); }
    void start() override
    {
        // The load takes the token itself, so after signOut() a start asks for nothing and held()
        // does not grow.
        if (session)
            store.load(session);
    }
    int held() const override { return heldCount(client.numbers); }
    void answer(int index, bool fail) override { answerHeld(client.numbers, index, fail, connectedNumber()); }
    // Worked out from what is shown: true only while neither a number nor a failure is in. A
    // further read over a summary that is still shown therefore counts as not loading.
    bool loading() const override { return !store.summary() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        // A missing summary and a summary without a number both read as an empty string.
        return store.summary() ? store.summary()->number.value_or(QString()) : QString();
    }
};

// The settings' own copy of the number: only "Refresh status" and another account clear its failure.
struct NumberSettings : MessagingSession {
    // Declared before the settings store, which takes its address: members are built in
    // declaration order and destroyed in reverse.
    NativeSMSNumberStore shared{client};
    // The last callback reports an active scene at every call, so the case never plays a
    // background state.
    PhoneSettingsStore store{{&client, &shared, &clock, tokens(), [] { return ScenePhase::active; }}};

    void start() override { store.load(); }
    int held() const override { return heldCount(client.numbers); }
    void answer(int index, bool fail) override { answerHeld(client.numbers, index, fail, connectedNumber()); }
    bool loading() const override { return !store.summary() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        return store.summary() ? store.summary()->number.value_or(QString()) : QString();
    }
};

} // namespace messagingReads

ReadRuleRow smsInboxRead()
{
    return readRow<messagingReads::Inbox>("SMS inbox");
}
ReadRuleRow smsConversationRead()
{
    return readRow<messagingReads::Conversation>("SMS conversation");
}
ReadRuleRow assistantNumberRead()
{
    return readRow<messagingReads::Number>("assistant's number");
}
ReadRuleRow numberSettingsRead()
{
    return readRow<messagingReads::NumberSettings>("assistant's number settings");
}

} // namespace tessary::test
