#pragma once

#include "TessaryCore/conversation/ConversationVoiceTranscript.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tessary {

// What the chat timeline's card of a finished voice call shows: "Call with " and the assistant's
// name, then, when the start reads as a date, the start ("Mar 5, 3:07 PM") and, when the end
// reads too and is not earlier, "· " and the duration.
struct VoiceTranscriptCard {
    QString title;
    QString start; // empty when there is no details line
    QString duration; // empty when there is no duration

    static VoiceTranscriptCard make(const ConversationVoiceTranscript& call, const QString& assistantName,
                                    const QTimeZone& zone, const QLocale& locale = QLocale());
};

} // namespace tessary
