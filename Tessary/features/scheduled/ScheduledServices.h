#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/scheduled/ScheduledClient.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

class AppState;

// What every screen of the scheduled tasks is made with.
struct ScheduledServices {
    ScheduledClient* client = nullptr;
    QPointer<AppState> appState;
    std::function<std::optional<QString>()> tokens;
    // Hands a question to the chat.
    std::function<void(const QuibbHandoff&)> onAsk;
    // Routes one of the application's own links ("tessaryhq://chat").
    std::function<void(const QUrl&)> openLink;
    Clock* clock = nullptr;
    DeviceCalendar device;

    QString assistantName() const;
};

} // namespace tessary
