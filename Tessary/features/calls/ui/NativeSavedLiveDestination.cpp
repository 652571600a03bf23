#include "Tessary/features/calls/ui/NativeSavedLiveDestination.h"

#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/state/AppState.h"

#include <QVBoxLayout>

namespace tessary {

NativeSavedLiveDestination::NativeSavedLiveDestination(QString id, QWidget* parent)
    : QWidget(parent), id_(std::move(id))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The saved-call detail belongs to the calls app, which is not part of this build yet.
    layout->addWidget(new PendingScreen(PendingScreen::unavailableText(), this));
}

void NativeSavedLiveDestination::startLive()
{
    const ScreenEnvironment* env = ScreenEnvironment::of(this);
    if (env && env->appState())
        env->appState()->handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/voice")));
}

} // namespace tessary
