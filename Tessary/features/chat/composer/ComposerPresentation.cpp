/*
 * Derives what the composer shows and allows from one snapshot of inputs, and computes the figures
 * of the dictation bar. ComposerPresentation::of() keeps no state, so equal inputs give equal
 * results and callers recompute after a change. The bar rules work together: barCount() fits bars
 * to a width, level() samples the recorded levels for a bar, and barHeight() turns that into a
 * height.
 */
#include "Tessary/features/chat/composer/ComposerPresentation.h"

#include "TessaryCore/conversation/ConversationComposerRules.h"

#include <algorithm>
#include <cmath>

namespace tessary {

ComposerPresentation ComposerPresentation::of(const ComposerInputs& in)
{
    using Command = DesktopMenuCommand;
    const ComposerFlags& f = in.flags;
    ComposerPresentation p;
    const bool composing = !ConversationDictation::showsBar(in.dictation);
    const bool draftEmpty = in.draft.isEmpty();
    const bool noAttachments = in.attachmentCount == 0;
    const bool roomForMore = in.attachmentCount <= ConversationComposerLimits::attachments - 1;

    p.hasContent = ConversationComposerRules::hasContent(in.draft, in.attachmentCount);
    // QString::size() counts UTF-16 units, so an emoji outside the basic plane uses two of the
    // limit.
    p.canSend = f.enabled && !f.sending && !f.cancelling && !in.preparing
                && in.draft.size() <= ConversationComposerLimits::messageUnits && p.hasContent;
    p.showsBar = !composing;
    const std::optional<QString> notice = ConversationComposerRules::notice(in.draft, in.dictation);
    // A dismissal is tied to the dictation state it was made in: the notice stays hidden while
    // that state lasts and may show again in another.
    if (notice && in.dismissedNotice != in.dictation)
        p.notice = notice;
    p.showsContext = in.hasContext;
    p.showsStrip = in.attachmentCount > 0;
    p.textOnOwnRow = in.accessibilitySize && composing;
    p.showsText = composing;

    p.menuEnabled = f.enabled && !in.preparing;
    p.filesEnabled = roomForMore;
    p.pasteEnabled = f.enabled && !f.sending && !f.cancelling && !in.preparing && roomForMore;
    p.cameraEnabled = in.cameraAvailable && roomForMore;
    p.photosEnabled = roomForMore;

    // Tests the raw draft, so even a single space hides the dictate button.
    p.showsDictate = draftEmpty && noAttachments;
    p.dictateEnabled = f.enabled && !f.sending && !in.preparing && !in.pendingSubmission;
    const bool quiet = !f.sending && !f.cancelling;
    // These two exclude each other through hasContent. While work runs, an empty composer turns
    // the last button into stop; with content, the last button stays send and a separate stop
    // appears.
    p.showsExtraStop = f.working && p.hasContent && quiet;
    p.lastIsStop = f.working && !p.hasContent && quiet;
    p.sendBusy = in.preparing || f.sending || f.cancelling;
    // Cancelling takes precedence over sending. Preparing alone makes the button busy but keeps
    // the "Send message" label.
    p.sendLabel = f.cancelling ? QStringLiteral("Stopping work")
                  : f.sending  ? QStringLiteral("Sending message")
                               : QStringLiteral("Send message");
    p.inputHostEnabled = f.enabled && !f.sending && !f.cancelling && !in.preparing && composing;

    if (f.desktopCommandsEnabled) {
        // Offered only where they do something: a send that would send nothing, or a focus already there,
        // is not.
        if (in.focused && composing && p.canSend)
            p.commands.insert(Command::send);
        if (composing && !in.preparing && !in.focused)
            p.commands.insert(Command::focus);
        if (composing && !in.preparing && f.enabled && roomForMore)
            p.commands.insert(Command::attach);
        // Recording alone is enough here, whatever the other conditions say.
        if (in.dictation == ConversationDictation::State::recording
            || (f.enabled && composing && !f.sending && !in.preparing && draftEmpty && noAttachments))
            p.commands.insert(Command::dictation);
        if (f.voiceEnabled && quiet && !in.preparing && composing && draftEmpty && noAttachments && in.canStartVoice)
            p.commands.insert(Command::live);
    }
    return p;
}

int ComposerDictationBarRules::barCount(double width)
{
    // Partial bars are cut off: a width of 3.9 pitches gives 3 bars, and a width of 0 still gives
    // 1.
    return std::clamp(int(width / barPitch), 1, maximumBars);
}

// Stretches or shrinks the levels over `count` bars by linear interpolation. With 4 levels and 7
// bars, bar 3 lies at 3 * 3 / 6 = 1.5, halfway between levels 1 and 2. `index` must lie between 0
// and count - 1.
double ComposerDictationBarRules::level(const std::vector<float>& levels, int index, int count)
{
    const int m = int(levels.size());
    if (m == 0)
        return 0;
    // The lower bound of 1 avoids dividing by zero for a single bar, which then takes the first
    // level.
    const double position = double(index) * double(m - 1) / double(std::max(count - 1, 1));
    const int lower = int(position);
    // At the last bar `lower` is already the final level, so `upper` is held there too.
    const int upper = std::min(lower + 1, m - 1);
    return levels[size_t(lower)] + (levels[size_t(upper)] - levels[size_t(lower)]) * (position - lower);
}

double ComposerDictationBarRules::barHeight(double level)
{
    // Quiet bars stay visible: 0.5 gives 14, while 0.1 would give 2.8 and is raised to 3.
    return std::max(level * 28.0, 3.0);
}

QString ComposerDictationBarRules::elapsed(double seconds)
{
    // Fractions are dropped, and negative or NaN input counts as 0. 75.9 becomes "1:15", and 3605
    // becomes "60:05" because minutes do not roll over into hours.
    const long long whole = seconds > 0 ? (long long)std::floor(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tessary
