#pragma once

#include "Tessary/api/QuilletAPI.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/Wait.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace tessary::test {

// A microphone that records a few bytes of "audio" into the file it is given.
class FakeCapture : public QuilletAudioCapture {
public:
    QCoro::Task<> prepare() override
    {
        // Counted before the input check, so a refused attempt shows in the count too.
        ++prepares;
        if (!input)
            throw QuilletProblem(QuilletAPIProblem::unavailable);
        running = true;
        co_return;
    }
    QCoro::Task<> record(QString path, Chunks chunks) override
    {
        // Needs a prepare() since the last stop(); finish() leaves running set, so a further
        // recording needs no new prepare().
        if (!running)
            throw QuilletProblem(QuilletAPIProblem::unavailable);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot record");
        // The file gets 1000 bytes and the live callback 2048, so a size seen in a test tells
        // which of the two paths the audio took.
        file.write(QByteArray(1000, 'a'));
        open = path;
        if (chunks)
            chunks(QByteArray(2048, '\0'));
        co_return;
    }
    QCoro::Task<> finish() override
    {
        open.clear();
        co_return;
    }
    QCoro::Task<> stop() override
    {
        open.clear();
        running = false;
        co_return;
    }
    float level() const override { return 0.25f; }
    bool writeFailed() const override { return failWrites; }
    bool hasInput() const override { return input; }

    bool input = true;
    bool running = false;
    bool failWrites = false;
    int prepares = 0;
    QString open;
};

// A live stream whose end the test decides.
class FakeStream : public DictationStreaming {
public:
    void send(const QByteArray& chunk) override { bytes += chunk.size(); }
    QCoro::Task<QuilletTranscription> finish() override
    {
        // A set error wins over result, which is how a test cuts the stream.
        if (error)
            std::rethrow_exception(error);
        co_return result;
    }
    void cancel() override { ++cancels; }

    QuilletTranscription result;
    std::exception_ptr error;
    qsizetype bytes = 0;
    int cancels = 0;
};

class QuilletModelFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550199"));
        user = *server->accounts().userForToken(token);
        defaults = std::make_unique<QSettings>(temp.path() + QStringLiteral("/defaults.ini"), QSettings::IniFormat);
        bridgeFolder = temp.path() + QStringLiteral("/QuilletBridge");
        // A second store on the folder the model's bridge uses: what the test writes here reaches
        // the model through that folder.
        keyboard = std::make_unique<BridgeStore>(bridgeFolder);
        makeModel();
    }

    void makeModel()
    {
        QuilletModelServices services;
        services.api = std::make_shared<QuilletAPI>(baseUrl, nullptr);
        services.bridge.emplace(bridgeFolder, [this] { ++notices; });
        services.defaults = defaults.get();
        services.analytics = std::make_shared<QuilletAnalytics>([this](const QJsonArray& batch) {
            for (const auto& event : batch)
                events.push_back(event.toObject());
            return true;
        });
        services.files = QuilletPrivateStore::open(temp.path() + QStringLiteral("/QuilletDictations"));
        services.audio = capture;
        services.clock = &clock;
        services.microphoneBusy = [this] { return microphoneBusy; };
        services.authorizationFailure = [this](QString, int status) { statuses.push_back(status); };
        services.openStream = [this](QUuid, QString,
                                     std::optional<DictationStyle>) -> std::shared_ptr<DictationStreaming> {
            // Each stream is handed out once. With none set the answer is null, and the dictation
            // goes by upload.
            if (!nextStream)
                return nullptr;
            return std::exchange(nextStream, nullptr);
        };
        model = std::make_unique<QuilletModel>(std::move(services));
    }

    void bind(const std::optional<QUuid>& who, bool admitted = true, bool consent = true)
    {
        runTask(model->updateAccount(token, who, admitted));
        if (consent)
            model->answerVoiceConsent();
    }

    ReferenceTime now() const { return ReferenceTime::fromDateTime(clock.now()); }

    // The keyboard asks for a dictation, made `age` seconds ago.
    DictationSession request(double age = 0, bool activationOnly = false)
    {
        DictationSession session(QUuid::createUuid(), user, Source::keyboard, QUuid::createUuid(), QUuid::createUuid(),
                                 activationOnly, std::nullopt, now() - age);
        keyboard->change([&](BridgeState& state) { state.session = session; });
        return session;
    }
    void keyboardSets(Phase phase)
    {
        // Call request() first: the session must be in the record to be changed.
        keyboard->change([&](BridgeState& state) { state.session->phase = phase; });
    }
    std::optional<DictationSession> session() const { return keyboard->read().session; }
    void pass() { runTask(model->refreshFromBridge()); }

    // Lets the running transcription poll until it ends.
    bool settle()
    {
        // Each check moves the clock one second, and just when something sleeps on it, so polling
        // waits cost no real time. With nothing transcribing it returns true at once; a false
        // result means the limit ran out first.
        const auto ended = [&] {
            if (clock.pendingSleepers() > 0)
                clock.advance(std::chrono::seconds(1));
            return !model->transcribing();
        };
        return waitUntil(ended, 60000);
    }

    QTemporaryDir temp;
    QString token;
    QUuid user;
    std::unique_ptr<QSettings> defaults;
    QString bridgeFolder;
    std::unique_ptr<BridgeStore> keyboard;
    ManualClock clock;
    std::shared_ptr<FakeCapture> capture = std::make_shared<FakeCapture>();
    std::shared_ptr<FakeStream> nextStream;
    bool microphoneBusy = false;
    int notices = 0;
    std::vector<QJsonObject> events;
    std::vector<int> statuses;
    // Declared last and so destroyed first: the model holds plain pointers to defaults and clock,
    // and callbacks that read other members.
    std::unique_ptr<QuilletModel> model;
};

} // namespace tessary::test
