#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/messaging/SmsInboxStore.h"
#include "tests/core/messaging/SMSFakes.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

struct SMSInboxFixture {
    FakeSMS api;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    SmsInboxStore model{{&api, &api, &api, &clock, [this] { return token; }}};

    std::vector<QString> peers() const
    {
        std::vector<QString> out;
        for (const NativeSMSThread& t : model.threads())
            out.push_back(t.peer);
        return out;
    }
};

} // namespace

TEST(SmsInboxStore, PagingKeepsTheFirstCopyAndStopsOnEachRule)
{
    struct Case {
        const char* name;
        NativeSMSThreadPage second;
        std::vector<QString> peers;
        std::optional<QString> cursor;
    };
    const QString a = QStringLiteral("+1a"), b = QStringLiteral("+1b"), c = QStringLiteral("+1c");
    const Case cases[] = {
        {"a new page goes on", threadPage({"+1c"}, "p3"), {a, b, c}, QStringLiteral("p3")},
        {"a repeated peer keeps its first place", threadPage({"+1b", "+1c"}, "p3"), {a, b, c}, QStringLiteral("p3")},
        {"only known peers", threadPage({"+1a", "+1b"}, "p3"), {a, b}, std::nullopt},
        {"an empty page", threadPage({}, "p3"), {a, b}, std::nullopt},
        {"no next cursor", threadPage({"+1c"}, std::nullopt), {a, b, c}, std::nullopt},
        {"the cursor sent comes back", threadPage({"+1c"}, "p2"), {a, b, c}, std::nullopt},
        {"an empty next cursor", threadPage({"+1c"}, ""), {a, b, c}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SMSInboxFixture inbox;
        inbox.api.threadPages = {threadPage({"+1a", "+1b", "+1a"}, "p2"), k.second};
        runTask(inbox.model.loadThreads(false));
        ASSERT_EQ(inbox.peers(), (std::vector<QString>{a, b}));
        runTask(inbox.model.loadThreads(true));
        EXPECT_EQ(inbox.peers(), k.peers);
        EXPECT_EQ(inbox.model.cursor(), k.cursor);
        EXPECT_EQ(inbox.api.last(QStringLiteral("threads")).cursor, QStringLiteral("p2"));
        // Without a cursor a next page sends nothing.
        const size_t sent = inbox.api.calls.size();
        if (!k.cursor) {
            runTask(inbox.model.loadThreads(true));
            EXPECT_EQ(inbox.api.calls.size(), sent);
        }
    }
    // An empty first page: nothing listed, no cursor; a first page never sends a cursor.
    SMSInboxFixture inbox;
    inbox.api.threadPages = {threadPage({}, "p2")};
    runTask(inbox.model.loadThreads(false));
    EXPECT_TRUE(inbox.model.threads().empty());
    EXPECT_FALSE(inbox.model.cursor());
    EXPECT_FALSE(inbox.api.last(QStringLiteral("threads")).cursor);
    EXPECT_EQ(inbox.api.last(QStringLiteral("threads")).text, QString());
}

TEST(SmsInboxStore, LateAnswersAreDroppedAndRetryReloads)
{
    SMSInboxFixture inbox;
    // A page that comes after the search text changed is ignored.
    inbox.api.hold = true;
    inbox.api.threadPages = {threadPage({"+1old"}, std::nullopt)};
    auto stale = inbox.model.loadThreads(false);
    inbox.model.setQuery(QStringLiteral("x"));
    inbox.api.hold = false;
    inbox.api.gate.open();
    runTask(std::move(stale));
    EXPECT_TRUE(inbox.model.threads().empty());
    EXPECT_FALSE(inbox.model.loading());

    // A failure sets the text and keeps what was listed; the same key is not retried, "Try again" is.
    inbox.model.setQuery(QString());
    inbox.api.threadPages = {threadPage({"+1a"}, std::nullopt), std::nullopt, threadPage({"+1a", "+1b"}, std::nullopt)};
    runTask(inbox.model.reloadIfNeeded());
    runTask(inbox.model.loadThreads(false));
    EXPECT_EQ(inbox.model.error(), QString::fromLatin1(SmsInboxStore::failureText));
    EXPECT_EQ(inbox.peers(), std::vector<QString>{QStringLiteral("+1a")});
    EXPECT_EQ(inbox.model.outcome(), std::nullopt); // the number has not loaded yet
    inbox.model.read({});
    smsSettle();
    const int before = inbox.api.count(QStringLiteral("threads"));
    inbox.model.retryLoad();
    inbox.model.read({});
    smsSettle();
    EXPECT_EQ(inbox.api.count(QStringLiteral("threads")), before + 1);
    EXPECT_FALSE(inbox.model.error());
    EXPECT_EQ(inbox.peers().size(), 2u);

    // An account switch clears everything at once, and the old account's answers stay out.
    inbox.api.hold = true;
    inbox.api.threadPages = {threadPage({"+1late"}, std::nullopt)};
    inbox.api.numbers = {AssistantNumber{true, QStringLiteral("connected"), QStringLiteral("+15550000000"), {}}};
    auto late = inbox.model.loadThreads(false);
    auto lateNumber = inbox.model.loadNumber();
    inbox.token = QStringLiteral("other");
    inbox.model.tokenChanged();
    EXPECT_TRUE(inbox.model.threads().empty());
    EXPECT_FALSE(inbox.model.number());
    EXPECT_FALSE(inbox.model.numberLoaded());
    inbox.api.hold = false;
    inbox.api.threadPages.clear();
    inbox.api.gate.open();
    runTask(std::move(late));
    runTask(std::move(lateNumber));
    smsSettle();
    for (const QString& peer : inbox.peers())
        EXPECT_NE(peer, QStringLiteral("+1late"));
    EXPECT_NE(inbox.model.number(), QStringLiteral("+15550000000"));

    // Signed out: nothing is asked.
    inbox.token.reset();
    inbox.model.tokenChanged();
    const size_t sent = inbox.api.calls.size();
    runTask(inbox.model.loadThreads(false));
    runTask(inbox.model.loadNumber());
    EXPECT_EQ(inbox.api.calls.size(), sent);
}

TEST(SmsInboxStore, NumberCopiesNamesAndCards)
{
    SMSInboxFixture inbox;
    const auto numbered = [](std::optional<QString> n) {
        return AssistantNumber{true, QStringLiteral("connected"), std::move(n), {}};
    };
    inbox.api.numbers = {numbered(QStringLiteral("+15550142000")), numbered(QStringLiteral("+15550142000")),
                         numbered(QStringLiteral("+15559990000")), std::nullopt};
    runTask(inbox.model.loadNumber());
    inbox.model.numberCopied();
    runTask(inbox.model.loadNumber());
    EXPECT_TRUE(inbox.model.copiedNumber()); // the same number stays copied
    runTask(inbox.model.loadNumber());
    EXPECT_FALSE(inbox.model.copiedNumber());
    runTask(inbox.model.loadNumber()); // a failure with a known number changes nothing visible
    EXPECT_FALSE(inbox.model.numberUnavailable());
    EXPECT_EQ(inbox.model.number(), QStringLiteral("+15559990000"));

    SMSInboxFixture failed;
    failed.api.numbers = {std::nullopt};
    runTask(failed.model.loadNumber());
    EXPECT_TRUE(failed.model.numberUnavailable());
    EXPECT_TRUE(failed.model.numberLoaded());
    EXPECT_EQ(failed.model.emptyTitle(), QStringLiteral("No messages yet"));
    EXPECT_EQ(failed.model.emptyMessage(QStringLiteral("Quibb")), QStringLiteral("Get a number to start texting."));

    // The first result for the peer names it, only when it matched.
    NativeContactIdentityContact maya{
        NativeContactSource::quibb, QStringLiteral("1"), QStringLiteral("Maya Chen Ortiz"), {}};
    inbox.api.found = {{ContactIdentityKind::phone, QStringLiteral("+1a"), QStringLiteral("matched"), maya},
                       {ContactIdentityKind::phone, QStringLiteral("+1a"), QStringLiteral("matched"), std::nullopt},
                       {ContactIdentityKind::phone, QStringLiteral("+1b"), QStringLiteral("unmatched"), maya}};
    inbox.api.threadPages = {threadPage({"+1a", "+1b"}, std::nullopt)};
    runTask(inbox.model.loadThreads(false));
    runTask(inbox.model.resolveIdentities());
    EXPECT_EQ(inbox.model.matchedName(QStringLiteral("+1a")), QStringLiteral("Maya Chen Ortiz"));
    EXPECT_EQ(inbox.model.matchedName(QStringLiteral("+1b")), std::nullopt);
    EXPECT_EQ(SmsInboxStore::contactInitials(QStringLiteral("Maya  Chen Ortiz")), QStringLiteral("MC"));
    EXPECT_EQ(SmsInboxStore::contactInitials(QStringLiteral("élan")), QStringLiteral("é"));
    EXPECT_EQ(SmsInboxStore::contactInitials(QStringLiteral("👩‍👩‍👧 family")),
              QStringLiteral("👩‍👩‍👧f"));

    // The read report clears the dot of the first row with that peer only.
    inbox.api.threadPages = {NativeSMSThreadPage{{smsThread("+1a", true), smsThread("+1b", true)}, std::nullopt}};
    runTask(inbox.model.loadThreads(false));
    inbox.model.markThreadRead(QStringLiteral("+1b"));
    inbox.model.markThreadRead(QStringLiteral("+1zzz"));
    EXPECT_TRUE(inbox.model.threads()[0].unread);
    EXPECT_FALSE(inbox.model.threads()[1].unread);
}

TEST(SmsInboxStore, TimeLabels)
{
    const DeviceCalendar us{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
    const QDateTime now(QDate(2026, 3, 4), QTime(18, 0), QTimeZone::utc());
    EXPECT_TRUE(SmsInboxStore::timeLabel(QDateTime(QDate(2026, 3, 4), QTime(15, 7), QTimeZone::utc()), now, us)
                    .contains(QStringLiteral("3:07")));
    EXPECT_EQ(SmsInboxStore::timeLabel(QDateTime(QDate(2026, 3, 3), QTime(9, 0), QTimeZone::utc()), now, us),
              QStringLiteral("Yesterday"));
    EXPECT_EQ(SmsInboxStore::timeLabel(QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc()), now, us),
              QStringLiteral("Mar 5"));
    const QuibbHandoff a = SmsInboxStore::sendTextHandoff(), b = SmsInboxStore::sendTextHandoff();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.question, QStringLiteral("Help me send a text."));
    EXPECT_FALSE(a.source || a.file || a.scopeDetail);
}
