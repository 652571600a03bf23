#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "Tessary/api/DictationAPI.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/dictation/ConversationDictationModel.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <memory>

namespace tessary::test {

// A recorder that writes a small file where it is told to record, and answers as told.
class FakeDictationRecorder : public DictationRecorder {
public:
    QCoro::Task<bool> requestPermission() override
    {
        calls << QStringLiteral("permission");
        // Asking takes a turn of the event loop, as the real one does.
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await std::move(turn);
        co_return grant;
    }
    QCoro::Task<> start(QString path) override
    {
        calls << QStringLiteral("start");
        if (failStart)
            throw DictationFailure(DictationFailure::Case::recording);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("no folder");
        file.write(audio);
        recording = true;
        co_return;
    }
    void stop() override
    {
        ++stops;
        recording = false;
    }
    Meter meter() override { return recording ? reading : Meter{}; }
    QCoro::Task<> settled() override { co_return; }

    bool grant = true;
    bool failStart = false;
    bool recording = false;
    int stops = 0;
    Meter reading{1.5, -30};
    QByteArray audio = QByteArray(2048, 'a');
    QStringList calls;
};

// A composer dictation model on the stand-in's composer jobs over loopback, with its folder in a
// temporary data folder and time that moves only when the test moves it.
class ComposerDictationFixture : public APIClientFixture {
protected:
    using Model = ConversationDictationModel;
    using State = ConversationDictation::State;
    using Answer = standin::QuilletModule::ComposerAnswer;
    using Kind = Answer::Kind;

    void SetUp() override
    {
        APIClientFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550199"));
        dictationAPI = std::make_shared<DictationAPI>(*client);
        folder = data.path() + QStringLiteral("/Dictation");
        model = makeModel(folder);
    }
    void TearDown() override
    {
        model.reset();
        APIClientFixture::TearDown();
    }

    std::unique_ptr<Model> makeModel(const QString& directory)
    {
        recorder = std::make_shared<FakeDictationRecorder>();
        Model::Services services;
        services.clock = &clock;
        return std::make_unique<Model>(recorder, dictationAPI, directory, services);
    }
    standin::QuilletModule& jobs() { return server->module<standin::QuilletModule>(); }
    void script(Answer answer, int times = 1) { jobs().scriptComposer(answer, times); }

    void bind(Model& m, const QString& conversation = QStringLiteral("conv-1"))
    {
        m.restoreTake(account, conversation, token);
    }
    // Starts a take and waits until it records.
    void record(Model& m)
    {
        m.start();
        ASSERT_TRUE(waitUntil([&] { return m.state() != State::permission; }));
        ASSERT_EQ(m.state(), State::recording);
    }
    // Runs the event loop, moving time on, until the model leaves `state`.
    bool settle(Model& m, State state = State::transcribing)
    {
        return waitUntil([&] {
            clock.advance(std::chrono::milliseconds(2000));
            return m.state() != state;
        });
    }
    std::optional<ConversationDictationTake> onDisk(Model& m)
    {
        m.waitForFiles();
        return ConversationDictationFiles::read(m.directory());
    }

    QTemporaryDir data;
    QString folder;
    ManualClock clock;
    QString token;
    const QUuid account = QUuid(QStringLiteral("6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7"));
    std::shared_ptr<DictationAPI> dictationAPI;
    std::shared_ptr<FakeDictationRecorder> recorder;
    std::unique_ptr<Model> model;
};

} // namespace tessary::test
