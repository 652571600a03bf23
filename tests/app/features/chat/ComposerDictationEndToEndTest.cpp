#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "Tessary/api/DictationAPI.h"
#include "Tessary/features/chat/composer/ui/ComposerControls.h"
#include "Tessary/features/chat/composer/ui/ComposerDictationBar.h"
#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "Tessary/features/chat/ConversationView.h"
#include "Tessary/voicemedia/GstDictationCapture.h"
#include "Tessary/features/dictation/NativeDictationRecorder.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/dictation/ConversationDictationModel.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/app/features/chat/ChatScreenFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace tessary::test {
namespace {

using State = ConversationDictation::State;
using Answer = standin::QuilletModule::ComposerAnswer;

// The whole chat page with dictation in its composer: the real store, client and stand-in, a
// recorder on a test tone, and the take's folder in a temporary data folder.
class ComposerDictationEndToEnd : public APIClientFixture {
protected:
    // The sign-in comes before open, because the page needs a signed-in user to be able to send.
    // The folder is named here but not created, and the first test checks that it is gone at the
    // end.
    void SetUp() override
    {
        APIClientFixture::SetUp();
        // One millisecond between reply steps keeps the assistant's answer from slowing these
        // tests.
        server->module<standin::ConversationModule>().replyStepMs = 1;
        appState = std::make_unique<AppStateForTests>(server->accounts().signIn(QStringLiteral("+15550166")));
        (*appState)->setHasCompletedOnboarding(true);
        (*appState)->setUserID(QUuid::createUuid());
        folder = dir.filePath(QStringLiteral("Data/Dictation"));
        open();
    }
    // The store and the model use the client from the base fixture, so they have to go before the
    // base tears it down.
    void TearDown() override
    {
        quit();
        APIClientFixture::TearDown();
    }

    // A launch of the chat: a new store, model and page over the same folder.
    void open()
    {
        // A shared pointer made from an empty owner doesn't count or delete: the fixture keeps
        // owning the conversation client, which must outlive the store.
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {});
        NativeDictationRecorder::Services recording;
        // GStreamer's test source takes the place of a microphone. As a live source it delivers
        // sound at real speed, so a second of recording takes a second of the test.
        recording.capture = std::make_shared<GstDictationCapture>(
            QStringLiteral("audiotestsrc is-live=true wave=sine freq=330 volume=0.4"));
        // The same folder is passed at each launch; that is the link through which a new model
        // finds an earlier take.
        model = std::make_unique<ConversationDictationModel>(std::make_shared<NativeDictationRecorder>(recording),
                                                             std::make_shared<DictationAPI>(*client), folder);
        ConversationView::Inputs in;
        in.appState = appState->get();
        in.store = store.get();
        in.voice = &voice;
        in.dictationModel = model.get();
        view = std::make_unique<ConversationView>(std::move(in));
        view->resize(960, 720);
        view->show();
        // The tests click as soon as open returns, so it waits until the store can send and the
        // model has its scope. A failed assertion here leaves open, not the test that called it.
        ASSERT_TRUE(processEventsUntil([&] { return store->canSend() && model->scope(); }));
    }
    // The view goes first because it holds plain pointers to the model and the store. Calling this
    // a second time without open in between does nothing, since the pointers are null by then.
    void quit()
    {
        view.reset();
        model.reset();
        if (store)
            store->stop();
        store.reset();
    }
    // Looked up at each use, because open replaces the view and an old bar pointer would dangle.
    ComposerDictationBar* bar() const { return view->composer()->dictationBar(); }
    bool shows(QWidget* widget) const { return widget->isVisibleTo(view.get()); }

    // Declared before the model, so the temporary folder is deleted after it.
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<AppStateForTests> appState;
    std::unique_ptr<ConversationStore> store;
    std::unique_ptr<ConversationDictationModel> model;
    FakeVoice voice;
    std::unique_ptr<ConversationView> view;
};

TEST_F(ComposerDictationEndToEnd, RecordStopAndTheTranscriptIsSentFromTheComposer)
{
    ComposerView* composer = view->composer();
    ASSERT_TRUE(shows(composer->dictateButton()));
    QTest::mouseClick(composer->dictateButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return model->state() == State::recording; }));

    // The timer runs and the waveform moves while the tone plays.
    ASSERT_TRUE(processEventsUntil([&] {
        const std::vector<float> levels = model->levels();
        // Both conditions are needed: the clock alone would also run on silence, and a level above
        // the floor shows that the tone arrived.
        return model->seconds() >= 1.0 && std::any_of(levels.begin(), levels.end(), [](float level) {
                   return level > ConversationDictationModel::levelFloor;
               });
    }));
    view->sync();
    EXPECT_TRUE(shows(bar()));
    EXPECT_TRUE(shows(bar()->waveform()));
    // "0:0" matches 0:00 to 0:09, which leaves room for a slow machine.
    EXPECT_TRUE(bar()->elapsedLabel()->text().startsWith(QStringLiteral("0:0")));
    EXPECT_FALSE(shows(composer->textEdit())) << "the bar stands in for the text while recording";

    QTest::mouseClick(bar()->stopButton(), Qt::LeftButton);
    // The click changes the state at once, before the event loop has turned.
    EXPECT_EQ(model->state(), State::transcribing);
    // Waits for the state to be left, not for review itself, so that a failure is reported by the
    // state it ended in.
    ASSERT_TRUE(processEventsUntil([&] { return model->state() != State::transcribing; }));
    ASSERT_EQ(model->state(), State::review);
    const auto job = server->module<standin::QuilletModule>().composerJob(model->take()->id);
    ASSERT_TRUE(job);
    const QString transcript = QStringLiteral("Heard %1 bytes of audio.").arg(job->audioBytes);
    EXPECT_GT(job->audioBytes, 1000) << "the recording itself was uploaded";
    view->sync();
    EXPECT_EQ(composer->textEdit()->toPlainText(), transcript);

    composer->textEdit()->setFocus();
    QTest::keyClick(composer->textEdit(), Qt::Key_Return);
    // Idle is reached once the dictated message has been delivered.
    ASSERT_TRUE(processEventsUntil([&] { return model->state() == State::idle; }));
    const auto& messages = store->messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().content.at(0).text, transcript);
    EXPECT_TRUE(composer->textEdit()->toPlainText().isEmpty());
    // The take's files are removed in the background, so looking at the folder without this wait
    // would be a race.
    model->waitForFiles();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "a delivered take leaves nothing behind";
}

TEST_F(ComposerDictationEndToEnd, AQuitDuringTranscriptionFindsTheTakeSavedAfterTheRestart)
{
    auto& jobs = server->module<standin::QuilletModule>();
    // The job keeps answering that it is still processing, which holds the model in transcription
    // until the quit.
    jobs.scriptComposer({Answer::Kind::processing}, -1);
    QTest::mouseClick(view->composer()->dictateButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return model->state() == State::recording && model->seconds() >= 0.5; }));
    QTest::mouseClick(bar()->stopButton(), Qt::LeftButton);
    // One read of the job shows that the take has got as far as the server before the app goes
    // away.
    ASSERT_TRUE(processEventsUntil([&] { return jobs.composerReads() > 0; }));
    // Copied now, because quit destroys the model that holds the take.
    const QUuid take = model->take()->id;
    quit();

    // The endless processing answer has to go first, or the retry would still be waiting behind
    // it.
    jobs.clearComposerScripts();
    jobs.scriptComposer({Answer::Kind::completed, QStringLiteral("Back again")});
    open();
    // Checked right after open: the take is already found, and its unchanged id shows that it is
    // the old one and not a new recording.
    EXPECT_EQ(model->state(), State::saved);
    EXPECT_EQ(model->take()->id, take);
    view->sync();
    EXPECT_TRUE(shows(bar()->retryButton()));
    EXPECT_EQ(bar()->statusLabel()->text(), QStringLiteral("Saved recording"));
    QTest::mouseClick(bar()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return model->state() == State::review; }));
    view->sync();
    EXPECT_EQ(view->composer()->textEdit()->toPlainText(), QStringLiteral("Back again"));
}

} // namespace
} // namespace tessary::test
