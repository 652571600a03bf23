/*
 * Registers a factory for the Health reader with the feature router and builds the Apple Health
 * page, both over the one sync engine given to install. That engine sits in a shared guarded
 * pointer, so install has to run before either screen can use it. The factory fills the services
 * from the router's context and the app state, then builds the reader on its page stack. From then
 * on a change of token makes the reader run its keyed read again.
 */
#include "Tessary/features/health/HealthFeature.h"

#include "Tessary/api/NativeHealthAPI.h"
#include "Tessary/features/health/HealthConnectionScreen.h"
#include "Tessary/features/health/HealthReaderScreen.h"
#include "Tessary/features/health/ui/AppleHealthView.h"
#include "Tessary/features/health/ui/NativeHealthReaderView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/health/AppleHealthSync.h"

#include <QPointer>

namespace tessary::HealthFeature {

namespace {

// QPointer turns null when the engine is destroyed, so later callers find null here and not a
// dangling address.
QPointer<AppleHealthSync>& engineRef()
{
    static QPointer<AppleHealthSync> engine;
    return engine;
}

} // namespace

void install(AppleHealthSync& engine)
{
    engineRef() = &engine;
    FeatureScreens::add(FeatureScreen::healthReader,
                        [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
                            // Held weakly because the lambdas below run long after this call and
                            // can outlast the app state.
                            QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
                            HealthServices services;
                            services.client = &NativeHealthAPI::shared();
                            services.engine = engineRef();
                            const QString given = context.token;
                            // Asked anew at each request, so a changed sign-in is picked up. While
                            // the app state lives its answer wins; after that the token given at
                            // opening is used, with an empty one counted as none.
                            services.token = [state, given]() -> std::optional<QString> {
                                if (state)
                                    return state->token();
                                return given.isEmpty() ? std::nullopt : std::optional<QString>(given);
                            };
                            services.onAsk = context.onAsk;
                            services.assistantName = [state] { return assistantName(state.data()); };
                            MiniAppPageStack* app = HealthReaderScreen::app(std::move(services), parent);
                            auto* reader = qobject_cast<NativeHealthReaderView*>(app->root());
                            // The token moved: another account's status is never shown under it.
                            if (state)
                                QObject::connect(state, &AppState::didChange, reader, [reader](AppState::Field field) {
                                    if (field == AppState::Field::token)
                                        reader->runKeyed();
                                });
                            return app;
                        });
}

QWidget* appleHealthScreen(bool settingsOnly, std::function<void()> dismiss, QWidget* parent)
{
    // Null before install and after the engine is gone, so callers have to check the result.
    if (!engineRef())
        return nullptr;
    return HealthConnectionScreen::page(*engineRef(), settingsOnly, std::move(dismiss), parent);
}

} // namespace tessary::HealthFeature
