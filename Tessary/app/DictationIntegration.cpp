/*
 * Builds the dictation model and the desktop dictation client and connects them to the account,
 * the microphone's other users, call playback and the session bus. The constructor fills the
 * model's services with callbacks, makes the model, then makes the desktop client on top of it.
 * Once attach has supplied the application state, changes to the account's values run through
 * accountChanged, which updates the model before it binds the client. Composer dictations are made
 * separately on request, with a recorder that can stop the other two kinds of dictation first.
 */
#include "Tessary/app/DictationIntegration.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/AnalyticsIngestionAPI.h"
#include "Tessary/api/QuilletAPI.h"
#include "Tessary/features/dictation/QuilletDictationStream.h"
#include "Tessary/features/calls/CallsFeature.h"
#include "Tessary/features/dictation/DesktopGlobalDictation.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/platform/VoiceMediaPart.h"
#include "Tessary/features/dictation/NativeDictationRecorder.h"
#include "Tessary/api/DictationAPI.h"
#include "Tessary/platform/ApplicationFolders.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/dictation/ConversationDictationModel.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/net/AppEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include "TessaryCore/net/LazyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tessary {

namespace {

// The signal sent in the constructor and the subscription made there both use these three names;
// if one side differed, the notice would not be delivered.
constexpr const char* bridgePath = "/com/tessaryhq/ios/quillet";
constexpr const char* bridgeInterface = "com.tessaryhq.ios.quillet";
constexpr const char* bridgeSignal = "BridgeChanged";

// Posts one batch at a time to the ingestion service; a failed batch is not retried.
QuilletAnalytics::Send analyticsTransport()
{
    const auto settings = AnalyticsIngestionSettings::fromEnvironment();
    if (!settings)
        return [](const QJsonArray&) { return true; }; // nowhere to send: dropped as taken
    auto session = std::make_shared<LazyNetworkAccess>([](QNetworkAccessManager& made) { made.setCookieJar(nullptr); });
    // Shared on the heap because the returned function and the reply's handler both outlive this
    // call, and copies of the function must see the same flag.
    auto inFlight = std::make_shared<bool>(false);
    return [settings = *settings, session, inFlight](const QJsonArray& events) {
        // False means the batch was not taken because another is still under way. True, below,
        // means it was handed to the network, not that it arrived.
        if (*inFlight)
            return false;
        *inFlight = true;
        const QByteArray body = QJsonDocument(QJsonObject{{"api_key", settings.projectKey}, {"batch", events}})
                                    .toJson(QJsonDocument::Compact);
        QNetworkRequest request(AnalyticsIngestionAPI::batchEndpoint(settings.baseURL));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // A transfer stalled for three seconds is aborted, which also emits finished; without this
        // limit it would keep the flag set and hold back later batches.
        request.setTransferTimeout(3000);
        QNetworkReply* reply = session->manager().post(request, body);
        // The signal comes after success and failure alike, so an error frees the way for the next
        // batch too.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, inFlight] {
            *inFlight = false;
            reply->deleteLater();
        });
        return true;
    };
}

} // namespace

DictationIntegration::DictationIntegration(QSettings* settings, QObject* parent) : QObject(parent)
{
    const QUrl base = QuilletAPI::serviceBaseURL();
    QuilletModelServices services;
    services.api = std::make_shared<QuilletAPI>(base, nullptr, &APIClient::shared());
    services.bridge.emplace(BridgeStore::defaultDirectory(), [] {
        QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
            QLatin1String(bridgePath), QLatin1String(bridgeInterface), QLatin1String(bridgeSignal)));
    });
    services.defaults = settings;
    services.analytics = std::make_shared<QuilletAnalytics>(
        analyticsTransport(),
        QuilletAnalytics::Context{AppBundle::main(), base == AppEnvironment(AppEnvironment::production).baseURL()});
    services.files = QuilletPrivateStore::open();
    services.audio = VoiceMediaPart::deferredDictationCapture();
    // Asked anew at each call: a live voice conversation in a state other than idle counts as
    // busy, even if the recorder is not using the microphone.
    services.microphoneBusy = [] {
        return ConversationLiveVoice::shared().state() != ConversationLiveVoice::State::idle
               || NativeDictationRecorder::isMicrophoneInUse();
    };
    services.stopCallPlayback = [] { CallsFeature::playback().stop(false); };
    services.applicationActive = [] { return qGuiApp->applicationState() == Qt::ApplicationActive; };
    services.authorizationFailure = [](QString token, int status) {
        APIClient::shared().handleAuthorizationFailure(std::move(token), status);
    };
    // The base address is captured by value, since streams are opened after the constructor's
    // local has gone.
    services.openStream = [base](QUuid id, QString token, std::optional<DictationStyle> style) {
        return std::make_shared<QuilletDictationStream>(QuilletDictationStream::streamURL(base), std::move(token), id,
                                                        std::move(style));
    };
    QPointer<DictationIntegration> self(this);
    // The model is built before the desktop client, so the client is looked up when results are
    // discarded, not captured here, where it is still null. The guard covers a call that comes
    // after this object has gone.
    services.discardHelperResults = [self](const std::set<QUuid>& ids) {
        if (self && self->desktop_)
            self->desktop_->discardResults(ids);
    };
    model_ = new QuilletModel(std::move(services), this);

    DesktopDictationPlatform platform = DesktopDictationPlatform::system(settings);
    platform.liveVoiceBusy = [] {
        return ConversationLiveVoice::shared().state() != ConversationLiveVoice::State::idle;
    };
    platform.stopCallPlayback = [] { CallsFeature::playback().stop(false); };
    platform.inAppRecorderBusy = [] { return NativeDictationRecorder::isMicrophoneInUse(); };
    // Made after the model, which it takes as an argument, and given an API object of its own on
    // the same base address.
    desktop_ =
        new DesktopGlobalDictation(model_, settings, std::move(platform),
                                   std::make_shared<QuilletAPI>(base, nullptr, &APIClient::shared()), nullptr, this);
    DesktopBrowserHelper::setShared(desktop_);

    // The keyboard's change notice.
    QDBusConnection::sessionBus().connect(QString(), QLatin1String(bridgePath), QLatin1String(bridgeInterface),
                                          QLatin1String(bridgeSignal), model_, SLOT(bridgeChanged()));
    // The model also reports changes that leave consent as it was; comparing with the last known
    // value passes on just the real switches.
    connect(model_, &QuilletModel::changed, this, [this] {
        const bool consent = model_->hasVoiceConsent();
        if (consent != consent_) {
            consent_ = consent;
            desktop_->consentDidChange();
        }
    });
}

DictationIntegration::~DictationIntegration()
{
    // Withdrawn before the base destructor deletes the child objects, so the shared pointer does
    // not outlast the client. If another client has been set since, it is left in place.
    if (DesktopBrowserHelper::shared() == desktop_)
        DesktopBrowserHelper::setShared(nullptr);
}

void DictationIntegration::attach(AppState* state)
{
    state_ = state;
    // These four fields are the ones accountChanged reads; other changes of the state would only
    // repeat the same binding.
    connect(state, &AppState::didChange, this, [this](AppState::Field field) {
        if (field == AppState::Field::token || field == AppState::Field::userID
            || field == AppState::Field::accessAllowed || field == AppState::Field::hasCompletedOnboarding)
            accountChanged();
    });
    CancellationToken stop;
    // A shared pointer runs its deleter even when it holds null, so this one serves purely as a
    // cancel on release: destroying this object, or attaching again, cancels the earlier watch.
    watch_ = std::shared_ptr<void>(nullptr, [stop](void*) { stop.cancel(); });
    model_->watchBridge(stop);
    accountChanged();
}

QString DictationIntegration::composerDictationFolder(const QString& dataFolder, const std::optional<QUuid>& chatID)
{
    // With the data folder "/data", the main chat gets "/data/Dictation", and a chat with an id
    // gets a folder of its own beside it, so their takes stay apart.
    return dataFolder + u'/'
           + (chatID ? QStringLiteral("Dictation-side-") + uuidUpper(*chatID) : QStringLiteral("Dictation"));
}

// Callers must be ready for null, which is the answer when there is no data folder.
ConversationDictationModel* DictationIntegration::makeComposerDictation(const std::optional<QUuid>& chatID,
                                                                        QObject* parent)
{
    // Without a private data folder there is nowhere to keep a take.
    const QString data = ApplicationFolders::dataFolder();
    if (data.isEmpty())
        return nullptr;
    QPointer<DictationIntegration> self(this);
    NativeDictationRecorder::Services recorder;
    recorder.capture = VoiceMediaPart::deferredDictationCapture();
    // The recorder is held by the dictation model and may outlive this object, so its callbacks go
    // through the guard and do nothing once it has emptied.
    recorder.cancelHelperDictation = [self] {
        if (self)
            self->desktop_->cancelHelperDictation();
    };
    recorder.stopKeyboardDictation = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        // The guard is not touched after the await: a lambda's captures live in the lambda and not
        // in the coroutine's frame, so they may be gone on resuming. The task is kept in a local,
        // which does live in the frame.
        auto stopping = self->model_->stopEngine();
        co_await std::move(stopping);
    };
    ConversationDictationModel::Services services;
    services.stopCallPlayback = [] { CallsFeature::playback().stop(false); };
    return new ConversationDictationModel(std::make_shared<NativeDictationRecorder>(std::move(recorder)),
                                          std::make_shared<DictationAPI>(APIClient::shared()),
                                          composerDictationFolder(data, chatID), std::move(services), parent);
}

void DictationIntegration::accountChanged()
{
    if (!state_)
        return;
    // Both conditions must hold for the account to be admitted; the token and user id are passed
    // on either way, so the model also learns of a sign-out.
    const bool admitted = state_->accessAllowed() == true && state_->hasCompletedOnboarding();
    model_->updateAccount(state_->token(), state_->userID(), admitted);
    desktop_->bind(state_);
    // Takes consent as it stands for this account as the new baseline, against which the handler
    // of the model's changes compares from here on.
    consent_ = model_->hasVoiceConsent();
}

} // namespace tessary
