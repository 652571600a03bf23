#pragma once

#include "Tessary/features/email/EmailServices.h"

class QWidget;

namespace tessary {

// The assistant's own mailbox: the inbox, a thread with its attachments, and the e-mail and
// calendar settings.
namespace EmailFeature {

// Registers the "email" screen and the e-mail and calendar settings with the feature router.
void install();

// The services of the screens for the app state the widget sits under.
EmailServices services(QWidget* parent, std::function<void(const QuibbHandoff&)> onAsk = {});
// The inbox on its own page, with the pages opened from it.
QWidget* screen(EmailServices services, QWidget* parent);
// The username and "Email & Calendar" sections, as the assistant's settings embed them.
QWidget* settingsSections(QWidget* parent);

} // namespace EmailFeature

} // namespace tessary
