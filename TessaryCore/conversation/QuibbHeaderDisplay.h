#pragma once

#include "TessaryCore/conversation/QuibbActivityState.h"
#include "TessaryCore/analytics/AnalyticsModels.h"

#include <QDateTime>
#include <QString>

#include <map>

namespace tessary {

// What the chat header shows for an activity state under the reduce-motion setting.
struct QuibbHeaderDisplay {
    QuibbActivityState activity;
    bool reducedMotion = false;

    bool operator==(const QuibbHeaderDisplay&) const = default;

    // `still` under reduced motion, else the activity's reaction.
    QuibbAvatarReaction reaction() const;
    // "none" under reduced motion, "pause" while reconnecting, else the reaction's prop.
    QString prop() const;

    // The properties of the header-status analytics event; `now` is the moment observed.
    std::map<AnalyticsPropertyKey, AnalyticsValue>
    properties(const QString& viewID, qint64 sequence, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
};

} // namespace tessary
