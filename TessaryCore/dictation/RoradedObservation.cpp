/*
 * Builds one observation from a dictation session plus optional details, and flattens it into text
 * pairs for analytics. The constructor copies the session's identifiers, source and, unless the
 * details name one, its transport, so the observation doesn't follow later changes to the session.
 * Facts that are absent stay absent in the properties too, rather than becoming empty text.
 */
#include "TessaryCore/dictation/RoradedObservation.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/dictation/DictationSession.h"
#include "TessaryCore/dictation/RawValue.h"

#include <algorithm>

namespace tessary {

RoradedObservation::RoradedObservation(RoradedEvent event, RoradedOutcome outcome, const DictationSession& session,
                                       ReferenceTime now, const Details& details)
    : id(QUuid::createUuid()), timestamp(now), event(event), outcome(outcome), accountID(session.accountID),
      source(session.source), dictationID(session.id), activationID(session.activationID),
      transport(details.transport ? details.transport : session.transport), attemptID(details.attemptID),
      reason(details.reason), automatic(details.automatic), warm(details.warm)
{
    // An absent duration stays absent. A given one is forced into range: -5 becomes 0 and
    // 90,000,000 becomes 86,400,000.
    if (details.durationMS)
        durationMS = std::clamp<qint64>(*details.durationMS, 0, 86'400'000);
}

// The event, account, timestamp, automatic flag and duration are not written here.
std::map<QString, QString> RoradedObservation::properties() const
{
    std::map<QString, QString> out{{QStringLiteral("source"), rawValue(source)},
                                   {QStringLiteral("outcome"), rawValue(outcome)}};
    if (transport)
        out.emplace(QStringLiteral("transport"), rawValue(*transport));
    if (attemptID)
        out.emplace(QStringLiteral("attempt_id"), uuidLower(*attemptID));
    if (dictationID)
        out.emplace(QStringLiteral("dictation_id"), uuidLower(*dictationID));
    if (activationID)
        out.emplace(QStringLiteral("activation_id"), uuidLower(*activationID));
    if (reason)
        out.emplace(QStringLiteral("reason"), rawValue(*reason));
    if (warm)
        out.emplace(QStringLiteral("warm"), flagText(*warm));
    // This must come last and assign: emplace would keep the value already stored under a shared
    // key.
    if (handoff) {
        for (auto& [key, value] : handoff->properties())
            out.insert_or_assign(key, value);
    }
    return out;
}

} // namespace tessary
