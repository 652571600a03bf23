/*
 * Shows one saved conversation's page as the whole content of a widget and, when that page asks
 * for a new live conversation, passes an in-app link to the app state.
 */
#include "Tessary/features/calls/SavedLiveDestination.h"

#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/ui/LiveCallDetailView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"

#include <QVBoxLayout>

namespace tessary {

SavedLiveDestination::SavedLiveDestination(QString id, QWidget* parent) : QWidget(parent), id_(std::move(id))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page's services are completed from `parent`, while the page itself becomes a child of
    // this widget.
    detail_ = LiveCallDetailScreen::page(
        id_, [this] { startLive(); }, CallsServices{}.completed(parent), this);
    layout->addWidget(detail_);
}

void SavedLiveDestination::startLive()
{
    const ScreenEnvironment* env = ScreenEnvironment::of(this);
    if (env && env->appState())
        env->appState()->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/voice")));
}

} // namespace tessary
