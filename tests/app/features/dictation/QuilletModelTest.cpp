#include "tests/app/features/dictation/QuilletModelFixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::QuilletModule;

class QuilletModelTest : public QuilletModelFixture { };

TEST_F(QuilletModelTest, BindingFollowsTheAccountAndRestoresAnInterruptedSession)
{
    bind(user);
    EXPECT_TRUE(model->isAdmitted());
    EXPECT_FALSE(model->accountBusy());
    EXPECT_EQ(keyboard->read().accountID, user);
    model->addHistory(QUuid::createUuid(), QStringLiteral("kept"), user);

    const DictationSession asked = request();
    keyboardSets(Phase::recording);
    // Binding again acts like a restart: the record says recording, but this binding started no
    // capture, so the session is failed as interrupted. Its id stays, so the keyboard can match
    // the answer to its request.
    bind(user);
    ASSERT_TRUE(model->current());
    EXPECT_EQ(model->current()->phase, Phase::failed);
    EXPECT_EQ(model->current()->failure, QStringLiteral("interrupted"));
    EXPECT_EQ(session()->id, asked.id);
    ASSERT_EQ(model->history().size(), 1u);

    // Another account: the local files of the previous one go.
    const QUuid other = QUuid::createUuid();
    bind(other);
    EXPECT_TRUE(model->history().empty());
    EXPECT_TRUE(QDir(model->files()->root()).isEmpty());
    EXPECT_FALSE(keyboard->read().session);
}

TEST_F(QuilletModelTest, SignOutAndUnadmittedAccountsLeaveTheRecordEmpty)
{
    bind(user);
    model->setProblem(QStringLiteral("x"));
    model->signOut();
    // Checked without running the event loop: the model's fields and the whole shared record are
    // cleared by the time signOut() returns, while the account still counts as busy.
    EXPECT_TRUE(model->accountBusy());
    EXPECT_FALSE(model->problem());
    EXPECT_FALSE(model->account());
    EXPECT_EQ(keyboard->read(), BridgeState{});

    // Signed in but onboarding not finished: the keyboard's record waits for the same user.
    bind(user);
    request();
    runTask(model->updateAccount(token, user, false));
    EXPECT_FALSE(model->isAdmitted());
    EXPECT_FALSE(model->accountBusy());
    EXPECT_EQ(keyboard->read(), BridgeState{});
    // The request left the shared record above, yet admitting the same user brings it back, as
    // failed and not as a dictation to start.
    runTask(model->updateAccount(token, user, true));
    ASSERT_TRUE(model->current());
    EXPECT_EQ(model->current()->phase, Phase::failed);
}

TEST_F(QuilletModelTest, StylesStayInStepWithTheKeyboardsRecord)
{
    bind(user);
    const DictationStyle mine(QStringLiteral("mine"), QStringLiteral("Mine"), QStringLiteral("Short."));
    const DictationStyle stranger(QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("Long."));

    // A custom style the record does not list is refused instead of being put back by the next pass.
    model->setDefaultStyle(stranger);
    EXPECT_EQ(model->problem(), QStringLiteral("Couldn't save style. Try again."));
    EXPECT_EQ(model->defaultStyle(), DictationStyle::original());
    pass();
    EXPECT_EQ(model->defaultStyle(), DictationStyle::original());

    ASSERT_TRUE(model->saveCustomStyle(mine));
    model->setDefaultStyle(mine);
    EXPECT_EQ(keyboard->read().defaultStyle, mine);
    const DictationStyle edited(QStringLiteral("mine"), QStringLiteral("Mine"), QStringLiteral("Shorter."));
    // The same raw value replaces the saved style, and the default follows the edit. Deleting it
    // then resets the default in all three places: the model, the record and the stored settings.
    ASSERT_TRUE(model->saveCustomStyle(edited));
    EXPECT_EQ(model->defaultStyle(), edited);
    ASSERT_TRUE(model->deleteCustomStyle(QStringLiteral("mine")));
    EXPECT_EQ(model->defaultStyle(), DictationStyle::original());
    EXPECT_EQ(keyboard->read().defaultStyle, DictationStyle::original());
    EXPECT_EQ(model->loadDefaultStyle(user), DictationStyle::original());

    struct Case {
        const char* name;
        QString title;
        QString instructions;
        bool saved;
    };
    // Names may have up to 40 characters and instructions up to 2000; text of nothing but white
    // space is refused. Two rows are saved, so the list holds 2 styles after the loop.
    const std::vector<Case> cases{
        {"40 characters", QString(40, u'n'), QStringLiteral("i"), true},
        {"41 characters", QString(41, u'n'), QStringLiteral("i"), false},
        {"blank name", QStringLiteral("   "), QStringLiteral("i"), false},
        {"2000 instructions", QStringLiteral("n"), QString(2000, u'i'), true},
        {"2001 instructions", QStringLiteral("n"), QString(2001, u'i'), false},
        {"blank instructions", QStringLiteral("n"), QStringLiteral("\n "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model->saveCustomStyle(DictationStyle(QUuid::createUuid().toString(), c.title, c.instructions)),
                  c.saved);
    }
    // Adds 18 styles to those 2. The assertion also ends the test if a save is refused, where the
    // loop would otherwise never finish.
    while (model->customStyles().size() < 20)
        ASSERT_TRUE(model->saveCustomStyle(
            DictationStyle(QUuid::createUuid().toString(), QStringLiteral("n"), QStringLiteral("i"))));
    EXPECT_FALSE(
        model->saveCustomStyle(DictationStyle(QStringLiteral("21st"), QStringLiteral("n"), QStringLiteral("i"))));
    // At 20 styles a new one is refused, but one with a known raw value still saves: it replaces
    // its old entry in place, here the first.
    const DictationStyle first = model->customStyles().front();
    EXPECT_TRUE(
        model->saveCustomStyle(DictationStyle(first.rawValue(), QStringLiteral("renamed"), QStringLiteral("i"))));
    EXPECT_EQ(model->customStyles().front().title(), u"renamed");
}

TEST_F(QuilletModelTest, LegacyDefaultsLoadAsTheirSuccessors)
{
    defaults->setValue(QuilletModel::settingsKey("writingStyle.", user), json::encodeBytes(DictationStyle::formal()));
    EXPECT_EQ(model->loadDefaultStyle(user), DictationStyle::natural());
    // Removed so that the second check cannot be answered from the first key.
    defaults->remove(QuilletModel::settingsKey("writingStyle.", user));
    defaults->setValue(QuilletModel::settingsKey("dictationStyle.", user), QStringLiteral("very_casual"));
    EXPECT_EQ(model->loadDefaultStyle(user), DictationStyle::casual());
}

TEST_F(QuilletModelTest, RecentsMoveToTheFrontAndDeletingClearsFinishedSessions)
{
    EXPECT_THROW(model->addHistory(QUuid::createUuid(), QStringLiteral("t"), user), QuilletProblem);
    bind(user);
    // The oldest of 31 entries: the list keeps 30, so this one is dropped from the back.
    const QUuid repeated = QUuid::createUuid();
    model->addHistory(repeated, QStringLiteral("old"), user);
    for (int i = 0; i < 30; ++i)
        model->addHistory(QUuid::createUuid(), QStringLiteral("n%1").arg(i), user);
    EXPECT_EQ(model->history().size(), 30u);
    EXPECT_NE(model->history().back().id, repeated);

    const DictationSession finished = request();
    keyboardSets(Phase::completed);
    pass();
    model->addHistory(finished.id, QStringLiteral("done"), user);
    std::set<QUuid> discarded;
    // Adding the finished dictation pushes out one more entry and leaves 30; deleting it leaves 29
    // on disk. Its session goes from the model and the record as well.
    model->deleteHistory({finished.id});
    EXPECT_FALSE(model->current());
    EXPECT_FALSE(session());
    EXPECT_EQ(model->files()->loadHistory(user).size(), 29u);
}

TEST_F(QuilletModelTest, AKeyboardDictationIsRecordedUploadedAndCompleted)
{
    bind(user);
    const DictationSession asked = request();
    // One pass takes the session from requested to recording, with a file whose path is found by
    // the session's id.
    pass();
    ASSERT_EQ(session()->phase, Phase::recording);
    EXPECT_TRUE(model->engineReady());
    EXPECT_TRUE(QFileInfo::exists(model->files()->recordingPath(asked.id)));

    keyboardSets(Phase::finishRequested);
    pass();
    EXPECT_EQ(session()->phase, Phase::processing);
    // The pass returns with the upload still being worked on; settle() sees it through. The 1000
    // bytes in the text are the file FakeCapture wrote.
    ASSERT_TRUE(settle());
    const auto done = session();
    ASSERT_EQ(done->phase, Phase::completed);
    EXPECT_EQ(done->text, QStringLiteral("Heard 1000 bytes of audio."));
    EXPECT_EQ(done->transport, RoradedTransport::httpUpload);
    EXPECT_EQ(done->requiresExplicitInsertion, true);
    ASSERT_EQ(model->files()->loadHistory(user).size(), 1u);
    EXPECT_EQ(model->history().front().text, done->text);
    EXPECT_FALSE(model->files()->recordingExists(asked.id));
    EXPECT_TRUE(model->hasUsedKeyboardDictation());
}

// Each row: how the keyboard's session stands before a pass, and what the engine makes of it.
TEST_F(QuilletModelTest, KeyboardRequestsOnAnInjectedClock)
{
    struct Case {
        const char* name;
        // Run in the row's own turn, so scripted jobs, clock moves and streams take effect for
        // that row and not while the table is built.
        std::function<void()> arrange;
        Phase phase;
        std::optional<QString> failure;
        std::optional<QString> text;
    };
    bind(user);
    const auto streamed = [this](std::optional<QString> text, std::exception_ptr error) {
        nextStream = std::make_shared<FakeStream>();
        nextStream->result = QuilletTranscription{QUuid(), QStringLiteral("completed"), text};
        nextStream->error = error;
    };
    // Stops at finishRequested; the loop's first pass picks it up from there.
    const auto recordThenFinish = [this] {
        pass();
        keyboardSets(Phase::finishRequested);
    };
    const std::vector<Case> cases{
        {"request 31 s old expires", [&] { request(31); }, Phase::failed, QStringLiteral("expired"), {}},
        {"request 30 s old starts", [&] { request(30); }, Phase::recording, {}, {}},
        {"activation 10 s old expires",
         [&] {
             // An activation has a shorter limit than a dictation: 10 s is already too old, while
             // an ordinary request of 30 s still starts.
             request(0, true);
             pass();
             clock.advance(std::chrono::seconds(10));
         },
         Phase::failed,
         QStringLiteral("expired"),
         {}},
        {"microphone elsewhere",
         [&] {
             microphoneBusy = true;
             request();
         },
         Phase::failed,
         QStringLiteral("recording"),
         {}},
        {"cancelled while recording",
         [&] {
             request();
             pass();
             keyboardSets(Phase::cancelled);
         },
         Phase::cancelled,
         {},
         {}},
        {"streamed text",
         [&] {
             streamed(QStringLiteral("from the stream"), nullptr);
             request();
             recordThenFinish();
         },
         Phase::completed,
         {},
         QStringLiteral("from the stream")},
        {"stream cut falls back to the upload",
         [&] {
             // The stream fails at finish(), after the file was written, so the text comes from
             // the same 1000 bytes by upload.
             streamed(std::nullopt, std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::connection)));
             request();
             recordThenFinish();
         },
         Phase::completed,
         {},
         QStringLiteral("Heard 1000 bytes of audio.")},
        {"no speech",
         [&] {
             server->module<QuilletModule>().scriptNextJob({.outcome = QuilletModule::JobScript::Outcome::noSpeech});
             request();
             recordThenFinish();
         },
         Phase::failed,
         QStringLiteral("noSpeech"),
         {}},
        {"failed job, then retry",
         [&] {
             server->module<QuilletModule>().scriptNextJob({.outcome = QuilletModule::JobScript::Outcome::failed});
             request();
             // The whole first attempt has to fail before the retry is asked for. The script
             // covers one job, so the second attempt gets the usual answer, from the recording
             // kept after the failure.
             recordThenFinish();
             pass();
             settle();
             keyboardSets(Phase::retryRequested);
         },
         Phase::completed,
         {},
         QStringLiteral("Heard 1000 bytes of audio.")},
        {"job never finishes",
         [&] {
             // settle() keeps moving the clock until the model gives up polling, so this row ends
             // too.
             server->module<QuilletModule>().scriptNextJob({.outcome = QuilletModule::JobScript::Outcome::stuck});
             request();
             recordThenFinish();
         },
         Phase::failed,
         QStringLiteral("transcription"),
         {}},
        {"write failure interrupts",
         [&] {
             request();
             pass();
             capture->failWrites = true;
         },
         Phase::failed,
         QStringLiteral("interrupted"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        microphoneBusy = false;
        capture->failWrites = false;
        c.arrange();
        // The first pass acts on the arranged record, settle() ends a transcription if one runs,
        // and the second pass shows that the outcome stands.
        pass();
        ASSERT_TRUE(settle());
        pass();
        const auto now = session();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->phase, c.phase);
        EXPECT_EQ(now->failure, c.failure);
        EXPECT_EQ(now->text, c.text);
        // The engine stops before the session is removed; the next row then starts without a warm
        // microphone or an old request.
        runTask(model->stopEngine());
        keyboard->change([](BridgeState& state) { state.session.reset(); });
    }
}

TEST_F(QuilletModelTest, WithoutConsentARequestWaitsForTheConsentDialog)
{
    bind(user, true, false);
    request();
    pass();
    EXPECT_EQ(session()->phase, Phase::requested);
    EXPECT_TRUE(model->showVoiceConsent());
    // The request is left waiting, not failed, and the microphone is not even prepared.
    EXPECT_EQ(capture->prepares, 0);
}

TEST_F(QuilletModelTest, ServiceProblemsReachTheAccount)
{
    bind(user);
    model->handleFailure(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::rateLimited)));
    EXPECT_EQ(model->problem(), QStringLiteral("Too many attempts. Try again shortly."));
    model->handleFailure(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(model->problem(), QStringLiteral("Couldn't finish. Try again."));
    model->handleFailure(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::signedOut)));
    EXPECT_EQ(model->problem(), QStringLiteral("Sign in to continue."));
    EXPECT_FALSE(model->account());
    // One status after three failures: just the signed-out one is reported, as 401, and it unbinds
    // the account too.
    EXPECT_EQ(statuses, std::vector<int>{401});
    EXPECT_FALSE(keyboard->read().accountID);
}

TEST_F(QuilletModelTest, AnActivationLinkIsCountedForTheBoundAccountOnly)
{
    bind(user);
    model->acceptActivation();
    request();
    model->acceptActivation();
    model->acceptActivation();
    // Events reach the fixture's list by the batch callback, so the queue is flushed before they
    // are counted.
    model->analytics().flush();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["properties"].toObject()["outcome"].toString(), u"opened");
}

} // namespace
} // namespace tessary::test
