/*
 * Gathers all screen changes of one event loop turn into a single rebuild that empties the column
 * and lets the subclass fill it.
 */
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"

#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

WorkToolDetailPage::WorkToolDetailPage(WorkToolEntryScreen& screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, &screen, parent), entry_(screen)
{
    connect(&screen, &WorkToolScreen::changed, this, &WorkToolDetailPage::render);
}

void WorkToolDetailPage::render()
{
    // The old flag decides: three changes in a row start one timer.
    if (!std::exchange(rebuildPending_, true))
        QTimer::singleShot(0, this, &WorkToolDetailPage::rebuild);
}

void WorkToolDetailPage::rebuild()
{
    // Cleared first, so a change raised during build() queues another pass.
    rebuildPending_ = false;
    clearContent();
    build(column());
    column()->addStretch(1);
}

} // namespace tessary
