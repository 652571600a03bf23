/*
 * Turns call state, times, audio routes and links into the text, symbols and flags that the call
 * views show. Everything here is computed from the arguments alone, with the current time passed
 * in as well, so the same input gives the same answer and nothing has to be called in order. Both
 * status lines share one running clock, and msUntilNextSecond gives the wait after which that
 * clock needs redrawing. An empty string from the button and pill helpers means there is nothing
 * to show.
 */
#include "Tessary/features/voice/LiveCallPresentation.h"

#include "TessaryCore/base/SafeFileName.h"

#include <algorithm>
#include <cmath>

namespace tessary::LiveCallPresentation {

// Minutes are padded only behind an hour: 65 gives "1:05", while 3725 splits into 1, 2 and 5 and
// gives "1:02:05".
QString duration(qint64 seconds)
{
    // A start time ahead of now, as after a clock change, reads "0:00" instead of a negative time.
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

namespace {

QString running(const QDateTime& startedAt, const QDateTime& now)
{
    return duration(startedAt.secsTo(now));
}

} // namespace

QString screenStatus(State state, const std::optional<QDateTime>& startedAt, const QDateTime& now,
                     const QString& pendingStatus)
{
    // The start time outranks the state, so a call that is ending keeps showing its duration for
    // as long as the start time is set.
    if (startedAt)
        return running(*startedAt, now);
    switch (state) {
    case State::idle: return pendingStatus;
    case State::permission: return QStringLiteral("Allow microphone to call");
    case State::finishingPrevious: return QStringLiteral("Finishing previous call\u2026");
    case State::connecting: return QStringLiteral("Connecting\u2026");
    case State::live: return QStringLiteral("Connected");
    case State::ending: return QStringLiteral("Ending call\u2026");
    }
    return {};
}

QString barStatus(State state, const std::optional<QDateTime>& startedAt, const QDateTime& now)
{
    if (startedAt)
        return running(*startedAt, now);
    switch (state) {
    case State::finishingPrevious: return QStringLiteral("Finishing previous call\u2026");
    case State::permission: return QStringLiteral("Microphone permission");
    // Also covers idle, live and ending while no start time is set.
    default: return QStringLiteral("Connecting\u2026");
    }
}

int msUntilNextSecond(const QDateTime& startedAt, const QDateTime& now)
{
    const qint64 elapsed = std::max<qint64>(0, startedAt.msecsTo(now));
    // With 2300 ms elapsed this is 1000 - 300 + 5 = 705. The result stays within 6 to 1005, so a
    // timer armed with it never spins at zero.
    return static_cast<int>(1000 - elapsed % 1000) + 5;
}

QString sharedResultsButton(const ConversationLiveResults& results)
{
    const auto n = static_cast<qsizetype>(results.items().size());
    if (!results.collapsed || n == 0)
        return {};
    QString text =
        QStringLiteral("Show %1 shared %2").arg(n).arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items"));
    if (const qsizetype unseen = results.unseen(); unseen > 0)
        text += QStringLiteral(" \u00B7 %1 new").arg(unseen);
    return text;
}

QString newItemsPill(qsizetype unseen)
{
    if (unseen < 1)
        return {};
    return QStringLiteral("%1 new %2").arg(unseen).arg(unseen == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

bool dragCollapses(double dx, double dy)
{
    // Both limits are strict, and an upward drag has a negative dy, so it never collapses the
    // strip.
    return dy > 50 && std::abs(dx) < 50;
}

double headerTopPadding(double height)
{
    // The cap takes over at a height of 800, as it does for the controls' padding below.
    return std::min(height * 0.07, 56.0);
}

double controlsBottomPadding(double height)
{
    return std::min(height * 0.08, 64.0);
}

OutputPicker OutputPicker::make(const std::vector<LiveVoiceAudioPort>& available, const LiveVoiceAudioRoute& route,
                                const QString& deviceModel)
{
    using Type = LiveVoiceAudioPort::Type;
    OutputPicker out;
    out.inputs = available;
    QStringList names;
    for (const auto& port : route.outputs)
        names.append(port.name);
    out.currentOutput = names.join(QStringLiteral(", "));
    // Must come before front(), which is undefined on an empty list. No row is marked as chosen
    // here.
    if (route.outputs.empty()) {
        out.outputTitle = QStringLiteral("Audio");
        out.outputSymbol = QStringLiteral("desktopcomputer");
        return out;
    }
    const LiveVoiceAudioPort& first = route.outputs.front();
    switch (first.type) {
    case Type::builtInSpeaker:
        out.selectedOutput = LiveVoiceAudioOutput::speaker();
        out.outputTitle = QStringLiteral("Speaker");
        out.outputSymbol = QStringLiteral("speaker.wave.3.fill");
        break;
    case Type::builtInReceiver:
        // The receiver has no output choice of its own, so the row of the active input stands for
        // it.
        if (!route.inputs.empty())
            out.selectedOutput = LiveVoiceAudioOutput::input(route.inputs.front().uid);
        out.outputTitle = deviceModel;
        out.outputSymbol = QStringLiteral("iphone");
        break;
    case Type::bluetoothA2DP:
    case Type::bluetoothHFP:
    case Type::bluetoothLE:
    case Type::headphones:
        // Headphones can play while the built-in microphone records. Marking that microphone's row
        // would misstate the output, so the selection stays empty.
        if (!route.inputs.empty() && route.inputs.front().type != Type::builtInMicrophone)
            out.selectedOutput = LiveVoiceAudioOutput::input(route.inputs.front().uid);
        out.outputTitle = first.name;
        out.outputSymbol = QStringLiteral("headphones");
        break;
    case Type::builtInMicrophone:
    case Type::other:
        out.outputTitle = first.name;
        out.outputSymbol = QStringLiteral("desktopcomputer");
        break;
    }
    return out;
}

QString OutputPicker::rowSymbol(const LiveVoiceAudioPort& port)
{
    return port.type == LiveVoiceAudioPort::Type::builtInMicrophone ? QStringLiteral("desktopcomputer")
                                                                    : QStringLiteral("headphones");
}

LinkTarget linkTarget(const QUrl& url)
{
    // Runs first, so a URL that fails the check is ignored even if its path would match a case
    // below.
    if (!ConversationLiveResult::safeURL(url.toString(QUrl::FullyEncoded)))
        return LinkTarget::ignore;
    if (ConversationLiveResult::isLinkURL(url))
        return LinkTarget::wallet;
    // The encoded path keeps "%2F" as written, so an escaped slash does not count as a separator
    // in these prefixes.
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1String("/api/v1/conversations/uploads/"))
        || path.startsWith(QLatin1String("/api/v1/conversations/artifacts/"))
        || path.startsWith(QLatin1String("/api/v1/files/")))
        return LinkTarget::file;
    return LinkTarget::page;
}

QString downloadName(const QString& filename)
{
    // The last component only; a name that could leave the folder becomes "download".
    return safeFileName(filename);
}

Overlay Overlay::make(bool enabled, State state, bool minimized, bool requestWaiting,
                      const std::optional<QString>& storeError)
{
    Overlay out;
    const bool active = state != State::idle || requestWaiting;
    // This and the bar differ only in minimized, so at most one of them is true.
    out.fullScreen = enabled && active && !minimized;
    out.bar = enabled && active && minimized;
    out.pendingStatus = storeError.value_or(QStringLiteral("Connecting\u2026"));
    // An error alone is not enough: once the state leaves idle, or no request waits, retry is
    // withdrawn.
    out.canRetry = state == State::idle && requestWaiting && storeError.has_value();
    return out;
}

} // namespace tessary::LiveCallPresentation
