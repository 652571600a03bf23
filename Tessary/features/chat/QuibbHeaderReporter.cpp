/*
 * Decides whether a header display is to be reported, and numbers the reports.
 */
#include "Tessary/features/chat/QuibbHeaderReporter.h"

#include <QUuid>

namespace tessary {

QuibbHeaderReporter::QuibbHeaderReporter(bool tracksDisplay)
    : tracksDisplay_(tracksDisplay), viewID_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

std::optional<std::map<AnalyticsPropertyKey, AnalyticsValue>>
QuibbHeaderReporter::report(const QuibbHeaderDisplay& display, bool sceneActive, const QDateTime& now)
{
    if (!tracksDisplay_ || !sceneActive)
        return std::nullopt;
    // Only the last reported display is compared, so A, B, A gives three reports. One refused
    // above isn't remembered.
    if (lastDisplayed_ == display)
        return std::nullopt;
    lastDisplayed_ = display;
    ++sequence_;
    return display.properties(viewID_, sequence_, now);
}

} // namespace tessary
