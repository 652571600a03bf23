#include "Tessary/features/settings/ui/SettingsDestinationView.h"

#include "Tessary/ui/kit/PendingScreen.h"

#include <QVBoxLayout>

namespace tessary {

SettingsDestinationView::SettingsDestinationView(SettingsDestination destination, QWidget* parent)
    : QWidget(parent), destination_(destination)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The settings pages are not part of this build yet.
    layout->addWidget(new PendingScreen(PendingScreen::unavailableText(), this));
}

} // namespace tessary
