#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/mailbox/AssistantEmailClient.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;
class Pasteboard;

// What every screen of the assistant's mailbox is made with.
struct EmailServices {
    AssistantEmailClient* client = nullptr;
    QPointer<AppState> appState;
    std::function<std::optional<QString>()> tokens;
    // Hands a question to the chat and keeps the screen open; without one the reader hands it to the
    // chat itself and closes.
    std::function<void(const QuibbHandoff&)> onAsk;
    std::function<void(const QuibbHandoff&)> returnToChat;
    Pasteboard* pasteboard = nullptr;
    // A new private folder for a reader's downloaded files, made when first used.
    std::function<QString()> stagingFolder;
    // The assistant's own calendar, which "Open calendar" pushes.
    std::function<QWidget*(QWidget* parent)> calendar;
    std::function<QDateTime()> now;
    DeviceCalendar device;

    QString assistantName() const;
};

} // namespace tessary
