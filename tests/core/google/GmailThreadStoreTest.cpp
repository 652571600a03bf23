/*
 * Drives one mail conversation's store against the fake client, which records thread pages and
 * message rests in two separate lists until the test answers them. Pages are read from an offset
 * and go before the messages shown; a rest continues one message's body from its own offset.
 * Reloads and session changes are interleaved with both to see which answers are let through. The
 * last test checks texts and addresses derived from a loaded conversation.
 */
#include "TessaryCore/google/GmailThreadStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/RunTask.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

NativeGmailMessage mail(QString id, std::optional<QString> body = std::nullopt,
                        std::optional<qint64> next = std::nullopt, std::optional<QString> format = std::nullopt)
{
    NativeGmailMessage m;
    m.id = std::move(id);
    m.body = std::move(body);
    m.next_offset = next;
    m.body_format = std::move(format);
    return m;
}

NativeGmailThread threadPage(const QStringList& ids, std::optional<qint64> next, qint64 total = 4)
{
    NativeGmailThread t;
    for (const auto& id : ids)
        t.messages.push_back(mail(id));
    t.total_messages = total;
    t.next_offset = next;
    return t;
}

QString ids(const GmailThreadStore& model)
{
    QStringList out;
    for (const auto& m : model.thread()->messages)
        out << m.id;
    return out.join(u' ');
}

struct ThreadFixture {
    FakeGoogleClient client;
    std::optional<QString> session = QStringLiteral("tok");
    // The slash in the id and the plus in the address return in the web address test, where both
    // must come through unchanged.
    GmailThreadStore model{client, QStringLiteral("th/1"), QStringLiteral("tok"), QStringLiteral("a+b@x.test"),
                           [this] { return session; }};

    void page(bool more, NativeGmailThread answer)
    {
        auto task = model.load(more);
        client.threads.back().answer(std::move(answer));
        runTask(std::move(task));
    }
};

TEST(GmailThread, FurtherPagesGoBeforeWhatIsShownUntilTheServerStopsMovingOn)
{
    struct Case {
        const char* name;
        QStringList second;
        std::optional<qint64> next;
        QString shown;
        bool more;
    };
    const std::vector<Case> cases{
        {"new messages, offset moves on", {"m1", "m2"}, 9, "m1 m2 m3 m4", true},
        {"repeat shown once", {"m1", "m3", "m1"}, 9, "m1 m3 m4", true},
        {"offset does not move on", {"m1"}, 5, "m1 m3 m4", false},
        {"nothing new", {"m4"}, 9, "m3 m4", false},
        {"empty page", {}, 9, "m3 m4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadFixture f;
        f.page(false, threadPage({"m3", "m4"}, 5));
        EXPECT_EQ(f.client.threads[0].get<1>(), 0);
        // In the second case m1 is new, m3 is already shown and the second m1 repeats the first,
        // so m1 alone goes in front of m3 m4. Offset 9 lies past the 5 just asked for, so reading
        // goes on.
        f.page(true, threadPage(c.second, c.next));
        EXPECT_EQ(f.client.threads[1].get<1>(), 5);
        EXPECT_EQ(ids(f.model), c.shown);
        // Going on needs both a message not shown before and an offset beyond the one just sent;
        // otherwise the same page could be asked for endlessly.
        EXPECT_EQ(f.model.showsSentinel(), c.more);
    }
}

TEST(GmailThread, ReadRestAppendsOnlyAPartOfTheSameFormat)
{
    ThreadFixture f;
    NativeGmailThread first;
    first.messages = {mail("m1", QStringLiteral("<p>Hello"), 100, QStringLiteral("html"))};
    first.total_messages = 1;
    f.page(false, first);
    EXPECT_EQ(f.model.countText(), QStringLiteral("1 message"));
    EXPECT_EQ(f.model.title(), QStringLiteral("(No subject)"));

    auto rest = f.model.loadRest(f.model.shown(f.model.thread()->messages[0]));
    // The busy mark and the request exist before the task is run, and while the rest is pending no
    // other may be read.
    EXPECT_EQ(f.model.busy(), QStringLiteral("m1"));
    EXPECT_FALSE(f.model.canReadRest());
    EXPECT_EQ(f.client.rests[0].get<1>(), 100);
    f.client.rests[0].answer(mail("m1", QStringLiteral(" world"), 200, QStringLiteral("html")));
    runTask(std::move(rest));
    const auto& extended = f.model.shown(f.model.thread()->messages[0]);
    EXPECT_EQ(extended.body, QStringLiteral("<p>Hello world"));
    EXPECT_EQ(extended.next_offset, 200);

    // A plain-text rest of an HTML body is refused, and the body stays as it was.
    auto mixed = f.model.loadRest(extended);
    // The rest was started from what shown() returned, which carries the joined body and the moved
    // offset, so it asks from 200 and not from 100 again.
    EXPECT_EQ(f.client.rests[1].get<1>(), 200);
    // This part names no format while the body is html. Joining them would let characters sent as
    // text be read as markup.
    f.client.rests[1].answer(mail("m1", QStringLiteral("<script>x</script>"), std::nullopt));
    runTask(std::move(mixed));
    EXPECT_EQ(f.model.error(), QStringLiteral("Couldn’t load the rest of this message. Try again."));
    EXPECT_EQ(f.model.shown(f.model.thread()->messages[0]).body, QStringLiteral("<p>Hello world"));
    EXPECT_FALSE(f.model.showsSentinel());

    // An empty rest ends the button; a reload drops the extended bodies.
    auto last = f.model.loadRest(f.model.shown(f.model.thread()->messages[0]));
    // The answer names offset 300, but its body is empty, so the offset is dropped; otherwise the
    // button could go on asking and add nothing.
    f.client.rests[2].answer(mail("m1", QString(), 300, QStringLiteral("html")));
    runTask(std::move(last));
    EXPECT_FALSE(f.model.shown(f.model.thread()->messages[0]).next_offset.has_value());
    f.page(false, first);
    EXPECT_EQ(f.model.shown(f.model.thread()->messages[0]).body, QStringLiteral("<p>Hello"));
}

TEST(GmailThread, AReloadStartedMeanwhileMakesARestStale)
{
    ThreadFixture f;
    NativeGmailThread first;
    // Neither this body nor the rests below name a format, so a mismatch of formats cannot be what
    // keeps b out; the reload and the session do.
    first.messages = {mail("m1", QStringLiteral("a"), 1)};
    first.total_messages = 1;
    f.page(false, first);
    auto rest = f.model.loadRest(f.model.thread()->messages[0]);
    auto reload = f.model.load(false);
    EXPECT_FALSE(f.model.busy().has_value()) << "the reload cleared busy";
    // The reload is still pending here: having started is enough to make the older rest stale.
    f.client.rests[0].answer(mail("m1", QStringLiteral("b")));
    runTask(std::move(rest));
    f.client.threads[1].answer(first);
    runTask(std::move(reload));
    EXPECT_EQ(f.model.shown(f.model.thread()->messages[0]).body, QStringLiteral("a"));

    // A rest answered once another session signed in is dropped, and its mark still ends.
    auto other = f.model.loadRest(f.model.thread()->messages[0]);
    ASSERT_EQ(f.model.busy(), QStringLiteral("m1"));
    f.session = QStringLiteral("other");
    f.client.rests[1].answer(mail("m1", QStringLiteral("b")));
    runTask(std::move(other));
    // Dropping an answer must still end the busy mark, or the message would stay busy with nothing
    // under way.
    EXPECT_FALSE(f.model.busy().has_value());
    EXPECT_EQ(f.model.shown(f.model.thread()->messages[0]).body, QStringLiteral("a"));
    f.session = QStringLiteral("tok");

    auto gone = f.model.load(false);
    f.session.reset();
    f.client.threads[2].failStatus(401);
    runTask(std::move(gone));
    EXPECT_FALSE(f.model.error().has_value()) << "an answer for another session shows nothing";
}

TEST(GmailThread, HandOffSenderAndWebAddress)
{
    ThreadFixture f;
    NativeGmailThread first;
    first.messages = {mail("m1")};
    first.messages[0].subject = QStringLiteral("Invoice 42");
    // One message is loaded but the total is 2, and the count text follows the total.
    first.total_messages = 2;
    f.page(false, first);
    const QuibbHandoff h = f.model.handoff();
    EXPECT_EQ(h.behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_EQ(h.title, QStringLiteral("Invoice 42"));
    EXPECT_EQ(h.question, QStringLiteral("Help me with this Gmail conversation."));
    ASSERT_TRUE(h.source);
    EXPECT_EQ(h.source->source, QuibbSourceReference::Source::gmail);
    EXPECT_EQ(h.source->id, QStringLiteral("th/1"));
    EXPECT_EQ(f.model.countText(), QStringLiteral("2 messages"));

    const auto url = f.model.webURL(QUrl(QStringLiteral("https://mail.example.test")));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), QStringLiteral("/mail/u/"));
    EXPECT_EQ(QUrlQuery(*url).queryItemValue(QStringLiteral("authuser"), QUrl::FullyDecoded),
              QStringLiteral("a+b@x.test"));
    EXPECT_EQ(url->fragment(), QStringLiteral("all/th/1"));
    EXPECT_FALSE(f.model.webURL(QUrl()));

    NativeGmailMessage m = mail("x");
    m.from = QStringLiteral("\"Ann Lee\" <ann@x.test>");
    m.to = QStringLiteral("bob@x.test");
    EXPECT_EQ(GmailThreadStore::senderName(m), QStringLiteral("Ann Lee"));
    EXPECT_EQ(GmailThreadStore::addressLine(m, QStringLiteral("to")), QStringLiteral("To bob@x.test"));
    EXPECT_FALSE(GmailThreadStore::addressLine(m, QStringLiteral("cc")));
    // Parsed identities win over the raw from header: the name there is empty, so the address is
    // shown and Ann Lee no longer is. The cc entry alone gives no line.
    m.identities = std::map<QString, std::vector<NativeGmailMessage::Identity>>{
        {QStringLiteral("from"), {{QString(), QStringLiteral("ann@x.test")}}},
        {QStringLiteral("cc"), {{QStringLiteral("Cy"), QStringLiteral("cy@x.test")}}}};
    EXPECT_EQ(GmailThreadStore::senderName(m), QStringLiteral("ann@x.test"));
    EXPECT_EQ(GmailThreadStore::addressLine(m, QStringLiteral("from")), QStringLiteral("From ann@x.test"));
    EXPECT_FALSE(GmailThreadStore::addressLine(m, QStringLiteral("cc"))) << "no Cc header, no line";
}

} // namespace
} // namespace tessary::test
