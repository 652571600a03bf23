#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;
class AssistantNumberClient;
class Clock;
class ContactIdentityClient;
class NativeSMSNumberStore;
class Pasteboard;
class SMSClient;

// What every screen of the assistant's texts is made with.
struct SmsServices {
    SMSClient* sms = nullptr;
    AssistantNumberClient* numbers = nullptr;
    ContactIdentityClient* identities = nullptr;
    // The app-wide number store of the connection store.
    QPointer<NativeSMSNumberStore> numberStore;
    Clock* clock = nullptr;
    QPointer<AppState> appState;
    Pasteboard* pasteboard = nullptr;
    std::function<void(const QUrl&)> openURL;
    // Hands a question to the chat.
    std::function<void(const QuibbHandoff&)> onAsk;
    // The inbox, which the connection page's "Open SMS" pushes.
    std::function<QWidget*(const SmsServices&)> inbox;
    DeviceCalendar device;

    std::optional<QString> token() const;
    QString assistantName() const;
};

} // namespace tessary
