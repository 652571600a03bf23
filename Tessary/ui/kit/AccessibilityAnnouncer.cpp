/*
 * Sends status text to a replaceable sink or, when none is set, to Qt's accessibility layer as an
 * alert from the source widget.
 */
#include "Tessary/ui/kit/AccessibilityAnnouncer.h"

#include <QAccessible>
#include <QWidget>

namespace tessary {

namespace {

AccessibilityAnnouncer::Sink& sink()
{
    static AccessibilityAnnouncer::Sink s;
    return s;
}

} // namespace

void AccessibilityAnnouncer::announce(QWidget* source, const QString& text)
{
    // A sink gets the call even with a null source; the check below guards only the default route.
    if (sink()) {
        sink()(source, text);
        return;
    }
    if (!source)
        return;
    // The desktop's screen reader reads an alert's description.
    source->setAccessibleDescription(text);
    QAccessibleEvent event(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void AccessibilityAnnouncer::setSink(Sink s)
{
    sink() = std::move(s);
}

} // namespace tessary
