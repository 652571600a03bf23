/*
 * Registers the Natural, wallet and QuickBooks screens with the feature router and holds the
 * functions that build them. The install functions first store what the builders need later, the
 * pending references and the connection store, in function-local statics, and then register the
 * builders. A builder finds the AppState from its parent widget, fills the page's services with
 * shared API clients and callbacks, and returns a holder widget with the page laid out in it. The
 * callbacks hold the AppState through a QPointer, so once it is gone they report no token instead
 * of reading a dead object.
 */
#include "Tessary/features/money/MoneyFeature.h"

#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/LinkAPI.h"
#include "Tessary/api/NaturalAPI.h"
#include "Tessary/features/money/ui/NativeQuickBooksView.h"
#include "Tessary/features/money/ui/NativeWalletView.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/features/money/LinkScreen.h"
#include "Tessary/features/money/NaturalScreen.h"
#include "Tessary/features/money/QuickBooksScreen.h"
#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/FollowSession.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/money/NaturalPendingReferences.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include <QTimeZone>

#include <QGuiApplication>
#include <QPointer>

#include <memory>

namespace tessary::MoneyFeature {

namespace {

// Null until install() runs. Sessions are given the bare pointer from here, so the object has to
// outlive them.
std::unique_ptr<NaturalPendingReferences>& references()
{
    static std::unique_ptr<NaturalPendingReferences> file;
    return file;
}

// Hidden and suspended both fall to the default and count as background.
ScenePhase phaseOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    default: return ScenePhase::background;
    }
}

// The holder is the parent of the session, so deleting the returned widget ends the session and
// its signal connections too.
QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    auto* holder = new QWidget(parent);
    NaturalSession::Services services;
    services.client = &NaturalAPI::shared();
    services.references = references().get();
    services.clock = &Clock::system();
    services.haptics = &HapticFeedback::system();
    services.pasteboard = &Pasteboard::system();
    services.onAsk = context.onAsk;
    services.accent = [state] { return state ? state->assistantPreferences().tint() : AssistantPreferences{}.tint(); };
    services.manageConnection = [state](QWidget* over) -> QDialog* {
        auto* sheet = new NativeFinanceConnectionSheet(
            QStringLiteral("natural"),
            [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; }, over);
        // A sheet without a page is never opened, so it would never delete itself on close; it is
        // deleted here, and null tells the caller that nothing was shown.
        if (!sheet->page()) {
            delete sheet;
            return nullptr;
        }
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        followAccount(state, sheet, [sheet] { sheet->tokenChanged(); });
        sheet->open();
        return sheet;
    };
    auto* session = new NaturalSession(state ? state->token() : std::nullopt, state ? state->userID() : std::nullopt,
                                       std::move(services), holder);
    // applicationStateChanged reports later changes alone, so the phase at this moment is set by
    // hand.
    session->setScenePhase(phaseOf(QGuiApplication::applicationState()));
    followAppState(state.data(), session);
    if (state)
        QObject::connect(state, &AppState::didChange, session, [session, state](AppState::Field field) {
            if (state && field == AppState::Field::userID)
                session->setUserID(state->userID());
        });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, session,
                     [session](Qt::ApplicationState s) { session->setScenePhase(phaseOf(s)); });
    flatColumn(holder, 0)->addWidget(natural(*session, holder));
    return holder;
}

// Link's or QuickBooks' connection page in the finance sheet, its session kept in step with the application's.
void showConnectionSheet(const QString& provider, QPointer<AppState> state, QWidget* over, std::function<void()> closed)
{
    auto* sheet = new NativeFinanceConnectionSheet(
        provider, [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; }, over);
    if (!sheet->page()) {
        delete sheet;
        return;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    followAccount(state, sheet, [sheet] { sheet->tokenChanged(); });
    // finished comes on accept and reject alike, so `closed` runs however the sheet was left. With
    // `over` as the context, it is not called once that widget is destroyed.
    if (closed)
        QObject::connect(sheet, &QDialog::finished, over, [closed] { closed(); });
    sheet->open();
}

// The session is looked up on each call, not when the function is made, because the holder is
// still being built then. A destroyed view, or one outside a mini-app session, counts as
// presented.
std::function<bool()> presentedIn(QWidget* view)
{
    return [view = QPointer<QWidget>(view)] {
        const NativeMiniAppSession* session = view ? NativeMiniAppSession::of(view) : nullptr;
        return !session || session->isPresented();
    };
}

QWidget* walletScreen(const FeatureScreenContext& context, QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    NativeWalletView::Services services;
    services.client = &LinkAPI::shared();
    services.clock = &Clock::system();
    services.haptics = &HapticFeedback::system();
    services.token = [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
    services.onAsk = context.onAsk;
    services.open = [](const QUrl& url) { URLOpener::open(url); };
    services.timezone = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    services.assistantName = assistantName(state.data());
    auto* holder = new QWidget(parent);
    services.presented = presentedIn(holder);
    // showConnection needs the view, but the view is built from the services that contain
    // showConnection. The shared cell breaks the circle: it is empty while the services are made
    // and filled once the page exists. The QPointer inside turns null if the view goes first, and
    // the callback then does nothing.
    auto self = std::make_shared<QPointer<NativeWalletView>>();
    // The connection sheet's close reloads: the user may have just connected Link there.
    services.showConnection = [state, self](QWidget* over) {
        showConnectionSheet(QStringLiteral("link"), state, over, [self] {
            if (*self)
                (*self)->retry();
        });
    };
    // Shown again after the mini app was put away, the stack reads Link's page again.
    MiniAppPageStack* app = LinkScreen::app(std::move(services), holder);
    auto* view = qobject_cast<NativeWalletView*>(app->root());
    *self = view;
    followAccount(state, view, [view] { view->tokenChanged(); });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, view,
                     [view](Qt::ApplicationState s) { view->setScenePhase(phaseOf(s)); });
    flatColumn(holder, 0)->addWidget(app);
    return holder;
}

// Not owned. It returns a reference to the pointer so that installLink() can assign through it.
NativeConnectionStore*& linkConnections()
{
    static NativeConnectionStore* store = nullptr;
    return store;
}

QWidget* quickBooksScreen(const FeatureScreenContext& context, QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    auto* holder = new QWidget(parent);
    // The connection store is dereferenced without a test, which relies on installLink() setting
    // it before it registers this builder.
    auto* screen =
        new QuickBooksScreen(ConnectionsAPI::shared(), *linkConnections(),
                             [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; });
    auto self = std::make_shared<QPointer<NativeQuickBooksView>>();
    // The page checks the status as it shows, again after the mini app was put away; a closed
    // connection sheet checks it again.
    auto* view = new NativeQuickBooksView(screen->store(),
                                          {context.onAsk,
                                           [state, self](QWidget* over) {
                                               showConnectionSheet(QStringLiteral("quickbooks"), state, over, [self] {
                                                   if (*self)
                                                       (*self)->refresh();
                                               });
                                           },
                                           assistantName(state.data())},
                                          screen, holder);
    // The view takes the screen and its store when it is built, so the screen can learn of its
    // view only afterwards.
    screen->attach(view);
    *self = view;
    followAccount(state, screen, [screen] { screen->accountMoved(); });
    flatColumn(holder, 0)->addWidget(view);
    // The window's bar names the page.
    holder->setWindowTitle(view->title());
    return holder;
}

} // namespace

void installLink(NativeConnectionStore& connections)
{
    // Just the address is kept, so `connections` has to outlive the QuickBooks screens built from
    // it.
    linkConnections() = &connections;
    FeatureScreens::add(FeatureScreen::wallet, walletScreen);
    FeatureScreens::add(FeatureScreen::quickBooks, quickBooksScreen);
}

void install(const QString& referencesPath)
{
    // Another call destroys the earlier object, so this belongs before any Natural screen is open.
    references() = std::make_unique<NaturalPendingReferences>(referencesPath);
    FeatureScreens::add(FeatureScreen::natural, screen);
}

// Builds the page alone; screen() adds the session, the holder and the wiring to the AppState.
QWidget* natural(NaturalSession& session, QWidget* parent)
{
    return NaturalScreen::app(session, parent);
}

} // namespace tessary::MoneyFeature
