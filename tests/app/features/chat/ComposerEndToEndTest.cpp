#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/chat/ComposerTestSupport.h"
#include "tests/support/ImageFixtures.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"

#include <QTemporaryDir>
#include <QTest>

namespace tessary::test {
namespace {

// A chat page reduced to what the composer needs: it sends through the chat's store and keeps
// the composer's flags current from it.
class StorePage : public RecordingComposerDelegate {
public:
    StorePage(ConversationStore& store, ComposerState& state) : store_(store), state_(state)
    {
        // The connection ends with the store or the state, not with this page. The page must
        // therefore outlive the store's last signal, which is why TearDown stops the store before
        // it frees the page.
        QObject::connect(&store_, &ConversationStore::changed, &state_, [this] { sync(); });
        // The store may have changed before the connection was made, so the flags are set once by
        // hand.
        sync();
    }
    void composerSend(std::optional<QString> text, std::vector<ConversationPreparedImage> attachments,
                      std::optional<QuibbHandoff> context) override
    {
        // The record gets copies, so it has to be made before the next line moves the attachments
        // and the context away.
        RecordingComposerDelegate::composerSend(text, attachments, context);
        // A message without text becomes an empty string for the store, and each send gets a fresh
        // id.
        store_.send(text.value_or(QString()), std::move(attachments), QUuid::createUuid(), std::move(context));
    }
    void sync()
    {
        // Starts from the ready flags at each call, so a flag that isn't set below returns to its
        // ready value.
        ComposerFlags flags = readyFlags();
        flags.enabled = store_.canEdit();
        flags.working = store_.isWorking();
        flags.sending = store_.isSending();
        flags.cancelling = store_.isCancelling();
        state_.setFlags(flags);
        // Stays true once set. The typing indicator comes and goes during a reply, and a check
        // after the end would miss it.
        sawTyping = sawTyping || store_.showsTyping();
    }
    bool sawTyping = false;

private:
    ConversationStore& store_;
    ComposerState& state_;
};

class ComposerEndToEnd : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        // Slow enough, at 30 ms a step, for the test to see the reply in between its steps.
        server->module<standin::ConversationModule>().replyStepMs = 30;
        token = server->accounts().signIn(QStringLiteral("+15550193"));
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {});
        page = std::make_unique<StorePage>(*store, state);
        // The page and the store must name the same session; the composer asks its page for the
        // token.
        page->token = token;
        composer = std::make_unique<ComposerView>(&state, page.get(), nullptr);
        composer->resize(640, 200);
        composer->show();
        // The store starts last, so the page is already listening when its first changes come.
        runTask(store->start(token));
        ASSERT_TRUE(processEventsUntil([&] { return store->canSend() && state.flags().enabled; }));
    }
    // Takes things down in the order of their pointers: the composer points to the page, and the
    // page refers to the store.
    void TearDown() override
    {
        composer.reset();
        store->stop();
        page.reset();
        store.reset();
        APIClientFixture::TearDown();
    }
    // Searches from the newest message back and gives null when the assistant hasn't answered. The
    // pointer leads into the store's own list, so callers fetch it again after the list may have
    // changed.
    const ConversationMessage* lastAssistantReply() const
    {
        for (auto it = store->messages().rbegin(); it != store->messages().rend(); ++it)
            if (it->role == u"assistant")
                return &*it;
        return nullptr;
    }

    QString token;
    ComposerState state;
    std::unique_ptr<ConversationStore> store;
    std::unique_ptr<StorePage> page;
    std::unique_ptr<ComposerView> composer;
};

TEST_F(ComposerEndToEnd, TypingAndReturnShowsTheMessageAtOnceAndStreamsTheReply)
{
    composer->textEdit()->setFocus();
    QTest::keyClicks(composer->textEdit(), QStringLiteral("hello there"));
    QTest::keyClick(composer->textEdit(), Qt::Key_Return);
    // No wait comes between the key press and this check, so the message can't have come from the
    // server.
    ASSERT_FALSE(store->messages().empty());
    EXPECT_EQ(store->messages().front().role, QStringLiteral("user")) << "the message shows before the server answers";

    // Collects the successive texts of the reply. The store also signals other changes, so a text
    // equal to the last one is skipped.
    std::vector<QString> seen;
    QObject watching; // ends the connection with this scope, before the store stops in TearDown
    QObject::connect(store.get(), &ConversationStore::changed, &watching, [&] {
        if (const ConversationMessage* reply = lastAssistantReply(); reply && !reply->content.empty())
            if (seen.empty() || seen.back() != reply->content[0].text)
                seen.push_back(reply->content[0].text);
    });
    ASSERT_TRUE(processEventsUntil([&] {
        const ConversationMessage* reply = lastAssistantReply();
        // The text can be complete while the typing indicator still shows, so both are awaited.
        return reply && reply->status == u"completed" && !store->showsTyping();
    }));
    EXPECT_EQ(lastAssistantReply()->content[0].text, QStringLiteral("You said: hello there"));
    // A reply that came in one piece would leave a single entry here; more than two means that it
    // grew in steps.
    EXPECT_GT(seen.size(), 2u) << "the reply arrived word by word";
    EXPECT_TRUE(page->sawTyping) << "the working indicator showed while it streamed";
}

TEST_F(ComposerEndToEnd, APictureAndAPDFTravelAsOneMultipartTurn)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("view.png"));
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
    QFile picture(png);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(ImageFixtures::encode(ImageFixtures::solid(300, 200), "png"));
    picture.close();
    QFile document(pdf);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write("%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n");
    document.close();
    // The import prepares the files in the background, and runTask waits until it has finished.
    runTask(composer->attachments().importFiles(QList<QUrl>{QUrl::fromLocalFile(png), QUrl::fromLocalFile(pdf)},
                                                std::nullopt));
    ASSERT_EQ(state.attachments().size(), 2u);
    // Preparing turns the picture into a JPEG, so its name is read back and not taken to be
    // view.png. It must be read here, because sending empties the list.
    const QString jpegName = state.attachments()[0].filename;

    state.setDraft(QStringLiteral("see attached"));
    // Forgets earlier traffic, so that the turn found below belongs to this send.
    server->clearRequests();
    composer->send();
    ASSERT_TRUE(processEventsUntil([&] {
        for (const auto& r : server->requests())
            if (r.target.startsWith("/api/v1/conversations/turns"))
                return true;
        return false;
    }));
    // If several requests match, the last one is kept.
    standin::RecordedRequest turn;
    for (const auto& r : server->requests())
        if (r.target.startsWith("/api/v1/conversations/turns"))
            turn = r;
    EXPECT_TRUE(turn.header("Content-Type").startsWith("multipart/form-data"));
    // Both file names have to be in this one body, which shows that the files weren't sent in
    // requests of their own.
    EXPECT_TRUE(turn.body.contains("filename=\"" + jpegName.toUtf8() + "\""));
    EXPECT_TRUE(turn.body.contains("filename=\"plan.pdf\""));
    EXPECT_TRUE(turn.body.contains("Content-Type: application/pdf"));

    ASSERT_TRUE(processEventsUntil([&] {
        const ConversationMessage* reply = lastAssistantReply();
        return reply && reply->status == u"completed";
    }));
    const ConversationMessage& mine = store->messages().front();
    ASSERT_EQ(mine.role, QStringLiteral("user"));
    // The bubble draws the local attachments until the backend's copies replace them.
    QStringList names;
    for (const ConversationPreparedImage& local : mine.localAttachments)
        names << local.filename;
    // Which list holds the names depends on how far the store has got by now; either one must give
    // the same two in the same order.
    if (names.isEmpty())
        for (const ConversationContent& item : mine.content)
            if (item.file)
                names << item.file->filename;
    EXPECT_EQ(names, (QStringList{jpegName, QStringLiteral("plan.pdf")}))
        << "the user's message carries both attachments";
}

} // namespace
} // namespace tessary::test
