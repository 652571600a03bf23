/*
 * Fills a widget, edge to edge, with the page of one saved conversation and turns that page's
 * start request into an in-app link that the app state handles.
 */
#include "Tessary/features/calls/NativeSavedLiveDestination.h"

#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"

#include <QVBoxLayout>

namespace tessary {

NativeSavedLiveDestination::NativeSavedLiveDestination(QString id, QWidget* parent)
    : QWidget(parent), id_(std::move(id))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    detail_ = LiveCallDetailScreen::page(
        id_, [this] { startLive(); }, CallsServices{}.completed(parent), this);
    layout->addWidget(detail_);
}

void NativeSavedLiveDestination::startLive()
{
    // Looked up at each request, not kept from construction; without an environment or an app
    // state the request does nothing.
    const ScreenEnvironment* env = ScreenEnvironment::of(this);
    if (env && env->appState())
        env->appState()->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/voice")));
}

} // namespace tessary
