/*
 * Checks the host that stands between the chat page and the composer. One way, changes in the
 * store, the voice session and the page reach the composer's state as flags, draft, attachments,
 * focus and context. The other way, the composer's edits, sends, stops, drops and voice starts
 * reach the page and its fakes. The host is built on a page that is already shown and has to be
 * released before it. Much of the work is asynchronous, so the tests settle or wait before reading
 * the logs.
 */
#include "tests/app/features/chat/ChatScreenFixture.h"

#include "Tessary/features/chat/ConversationComposerHost.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"

#include <QFile>
#include <QFileInfo>

using namespace tessary;
using namespace tessary::test;

namespace {

// The page's composer state over a chat page on fakes.
class ComposerHost : public ChatScreenFixture {
protected:
    ConversationComposerHost& hosted()
    {
        // Comes first because the host is built on the page. The flags test drops the page after
        // each case and relies on this call to bring up another.
        shown();
        host = std::make_unique<ConversationComposerHost>(page.get());
        return *host;
    }
    // Releases in the order of dependence: the composer view works on the host and its state, and
    // the host works on the page, which is left to the base class.
    void TearDown() override
    {
        composer.reset();
        host.reset();
        ChatScreenFixture::TearDown();
    }
    static QuibbHandoff handoff(QuibbSourceReference::Source source)
    {
        QuibbHandoff h;
        h.title = QStringLiteral("Budget");
        h.question = QStringLiteral("Sum the totals");
        QuibbSourceReference reference;
        reference.source = source;
        h.source = reference;
        return h;
    }
    // Replaces the whole composer context of the page, so an earlier handoff does not remain
    // beside the new one.
    void attach(const QuibbHandoff& h)
    {
        QuibbComposerContext context(std::nullopt, std::nullopt);
        context.active = h;
        page->setComposerContext(context);
    }
    // Each picture gets a new id, so a test that compares ids has to keep the picture it passed
    // in.
    static ConversationPreparedImage image() { return {QUuid::createUuid(), "jpeg", "image/jpeg", "a.jpg", 2, 2}; }

    std::unique_ptr<ConversationComposerHost> host;
    std::unique_ptr<ComposerView> composer;
};

// Each row arranges one departure from a ready page and names the flag that must follow. Opening
// the launchpad turns off the desktop commands but leaves the composer enabled. Of the two
// contexts, the sheet asks for a review of dictated text and the mail does not.
TEST_F(ComposerHost, TheFlagsFollowTheStoreAndThePage)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<bool(const ComposerFlags&)> holds;
    };
    const Case cases[] = {
        {"ready", [] {},
         [](const ComposerFlags& f) {
             return f.enabled && f.voiceEnabled && f.desktopCommandsEnabled && !f.working && !f.sending && !f.cancelling
                    && !f.requiresDictationReview;
         }},
        {"not editable", [&] { store.editable = false; }, [](const ComposerFlags& f) { return !f.enabled; }},
        {"working", [&] { store.working = true; }, [](const ComposerFlags& f) { return f.working; }},
        {"sending", [&] { store.sending = true; }, [](const ComposerFlags& f) { return f.sending; }},
        {"cancelling", [&] { store.cancelling = true; }, [](const ComposerFlags& f) { return f.cancelling; }},
        {"no voice session", [&] { store.voiceStartable = false; },
         [](const ComposerFlags& f) { return !f.voiceEnabled; }},
        {"launchpad", [&] { page->setLaunchpadOpen(true); },
         [](const ComposerFlags& f) { return !f.desktopCommandsEnabled && f.enabled; }},
        {"call", [&] { voice.set(LiveVoice::State::connecting); },
         [](const ComposerFlags& f) { return !f.desktopCommandsEnabled; }},
        {"off screen", [&] { page->disappear(); }, [](const ComposerFlags& f) { return !f.desktopCommandsEnabled; }},
        {"a sheet in context", [&] { attach(handoff(QuibbSourceReference::Source::sheets)); },
         [](const ComposerFlags& f) { return f.requiresDictationReview; }},
        {"a mail in context", [&] { attach(handoff(QuibbSourceReference::Source::gmail)); },
         [](const ComposerFlags& f) { return !f.requiresDictationReview; }},
    };
    for (const Case& c : cases) {
        ConversationComposerHost& h = hosted();
        c.arrange();
        // Several rows only assign a field of the fake store, which tells nobody. This signal is
        // what makes the host look again.
        store.emitChanged(ConversationStore::Field::messages);
        EXPECT_TRUE(c.holds(h.state()->flags())) << c.what;
        // The state holds the flags the host last pushed, and flags() gives the host's own answer.
        // They differ if a change was computed but not passed on.
        EXPECT_EQ(h.state()->flags(), h.flags()) << c.what;
        // The fakes belong to the fixture and outlive the row, so what a row changed is put back
        // by hand. A flag left set would make a later row pass or fail for the wrong reason. A row
        // that changes another field of a fake needs its reset here too.
        store.editable = true;
        store.working = store.sending = store.cancelling = false;
        store.voiceStartable = true;
        voice.current = LiveVoice::State::idle;
        // The host goes before the page it was built on, the same order as in TearDown.
        host.reset();
        page.reset();
    }
}

// Each value is changed from one side and read on the other, because an update that travels one
// way only would leave the page and the composer with different drafts or pictures.
TEST_F(ComposerHost, DraftAttachmentsFocusAndContextAreThePagesBothWays)
{
    ComposerState& state = *hosted().state();
    dictation.setDraft(QStringLiteral("from the page"));
    EXPECT_EQ(state.draft(), QStringLiteral("from the page"));
    state.setDraft(QStringLiteral("typed"));
    EXPECT_EQ(dictation.text, QStringLiteral("typed"));

    const ConversationPreparedImage picture = image();
    state.setAttachments({picture});
    ASSERT_EQ(page->preparedImages().size(), 1u);
    EXPECT_EQ(page->preparedImages()[0].id, picture.id);
    page->setPreparedImages({});
    EXPECT_TRUE(state.attachments().empty());

    state.setFocused(true);
    EXPECT_TRUE(page->composerIsFocused());
    page->setLaunchpadOpen(true);
    EXPECT_FALSE(state.focused()) << "the launchpad takes the focus away";

    const QuibbHandoff context = handoff(QuibbSourceReference::Source::gmail);
    attach(context);
    EXPECT_EQ(state.selectedContext(), context);
    // Calls the host as the composer does when the user removes the context. The state then has to
    // lose it through the page.
    host->composerRemoveContext();
    EXPECT_FALSE(state.selectedContext());
}

TEST_F(ComposerHost, SendsStopsDropsAndVoiceGoThroughThePage)
{
    ConversationComposerHost& h = hosted();
    const QuibbHandoff context = handoff(QuibbSourceReference::Source::gmail);
    attach(context);
    h.composerSend(QStringLiteral("hi"), {image()}, context);
    settle();
    ASSERT_EQ(store.sentTurns.size(), 1u);
    EXPECT_EQ(store.log.last(), QStringLiteral("send:hi"));
    EXPECT_EQ(store.sentImages[0].size(), 1u);
    EXPECT_EQ(store.sentContexts[0], context);

    h.composerStop();
    settle();
    EXPECT_EQ(store.log.last(), QStringLiteral("cancel"));

    EXPECT_EQ(h.composerToken(), appState->token());
    EXPECT_EQ(h.composerAssistantName(), appState->assistantPreferences().name);
    EXPECT_TRUE(h.composerCanStartVoice());
    h.composerStartVoice();
    // The start is not in the log yet when composerStartVoice returns, so the entry is waited for
    // before it is read. It names the token and the session the call was started with.
    ASSERT_TRUE(waitUntil([&] { return !voice.log.isEmpty(); }));
    EXPECT_EQ(voice.log.last(), QStringLiteral("start:token-a:sess_1"));

    store.sending = true;
    EXPECT_FALSE(h.composerReceive({ConversationDropItem{std::nullopt, {QStringLiteral("text/plain")}, "x", {}}}))
        << "the page's drop rules hold for the composer's drops";
    store.sending = false;
    EXPECT_TRUE(h.composerReceive({ConversationDropItem{std::nullopt, {QStringLiteral("text/plain")}, "x", {}}}));
    EXPECT_TRUE(page->isLoadingFileDrop());
    // The load started by the accepted drop is waited out, so it does not run on while the fixture
    // is taken down.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingFileDrop(); }));
}

TEST_F(ComposerHost, DroppedFilesBecomeAttachmentsAndTheirStagingFolderGoes)
{
    ConversationComposerHost& h = hosted();
    // With a composer view on the host, the staged files are taken up as attachments. The test
    // itself never takes them.
    composer = std::make_unique<ComposerView>(h.state(), &h, nullptr);
    const QString own = dir.filePath(QStringLiteral("own.txt"));
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a file of the computer");
    file.close();
    // The staged folder is seen the moment the page stages it, however soon the composer takes it.
    QString folder;
    QObject::connect(page.get(), &ConversationScreen::changed, page.get(), [&] {
        // Keeps the first folder seen and ignores later changes. The final check needs the path
        // after the page has already let go of the staged drop.
        if (page->stagedDrop() && folder.isEmpty())
            folder = page->stagedDrop()->directory;
    });
    ASSERT_TRUE(page->receiveDrop(
        {ConversationDropItem{QUrl::fromLocalFile(own), {}, {}, {}},
         ConversationDropItem{
             std::nullopt, {QStringLiteral("text/plain")}, "pasted words", QStringLiteral("notes.txt")}}));
    // Waits for all three: the folder was seen, the page no longer holds a staged drop, and both
    // files have arrived. With fewer conditions the checks below could run halfway through the
    // hand-over.
    ASSERT_TRUE(
        waitUntil([&] { return !folder.isEmpty() && !page->stagedDrop() && page->preparedImages().size() == 2; }));
    EXPECT_EQ(page->preparedImages()[0].filename, QStringLiteral("own.txt"));
    EXPECT_EQ(page->preparedImages()[1].filename, QStringLiteral("notes.txt"));
    EXPECT_EQ(page->preparedImages()[1].data, QByteArray("pasted words"));
    EXPECT_TRUE(page->droppedFiles().isEmpty());
    EXPECT_TRUE(h.state()->droppedFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the copies go once the composer took them";
    EXPECT_TRUE(QFileInfo::exists(own)) << "a file of the computer is never touched";
    EXPECT_EQ(h.state()->attachments().size(), 2u);
}

} // namespace
