/*
 * Drives the inbox, reader, username and settings stores against fake clients that record requests
 * and hold them until the test answers. A step calls the store, answers a recorded request, lets
 * the waiting code run with settle(), and then checks what the store shows. Requests are kept in
 * order, so an index names one request and back() the newest. The stores take the account from the
 * shared session, so changing its token while a request is open plays another sign-in, whose late
 * answers must leave no trace.
 */
#include "TessaryCore/mailbox/AssistantEmailFiles.h"
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"
#include "TessaryCore/mailbox/AssistantEmailReaderStore.h"
#include "TessaryCore/mailbox/AssistantEmailSettingsStore.h"
#include "TessaryCore/mailbox/AssistantUsernameStore.h"
#include "TessaryCore/net/APIError.h"
#include "tests/assistant/FakeAssistantClients.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Kind email and status "matched" are both needed for the label lookup to use the name. The id is
// derived from the address, so two contacts in one answer differ.
NativeContactIdentityResult matchedContact(const QString& address, const QString& name)
{
    return {ContactIdentityKind::email, address, QStringLiteral("matched"),
            NativeContactIdentityContact{{}, QStringLiteral("c-") + address, name}};
}

// Holds one inbox store over a fake client. A load has two stages, a connection check and then a
// page request, and the helpers answer them in that order.
class Inbox : public ::testing::Test {
protected:
    // Answers the newest connection check as connected; the page request follows.
    void answerConnected()
    {
        client.connections.back().answer(
            mailboxConnection(QStringLiteral("connected"), QStringLiteral("quibb@agentmail.example")));
        settle();
    }
    void answerConnectedPage(AssistantEmailPage page)
    {
        // The page request is recorded only after the connection's answer has been taken up.
        // Without that step pages.back() would reach an older request, or an empty list.
        answerConnected();
        client.pages.back().answer(std::move(page));
        settle();
    }

    // The store is built from the client and the session, so it stands after them: members are
    // made in this order and destroyed in reverse.
    FakeAssistantEmailClient client;
    Session session;
    AssistantEmailInboxStore inbox{client, session.source()};
};

TEST_F(Inbox, AppearingChecksTheConnectionThenLoadsTheFirstPageOnce)
{
    inbox.appear();
    ASSERT_EQ(client.connections.size(), 1u);
    EXPECT_TRUE(client.pages.empty());
    // There is no outcome until the load has ended.
    EXPECT_EQ(inbox.outcome(), std::nullopt);
    inbox.load(false); // a load while one runs is dropped
    answerConnectedPage(emailPage({}, QStringLiteral("t1")));
    ASSERT_EQ(client.pages.size(), 1u);
    // The first argument of a page request is the token to continue from; a first page sends none.
    EXPECT_FALSE(client.pages[0].get<0>());
    // The page offered the token t1 but held no threads, so paging ends instead of asking again.
    EXPECT_FALSE(inbox.next());
    EXPECT_TRUE(inbox.showsInboxReady());
    EXPECT_FALSE(inbox.showsSearch());
    EXPECT_EQ(inbox.outcome(), MiniAppLoadVisit::Outcome::empty);
    inbox.appear(); // alive for the same account: nothing again
    EXPECT_EQ(client.connections.size(), 1u);
}

TEST_F(Inbox, PagingEndsOnAnEmptyPageAPageOfKnownThreadsOrARepeatedToken)
{
    // The totals count distinct threads. The first page names t1 twice and gives 2, the second
    // repeats t2 and adds t3 for 3, and the third brings nothing new, so its token p3 is dropped.
    const struct {
        std::vector<QString> ids;
        std::optional<QString> offered;
        std::optional<QString> next;
        size_t total;
    } pages[] = {
        {{"t1", "t2", "t1"}, QStringLiteral("p1"), QStringLiteral("p1"), 2},
        {{"t2", "t3"}, QStringLiteral("p2"), QStringLiteral("p2"), 3},
        {{"t3", "t1"}, QStringLiteral("p3"), std::nullopt, 3}, // nothing new, though a new token came
    };
    inbox.appear();
    answerConnectedPage(emailPage(pages[0].ids, pages[0].offered));
    EXPECT_EQ(inbox.next(), pages[0].next);
    for (size_t i = 1; i < std::size(pages); ++i) {
        inbox.load(true);
        answerConnected();
        // Request i has to carry the token kept from page i - 1.
        EXPECT_EQ(client.pages.at(i).get<0>(), pages[i - 1].next);
        client.pages[i].answer(emailPage(pages[i].ids, pages[i].offered));
        settle();
        EXPECT_EQ(inbox.next(), pages[i].next) << i;
        EXPECT_EQ(inbox.threads().size(), pages[i].total) << i;
    }
    inbox.load(true); // no next page: nothing sent
    // Three loads made three checks. The fourth stopped before the connection check, not just
    // before the page request.
    EXPECT_EQ(client.connections.size(), 3u);

    // Here the first page is f0 with the token "same", and a row describes the second page. The
    // third row ends the paging although n1 is new, because asking with the same token again could
    // go on forever.
    const struct {
        std::vector<QString> ids;
        std::optional<QString> offered;
        bool ends;
    } stops[] = {
        {{}, QStringLiteral("x1"), true},
        {{"n1"}, std::nullopt, true},
        {{"n1"}, QStringLiteral("same"), true}, // the token sent comes back
        {{"n1"}, QStringLiteral("x2"), false},
    };
    for (const auto& stop : stops) {
        // A row needs a store of its own, as paging may have ended in the one before. The client
        // is shared, so its requests are reached through back().
        AssistantEmailInboxStore fresh(client, session.source());
        fresh.appear();
        client.connections.back().answer(mailboxConnection(QStringLiteral("connected")));
        settle();
        client.pages.back().answer(emailPage({QStringLiteral("f0")}, QStringLiteral("same")));
        settle();
        fresh.load(true);
        client.connections.back().answer(mailboxConnection(QStringLiteral("connected")));
        settle();
        client.pages.back().answer(emailPage(stop.ids, stop.offered));
        settle();
        EXPECT_EQ(!fresh.next().has_value(), stop.ends) << stop.offered.value_or("-").toStdString();
    }
}

TEST_F(Inbox, SendersAreNamedAgainWheneverTheLoadedThreadsChange)
{
    inbox.appear();
    // The page offers p1 so that load(true) further down has something to continue from.
    AssistantEmailPage page = emailPage({QStringLiteral("t1")}, QStringLiteral("p1"));
    page.threads[0].senders =
        std::vector<QString>{QStringLiteral("Ana <ana@example.com>"), QStringLiteral("bob@example.com")};
    answerConnectedPage(page);
    const QString firstKey = inbox.identitiesKey();
    inbox.loadIdentities();
    ASSERT_EQ(client.identities.size(), 1u);
    const auto& queries = client.identities[0].get<0>();
    ASSERT_EQ(queries.size(), 2u);
    // The bare address is sent, not the sender as the mail writes it, since contacts are matched
    // by address.
    EXPECT_EQ(queries[0].value, QStringLiteral("ana@example.com"));
    EXPECT_EQ(queries[1].kind, ContactIdentityKind::email);
    client.identities[0].answer({matchedContact(QStringLiteral("ana@example.com"), QStringLiteral("Ana Lima"))});
    settle();
    // Bob has no contact in the answer, so his part of the label falls back to what the mail
    // holds.
    EXPECT_EQ(inbox.senderLabel(inbox.threads()[0]), QStringLiteral("Ana Lima, bob@example.com"));

    // A reload of the same threads keeps the key; a page that adds threads moves it.
    inbox.load(false);
    answerConnectedPage(page);
    EXPECT_EQ(inbox.identitiesKey(), firstKey);
    inbox.load(true);
    answerConnectedPage(emailPage({QStringLiteral("t2")}, std::nullopt));
    EXPECT_NE(inbox.identitiesKey(), firstKey);
    inbox.loadIdentities();
    client.identities[1].failStatus(500); // ignored: senders keep their mail's names
    settle();
    // The failed lookup leaves the one identity from the first answer in place.
    EXPECT_EQ(inbox.identities().size(), 1u);
}

TEST_F(Inbox, TheShownThreadsAreNamedAsTheyChange)
{
    using Kind = RowChange::Kind;
    // Collects what the store tells a list view: the kind of change, the first row and the number
    // of rows. A view that follows these must end with the same rows as the store.
    std::vector<RowChange> named;
    QObject::connect(&inbox, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
        named.insert(named.end(), changes.begin(), changes.end());
    });
    // Clearing after the comparison makes a step see just its own changes, and an empty
    // expectation then proves silence.
    const auto step = [&](const char* what, std::vector<RowChange> expected) {
        SCOPED_TRACE(what);
        EXPECT_EQ(named, expected);
        named.clear();
    };
    inbox.appear();
    answerConnectedPage(emailPage({QStringLiteral("t1"), QStringLiteral("t2")}, QStringLiteral("p1")));
    step("the first page", {{Kind::reset, 0, 2}});
    inbox.load(true);
    answerConnectedPage(emailPage({QStringLiteral("t2"), QStringLiteral("t3")}, QStringLiteral("p2")));
    // The page holds t2 and t3, but t2 is already shown in row 1. One row is inserted at index 2,
    // behind the two known ones.
    step("a page adds only its new threads", {{Kind::inserted, 2, 1}});
    inbox.load(false);
    answerConnectedPage(emailPage({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}, std::nullopt));
    // An equal list sends no change at all, so a view is not rebuilt for nothing.
    step("the same threads read again", {});
    inbox.loadIdentities();
    client.identities.back().answer({matchedContact(QStringLiteral("ana@example.com"), QStringLiteral("Ana Lima"))});
    settle();
    // The threads stay the same and just their labels may differ, so the three rows are reported
    // as changed, without a reset.
    step("new names for the senders", {{Kind::changed, 0, 3}});
    inbox.setQuery(QStringLiteral("Subject t3"));
    // A filter renumbers the rows, so the list is reset with the new count: 1 with the search, 3
    // once it is cleared.
    step("a search", {{Kind::reset, 0, 1}});
    inbox.setQuery(QString());
    step("the search cleared", {{Kind::reset, 0, 3}});
    inbox.load(false);
    answerConnectedPage(emailPage({QStringLiteral("t4")}, std::nullopt));
    step("other threads", {{Kind::reset, 0, 1}});
    session.token = QStringLiteral("tok-b");
    inbox.appear();
    // The list is emptied as soon as the inbox appears for the new account, before any request is
    // answered.
    step("another account", {{Kind::reset, 0, 0}});
}

TEST_F(Inbox, AnotherAccountDropsTheLateAnswerAndStartsAfresh)
{
    inbox.appear();
    answerConnectedPage(emailPage({QStringLiteral("t1")}, QStringLiteral("p1")));
    inbox.setQuery(QStringLiteral("t1"));
    // Leaves a page request of the first account open: its connection check is answered, its page
    // is not.
    inbox.load(true);
    answerConnected();
    session.token = QStringLiteral("tok-b");
    inbox.appear();
    EXPECT_TRUE(inbox.threads().empty());
    EXPECT_TRUE(inbox.query().isEmpty());
    // The first load, the next page and the fresh start for the new account make three checks.
    EXPECT_EQ(client.connections.size(), 3u);
    client.pages[1].answer(emailPage({QStringLiteral("old")}, std::nullopt)); // the old account's page
    settle();
    EXPECT_TRUE(inbox.threads().empty());
    // The old page must not end the new account's load either, or its real answer would be awaited
    // with no sign of loading.
    EXPECT_TRUE(inbox.loading());
    answerConnectedPage(emailPage({QStringLiteral("new")}, std::nullopt));
    ASSERT_EQ(inbox.threads().size(), 1u);
    EXPECT_EQ(inbox.threads()[0].thread_id, QStringLiteral("new"));

    // Signed out, the inbox empties itself and sends nothing: the count of checks stays at 3.
    session.token.reset();
    inbox.appear();
    EXPECT_TRUE(inbox.threads().empty());
    EXPECT_EQ(client.connections.size(), 3u);
}

TEST_F(Inbox, AMailboxNotConnectedShowsItsCardAndFailuresKeepTheList)
{
    inbox.appear();
    client.connections[0].answer(
        mailboxConnection(QStringLiteral("not_activated"), std::nullopt, QStringLiteral("q@a.example")));
    settle();
    // A mailbox that is not connected ends the load after the check, with no page asked for.
    EXPECT_TRUE(client.pages.empty());
    EXPECT_EQ(inbox.content(), AssistantEmailInboxStore::Content::setup);
    EXPECT_EQ(inbox.outcome(), MiniAppLoadVisit::Outcome::accessRequired);

    inbox.load(false);
    client.connections[1].answer(mailboxConnection(QStringLiteral("unavailable")));
    settle();
    EXPECT_EQ(inbox.content(), AssistantEmailInboxStore::Content::unavailable);

    inbox.load(false);
    answerConnectedPage(emailPage({QStringLiteral("t1")}, QStringLiteral("p1")));
    inbox.load(true);
    // Index 3 is the check of the load just started; the helper answered index 2. The failure
    // comes before any page request and must leave t1 in the list, with the error beside it.
    client.connections[3].failStatus(500);
    settle();
    EXPECT_EQ(inbox.error(), QString::fromUtf8(AssistantEmailInboxStore::failureText));
    EXPECT_EQ(inbox.threads().size(), 1u);
    EXPECT_FALSE(inbox.showsSpacer());
    EXPECT_EQ(inbox.outcome(), MiniAppLoadVisit::Outcome::error);
}

TEST_F(Inbox, TheSearchCoversSubjectSendersAndPreviewOfTheLoadedThreads)
{
    inbox.appear();
    AssistantEmailPage page = emailPage({QStringLiteral("t1"), QStringLiteral("t2")}, std::nullopt);
    page.threads[0].subject = QStringLiteral("Invoice  March");
    // One thread has no subject, so the search must cope with the missing field and still look at
    // the senders.
    page.threads[1].subject.reset();
    page.threads[1].senders = std::vector<QString>{QStringLiteral("Zoë <zoe@example.com>")};
    answerConnectedPage(page);
    // Sets the query as given and returns the ids in the order shown. The query stays set
    // afterwards, which the checks at the end rely on.
    const auto found = [this](const char* query) {
        inbox.setQuery(QString::fromUtf8(query));
        std::vector<QString> ids;
        for (const auto* t : inbox.filteredThreads())
            ids.push_back(t->thread_id);
        return ids;
    };
    EXPECT_EQ(found("invoice"), std::vector<QString>{QStringLiteral("t1")});
    // Letter case is ignored beyond ASCII too: Ë finds ë.
    EXPECT_EQ(found("ZOË"), std::vector<QString>{QStringLiteral("t2")});
    // The query is not trimmed, so two blanks are a real search and find the double blank in
    // "Invoice  March".
    EXPECT_EQ(found("  "), std::vector<QString>{QStringLiteral("t1")}); // the two spaces of its subject
    EXPECT_TRUE(found("t2").empty() == false); // the preview names it
    EXPECT_TRUE(found("tok-a").empty());
    // Still under the last query, which matched nothing.
    EXPECT_TRUE(inbox.showsNoMatch());
    EXPECT_FALSE(inbox.showsSpacer());
}

// Gives the reader tests a client, a session and a staging path below a temporary directory. The
// tests build their own stores, since account address and folder differ between them.
class Reader : public ::testing::Test {
protected:
    // The path is named but not created. Whether it exists later therefore tells if a store made
    // the folder or removed it.
    void SetUp() override { folder = root.filePath(QStringLiteral("email-reader")); }
    // Two messages: the first is from a contact and carries the files, the second is from the
    // assistant's own address, written in capitals.
    AssistantEmailThread threadWith(std::vector<AssistantEmailAttachment> files)
    {
        AssistantEmailThread t = emailThread(QStringLiteral("th/1"));
        AssistantEmailMessage m;
        m.message_id = QStringLiteral("m1");
        m.from = QStringLiteral("Ana <ana@example.com>");
        m.attachments = std::move(files);
        AssistantEmailMessage own;
        own.message_id = QStringLiteral("m2");
        own.from = QStringLiteral("Quibb <QUIBB@agentmail.example>");
        t.messages = std::vector<AssistantEmailMessage>{m, own};
        return t;
    }
    static AssistantEmailAttachment file(const char* id, const char* name)
    {
        AssistantEmailAttachment a;
        a.attachment_id = QString::fromLatin1(id);
        a.filename = QString::fromLatin1(name);
        return a;
    }

    QTemporaryDir root;
    QString folder;
    FakeAssistantEmailClient client;
    Session session;
};

TEST_F(Reader, LoadsTheThreadAndNamesItsSendersAndTheAssistant)
{
    AssistantEmailReaderStore reader(client, QStringLiteral("th/1"), QStringLiteral("quibb@agentmail.example"),
                                     session.source(), folder);
    reader.load();
    client.threads[0].answer(threadWith({}));
    settle();
    ASSERT_TRUE(reader.thread());
    // The key ends with the senders as the mails write them, joined by a bar, so it changes when a
    // sender does.
    EXPECT_TRUE(
        reader.identitiesKey().endsWith(QStringLiteral("Ana <ana@example.com>|Quibb <QUIBB@agentmail.example>")));
    reader.loadIdentities();
    EXPECT_EQ(client.identities[0].get<0>().size(), 2u);
    client.identities[0].answer({matchedContact(QStringLiteral("ana@example.com"), QStringLiteral("Ana Lima"))});
    settle();
    const auto& messages = *reader.thread()->messages;
    EXPECT_EQ(reader.senderLabel(messages[0].from, QStringLiteral("Quibb")), QStringLiteral("Ana Lima"));
    EXPECT_EQ(reader.senderLabel(messages[1].from, QStringLiteral("Quibb")), QStringLiteral("Quibb"));
    // This store has no account address to compare with, so the second message keeps the name in
    // its mail, Quibb, and the Nova passed in is not used. It has loaded no thread either, hence
    // the plain title "Email".
    AssistantEmailReaderStore noAccount(client, QStringLiteral("th/1"), std::nullopt, session.source(), folder);
    EXPECT_EQ(noAccount.senderLabel(messages[1].from, QStringLiteral("Nova")), QStringLiteral("Quibb"));
    EXPECT_EQ(noAccount.askHandoff().title, QStringLiteral("Email"));

    reader.load();
    client.threads[1].failStatus(500);
    settle();
    EXPECT_EQ(reader.error(), QString::fromUtf8(AssistantEmailReaderStore::loadFailedText));
    EXPECT_TRUE(reader.thread()); // kept under the error
    // The handoff is built from the kept thread, so a failed reload does not take its subject or
    // id away.
    const QuibbHandoff ask = reader.askHandoff();
    EXPECT_EQ(ask.title, QStringLiteral("Subject th/1"));
    EXPECT_EQ(ask.source->source, QuibbSourceReference::Source::email);
    EXPECT_EQ(ask.source->id, QStringLiteral("th/1"));
    EXPECT_EQ(ask.behavior, QuibbHandoff::Behavior::attachToDraft);
}

TEST_F(Reader, AttachmentsOpenOneAtATimeAndTheirFilesGoWhenNothingShowsThem)
{
    AssistantEmailReaderStore reader(client, QStringLiteral("th/1"), std::nullopt, session.source(), folder);
    reader.open(file("a1", "report.pdf"));
    // Opened before the first file came: the first download is cancelled, but its request stays
    // recorded and can still be answered below.
    reader.open(file("a2", "archive.zip"));
    ASSERT_EQ(client.downloads.size(), 2u);
    EXPECT_TRUE(client.downloadCancels[0].isCancelled());
    EXPECT_EQ(reader.opening(), QStringLiteral("a2"));
    // The late failure belongs to a1. It must neither show an error nor clear the mark that a2 is
    // opening.
    client.downloads[0].fail(APIError::networkError({})); // the cancelled one ends quietly
    settle();
    EXPECT_FALSE(reader.error());
    EXPECT_EQ(reader.opening(), QStringLiteral("a2"));
    client.downloads[1].answer("PK\x05\x06");
    settle();
    EXPECT_FALSE(reader.opening());
    // A zip cannot be previewed, so its path is offered apart from the preview path, and just one
    // of the two is set.
    ASSERT_TRUE(reader.unsupportedPath());
    EXPECT_TRUE(reader.unsupportedPath()->startsWith(folder));
    EXPECT_FALSE(reader.previewPath());
    reader.closeUnsupported();
    // With nothing else shown, the whole staging folder goes, not just the one file.
    EXPECT_FALSE(QDir(folder).exists());

    reader.open(file("a1", "report.pdf"));
    client.downloads[2].answer("%PDF-1.4");
    settle();
    ASSERT_TRUE(reader.previewPath());
    // Leaving may come before the preview closes, so the removal waits for closePreview();
    // otherwise the preview would lose its file while it is open.
    reader.leave(); // the preview still shows: its file stays
    EXPECT_TRUE(QFile::exists(*reader.previewPath()));
    reader.closePreview();
    EXPECT_FALSE(QDir(folder).exists());

    reader.open(file("a3", "notes.txt"));
    client.downloads[3].failStatus(500);
    settle();
    EXPECT_EQ(reader.error(), QString::fromUtf8(AssistantEmailReaderStore::openFailedText));
    reader.open(file("a3", "bad.txt"));
    client.downloads[4].answer("\xff\xfe not text");
    settle();
    // The bytes are not UTF-8, so the staging refuses them as text and no path is set.
    EXPECT_FALSE(reader.previewPath());
}

// Whatever stops the staging once the file came, the card is free again, the error line says so
// under the thread, and the file can be asked for again. A name as long as a folder takes is staged.
TEST_F(Reader, AFileThatCannotBeStagedSaysSoAndCanBeOpenedAgain)
{
    // The rows fail at different points: the first when its bytes are checked as text, the second
    // when the folder is made. Both must end in the same state. In the first, \xe9 would begin a
    // longer UTF-8 sequence, but a blank follows it.
    const struct {
        const char* what;
        const char* name;
        QByteArray bytes;
        bool folderTaken;
    } cases[] = {
        {"text that is not UTF-8", "bad.txt", "caf\xe9 au lait\n", false},
        {"a staging folder that cannot be made", "report.pdf", "%PDF-1.4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        const QString staging = own.filePath(QStringLiteral("email-reader"));
        // A plain file takes the place of the folder, so no directory can be made at that path. It
        // stays on disk after the QFile closes at the end of this block.
        if (c.folderTaken) {
            QFile taken(staging);
            ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        }
        AssistantEmailReaderStore reader(client, QStringLiteral("th/1"), std::nullopt, session.source(), staging);
        reader.load();
        client.threads.back().answer(threadWith({file("a1", c.name)}));
        settle();
        reader.open(file("a1", c.name));
        client.downloads.back().answer(c.bytes);
        settle();
        EXPECT_EQ(reader.error(), QString::fromUtf8(AssistantEmailReaderStore::openFailedText));
        EXPECT_FALSE(reader.opening());
        EXPECT_FALSE(reader.previewPath());
        EXPECT_FALSE(reader.unsupportedPath());
        EXPECT_TRUE(reader.thread());
        // The client is shared by the rows, so the new download is counted against the number
        // before it, not a fixed one.
        const size_t asked = client.downloads.size();
        reader.open(file("a1", c.name));
        // The mark for an opening file was freed by the failure; had it stuck, the second request
        // might never be sent.
        EXPECT_EQ(reader.opening(), QStringLiteral("a1"));
        EXPECT_EQ(client.downloads.size(), asked + 1);
        // Ends the second request, so none is left waiting when this row's store is destroyed.
        client.downloads.back().fail(APIError::networkError({}));
        settle();
        EXPECT_FALSE(reader.opening());
    }

    AssistantEmailReaderStore reader(client, QStringLiteral("th/1"), std::nullopt, session.source(), folder);
    AssistantEmailAttachment longName;
    longName.attachment_id = QStringLiteral("a2");
    // 296 letters and the extension make 300 bytes, more than a file name may have.
    longName.filename = QString(296, u'n') + QStringLiteral(".txt");
    reader.open(longName);
    client.downloads.back().answer("Nothing to see here.\n");
    settle();
    EXPECT_FALSE(reader.error());
    ASSERT_TRUE(reader.previewPath());
    // These letters take one byte, so the cut name fills the limit exactly. With two-byte
    // characters it could end up a byte short.
    EXPECT_EQ(QFileInfo(*reader.previewPath()).fileName().toUtf8().size(), AssistantEmailFiles::maxNameBytes);
    QFile staged(*reader.previewPath());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), "Nothing to see here.\n");
}

TEST_F(Reader, AnotherAccountCancelsTheFileClosesWhatShowsAndRemovesTheFolder)
{
    AssistantEmailReaderStore reader(client, QStringLiteral("th/1"), std::nullopt, session.source(), folder);
    reader.load();
    client.threads[0].answer(threadWith({}));
    settle();
    reader.open(file("a1", "report.pdf"));
    client.downloads[0].answer("%PDF-1.4");
    settle();
    // Opened again while the first preview shows, so the change of account meets both a file on
    // show and a running download.
    reader.open(file("a1", "report.pdf"));
    session.token = QStringLiteral("tok-b");
    // The store is told of the change here, and the checks before the next settle() show that it
    // cleans up at once.
    reader.tokenChanged();
    EXPECT_TRUE(client.downloadCancels[1].isCancelled());
    EXPECT_FALSE(reader.previewPath());
    EXPECT_FALSE(reader.thread());
    EXPECT_FALSE(QDir(folder).exists());
    // Cancelling does not stop the fake from answering. The bytes must not be staged, as that
    // would bring the removed folder back.
    client.downloads[1].answer("%PDF-1.4"); // late: dropped without a message
    settle();
    EXPECT_FALSE(reader.previewPath());
    EXPECT_FALSE(reader.error());
    EXPECT_FALSE(reader.opening());
    EXPECT_FALSE(QDir(folder).exists());
}

TEST(MailboxUsername, SavesTheDraftAsTypedWhileItCanChange)
{
    FakeAssistantEmailClient client;
    Session session;
    int saved = 0;
    // Counts the finished saves. The co_return makes the lambda a coroutine, which the callback's
    // task type needs.
    AssistantUsernameStore model(client, session.source(), [&saved]() -> QCoro::Task<> {
        ++saved;
        co_return;
    });
    model.load();
    // The flag in the middle tells that the name can no longer change, and the last field is the
    // mail address, if there is one.
    client.usernames[0].answer(AssistantUsername{QStringLiteral("nova"), false, std::nullopt});
    settle();
    EXPECT_EQ(model.draft(), QStringLiteral("nova"));
    EXPECT_FALSE(model.isDirty());
    // A draft can be saved when it differs from the stored name and has 3 to 30 characters: "no"
    // is too short, the alphabet with 1234 has exactly 30, and one more digit is too many.
    // Capitals, blanks and accents do not disable the save.
    const struct {
        const char* draft;
        bool enabled;
    } drafts[] = {{"nova", false},
                  {"no", false},
                  {"nov", true},
                  {"Nova Two", true},
                  {"ééé", true},
                  {"abcdefghijklmnopqrstuvwxyz1234", true},
                  {"abcdefghijklmnopqrstuvwxyz12345", false}};
    for (const auto& d : drafts) {
        model.setDraft(QString::fromUtf8(d.draft));
        EXPECT_EQ(model.saveEnabled(), d.enabled) << d.draft;
    }
    model.setDraft(QStringLiteral("Nova.Two"));
    EXPECT_TRUE(model.isDirty());
    model.save();
    model.save(); // one at a time
    ASSERT_EQ(client.saves.size(), 1u);
    // The draft is sent as typed, capitals included; tidying it is left to the answer.
    EXPECT_EQ(client.saves[0].get<0>(), QStringLiteral("Nova.Two"));
    EXPECT_FALSE(model.saveEnabled());
    client.saves[0].answer(AssistantUsername{QStringLiteral("nova.two"), false, std::nullopt});
    settle();
    // The name in the answer replaces the draft, so the field shows nova.two and no longer
    // Nova.Two.
    EXPECT_EQ(model.draft(), QStringLiteral("nova.two"));
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(model.busy());

    model.setDraft(QStringLiteral("taken"));
    model.save();
    // A failed save keeps the draft for another try and does not run the callback, so the count
    // stays at 1.
    client.saves[1].failStatus(409);
    settle();
    EXPECT_EQ(model.error(), QString::fromUtf8(AssistantUsernameStore::saveFailedText));
    EXPECT_EQ(model.draft(), QStringLiteral("taken"));
    EXPECT_EQ(saved, 1);

    model.load();
    // A new load drops the old identity at once, before its answer comes.
    EXPECT_FALSE(model.identity());
    client.usernames[1].answer(AssistantUsername{std::nullopt, true, QStringLiteral("n@agentmail.example")});
    settle();
    EXPECT_EQ(model.permanentText(), QStringLiteral("n@agentmail.example"));
    model.setDraft(QStringLiteral("other"));
    // The name is permanent now, so a different draft does not count as a change.
    EXPECT_FALSE(model.isDirty());
    model.load();
    client.usernames[2].answer(AssistantUsername{std::nullopt, true, std::nullopt});
    settle();
    // Without an address the text falls back to fixed words.
    EXPECT_EQ(model.permanentText(), QStringLiteral("Email activated"));

    // Another account signs in while a save waits: busy ends, and nothing of its answer is taken.
    model.setDraft(QStringLiteral("late"));
    model.save();
    session.token = QStringLiteral("tok-b");
    client.saves[2].answer(AssistantUsername{QStringLiteral("late"), false, std::nullopt});
    settle();
    EXPECT_FALSE(model.busy());
    // The late answer describes a name that can still change. The permanent text is still there,
    // so that answer did not replace the identity.
    EXPECT_EQ(model.permanentText(), QStringLiteral("Email activated"));
    EXPECT_FALSE(model.error());
    EXPECT_EQ(saved, 1);
}

TEST(MailboxSettings, TheSummaryNamesTheStateAndOffersWhatItAllows)
{
    // The title depends on the account: with one it is "Enable email", without one "Activate
    // email", even if an address is proposed. The button needs one of the two addresses to be
    // usable, so the last row shows it but disabled. Connected without an account still has the
    // badge "Enabled", yet offers no menu and no links.
    const struct {
        const char* status;
        std::optional<QString> account;
        std::optional<QString> proposed;
        const char* badge;
        bool enable;
        const char* enableTitle;
        bool enableEnabled;
        std::vector<QString> menu;
        bool links;
    } cases[] = {
        {"connected",
         QStringLiteral("n@a.example"),
         std::nullopt,
         "Enabled",
         false,
         "Enable email",
         true,
         {QStringLiteral("Disable email"), QStringLiteral("Permanently delete inbox")},
         true},
        {"connected", std::nullopt, std::nullopt, "Enabled", false, "Activate email", false, {}, false},
        {"reconnect_required",
         QStringLiteral("n@a.example"),
         std::nullopt,
         "Needs reconnection",
         true,
         "Enable email",
         true,
         {QStringLiteral("Permanently delete inbox")},
         false},
        {"disconnected",
         QStringLiteral("n@a.example"),
         std::nullopt,
         "Disabled",
         true,
         "Enable email",
         true,
         {QStringLiteral("Permanently delete inbox")},
         false},
        {"not_activated",
         std::nullopt,
         QStringLiteral("n@a.example"),
         "Not activated",
         true,
         "Activate email",
         true,
         {},
         false},
        {"not_activated", std::nullopt, std::nullopt, "Not activated", true, "Activate email", false, {}, false},
    };
    for (const auto& c : cases) {
        // A new client and store for the row, so index 0 is its own connection check and no state
        // carries over.
        FakeAssistantEmailClient client;
        Session session;
        AssistantEmailSettingsStore model(client, session.source());
        model.load(true);
        client.connections[0].answer(mailboxConnection(QString::fromLatin1(c.status), c.account, c.proposed));
        settle();
        EXPECT_EQ(AssistantEmailSettingsStore::badgeText(model.badge()), QString::fromLatin1(c.badge)) << c.status;
        EXPECT_EQ(model.showsEnable(), c.enable) << c.status;
        EXPECT_EQ(model.enableTitle(), QString::fromLatin1(c.enableTitle)) << c.status;
        EXPECT_EQ(model.enableEnabled(), c.enableEnabled) << c.status;
        std::vector<QString> titles;
        for (const auto& item : model.menu())
            titles.push_back(item.title);
        // The order of the menu is compared too, not just its entries.
        EXPECT_EQ(titles, c.menu) << c.status;
        EXPECT_EQ(model.showsLinks(), c.links) << c.status;
        // The dialog gets the account's address or else the proposed one, and with neither it does
        // not open. It does not look at the status: the connected row with an account confirms as
        // well.
        EXPECT_EQ(model.confirm(QStringLiteral("enable")).has_value(), c.account || c.proposed) << c.status;
    }
}

// Only a load with the clear flag takes the words of a failure away; one without keeps them, and the
// loading placeholder stays away while they show.
TEST(MailboxSettings, ALoadWithoutTheClearFlagKeepsAFailedLoadsWords)
{
    const QString loadFailed = QString::fromUtf8(AssistantEmailSettingsStore::loadFailedText);
    FakeAssistantEmailClient client;
    Session session;
    AssistantEmailSettingsStore model(client, session.source());
    // The placeholder shows before the first load has even begun, so the page is not blank at the
    // start.
    EXPECT_TRUE(model.showsLoading());
    model.load(true);
    client.connections[0].failStatus(500);
    settle();
    ASSERT_EQ(model.error(), loadFailed);
    EXPECT_FALSE(model.showsLoading());

    model.load(false);
    EXPECT_EQ(model.error(), loadFailed) << "while it runs";
    EXPECT_FALSE(model.showsLoading()) << "no placeholder while the words show";
    client.connections[1].answer(mailboxConnection(QStringLiteral("connected"), QStringLiteral("nova@a.example")));
    settle();
    EXPECT_EQ(model.error(), loadFailed) << "and after it answered";
    // The words and the summary can show together: the answer is taken even though the earlier
    // failure stays in sight.
    EXPECT_TRUE(model.showsSummary());

    model.load(true);
    // Checked before the request is answered, so it is the start of the load that clears the
    // words, not its success.
    EXPECT_FALSE(model.error()) << "the clear flag takes them away as the load begins";
    client.connections[2].answer(mailboxConnection(QStringLiteral("connected"), QStringLiteral("nova@a.example")));
    settle();
    EXPECT_FALSE(model.error());
}

TEST(MailboxSettings, AConfirmedChangeReloadsTheStateAndStartsTheUsernameAfresh)
{
    FakeAssistantEmailClient client;
    Session session;
    AssistantEmailSettingsStore model(client, session.source());
    model.load(true);
    client.connections[0].answer(
        mailboxConnection(QStringLiteral("not_activated"), std::nullopt, QStringLiteral("nova@a.example")));
    settle();
    EXPECT_EQ(model.footer(QStringLiteral("Nova")),
              QStringLiteral("Choose a username, then activate your assistant’s email and calendar."));
    // Returns the address the dialog names, here the proposed one, as there is no account yet. The
    // same address goes out with the change below.
    ASSERT_EQ(model.confirm(QStringLiteral("enable")), QStringLiteral("nova@a.example"));
    EXPECT_EQ(model.dialogMessage(QStringLiteral("enable")),
              QStringLiteral("nova@a.example\n\nActivating email makes your username and email address permanent. Your "
                             "assistant’s name can still change."));
    model.perform(QStringLiteral("enable"));
    EXPECT_EQ(model.enableTitle(), QStringLiteral("Enabling email"));
    EXPECT_FALSE(model.confirm(QStringLiteral("enable"))); // busy: no second dialog
    EXPECT_EQ(client.changes[0].get<0>(), QStringLiteral("enable"));
    EXPECT_EQ(client.changes[0].get<1>(), QStringLiteral("nova@a.example"));
    // The answer to the change is not taken as the new state. The store asks for the connection
    // again, and that reload is the request answered next.
    client.changes[0].answer(true);
    settle();
    client.connections[1].answer(mailboxConnection(QStringLiteral("connected"), QStringLiteral("nova@a.example")));
    settle();
    EXPECT_FALSE(model.busy());
    // Goes up once the change is over, which lets the username part start afresh.
    EXPECT_EQ(model.revision(), 1);
    EXPECT_EQ(model.footer(QStringLiteral("Nova")),
              QStringLiteral("A separate inbox and calendar for Nova. Ask in chat to read mail or send a message."));

    model.confirm(QStringLiteral("delete"));
    model.perform(QStringLiteral("delete"));
    // A failed change reloads as well, since the state on the other side is not known from the
    // failure alone.
    client.changes[1].failStatus(500);
    settle();
    client.connections[2].answer(mailboxConnection(QStringLiteral("connected"), QStringLiteral("nova@a.example")));
    settle();
    EXPECT_EQ(model.error(),
              QString::fromUtf8(AssistantEmailSettingsStore::changeFailedText)); // kept through the reload
    // The failed delete raised the number too, so it counts finished attempts, not successes.
    EXPECT_EQ(model.revision(), 2);

    // Sent without a confirm() before it: perform() does not depend on the dialog having been
    // opened.
    model.perform(QStringLiteral("disable"));
    session.token = QStringLiteral("tok-b");
    client.changes[2].answer(true);
    settle();
    // The answer belongs to the earlier account, so it just ends the busy state; with no reload,
    // the number stays at 2.
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(client.connections.size(), 3u); // another account: nothing reloaded
    EXPECT_EQ(model.revision(), 2);
}

} // namespace
} // namespace tessary::test
