#pragma once

#include "TessaryCore/voice/VoiceActivityAttributes.h"

#include <QObject>
#include <QString>

namespace tessary {

namespace LiveVoice {
Q_NAMESPACE

// Where the live voice conversation with the assistant stands.
enum class State { idle, permission, finishingPrevious, connecting, live, ending };
Q_ENUM_NS(State)

// Where a call was started from; a call from the car survives the background while it starts.
enum class StartSource { phone, carPlay };

} // namespace LiveVoice

} // namespace tessary
