#pragma once

#include "TessaryCore/conversation/QuibbHeaderDisplay.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace tessary {

// Which states of the chat header the user actually saw: each distinct display is reported once,
// numbered per header, and only while the window is active.
class QuibbHeaderReporter {
public:
    explicit QuibbHeaderReporter(bool tracksDisplay);

    const QString& viewID() const { return viewID_; }
    qint64 sequence() const { return sequence_; }

    // The properties of the event to send for this display now, or none.
    std::optional<std::map<AnalyticsPropertyKey, AnalyticsValue>>
    report(const QuibbHeaderDisplay& display, bool sceneActive, const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    bool tracksDisplay_;
    QString viewID_;
    qint64 sequence_ = 0;
    std::optional<QuibbHeaderDisplay> lastDisplayed_;
};

} // namespace tessary
