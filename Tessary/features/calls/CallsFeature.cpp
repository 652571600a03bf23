/*
 * Supplies the calls screens with their services and gives the rest of the app its entry points to
 * them. A CallsServices bundle may be partly empty: completed() keeps what the caller set and
 * fills the gaps from the process-wide objects, so a replacement can be passed for one service
 * alone. The link functions resolve a link to a call id over the network, and one of them also
 * presents the call after checking that account and host are still the same.
 */
#include "Tessary/features/calls/CallsFeature.h"

#include "Tessary/api/CallHistoryAPI.h"
#include "Tessary/api/PhoneCallAPI.h"
#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/QtCallRecordingMedia.h"
#include "Tessary/features/calls/ui/NativeCallsView.h"
#include "Tessary/features/calls/ui/ConversationCallSheet.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace tessary {

namespace {

// The process-wide clients, reached only when a request is made: the application's transport is
// created on first use, and a screen that never asks anything must not be the one to create it.
class SharedHistory final : public CallHistoryClient {
public:
    QCoro::Task<SavedPhoneCallPage> phoneCalls(QString token, QString query, int offset) override
    {
        // Not a coroutine itself: it passes its arguments on and returns the API's task for the
        // caller to await. The other methods here do the same.
        return CallHistoryAPI::shared().phoneCalls(std::move(token), std::move(query), offset);
    }
    QCoro::Task<NativeVoiceSummaryPage> voiceSummaries(QString token, std::optional<QString> cursor) override
    {
        return CallHistoryAPI::shared().voiceSummaries(std::move(token), std::move(cursor));
    }
    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token, CancellationToken cancel) override
    {
        return CallHistoryAPI::shared().contactIdentities(std::move(queries), std::move(token), std::move(cancel));
    }
    // The id comes first here, while PhoneCallClient::detail() takes the token first. Both are
    // strings, so swapping them would compile.
    QCoro::Task<NativeVoiceDetail> voiceDetail(QString id, QString token) override
    {
        return CallHistoryAPI::shared().voiceDetail(std::move(id), std::move(token));
    }
    QCoro::Task<QByteArray> sharedFile(ConversationFile file, QString token) override
    {
        return CallHistoryAPI::shared().sharedFile(std::move(file), std::move(token));
    }
};

class SharedPhoneCalls final : public PhoneCallClient {
public:
    QCoro::Task<PhoneCallDetail> detail(QString token, QString id, CancellationToken cancel) override
    {
        return PhoneCallAPI::shared().detail(std::move(token), std::move(id), std::move(cancel));
    }
    QCoro::Task<std::unique_ptr<PhoneCallEventStream>> events(QString token, QString id,
                                                              CancellationToken cancel) override
    {
        return PhoneCallAPI::shared().events(std::move(token), std::move(id), std::move(cancel));
    }
};

} // namespace

// Each call creates new adapters, but they hold no state and all lead to the same shared APIs.
// Playback and clock are plain pointers to objects that this bundle does not own.
CallsServices CallsServices::shared()
{
    CallsServices services;
    services.history = std::make_shared<SharedHistory>();
    services.calls = std::make_shared<SharedPhoneCalls>();
    services.playback = &CallsFeature::playback();
    services.clock = &Clock::system();
    services.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return services;
}

CallsServices CallsServices::completed(const QWidget* widget) const
{
    CallsServices services = *this;
    // shared() runs only when something is missing, because it also calls playback(), which sets
    // up the media factory. A full bundle avoids that.
    if (!services.history || !services.calls || !services.playback || !services.clock || !services.openURL) {
        const CallsServices fallback = shared();
        if (!services.history)
            services.history = fallback.history;
        if (!services.calls)
            services.calls = fallback.calls;
        if (!services.playback)
            services.playback = fallback.playback;
        if (!services.clock)
            services.clock = fallback.clock;
        if (!services.openURL)
            services.openURL = fallback.openURL;
    }
    // The app state comes from the widget's surroundings, not from shared(). Without a widget or
    // an environment it stays unset, which presentCallLink() treats as having no token.
    if (!services.appState && widget)
        if (const ScreenEnvironment* environment = ScreenEnvironment::of(widget))
            services.appState = environment->appState();
    return services;
}

namespace CallsFeature {

void install()
{
    FeatureScreens::add(FeatureScreen::calls, [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
        // The handoff may come long after the screen was built, so the state is held weakly and a
        // handoff after its end is ignored.
        QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
        return CallsScreen::page(
            context.onStartLive,
            [state](const QuibbHandoff& handoff) {
                if (state)
                    state->returnToChat(handoff);
            },
            CallsServices{}, parent);
    });
}

ConversationCallPlayback& playback()
{
    // The factory is installed on first use only. One that was set earlier is kept, so a
    // replacement must be in place before recordings are played.
    ConversationCallPlayback& shared = ConversationCallPlayback::shared();
    if (!shared.hasMediaFactory())
        shared.setMediaFactory(QtCallRecordingMedia::factory());
    return shared;
}

// Answers true only once the call has been presented. A failed request, a link without a call, a
// vanished host and a changed account all give false. The parameters are taken by value because
// the coroutine uses them after it has been suspended.
QCoro::Task<bool> presentCallLink(QUrl link, QPointer<QWidget> host, CallsServices services)
{
    services = services.completed(host);
    // Remembered before the wait so that it can be compared afterwards.
    const std::optional<QString> token = services.appState ? services.appState->token() : std::nullopt;
    std::optional<QString> id;
    try {
        auto resolving = PhoneCallAPI::shared().resolveLink(link, AppEnvironment::production);
        id = co_await std::move(resolving);
    } catch (const std::exception&) {
        co_return false;
    }
    const std::optional<QString> now = services.appState ? services.appState->token() : std::nullopt;
    // With token A before and B after, the call is not shown to the second account. Having no
    // token both times counts as unchanged and goes on. The host is checked because the window may
    // have closed during the wait.
    if (!id || !host || now != token)
        co_return false;
    CallScreen::present(ConversationCallDestination{*id}, host, services);
    co_return true;
}

// Unlike presentCallLink(), this lets a failed request reach the awaiting caller as an exception;
// an empty result means that the link led to no call.
QCoro::Task<std::optional<ConversationCallDestination>> resolveShortCallLink(QUrl link)
{
    auto resolving = PhoneCallAPI::shared().resolveLink(std::move(link), AppEnvironment::production);
    const std::optional<QString> id = co_await std::move(resolving);
    if (!id)
        co_return std::nullopt;
    co_return ConversationCallDestination{*id};
}

// The sheet only reports that it wants to close. It is not closed here, so that is left to done.
// The callback is stored in a connection that ends with the sheet.
QWidget* callCover(const ConversationCallDestination& destination, std::function<void()> done, CallsServices services,
                   QWidget* parent)
{
    auto* sheet = CallScreen::sheet(destination, std::move(services), parent);
    QObject::connect(sheet, &ConversationCallSheet::closeRequested, sheet, [done = std::move(done)] {
        if (done)
            done();
    });
    return sheet;
}

// Inactive is kept apart from background. Hidden and suspended leave the switch and share the
// final return, as would a value not listed.
ScenePhase scenePhase(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: break;
    }
    return ScenePhase::background;
}

ScenePhase currentScenePhase()
{
    // Before the application object exists there is no state to ask for, and the app counts as
    // active.
    return qGuiApp ? scenePhase(qGuiApp->applicationState()) : ScenePhase::active;
}

} // namespace CallsFeature

} // namespace tessary
