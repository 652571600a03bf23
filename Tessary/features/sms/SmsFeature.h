#pragma once

#include "Tessary/features/sms/SmsServices.h"

class QWidget;

namespace tessary {

class NativeConnectionStore;

// The assistant's own number and its texts: the inbox, a conversation, the SMS connection page and
// the number's section of the assistant's settings.
namespace SmsFeature {

// Registers the "sms" screen; the number store is the connection store's, checked against the
// session's token now.
void install(NativeConnectionStore& connections, std::function<std::optional<QString>()> tokens);

// The services of the screens for the app state the widget sits under.
SmsServices services(QWidget* parent, std::function<void(const QuibbHandoff&)> onAsk = {});
// The inbox on its own page stack.
QWidget* screen(SmsServices services, QWidget* parent);
// The SMS connection page, as the connector setup opens it.
QWidget* connectionPage(QWidget* parent);
// The "Phone number" section, as the assistant's settings embed it.
QWidget* settingsSection(QWidget* parent);

} // namespace SmsFeature

} // namespace tessary
