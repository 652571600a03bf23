/*
 * Works out the chat's banner, top bar and column measures from the state passed in. The functions
 * keep no state and touch no widget, so a caller can compute a value again after any change and
 * compare it with the last one.
 */
#include "Tessary/features/chat/ConversationChrome.h"

#include <QObject>

#include <algorithm>

namespace tessary {

std::optional<ConversationBanner> ConversationBanner::of(const std::optional<QString>& sessionStatus, bool isResetting,
                                                         const std::optional<QString>& fileError,
                                                         bool isCheckingDelivery,
                                                         const std::optional<QString>& errorMessage)
{
    ConversationBanner b;
    // A missing status never equals the string. A failed session comes first and hides file and
    // connection errors.
    if (sessionStatus == QStringLiteral("failed")) {
        b.kind = Kind::unavailable;
        b.title = QObject::tr("This chat is unavailable");
        b.message = QObject::tr("Start a new chat to continue. You can still read any messages loaded above.");
        b.symbol = QStringLiteral("bubble.left.and.exclamationmark.bubble.right");
        b.actionTitle = isResetting ? QObject::tr("Starting new chat") : QObject::tr("Start new chat");
        b.actionSymbol = QStringLiteral("plus.bubble");
        b.primary = true;
        b.busy = isResetting;
        return b;
    }
    // A file error wins over a connection error. A delivery check holds back only the latter: with
    // no file error, a check running and an error message set, no banner shows.
    const std::optional<QString> message = fileError ? fileError : isCheckingDelivery ? std::nullopt : errorMessage;
    if (!message)
        return std::nullopt;
    b.kind = fileError ? Kind::fileError : Kind::connection;
    b.title = fileError ? QObject::tr("File couldn’t open") : QObject::tr("Connection interrupted");
    b.message = *message;
    b.symbol = QStringLiteral("exclamationmark.circle");
    b.actionTitle = fileError ? QObject::tr("Dismiss") : QObject::tr("Try again");
    b.actionSymbol = fileError ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise");
    return b;
}

ConversationTopBar ConversationTopBar::of(const Inputs& in)
{
    using State = LiveVoice::State;
    ConversationTopBar bar;
    // Only a call that is busy and not minimised hides the controls.
    bar.showsControls = !(in.voiceBusy && !in.minimized);
    bar.showsNavigation = in.hasChatList;
    bar.navigationEnabled = !in.voiceBusy && !in.dictationBusy;
    bar.headerHint = in.launchpadOpen ? QObject::tr("Return to chat") : QObject::tr("Open launchpad");
    // Returns early, so trailingEnabled keeps its default of true and the way back to the chat
    // stays open whatever the call or dictation is doing.
    if (in.launchpadOpen) {
        bar.trailingReturnsToChat = true;
        bar.trailingSymbol = QStringLiteral("bubble.left");
        bar.trailingLabel = QObject::tr("Return to chat");
        bar.trailingIdentifier = QStringLiteral("launchpad-return-chat");
        return bar;
    }
    const bool idle = in.callState == State::idle;
    bar.trailingSymbol = QStringLiteral("phone");
    bar.trailingIdentifier = QStringLiteral("header-start-voice");
    bar.trailingLabel = idle ? QObject::tr("Start voice conversation") : QObject::tr("Return to voice conversation");
    // A call in any state but idle can be returned to, even during dictation; starting one needs
    // both conditions.
    bar.trailingEnabled = !idle || (in.canStartVoice && !in.dictationBusy);
    return bar;
}

double ConversationTopBar::headerMaxWidth(double contentWidth)
{
    // A content width of 600 gives 472; 200 would give 72 and is raised to 100.
    return std::max(contentWidth - 128, 100.0);
}

double ConversationTopBar::topInset(double headerHeight)
{
    // The floor holds up to a header of 96: 90 gives 104, 120 gives 128.
    return std::max(headerHeight + 8, 104.0);
}

double ConversationTopBar::sidePadding(double screenWidth, double contentWidth)
{
    // A screen of 1000 with content of 820 gives 90 + 16 = 106.
    return (screenWidth - contentWidth) / 2 + 16;
}

double conversationContentWidth(double availableWidth, bool regularSizeClass)
{
    // In a regular size class 900 gives 852, cut to 820, and 30 gives -18, raised to 0.
    return std::clamp(availableWidth - (regularSizeClass ? 48.0 : 0.0), 0.0, 820.0);
}

} // namespace tessary
