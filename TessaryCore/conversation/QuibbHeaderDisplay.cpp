/*
 * Applies the reduce-motion setting to an activity state and flattens the result into analytics
 * properties. The event takes its reaction and prop from the same two methods the header display
 * offers, so under reduced motion it reports the still avatar, not the activity's own reaction.
 */
#include "TessaryCore/conversation/QuibbHeaderDisplay.h"

#include "TessaryCore/base/InternetDateTime.h"

namespace tessary {

QuibbAvatarReaction QuibbHeaderDisplay::reaction() const
{
    return reducedMotion ? QuibbAvatarReaction::still : activity.reaction;
}

QString QuibbHeaderDisplay::prop() const
{
    // Tested first, so reduced motion gives "none" even while reconnecting.
    if (reducedMotion)
        return QStringLiteral("none");
    // Must come before the general lookup: a resolved reconnecting state has the still reaction,
    // whose prop is "none".
    if (activity.lifecycle == QuibbActivityLifecycle::reconnecting)
        return QStringLiteral("pause");
    return tessary::prop(activity.reaction);
}

std::map<AnalyticsPropertyKey, AnalyticsValue> QuibbHeaderDisplay::properties(const QString& viewID, qint64 sequence,
                                                                              const QDateTime& now) const
{
    using Key = AnalyticsPropertyKey;
    const auto text = [](const QString& value) { return AnalyticsValue::fromString(value); };
    std::map<Key, AnalyticsValue> out;
    out.emplace(Key::statusLabel, text(activity.label));
    out.emplace(Key::statusVisible, AnalyticsValue::fromBool(!activity.label.isEmpty()));
    out.emplace(Key::busy, AnalyticsValue::fromBool(activity.busy));
    // Absent IDs and kinds are sent as empty text, so the event has the same keys in each state.
    out.emplace(Key::sessionID, text(activity.sessionID.value_or(QString())));
    out.emplace(Key::turnID, text(activity.turnID.value_or(QString())));
    out.emplace(Key::viewID, text(viewID));
    // The sequence number travels as decimal text, not as a number.
    out.emplace(Key::sequence, text(QString::number(sequence)));
    out.emplace(Key::observedAt, text(formatInternetDateTime(now)));
    out.emplace(Key::activityKind, text(activity.kind ? rawValue(*activity.kind) : QString()));
    out.emplace(Key::avatarReaction, text(rawValue(reaction())));
    out.emplace(Key::avatarLifecycle, text(rawValue(activity.lifecycle)));
    out.emplace(Key::avatarProp, text(prop()));
    out.emplace(Key::reducedMotion, AnalyticsValue::fromBool(reducedMotion));
    return out;
}

} // namespace tessary
