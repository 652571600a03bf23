/*
 * Fills the card in stages, so an unreadable time costs only what depends on it: without a start
 * both start and duration stay empty, without a usable end only the duration does.
 */
#include "TessaryCore/voice/VoiceTranscriptCard.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/calls/PhoneCallStatus.h"

namespace tessary {

VoiceTranscriptCard VoiceTranscriptCard::make(const ConversationVoiceTranscript& call, const QString& assistantName,
                                              const QTimeZone& zone, const QLocale& locale)
{
    VoiceTranscriptCard card;
    card.title = QStringLiteral("Call with ") + assistantName;
    const auto started = PhoneCallStatus::date(call.startedAt);
    if (!started)
        return card;
    card.start = formatDateTemplate(*started, u"MMMdjmm", zone, locale);
    const auto ended = call.endedAt ? PhoneCallStatus::date(*call.endedAt) : std::nullopt;
    // Equal times pass as a zero duration. Dividing by 1000.0 keeps fractions: 1500 ms is passed
    // on as 1.5.
    if (ended && *ended >= *started)
        card.duration = QStringLiteral("\u00B7 ") + PhoneCallStatus::time(started->msecsTo(*ended) / 1000.0);
    return card;
}

} // namespace tessary
