/*
 * Hosts the screen the router returns for one destination, or a placeholder when the router is
 * empty or returns null; the constructor and later callers both go through rebuild().
 */
#include "Tessary/features/settings/ui/SettingsDestinationView.h"

#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include <QVBoxLayout>

namespace tessary {

SettingsDestinationView::SettingsDestinationView(SettingsDestination destination, Router router, QWidget* parent)
    : QWidget(parent), destination_(destination), router_(std::move(router))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

bool SettingsDestinationView::keyedByToken(SettingsDestination destination)
{
    return destination == SettingsDestination::vocabulary || destination == SettingsDestination::me;
}

void SettingsDestinationView::rebuild()
{
    if (content_) {
        // The old screen is hidden now but deleted later, so a rebuild started from one of its own
        // signals does not destroy it in mid-call.
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = router_ ? router_(destination_, this) : nullptr;
    available_ = content_ != nullptr;
    if (!content_)
        content_ = new PendingScreen(PendingScreen::unavailableText(), this);
    NavigationStack::adoptTitle(this, content_);
    layout_->addWidget(content_);
}

} // namespace tessary
