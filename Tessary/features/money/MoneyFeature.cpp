#include "Tessary/features/money/MoneyFeature.h"

#include "Tessary/api/NaturalAPI.h"
#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/money/NaturalPendingReferences.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tessary::MoneyFeature {

namespace {

std::unique_ptr<NaturalPendingReferences>& references()
{
    static std::unique_ptr<NaturalPendingReferences> file;
    return file;
}

ScenePhase phaseOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return ScenePhase::active;
    case Qt::ApplicationInactive:
        return ScenePhase::inactive;
    default:
        return ScenePhase::background;
    }
}

QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    auto* holder = new QWidget(parent);
    NaturalSession::Services services;
    services.client = &NaturalAPI::shared();
    services.references = references().get();
    services.clock = &Clock::system();
    services.haptics = &HapticFeedback::system();
    services.pasteboard = &Pasteboard::system();
    services.onAsk = context.onAsk;
    services.accent = [state] { return state ? state->assistantPreferences().tint() : AssistantPreferences{}.tint(); };
    services.assistantName = [state] { return assistantName(state.data()); };
    services.manageConnection = [state](QWidget* over) -> QDialog* {
        auto* sheet = new NativeFinanceConnectionSheet(
            QStringLiteral("natural"), [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
            over);
        if (!sheet->page()) {
            delete sheet;
            return nullptr;
        }
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        if (state)
            QObject::connect(state, &AppState::didChange, sheet, [sheet](AppState::Field field) {
                if (field == AppState::Field::token)
                    sheet->tokenChanged();
            });
        sheet->open();
        return sheet;
    };
    auto* session = new NaturalSession(state ? state->token() : std::nullopt, state ? state->userID() : std::nullopt,
                                       std::move(services), holder);
    session->setScenePhase(phaseOf(QGuiApplication::applicationState()));
    if (state)
        QObject::connect(state, &AppState::didChange, session, [session, state](AppState::Field field) {
            if (!state)
                return;
            if (field == AppState::Field::token)
                session->setToken(state->token());
            else if (field == AppState::Field::userID)
                session->setUserID(state->userID());
        });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, session,
                     [session](Qt::ApplicationState s) { session->setScenePhase(phaseOf(s)); });
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(natural(*session, holder));
    return holder;
}

} // namespace

void install(const QString& referencesPath)
{
    references() = std::make_unique<NaturalPendingReferences>(referencesPath);
    FeatureScreens::add(FeatureScreen::natural, screen);
}

QWidget* natural(NaturalSession& session, QWidget* parent)
{
    return new NativeNaturalView(session, parent);
}

} // namespace tessary::MoneyFeature
