/*
 * Tests the page for one past voice conversation against a scripted client, with no server. SetUp
 * signs in, names the assistant, opens the page for v1 and settles, so a detail request is already
 * waiting when a test body starts. Tests answer or fail that request, settle again so the page can
 * take the result in, and then read the page's visible texts and buttons. The scripted client
 * keeps requests in lists, so a retry appears as the next entry.
 */
#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/calls/LiveCallDetailStore.h"
#include "tests/core/calls/ScriptedCallHistoryClient.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Runs a fixed number of event turns, so that work which queues more work gets through. That is
// enough because answers come from the test and not from a network.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

class LiveCallDetailViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStateServices appServices;
        appServices.keychain = &keychain;
        appServices.defaults = &defaults;
        state = std::make_unique<AppState>(appServices);
        state->completeSignIn(QStringLiteral("tok"));
        // The name is set before the page is built. The tests look for it in the page's texts,
        // both alone and in the label Call Juniper.
        AssistantPreferences preferences;
        preferences.name = QStringLiteral("Juniper");
        state->applyAssistantPreferences(preferences);

        CallsServices services;
        services.history = client;
        services.playback = &playback;
        services.clock = &Clock::system();
        services.appState = state.get();
        services.openURL = [this](const QUrl& url) { opened.push_back(url); };
        view.reset(LiveCallDetailScreen::page(
            QStringLiteral("v1"), [this] { ++liveStarts; }, services));
        view->store().setScenePhase(ScenePhase::active);
        view->resize(700, 900);
        view->show();
        settle();
    }

    // Sample data chosen for its edge cases. The times are 65.25 seconds apart and are shown as
    // 1:05, with the fraction dropped. The first role is spelled with a capital A, which is not
    // taken for the assistant, so that line is labelled You. The link has no title, so the page
    // shows its host, example.com.
    NativeVoiceDetail conversation()
    {
        NativeVoiceDetail detail;
        detail.id = QStringLiteral("v1");
        detail.started_at = QStringLiteral("2026-01-01T10:00:00Z");
        detail.ended_at = QStringLiteral("2026-01-01T10:01:05.250Z");
        detail.transcript = {{QStringLiteral("Assistant"), QStringLiteral("Capital A")},
                             {QStringLiteral("assistant"), QStringLiteral("Hello")}};
        detail.shared_items = std::vector<ConversationVoiceSharedItem>{
            {QStringLiteral("file"), QStringLiteral("a1"), QStringLiteral("https://files.example.com/notes.md"),
             QStringLiteral("notes.md")},
            {QStringLiteral("link"), std::nullopt, QStringLiteral("https://example.com/trails")},
        };
        return detail;
    }

    // defaults needs dir for its path. view comes last so that it is destroyed first, while the
    // state, client and playback it was given still exist.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> state;
    std::shared_ptr<ScriptedCallHistoryClient> client = std::make_shared<ScriptedCallHistoryClient>();
    ConversationCallPlayback playback;
    std::vector<QUrl> opened;
    int liveStarts = 0;
    std::unique_ptr<NativeLiveCallDetailView> view;
};

TEST_F(LiveCallDetailViewTest, ShowsTheConversationWhatWasSharedAndItsTranscript)
{
    EXPECT_TRUE(view->texts().contains(QStringLiteral("Loading your call")));
    // The page asks once on opening. The later indexing into the list relies on that request being
    // there.
    ASSERT_EQ(client->detail.size(), 1u);
    client->detail[0].answer(conversation());
    settle();
    const QStringList texts = view->texts();
    for (const QString& expected :
         {QStringLiteral("Juniper"), QStringLiteral("Your conversation \u00B7 1:05"), QStringLiteral("Shared with you"),
          QStringLiteral("Transcript"), QStringLiteral("You"), QStringLiteral("Capital A"),
          QStringLiteral("Call Juniper"), QStringLiteral("notes.md"), QStringLiteral("example.com")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Loading your call")));

    const QList<QAbstractButton*> shared = view->sharedButtons();
    ASSERT_EQ(shared.size(), 2);
    // A link goes directly to openURL with no request to the client. A file has to be fetched
    // first, which is why the next click ends up in the client's list of files.
    shared[1]->click();
    EXPECT_EQ(opened, std::vector{QUrl(QStringLiteral("https://example.com/trails"))});
    shared[0]->click();
    settle();
    ASSERT_EQ(client->files.size(), 1u);
    // The buttons are asked for again, because the earlier list holds pointers from before the
    // click.
    EXPECT_FALSE(view->sharedButtons()[0]->isEnabled()); // while it opens
    client->files[0].answer("# notes");
    settle();
    ASSERT_NE(view->previewSheet(), nullptr);
    // Copied before the preview is closed, so the path can still be checked afterwards. Closing
    // has to delete the staged file as well as take the sheet away.
    const QString staged = *view->store().previewPath();
    view->previewSheet()->button()->click();
    settle();
    EXPECT_EQ(view->previewSheet(), nullptr);
    EXPECT_FALSE(QFile::exists(staged));

    view->startLive();
    EXPECT_EQ(liveStarts, 1);
}

TEST_F(LiveCallDetailViewTest, AFailureOffersToTryAgainAndAnEmptyTranscriptSaysSo)
{
    // Fails the request that SetUp left waiting, so the page has no earlier content to fall back
    // on.
    client->detail[0].fail(APIError::unauthorized());
    settle();
    EXPECT_TRUE(view->texts().contains(QStringLiteral("Call couldn\u2019t load")));
    EXPECT_TRUE(view->texts().contains(QStringLiteral("Could not refresh this conversation.")));
    view->store().retry();
    settle();
    // The retry sends a second request instead of reusing the failed one, so its answer goes to
    // index 1.
    ASSERT_EQ(client->detail.size(), 2u);
    NativeVoiceDetail empty = conversation();
    // An empty transcript gets a message of its own, while missing shared items remove that
    // section's heading altogether. The error text must also be gone after the successful answer.
    empty.transcript.clear();
    empty.shared_items.reset();
    client->detail[1].answer(empty);
    settle();
    EXPECT_TRUE(view->texts().contains(QStringLiteral("No saved transcript")));
    EXPECT_FALSE(view->texts().contains(QStringLiteral("Shared with you")));
    EXPECT_FALSE(view->texts().contains(QStringLiteral("Call couldn\u2019t load")));
}

} // namespace
} // namespace tessary::test
