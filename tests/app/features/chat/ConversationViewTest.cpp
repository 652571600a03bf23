#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/QuibbAvatarGlyph.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/chat/ChatScreenFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "Tessary/features/chat/ConversationTimelineModel.h"
#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "Tessary/features/chat/ui/ConversationPlainInput.h"
#include "Tessary/features/chat/ui/ConversationView.h"
#include "Tessary/features/chat/ui/QuibbHeaderView.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <QLineEdit>

using namespace tessary;
using namespace tessary::test;

namespace {

// The chat page over the real store, the real client and the stand-in backend.
class ChatView : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        server->module<standin::ConversationModule>().replyStepMs = 1;
        defaults = std::make_unique<QSettings>(dir.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = defaults.get();
        appState = std::make_unique<AppState>(services);
        appState->setHasCompletedOnboarding(true);
        appState->setToken(server->accounts().signIn(QStringLiteral("+15550142")));
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {});
        ConversationView::Inputs in;
        in.appState = appState.get();
        in.store = store.get();
        in.voice = &voice;
        in.effects.capture = [this](AnalyticsEventName, const std::map<AnalyticsPropertyKey, AnalyticsValue>&) { ++captured; };
        in.network.downloadFile = [this](QUrl url, QString token, QUuid id) {
            return conversation->downloadFile(std::move(url), std::move(token), id);
        };
        view = std::make_unique<ConversationView>(std::move(in));
        view->resize(960, 720);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        store->stop();
        store.reset();
        APIClientFixture::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ConversationStore> store;
    FakeVoice voice;
    int captured = 0;
    std::unique_ptr<ConversationView> view;
};

TEST_F(ChatView, AMessageTypedInTheChatGetsItsStreamedReply)
{
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    view->sync();
    EXPECT_EQ(view->contentArea(), view->emptyState());
    const auto labels = view->emptyState()->findChildren<MiniDesignLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("What can I help with?"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Ask a question, share a file, or get something done."));
    EXPECT_GT(captured, 0) << "the header reported what it showed";

    auto* input = qobject_cast<ConversationPlainInput*>(view->composer());
    ASSERT_TRUE(input);
    input->field()->setText(QStringLiteral("hello"));
    emit input->field()->textEdited(QStringLiteral("hello"));
    input->sendButton()->click();
    EXPECT_TRUE(input->field()->text().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] {
        const auto& messages = store->messages();
        return messages.size() == 2 && messages.back().status == u"completed" && !store->showsTyping();
    }));
    view->sync();
    EXPECT_EQ(view->contentArea(), view->history());
    view->history()->layOutVisibleRows();
    const int last = view->timelineModel()->rowCount() - 1;
    const ConversationRowLayout* reply = view->history()->visibleLayout(last);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->copyableText, QStringLiteral("You said: hello"));
    EXPECT_DOUBLE_EQ(view->history()->offset(), view->history()->maxOffset());
}

TEST_F(ChatView, ACallTakesTheComposerAreaAndTheLaunchpadCoversTheChat)
{
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    view->sync();
    EXPECT_TRUE(view->composerArea()->isVisible());
    voice.set(LiveVoice::State::connecting);
    view->sync();
    EXPECT_FALSE(view->composerArea()->isVisible());
    voice.set(LiveVoice::State::idle);

    view->setLaunchpadOpen(true);
    view->sync();
    EXPECT_TRUE(view->launchpad()->isVisible());
    EXPECT_FALSE(view->contentArea()->isVisible());
    EXPECT_FALSE(appState->isConversationVisible());
    view->setLaunchpadOpen(false);
    view->sync();
    EXPECT_TRUE(view->contentArea()->isVisible());
    EXPECT_TRUE(appState->isConversationVisible());
}

TEST_F(ChatView, TheOutlineShowsOnlyWhileADragTheChatWouldTakeHovers)
{
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    view->page()->setFileDropTarget(true);
    view->sync();
    EXPECT_TRUE(view->showsDropOutline());
    view->page()->ports().dictation->setDraft(QStringLiteral("typing clears it"));
    view->sync();
    EXPECT_FALSE(view->showsDropOutline());
}

TEST_F(ChatView, TheHeaderNamesTheAssistantAndItsActivity)
{
    AssistantPreferences preferences = appState->assistantPreferences();
    preferences.name = QStringLiteral("Quibb");
    appState->setAssistantPreferences(preferences);
    appState->setAssistantAppearanceKnown(true);
    view->sync();
    QuibbHeaderView* header = view->header();
    EXPECT_EQ(header->objectName(), QStringLiteral("quibb-activity-header"));
    EXPECT_TRUE(header->avatar()->isVisibleTo(view.get()));
    EXPECT_FALSE(header->placeholder()->isVisibleTo(view.get()));
    EXPECT_TRUE(header->accessibleName().startsWith(QStringLiteral("Quibb")));
    EXPECT_EQ(view->page()->headerHeight(), header->sizeHint().height());
}

} // namespace
