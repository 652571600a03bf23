#include "Tessary/features/connections/ConnectionScreens.h"

#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "Tessary/features/connections/ui/ConnectionDetailView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"

#include <QPointer>

namespace tessary::ConnectionScreens {

bool openApp(const QWidget* from, const NativeConnectorDestination& destination)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(from);
    if (!env || !env->open().perform)
        return false;
    env->open().perform(destination);
    return true;
}

ConnectionDetailView* detail(ConnectionDetailStore* model, QWidget* parent)
{
    auto* view = new ConnectionDetailView(model, &openApp, parent);
    model->loadConnection();
    return view;
}

ConnectionSetupView* setup(NativeSetupLink link, AppState* appState, NativeConnectionStore& store,
                           ConnectionSetupView::Pages pages, QWidget* parent)
{
    QPointer<AppState> state(appState);
    auto* view = new ConnectionSetupView(
        std::move(link), [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; }, store,
        std::move(pages), parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->sessionChanged();
        });
    }
    return view;
}

} // namespace tessary::ConnectionScreens
