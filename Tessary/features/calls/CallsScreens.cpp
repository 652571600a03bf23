/*
 * Ties the widgets of the calls screens to their stores, the session in the app state and the
 * application's scene phase. The static makers complete the services, build a screen, build the
 * view over it and then make the view the screen's parent, so both go together. From then on app
 * state and application state signals flow into the store, while the view's input comes back
 * through the screen's methods. A single call's work is keyed by session, so a change of session
 * restarts it and asks the sheet to close.
 */
#include "Tessary/features/calls/CallsScreens.h"

#include "Tessary/features/calls/ui/CallsSheet.h"
#include "Tessary/features/calls/ui/NativeCallsView.h"
#include "Tessary/features/calls/ui/ConversationCallSheet.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/PreviewCopies.h"

#include <QGuiApplication>

namespace tessary {

// `services_` is declared ahead of `store_`, so the store's initializer can read it after the
// move. The clock is dereferenced here and must not be null.
CallScreen::CallScreen(ConversationCallDestination destination, CallsServices services)
    : destination_(std::move(destination)), services_(std::move(services)), store_(services_.calls, *services_.clock),
      phase_(CallsFeature::currentScenePhase())
{
    // Connected before the first run starts below, so that a change the run reports already
    // reaches the name look-up.
    connect(&store_, &ConversationCallStore::changed, this, &CallScreen::updateNameLookup);
    if (services_.appState) {
        connect(services_.appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field != AppState::Field::token)
                return;
            // Another session never looks at this call.
            showName(std::nullopt);
            updateRun();
            updateNameLookup();
            // Sent last, when the name is cleared and both keys have moved to the new session,
            // since a listener may dismiss the sheet that owns this object.
            emit closeRequested();
        });
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setScenePhase(CallsFeature::scenePhase(state)); });
    updateRun();
    updateNameLookup();
}

ConversationCallSheet* CallScreen::sheet(ConversationCallDestination destination, CallsServices services,
                                         QWidget* parent)
{
    auto* screen = new CallScreen(std::move(destination), services.completed(parent));
    auto* sheet = new ConversationCallSheet(*screen, parent);
    screen->setParent(sheet);
    return sheet;
}

CallsSheet* CallScreen::present(ConversationCallDestination destination, QWidget* host, CallsServices services)
{
    auto* sheet = new CallsSheet(QStringLiteral("Quibb call"), QStringLiteral("Close"), QStringLiteral("xmark"), host);
    auto* view = CallScreen::sheet(std::move(destination), services.completed(host), sheet);
    sheet->setContent(view);
    connect(sheet, &CallsSheet::dismissRequested, sheet, &CallsSheet::dismiss);
    connect(view, &ConversationCallSheet::closeRequested, sheet, &CallsSheet::dismiss);
    return sheet;
}

std::optional<QString> CallScreen::token() const
{
    return services_.appState ? services_.appState->token() : std::nullopt;
}

void CallScreen::setScenePhase(ScenePhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    updateRun();
}

void CallScreen::retry()
{
    // updateRun() acts only on a changed key; without the new count a retry under the same session
    // and phase would be ignored.
    ++revision_;
    updateRun();
}

// Token `abc` after one retry gives `abc-1-` followed by the phase name; signed out, the part
// before the first dash is empty.
QString CallScreen::runKey() const
{
    return token().value_or(QString()) + u'-' + QString::number(revision_) + u'-' + scenePhaseName(phase_);
}

// Holds only the session, the call's id and its two numbers, so a store change that leaves these
// as they were starts no second contact look-up. Before the call has loaded, the key is the token
// alone.
QString CallScreen::nameKey() const
{
    const std::optional<PhoneCallDetail>& call = store_.call();
    QString key = token().value_or(QString());
    if (call)
        key += call->callID + call->fromNumber.value_or(QString()) + call->toNumber.value_or(QString());
    return key;
}

// The key moves before the phase and session are tested, so going to the background or signing out
// also ends the earlier run, though no new one starts. Back in front, the phase part changes the
// key again and the call is followed anew.
void CallScreen::updateRun()
{
    if (!run_.moveTo(runKey()))
        return;
    const std::optional<QString> session = token();
    if (phase_ != ScenePhase::active || !session)
        return;
    store_.run(destination_.id, *session, run_.token());
}

void CallScreen::updateNameLookup()
{
    if (nameLookup_.moveTo(nameKey()))
        lookUpName(nameLookup_.token());
}

void CallScreen::showName(std::optional<QString> name)
{
    matchedName_ = std::move(name);
    emit matchedNameChanged();
}

QCoro::Task<> CallScreen::lookUpName(CancellationToken cancel)
{
    showName(std::nullopt);
    const std::optional<QString> session = token();
    const std::optional<PhoneCallDetail>& call = store_.call();
    if (!session || !call)
        co_return;
    // An inbound call from A to B looks up A, any other direction B; an inbound call without a
    // caller number falls back to B. The number is copied, so nothing refers to the store's call
    // once the await begins.
    const std::optional<QString> number =
        call->direction == u"inbound" && call->fromNumber ? call->fromNumber : call->toNumber;
    if (!number)
        co_return;
    // The client stays while its answer is awaited, whatever happens to the screen. The look-up's
    // key holds the session: another one cancels it.
    const std::shared_ptr<CallHistoryClient> client = services_.history;
    auto pending = client->contactIdentities({{NativeContactIdentityQuery::Kind::phone, *number}}, *session, cancel);
    auto results = co_await guardedAwait(this, std::move(pending), cancel);
    if (!results || results.failed())
        co_return;
    showName(results->empty() ? std::nullopt : results->front().matchedName());
}

// The store gets its phase and session here, before page() attaches a view, and again at later
// changes. A changed assistant name concerns only the view, so it is passed on as a signal.
LiveCallDetailScreen::LiveCallDetailScreen(QString id, std::function<void()> onStartLive, CallsServices services)
    : onStartLive_(std::move(onStartLive)), services_(std::move(services)),
      store_(std::move(id), services_.history, *services_.clock, PreviewCopies::shared().runFolder())
{
    store_.setScenePhase(CallsFeature::currentScenePhase());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { store_.setScenePhase(CallsFeature::scenePhase(state)); });
    store_.setToken(services_.appState ? services_.appState->token() : std::nullopt);
    if (services_.appState)
        connect(services_.appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::token)
                store_.setToken(services_.appState->token());
            if (field == AppState::Field::assistantPreferences)
                emit assistantChanged();
        });
}

NativeLiveCallDetailView* LiveCallDetailScreen::page(QString id, std::function<void()> onStartLive,
                                                     CallsServices services, QWidget* parent)
{
    auto* screen = new LiveCallDetailScreen(std::move(id), std::move(onStartLive), services.completed(parent));
    auto* view = new NativeLiveCallDetailView(*screen, parent);
    screen->setParent(view);
    // The store keeps this callback, so it holds the view weakly. A view without a load recorder,
    // or one already destroyed, counts as presented; otherwise the recorder decides.
    screen->store_.setPresentable([view = QPointer<QWidget>(view)] {
        const MiniAppLoadRecorder* session = view ? MiniAppLoadRecorder::of(view) : nullptr;
        return !session || session->isPresented();
    });
    return view;
}

QString LiveCallDetailScreen::assistantName() const
{
    return services_.appState ? services_.appState->assistantPreferences().name : QStringLiteral("Quibb");
}

void LiveCallDetailScreen::refresh()
{
    store_.load();
}

void LiveCallDetailScreen::openLink(const QUrl& url)
{
    if (services_.openURL)
        services_.openURL(url);
}

void LiveCallDetailScreen::startLive()
{
    if (onStartLive_)
        onStartLive_();
}

// Follows only later changes of the app state; page() hands over the session and name that hold at
// the start, since nothing here does.
CallsScreen::CallsScreen(std::function<void()> onStartLive, std::function<void(const QuibbHandoff&)> onAsk,
                         CallsServices services)
    : onStartLive_(std::move(onStartLive)), onAsk_(std::move(onAsk)), services_(std::move(services)),
      store_(services_.history, *services_.clock)
{
    if (services_.appState)
        connect(services_.appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::token || field == AppState::Field::assistantPreferences)
                takeAppState();
        });
    store_.setScenePhase(CallsFeature::currentScenePhase());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { store_.setScenePhase(CallsFeature::scenePhase(state)); });
}

NativeCallsView* CallsScreen::page(std::function<void()> onStartLive, std::function<void(const QuibbHandoff&)> onAsk,
                                   CallsServices services, QWidget* parent)
{
    auto* screen = new CallsScreen(std::move(onStartLive), std::move(onAsk), services.completed(parent));
    // The session and the assistant's name come from the app state.
    screen->takeAppState();
    auto* view = new NativeCallsView(*screen, parent);
    screen->setParent(view);
    screen->store_.setPresentable([view = QPointer<QWidget>(view)] {
        const MiniAppLoadRecorder* session = view ? MiniAppLoadRecorder::of(view) : nullptr;
        return !session || session->isPresented();
    });
    return view;
}

// Pushes both values whichever field changed, so a new assistant name also sets the same token
// again. Without an app state the store gets the fallback name and no session.
void CallsScreen::takeAppState()
{
    store_.setAssistantName(assistantName());
    store_.setToken(services_.appState ? services_.appState->token() : std::nullopt);
    emit assistantChanged();
}

QString CallsScreen::assistantName() const
{
    return services_.appState ? services_.appState->assistantPreferences().name : QStringLiteral("Quibb");
}

QColor CallsScreen::assistantTint() const
{
    return (services_.appState ? services_.appState->assistantPreferences() : AssistantPreferences()).tint();
}

void CallsScreen::refresh()
{
    store_.load(false);
}

void CallsScreen::more()
{
    store_.loadMore();
}

void CallsScreen::startLive()
{
    if (onStartLive_)
        onStartLive_();
}

void CallsScreen::ask(const QuibbHandoff& handoff)
{
    if (onAsk_)
        onAsk_(handoff);
}

// Hands on this screen's completed services, so the sheet shares its clients, player, clock and
// app state.
CallsSheet* CallsScreen::presentCall(const ConversationCallDestination& destination, QWidget* host)
{
    return CallScreen::present(destination, host, services_);
}

NativeLiveCallDetailView* CallsScreen::liveDetail(const QString& id, QWidget* parent)
{
    return LiveCallDetailScreen::page(id, onStartLive_, services_, parent);
}

} // namespace tessary
