/*
 * Captures how a session, the bridge state and one keyboard relate at a given moment, then
 * flattens that into text pairs for analytics. Ages are clamped, so clock changes cannot produce
 * negative or huge numbers.
 */
#include "TessaryCore/dictation/HandoffDiagnostics.h"

#include "TessaryCore/dictation/BridgeState.h"
#include "TessaryCore/dictation/RawValue.h"

#include <cmath>

namespace tessary {

namespace {

constexpr qint64 dayMS = 86'400'000;

// Whole milliseconds of an elapsed time, 0 to one day; a time in the future counts as 0.
qint64 elapsedMilliseconds(double seconds)
{
    // Tested before the conversion, so the cast never sees infinity or a value too large for it.
    if (seconds > 86'400)
        return dayMS;
    if (!(seconds > 0)) // negative, or not a number
        return 0;
    // Fractions are dropped, not rounded: 1.2348 seconds gives 1234.
    return static_cast<qint64>(std::trunc(seconds * 1000.0));
}

} // namespace

HandoffDiagnostics::HandoffDiagnostics(const DictationSession& session, const BridgeState& state, const QUuid& keyboard,
                                       const QUuid& document, bool visible, ReferenceTime now)
    : phase(session.phase), visible(visible), keyboardMatches(session.keyboardID == keyboard)
{
    // documentID counts only while no insertion target is set; with neither, documentMatches is
    // false.
    const std::optional<QUuid> target = session.insertionDocumentID ? session.insertionDocumentID : session.documentID;
    documentMatches = target == document;
    // Created at 100, activated at 104 and not finished, a session seen at 106 gives 2000 ms.
    const ReferenceTime milestone = session.finishedAt.value_or(session.activatedAt.value_or(session.createdAt));
    elapsedMS = elapsedMilliseconds(now.secondsSince(milestone));
    if (state.heartbeat)
        heartbeatAgeMS = elapsedMilliseconds(now.secondsSince(*state.heartbeat));
}

std::map<QString, QString> HandoffDiagnostics::properties() const
{
    std::map<QString, QString> out{{QStringLiteral("phase"), rawValue(phase)},
                                   {QStringLiteral("keyboard_visible"), flagText(visible)},
                                   {QStringLiteral("keyboard_matches"), flagText(keyboardMatches)},
                                   {QStringLiteral("document_matches"), flagText(documentMatches)},
                                   {QStringLiteral("elapsed_ms"), QString::number(elapsedMS)}};
    // The key is left out when there is no heartbeat, since 0 would read as a fresh one.
    if (heartbeatAgeMS)
        out.emplace(QStringLiteral("heartbeat_age_ms"), QString::number(*heartbeatAgeMS));
    return out;
}

} // namespace tessary
