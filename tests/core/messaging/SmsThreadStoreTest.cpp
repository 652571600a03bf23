#include "TessaryCore/messaging/SmsThreadStore.h"
#include "tests/core/messaging/SMSFakes.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

struct SMSThreadFixture {
    FakeSMS api;
    std::optional<QString> token = QStringLiteral("tok");
    int reads = 0;
    SmsThreadStore model{api, QStringLiteral("+14155550101"), [this] { return token; }, [this] { ++reads; }};

    std::vector<QString> ids() const
    {
        std::vector<QString> out;
        for (const AssistantSMSMessage& m : model.messages())
            out.push_back(m.message_id);
        return out;
    }
};

std::vector<QString> smsIDs(std::initializer_list<const char*> ids)
{
    std::vector<QString> out;
    for (const char* id : ids)
        out.push_back(QString::fromLatin1(id));
    return out;
}

} // namespace

TEST(SmsThreadStore, OlderPagesGoInFrontOnceAndStopOnEachRule)
{
    struct Case {
        const char* name;
        NativeSMSMessagePage older;
        std::vector<QString> ids;
        std::optional<QString> cursor;
        int prepended; // -1: the list was laid out again
    };
    const Case cases[] = {
        {"a new page goes in front", messagePage({"m1", "m2"}, "c3"), smsIDs({"m1", "m2", "m3", "m4"}),
         QStringLiteral("c3"), 2},
        {"a repeated message keeps the page's copy at the page's place", messagePage({"m1", "m3"}, "c3"),
         smsIDs({"m1", "m3", "m4"}), QStringLiteral("c3"), -1},
        {"only repeats", messagePage({"m3"}, "c3"), smsIDs({"m3", "m4"}), std::nullopt, -1},
        {"an empty page", messagePage({}, "c3"), smsIDs({"m3", "m4"}), std::nullopt, 0},
        {"no next cursor", messagePage({"m1"}, std::nullopt), smsIDs({"m1", "m3", "m4"}), std::nullopt, 1},
        {"the cursor sent comes back", messagePage({"m1"}, "c2"), smsIDs({"m1", "m3", "m4"}), std::nullopt, 1},
        {"an empty next cursor", messagePage({"m1"}, ""), smsIDs({"m1", "m3", "m4"}), std::nullopt, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SMSThreadFixture t;
        t.api.messagePages = {messagePage({"m3", "m4"}, "c2"), k.older};
        QSignalSpy latest(&t.model, &SmsThreadStore::scrollToLatest);
        std::vector<RowChange> rows;
        QObject::connect(&t.model, &RowsNotifier::rowsChanged, [&rows](const std::vector<RowChange>& changes) {
            rows.insert(rows.end(), changes.begin(), changes.end());
        });
        // No older page before the first one was shown.
        EXPECT_EQ(runTask(t.model.loadOlder()), std::nullopt);
        EXPECT_TRUE(t.api.calls.empty());
        runTask(t.model.load(false));
        EXPECT_EQ(latest.count(), 1);
        const size_t before = rows.size();
        EXPECT_EQ(runTask(t.model.loadOlder()), QStringLiteral("m3"));
        const std::vector<RowChange> older(rows.begin() + qsizetype(before), rows.end());
        EXPECT_EQ(t.ids(), k.ids);
        EXPECT_EQ(t.model.cursor(), k.cursor);
        EXPECT_EQ(t.api.calls.back().cursor, QStringLiteral("c2"));
        // Rows put in front are inserted at the top; a page that moves rows lays the list out again.
        if (k.prepended > 0)
            EXPECT_EQ(older, (std::vector<RowChange>{{RowChange::Kind::inserted, 0, k.prepended}}));
        else if (k.prepended < 0)
            EXPECT_EQ(older, (std::vector<RowChange>{{RowChange::Kind::reset, 0, qsizetype(k.ids.size())}}));
        else
            EXPECT_TRUE(older.empty());
        // A later first page replaces everything without a second jump to the end.
        t.api.messagePages = {messagePage({"m9"}, std::nullopt)};
        runTask(t.model.load(false));
        EXPECT_EQ(t.ids(), smsIDs({"m9"}));
        EXPECT_EQ(latest.count(), 1);
    }
}

TEST(SmsThreadStore, EveryKeyedLoadMarksReadAndTheReaderHears)
{
    SMSThreadFixture t;
    t.api.messagePages = {messagePage({"m1"}, std::nullopt), std::nullopt};
    t.api.reads = {true, false, true};
    runTask(t.model.refreshTask({}));
    EXPECT_EQ(t.api.count(QStringLiteral("messages")), 1);
    EXPECT_EQ(t.api.count(QStringLiteral("read")), 1);
    EXPECT_EQ(t.reads, 1);
    EXPECT_TRUE(t.model.hasRead(t.model.taskKey()));

    // Back from the background: the first page again and a mark-read, even after a failed load. In the
    // background a read asks nothing; each change of phase is another key.
    const QString active = t.model.taskKey();
    t.model.setPhase(ScenePhase::inactive);
    runTask(t.model.refreshTask({}));
    EXPECT_EQ(t.api.count(QStringLiteral("messages")), 1);
    t.model.setPhase(ScenePhase::active);
    EXPECT_NE(t.model.taskKey(), active);
    EXPECT_FALSE(t.model.hasRead(t.model.taskKey()));
    runTask(t.model.refreshTask({}));
    EXPECT_EQ(t.api.count(QStringLiteral("messages")), 2);
    EXPECT_EQ(t.model.error(), QString::fromLatin1(SmsThreadStore::failureText));
    EXPECT_EQ(t.ids(), smsIDs({"m1"}));
    EXPECT_TRUE(t.model.readFailed());
    EXPECT_FALSE(t.model.showsOlderLoader());
    EXPECT_EQ(t.reads, 1);

    // The retry of the mark-read clears the line and tells the inbox once.
    runTask(t.model.markRead());
    EXPECT_FALSE(t.model.readFailed());
    EXPECT_EQ(t.reads, 2);

    // A load of the old session that ends after an account switch is dropped; the new one starts afresh.
    t.api.hold = true;
    t.api.messagePages = {messagePage({"old"}, std::nullopt)};
    auto late = t.model.load(false);
    t.token = QStringLiteral("other");
    t.api.messagePages.push_back(messagePage({"new"}, std::nullopt));
    t.model.tokenChanged();
    EXPECT_TRUE(t.model.messages().empty());
    t.api.hold = false;
    t.api.gate.open();
    runTask(std::move(late));
    smsSettle();
    t.api.gate.open();
    smsSettle();
    for (const QString& id : t.ids())
        EXPECT_NE(id, QStringLiteral("old"));

    // Signed out: no requests.
    t.token.reset();
    t.model.tokenChanged();
    const size_t sent = t.api.calls.size();
    runTask(t.model.load(false));
    runTask(t.model.markRead());
    EXPECT_EQ(t.api.calls.size(), sent);
    EXPECT_TRUE(t.model.showsEmpty());
}

TEST(SmsThreadStore, AttachmentsAreSafeLinksNumberedByPosition)
{
    AssistantSMSMessage m = smsMessage(QStringLiteral("m"));
    m.media_urls = {QStringLiteral("http://media.example/1.png"),
                    QStringLiteral("https://media.example/2.png"),
                    QStringLiteral("https://user@media.example/3.png"),
                    QStringLiteral("https://:pw@media.example/4.png"),
                    QStringLiteral("https:///5.png"),
                    QStringLiteral("HTTPS://media.example/6.png"),
                    QStringLiteral("https://media.example:8443/7.png?x=1")};
    const auto links = SmsThreadStore::attachments(m);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].number, 2);
    EXPECT_EQ(links[0].url, QUrl(QStringLiteral("https://media.example/2.png")));
    EXPECT_EQ(links[1].number, 7);

    SMSThreadFixture t;
    const QuibbHandoff a = t.model.askAboutThread(), b = t.model.askAboutThread();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.title, QStringLiteral("SMS: +14155550101"));
    EXPECT_EQ(a.behavior, QuibbHandoff::Behavior::attachToDraft);
    ASSERT_TRUE(a.source);
    EXPECT_EQ(a.source->source, QuibbSourceReference::Source::sms);
    EXPECT_EQ(a.source->peer, QStringLiteral("+14155550101"));
    EXPECT_TRUE(a.question.isEmpty());
}
