#include "Tessary/features/connections/ConnectionScreens.h"

#include "Tessary/features/connections/NativeConnectionDetailModel.h"
#include "Tessary/features/connections/ui/NativeConnectionDetailView.h"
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

NativeConnectionDetailView* detail(NativeConnectionDetailModel* model, QWidget* parent)
{
    auto* view = new NativeConnectionDetailView(model, &openApp, parent);
    model->loadConnection();
    return view;
}

NativeConnectionSetupView* setup(NativeSetupLink link, AppState* appState, NativeConnectionStore& store,
                                 NativeConnectionSetupView::Pages pages, QWidget* parent)
{
    QPointer<AppState> state(appState);
    auto* view = new NativeConnectionSetupView(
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
