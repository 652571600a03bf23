/*
 * Captures accessibility events through a temporary Qt update handler, to check that an
 * announcement becomes one alert carrying its text, and that a null widget adds none.
 */
#include "Tessary/ui/kit/AccessibilityAnnouncer.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

struct Seen {
    QAccessible::Event type;
    QObject* object;
    QString description;
};

// The update handler is a plain function without captures, so the events are kept in this static
// list; the test clears it first.
std::vector<Seen>& seen()
{
    static std::vector<Seen> events;
    return events;
}

void record(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    // The description is copied when the event arrives, because the event lives only for the call.
    // An object without an accessible interface yields an empty text.
    seen().push_back({event->type(), event->object(), iface ? iface->text(QAccessible::Description) : QString()});
}

} // namespace

TEST(AccessibilityAnnouncer, AnAnnouncementGoesOutAsAnAlertThatCarriesItsText)
{
    seen().clear();
    const auto previous = QAccessible::installUpdateHandler(&record);
    QWidget strip;
    AccessibilityAnnouncer::announce(&strip, QStringLiteral("Context removed."));
    AccessibilityAnnouncer::announce(nullptr, QStringLiteral("Nobody to say it."));
    QAccessible::installUpdateHandler(previous);

    // The alert's text is what a screen reader reads from the widget.
    EXPECT_EQ(strip.accessibleDescription(), QStringLiteral("Context removed."));
    // Events go out only while the platform has an assistive technology listening (never offscreen).
    if (!QAccessible::isActive())
        return;
    std::vector<Seen> alerts;
    for (const Seen& s : seen()) {
        if (s.type == QAccessible::Alert)
            alerts.push_back(s);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].object, &strip);
    EXPECT_EQ(alerts[0].description, QStringLiteral("Context removed."));
}
