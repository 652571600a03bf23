#include "tests/app/features/dictation/ComposerDictationFixture.h"

#include "TessaryCore/base/UuidText.h"
#include "tests/support/InterruptedWrite.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Recovery = ConversationDictationRecovery;

class ConversationDictationModelTest : public ComposerDictationFixture { };

TEST_F(ConversationDictationModelTest, TranscriptionOutcomesFollowTheServersAnswers)
{
    const Answer notFound{Kind::notFound};
    const Answer processing{Kind::processing};
    const Answer failed{Kind::failed};
    const Answer noSpeech{Kind::noSpeech};
    const auto completed = [](const char* text) { return Answer{Kind::completed, QString::fromUtf8(text)}; };
    const auto retryAfter = [](qint64 seconds) { return Answer{Kind::processing, std::nullopt, seconds}; };
    struct Case {
        const char* name;
        QString before;
        std::vector<std::pair<Answer, int>> answers;
        State state;
        QString draft;
        int uploads;
        int reads;
        std::optional<Recovery> reason;
    };
    const QString one = QStringLiteral("One");
    const std::vector<Case> cases = {
        {"first read completes",
         one,
         {{completed("  two words\n"), 1}},
         State::review,
         QStringLiteral("One two words"),
         0,
         1,
         Recovery::savedRecording},
        {"empty composer",
         QString(),
         {{completed(" two words "), 1}},
         State::review,
         QStringLiteral("two words"),
         0,
         1,
         Recovery::savedRecording},
        {"unknown job is uploaded once",
         one,
         {{notFound, 1}, {processing, 1}, {completed("later"), 1}},
         State::review,
         QStringLiteral("One later"),
         1,
         2,
         Recovery::savedRecording},
        {"failed upload is uploaded once more",
         one,
         {{notFound, 1}, {failed, 1}, {completed("again"), 1}},
         State::review,
         QStringLiteral("One again"),
         2,
         1,
         Recovery::savedRecording},
        {"failed twice fails",
         one,
         {{notFound, 1}, {failed, 2}},
         State::failed,
         one,
         2,
         1,
         Recovery::transcriptionFailure},
        {"failed first read uploads again",
         one,
         {{failed, 1}, {completed("fresh"), 1}},
         State::review,
         QStringLiteral("One fresh"),
         1,
         1,
         Recovery::savedRecording},
        {"retry after 0 for ever",
         one,
         {{retryAfter(0), -1}},
         State::failed,
         one,
         60,
         1,
         Recovery::transcriptionFailure},
        {"processing for ever", one, {{processing, -1}}, State::failed, one, 0, 61, Recovery::transcriptionFailure},
        {"retry after 5 still reads",
         one,
         {{retryAfter(5), 1}, {completed("x"), 1}},
         State::review,
         QStringLiteral("One x"),
         0,
         2,
         Recovery::savedRecording},
        {"only white space", one, {{completed(" \n\t "), 1}}, State::empty, one, 0, 1, Recovery::noSpeech},
        {"no speech after a wait", one, {{processing, 1}, {noSpeech, 1}}, State::empty, one, 0, 2, Recovery::noSpeech},
        {"other failure after a wait",
         one,
         {{processing, 1}, {failed, 1}},
         State::failed,
         one,
         0,
         2,
         Recovery::transcriptionFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobs().clearComposerScripts();
        model = makeModel(folder);
        bind(*model);
        model->setDraft(c.before);
        record(*model);
        for (const auto& [answer, times] : c.answers)
            script(answer, times);
        const int uploads = jobs().composerUploads();
        const int reads = jobs().composerReads();
        const std::vector<std::chrono::milliseconds> sleepsBefore = clock.sleeps();
        model->stop(true);
        EXPECT_EQ(model->state(), State::transcribing);
        ASSERT_TRUE(settle(*model));
        EXPECT_EQ(model->state(), c.state);
        EXPECT_EQ(model->draft(), c.draft);
        EXPECT_EQ(jobs().composerUploads() - uploads, c.uploads);
        EXPECT_EQ(jobs().composerReads() - reads, c.reads);
        if (c.state != State::review) {
            EXPECT_FALSE(model->sendWhenReady());
        }
        const auto saved = onDisk(*model);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->recoveryReason, c.reason);
        EXPECT_EQ(saved->finished, c.state == State::review);
        EXPECT_EQ(saved->draft, c.draft);
        // Every wait between reads is two seconds, whatever the server hinted.
        for (size_t i = sleepsBefore.size(); i < clock.sleeps().size(); ++i) {
            if (clock.sleeps()[i] != Model::meterInterval) {
                EXPECT_EQ(clock.sleeps()[i], Model::pollInterval);
            }
        }
        model.reset();
        QDir(folder).removeRecursively();
    }
}

TEST_F(ConversationDictationModelTest, TranscriptionNeedsATakeAndAToken)
{
    model->beginTranscription();
    EXPECT_EQ(model->state(), State::idle);
    bind(*model);
    model->beginTranscription();
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_EQ(jobs().composerReads(), 0);
}

TEST_F(ConversationDictationModelTest, StartWorksOnlyWhenBoundAndSettled)
{
    model->start();
    EXPECT_EQ(model->state(), State::idle) << "no scope or token";
    EXPECT_FALSE(QFileInfo::exists(folder));
    bind(*model);
    for (State s : {State::recording, State::transcribing, State::saved, State::failed, State::empty, State::sending,
                    State::permission}) {
        model->setState(s);
        const qint64 generation = model->generation();
        model->start();
        EXPECT_EQ(model->state(), s);
        EXPECT_EQ(model->generation(), generation);
    }
    model->setState(State::blocked);
    record(*model);
    EXPECT_EQ(recorder->calls, (QStringList{QStringLiteral("permission"), QStringLiteral("start")}));
    EXPECT_TRUE(QFileInfo::exists(model->recordingPath()));
}

TEST_F(ConversationDictationModelTest, ReviewedTextBecomesTheNextTakesOriginalAndCancelPutsItBack)
{
    bind(*model);
    model->setDraft(QStringLiteral("Before"));
    record(*model);
    script({Kind::completed, QStringLiteral("spoken")});
    model->stop(false);
    ASSERT_TRUE(settle(*model));
    ASSERT_EQ(model->state(), State::review);
    const QString reviewed = model->draft();
    EXPECT_EQ(reviewed, QStringLiteral("Before spoken"));
    const QUuid firstTurn = model->turnID();
    const QString firstRecording = model->recordingPath();

    record(*model);
    EXPECT_NE(model->turnID(), firstTurn);
    EXPECT_FALSE(QFileInfo::exists(firstRecording)) << "a new take removes the old one's folder";
    EXPECT_EQ(model->take()->originalDraft, reviewed);
    model->setDraft(QStringLiteral("edited meanwhile"));
    model->cancel();
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_EQ(model->draft(), reviewed);
    EXPECT_FALSE(model->take());
    model->waitForFiles();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ConversationDictationModelTest, StopAndInterruptActOnlyWhereTheyApply)
{
    bind(*model);
    for (State s : {State::idle, State::review, State::saved, State::failed, State::empty, State::blocked,
                    State::sending, State::deliveryUncertain}) {
        model->setState(s);
        model->setSendWhenReady(true);
        model->stop(false);
        EXPECT_EQ(model->state(), s);
        EXPECT_TRUE(model->sendWhenReady()) << "stop outside recording changes nothing";
        model->interrupt();
        EXPECT_EQ(model->state(), s);
        EXPECT_FALSE(model->sendWhenReady());
    }
    model->setState(State::idle);

    // Interrupted while recording: kept as a saved recording.
    record(*model);
    model->setSendWhenReady(true);
    model->interrupt();
    EXPECT_EQ(model->state(), State::saved);
    EXPECT_FALSE(recorder->recording);
    EXPECT_EQ(onDisk(*model)->recoveryReason, Recovery::savedRecording);
    EXPECT_EQ(model->seconds(), 1.5) << "the meter's last values stay";
    EXPECT_FLOAT_EQ(model->levels().back(), 0.5f);
    EXPECT_EQ(model->levels().size(), size_t(Model::levelCount));

    // Interrupted while asking for the microphone: the take is cancelled.
    model->cancel();
    recorder->grant = true;
    model->start();
    ASSERT_EQ(model->state(), State::permission);
    model->interrupt();
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_FALSE(model->take());
}

TEST_F(ConversationDictationModelTest, RefusedPermissionAndAFailedStart)
{
    bind(*model);
    recorder->grant = false;
    model->start();
    ASSERT_TRUE(waitUntil([&] { return model->state() != State::permission; }));
    EXPECT_EQ(model->state(), State::blocked);
    EXPECT_FALSE(model->take());
    model->waitForFiles();
    EXPECT_FALSE(QFileInfo::exists(folder));
    model->setDraft(QStringLiteral("typing leaves blocked"));
    EXPECT_EQ(model->state(), State::idle);

    recorder->grant = true;
    recorder->failStart = true;
    model->start();
    ASSERT_TRUE(waitUntil([&] { return model->state() != State::permission; }));
    EXPECT_EQ(model->state(), State::failed);
    EXPECT_EQ(onDisk(*model)->recoveryReason, Recovery::transcriptionFailure);
}

TEST_F(ConversationDictationModelTest, TheMeterEndsARecordingAtTenMinutes)
{
    bind(*model);
    recorder->reading = {599.9, std::nanf("")};
    record(*model);
    for (int i = 0; i < 40; ++i)
        clock.advance(Model::meterInterval);
    EXPECT_EQ(model->state(), State::recording);
    EXPECT_EQ(model->levels().size(), size_t(Model::levelCount));
    EXPECT_FLOAT_EQ(model->levels().back(), Model::levelFloor);
    EXPECT_EQ(model->seconds(), 599.9);
    recorder->reading = {600, -160};
    script({Kind::completed, QStringLiteral("ten minutes")});
    clock.advance(Model::meterInterval);
    EXPECT_EQ(model->state(), State::transcribing);
    EXPECT_FALSE(recorder->recording);
    EXPECT_FALSE(model->sendWhenReady());
    ASSERT_TRUE(settle(*model));
    EXPECT_EQ(model->state(), State::review);
}

TEST_F(ConversationDictationModelTest, AQuitDuringTranscriptionLeavesTheTakeReadyToRetry)
{
    bind(*model);
    model->setDraft(QStringLiteral("Note:"));
    record(*model);
    script({Kind::processing}, -1);
    model->stop(true);
    ASSERT_TRUE(waitUntil([&] { return jobs().composerReads() > 0; }));
    const QUuid turn = model->turnID();
    model.reset(); // the application quits while the server is still working

    jobs().clearComposerScripts();
    script({Kind::completed, QStringLiteral("after the restart")});
    model = makeModel(folder);
    bind(*model);
    EXPECT_EQ(model->state(), State::saved);
    EXPECT_EQ(model->turnID(), turn);
    EXPECT_FALSE(model->sendWhenReady());
    model->beginTranscription();
    ASSERT_TRUE(settle(*model));
    EXPECT_EQ(model->state(), State::review);
    EXPECT_EQ(model->draft(), QStringLiteral("Note: after the restart"));
}

TEST_F(ConversationDictationModelTest, SubmissionIsCommittedOnceAndSettledByItsTurn)
{
    bind(*model);
    EXPECT_FALSE(model->submit(QStringLiteral("no take"), {}, std::nullopt));
    record(*model);
    script({Kind::completed, QStringLiteral("hello")});
    model->stop(true);
    ASSERT_TRUE(settle(*model));

    model->setSendWhenReady(true);
    EXPECT_FALSE(model->submit(QString(4001, u'a'), {}, std::nullopt));
    EXPECT_FALSE(model->sendWhenReady());
    const ConversationPreparedImage picture{
        QUuid::createUuid(), QByteArray(3000, 'p'), QStringLiteral("image/jpeg"), QStringLiteral("p.jpg"), 3, 2};
    const auto submission = model->submit(QString(4000, u'a'), {picture}, std::nullopt);
    ASSERT_TRUE(submission);
    EXPECT_EQ(model->state(), State::sending);
    EXPECT_EQ(model->draft(), QString());
    EXPECT_EQ(onDisk(*model)->submission, *submission);

    // Held: a retry gets the same message whatever is typed, and the take can't be replaced.
    model->setDraft(QStringLiteral("typed while sending"));
    const auto again = model->submit(QStringLiteral("other"), {}, std::nullopt);
    EXPECT_EQ(again, submission);
    EXPECT_EQ(model->draft(), QStringLiteral("typed while sending"));
    model->cancel();
    model->setState(State::deliveryUncertain);
    model->start();
    EXPECT_EQ(model->state(), State::deliveryUncertain);
    EXPECT_TRUE(model->hasPendingSubmission());

    model->confirmDelivery(QUuid::createUuid(), true);
    EXPECT_TRUE(model->hasPendingSubmission()) << "another turn changes nothing";
    model->setState(State::sending);
    model->confirmDelivery(model->turnID(), false);
    EXPECT_EQ(model->state(), State::deliveryUncertain);
    EXPECT_TRUE(onDisk(*model)->submission);
    model->confirmDelivery(model->turnID(), true);
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_FALSE(model->take());
    model->waitForFiles();
    EXPECT_FALSE(QFileInfo::exists(folder));
    model->confirmDelivery(model->turnID(), true);
    EXPECT_EQ(model->state(), State::idle);
}

TEST_F(ConversationDictationModelTest, EveryDraftAssignmentRewritesTheTakeFile)
{
    bind(*model);
    model->setDraft(QStringLiteral("no take yet"));
    model->waitForFiles();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "saving without a take writes nothing";
    record(*model);
    model->setDraft(QStringLiteral("same"));
    model->waitForFiles();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/take.json")));
    model->setDraft(QStringLiteral("same"));
    const auto saved = onDisk(*model);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->draft, QStringLiteral("same"));
}

TEST_F(ConversationDictationModelTest, RestoreBindsOnceAndBringsTheTakeBack)
{
    bind(*model);
    record(*model);
    model->interrupt();
    const QUuid turn = model->turnID();
    model->setDraft(QStringLiteral("kept"));

    // Relaunch: the first binding finds the saved recording with its text and turn, and removes what
    // a write killed before its rename left.
    model->waitForFiles();
    const QString left = leaveInterruptedWrite(folder + QStringLiteral("/take.json"));
    model = makeModel(folder);
    bind(*model);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(model->state(), State::saved);
    EXPECT_EQ(model->draft(), QStringLiteral("kept"));
    EXPECT_EQ(model->turnID(), turn);
    const qint64 generation = model->generation();
    bind(*model);
    EXPECT_EQ(model->generation(), generation) << "the same values again change nothing";

    // A new token for the same conversation cancels the running transcription and reads the disk.
    script({Kind::processing}, -1);
    model->beginTranscription();
    ASSERT_TRUE(waitUntil([&] { return jobs().composerReads() > 0; }));
    model->restoreTake(account, QStringLiteral("conv-1"), server->accounts().signIn(QStringLiteral("+15550199")));
    EXPECT_EQ(model->state(), State::saved);
    EXPECT_EQ(model->draft(), QStringLiteral("kept"));
    const int reads = jobs().composerReads();
    for (int i = 0; i < 5; ++i)
        clock.advance(Model::pollInterval);
    QCoreApplication::processEvents();
    EXPECT_EQ(jobs().composerReads(), reads);
}

TEST_F(ConversationDictationModelTest, TakesAreDiscardedOnlyBySignOutOrAnotherKnownScope)
{
    const auto keep = [&] {
        model.reset();
        QDir(folder).removeRecursively();
        model = makeModel(folder);
        bind(*model);
        record(*model);
        model->interrupt();
        model->waitForFiles();
        model = makeModel(folder);
    };
    struct Case {
        const char* name;
        std::optional<QUuid> account;
        std::optional<QString> conversation;
        std::optional<QString> token;
        bool kept;
    };
    const QUuid other = QUuid::createUuid();
    const Case cases[] = {
        {"launch before the conversation is known", account, std::nullopt, token, true},
        {"launch before the account is known", std::nullopt, QStringLiteral("conv-1"), token, true},
        {"signed out", account, QStringLiteral("conv-1"), std::nullopt, false},
        {"another conversation", account, QStringLiteral("conv-2"), token, false},
        {"another account", other, QStringLiteral("conv-1"), token, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keep();
        model->restoreTake(c.account, c.conversation, c.token);
        model->waitForFiles();
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/take.json")), c.kept);
        EXPECT_FALSE(model->scope() && c.kept) << "an unknown scope leaves the model unbound";
        if (c.kept) {
            bind(*model);
            EXPECT_EQ(model->state(), State::saved);
        }
    }

    // Bound to one conversation, a switch to another discards the bound take.
    keep();
    bind(*model);
    ASSERT_EQ(model->state(), State::saved);
    bind(*model, QStringLiteral("conv-2"));
    EXPECT_EQ(model->state(), State::idle);
    EXPECT_FALSE(model->take());
    model->waitForFiles();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/take.json")));
}

TEST_F(ConversationDictationModelTest, EachChatKeepsItsOwnFolder)
{
    const QString side = data.path() + QStringLiteral("/Dictation-side-") + uuidUpper(QUuid::createUuid());
    bind(*model);
    record(*model);
    model->interrupt();
    auto sideModel = makeModel(side);
    bind(*sideModel);
    EXPECT_EQ(sideModel->state(), State::idle);
    model->waitForFiles();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/take.json")));
}

TEST_F(ConversationDictationModelTest, LateResultsAfterCancelInterruptOrAccountSwitchAreDropped)
{
    enum class Then { cancel, interrupt, switchAccount, reset };
    for (Then then : {Then::cancel, Then::interrupt, Then::switchAccount, Then::reset}) {
        SCOPED_TRACE(int(then));
        model.reset();
        QDir(folder).removeRecursively();
        model = makeModel(folder);
        bind(*model);
        record(*model);
        const QString path = QStringLiteral("/api/v1/conversations/dictations/") + uuidUpper(model->take()->id);
        server->script("GET", path, standin::Scripted{.delayMs = 300});
        script({Kind::completed, QStringLiteral("late")});
        const int reads = jobs().composerReads();
        model->stop(false);
        switch (then) {
        case Then::cancel: model->cancel(); break;
        case Then::interrupt: model->interrupt(); break;
        case Then::switchAccount: model->restoreTake(QUuid::createUuid(), QStringLiteral("conv-1"), token); break;
        case Then::reset: model->reset(true); break;
        }
        const State after = model->state();
        ASSERT_TRUE(waitUntil([&] { return jobs().composerReads() > reads; }));
        // The answer arrives a moment after the server counted the read.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.advance(Model::pollInterval);
        }
        EXPECT_EQ(model->state(), after);
        EXPECT_NE(model->draft(), QStringLiteral("late"));
        model->waitForFiles();
        if (then != Then::interrupt) {
            EXPECT_FALSE(QFileInfo::exists(folder)) << "a late result writes nothing";
        }
        jobs().clearComposerScripts();
    }
}

} // namespace
} // namespace tessary::test
