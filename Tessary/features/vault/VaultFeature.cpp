#include "Tessary/features/vault/VaultFeature.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/ContactsAPI.h"
#include "Tessary/api/VaultAPI.h"
#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/platform/SensitivePasteboard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace tessary::VaultFeature {

namespace {

NativeConnectionStore* connectionStore = nullptr;

ScenePhase vaultPhase(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    default: return ScenePhase::background;
    }
}

SensitivePasteboard& vaultPasteboard()
{
    static SensitivePasteboard* pasteboard = new SensitivePasteboard();
    return *pasteboard;
}

bool cardCapability()
{
    if (!connectionStore)
        return false;
    const auto& capabilities = connectionStore->capabilities();
    const auto found = capabilities.find(QStringLiteral("vault_cards"));
    return found != capabilities.end() && found->second;
}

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
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    auto* holder = new QWidget(parent);
    VaultSession::Services services;
    services.client = &VaultAPI::shared();
    services.pasteboard = &vaultPasteboard();
    services.cardsAllowed = cardsAllowed;
    services.savedContacts = [](QString token, QString query, int offset) -> QCoro::Task<NativeContactPage> {
        static ContactsAPI contacts(APIClient::shared());
        return contacts.contactPage(NativeContactSource::quibb, std::move(query), offset, QString(), std::move(token));
    };
    if (state)
        services.onAsk = [state](const QuibbHandoff& handoff) {
            if (state)
                state->returnToChat(handoff);
        };
    auto* session = new VaultSession(state ? state->token() : std::nullopt, std::move(services), holder);
    session->setPhase(vaultPhase(QGuiApplication::applicationState()));
    session->setCardCapability(cardCapability());
    if (connectionStore)
        QObject::connect(connectionStore, &NativeConnectionStore::changed, session,
                         [session] { session->setCardCapability(cardCapability()); });
    if (state)
        QObject::connect(state, &AppState::didChange, session, [session, state](AppState::Field field) {
            if (state && field == AppState::Field::token)
                session->setToken(state->token());
        });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, session,
                     [session](Qt::ApplicationState s) { session->setPhase(vaultPhase(s)); });
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vault(*session, holder));
    return holder;
}

} // namespace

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
