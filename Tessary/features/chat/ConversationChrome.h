#pragma once

#include "TessaryCore/voice/LiveVoiceState.h"

#include <QString>

#include <optional>

namespace tessary {

// The chat banner above the composer: the chat can't be used, a file couldn't open, or the
// connection broke. At most one shows.
struct ConversationBanner {
    enum class Kind { unavailable, fileError, connection };

    Kind kind = Kind::connection;
    QString title;
    QString message;
    QString symbol;
    QString actionTitle;
    QString actionSymbol;
    bool primary = false; // else secondary
    bool busy = false;

    bool operator==(const ConversationBanner&) const = default;

    static std::optional<ConversationBanner> of(const std::optional<QString>& sessionStatus, bool isResetting,
                                                const std::optional<QString>& fileError, bool isCheckingDelivery,
                                                const std::optional<QString>& errorMessage);
};

// The rows around the composer, top to bottom; the whole area is absent while live voice is busy.
struct ConversationStatusRows {
    std::optional<ConversationBanner> banner;
    std::optional<QString> notice; // the store's notice, hidden for a failed session
    std::optional<QString> fileActionNotice;
    std::optional<QString> voiceNotice; // below the composer

    bool operator==(const ConversationStatusRows&) const = default;
};

// What the top bar shows and allows.
struct ConversationTopBar {
    bool showsControls = true; // hidden while a call is under way and not minimised
    bool showsNavigation = false; // only with a chat list to open
    bool navigationEnabled = true;
    bool trailingReturnsToChat = false;
    QString trailingSymbol;
    QString trailingLabel;
    QString trailingIdentifier;
    bool trailingEnabled = true;
    QString headerHint;

    bool operator==(const ConversationTopBar&) const = default;

    struct Inputs {
        LiveVoice::State callState = LiveVoice::State::idle;
        bool voiceBusy = false;
        bool minimized = false;
        bool launchpadOpen = false;
        bool hasChatList = false;
        bool dictationBusy = false;
        bool canStartVoice = false;
    };
    static ConversationTopBar of(const Inputs& in);

    // The header is never wider than this.
    static double headerMaxWidth(double contentWidth);
    // Room above the timeline and the launchpad: the measured header plus 8, at least 104.
    static double topInset(double headerHeight);
    // Leading or trailing padding of the bar's buttons.
    static double sidePadding(double screenWidth, double contentWidth);
};

// The chat's reading column: the width less 48 in a regular size class, within 0…820.
double conversationContentWidth(double availableWidth, bool regularSizeClass);

} // namespace tessary
