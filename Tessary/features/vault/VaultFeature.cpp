/*
 * Registers the vault screen and, each time it is opened, builds a session wired to the
 * application's shared services. The session starts with the present window phase and card
 * capability, then follows the signals that change them. Holder, session and list page form one
 * widget tree, while the connection store and the pasteboard outlive it.
 */
#include "Tessary/features/vault/VaultFeature.h"

#include "Tessary/api/ContactsAPI.h"
#include "Tessary/api/VaultAPI.h"
#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/platform/SensitivePasteboard.h"
#include "Tessary/state/FollowSession.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

#include <QGuiApplication>
#include <QPointer>

namespace tessary::VaultFeature {

namespace {

// Not owned. It is null until install() runs, and while it is null cards count as not allowed.
NativeConnectionStore* connectionStore = nullptr;

// Hidden and suspended both fall to the default and become background.
ScenePhase vaultPhase(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    default: return ScenePhase::background;
    }
}

// One pasteboard serves all vault sessions. It is made on first use and not deleted, so the
// pointer a session holds stays valid after any screen closes.
SensitivePasteboard& vaultPasteboard()
{
    static SensitivePasteboard* pasteboard = new SensitivePasteboard();
    return *pasteboard;
}

// A capability that is not listed counts as refused, just like one listed as false.
bool cardCapability()
{
    if (!connectionStore)
        return false;
    const auto& capabilities = connectionStore->capabilities();
    const auto found = capabilities.find(QStringLiteral("vault_cards"));
    return found != capabilities.end() && found->second;
}

// The token is taken by value so that it lives through the wait. The answer is read from the store
// after the refresh, not from what the refresh returns.
QCoro::Task<bool> cardsAllowed(QString token)
{
    if (!connectionStore)
        co_return false;
    auto pending = connectionStore->refresh(token);
    co_await std::move(pending);
    co_return cardCapability();
}

QWidget* screen(const FeatureScreenContext&, QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    auto* holder = new QWidget(parent);
    VaultSession::Services services;
    services.client = &VaultAPI::shared();
    services.pasteboard = &vaultPasteboard();
    services.cardsAllowed = cardsAllowed;
    services.savedContacts = [](QString token, QString query, int offset) -> QCoro::Task<NativeContactPage> {
        return ContactsAPI::shared().contactPage(NativeContactSource::quibb, std::move(query), offset, QString(),
                                                 std::move(token));
    };
    // Without an application state the handler stays unset. The inner test is needed because the
    // state may be destroyed between building the screen and asking.
    if (state)
        services.onAsk = [state](const QuibbHandoff& handoff) {
            if (state)
                state->returnToChat(handoff);
        };
    // The holder owns the session, so both go together. With no application state the session
    // starts signed out.
    auto* session = new VaultSession(state ? state->token() : std::nullopt, std::move(services), holder);
    // Phase and capability are set by hand first because the signals report only changes. The list
    // does its keyed read only while the session is active, so the phase must be in place before
    // the page is made.
    session->setPhase(vaultPhase(QGuiApplication::applicationState()));
    session->setCardCapability(cardCapability());
    // The session is the context of this connection, which therefore ends with it.
    if (connectionStore)
        QObject::connect(connectionStore, &NativeConnectionStore::changed, session,
                         [session] { session->setCardCapability(cardCapability()); });
    followToken(state.data(), session);
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, session,
                     [session](Qt::ApplicationState s) { session->setPhase(vaultPhase(s)); });
    flatColumn(holder, 0)->addWidget(vault(*session, holder));
    return holder;
}

} // namespace

// Has to run before a vault screen is built, as the screen connects to the store only if it is
// already set. The store must outlive those screens.
void install(NativeConnectionStore& connections)
{
    connectionStore = &connections;
    FeatureScreens::add(FeatureScreen::vault, screen);
}

QWidget* vault(VaultSession& session, QWidget* parent)
{
    return VaultListScreen::page(session, parent);
}

} // namespace tessary::VaultFeature
