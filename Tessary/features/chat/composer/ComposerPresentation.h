#pragma once

#include "Tessary/features/chat/composer/ComposerState.h"
#include "Tessary/ui/navigation/DesktopMenuCommand.h"
#include "TessaryCore/dictation/ConversationDictation.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// Everything the composer's look depends on.
struct ComposerInputs {
    QString draft;
    qsizetype attachmentCount = 0;
    ConversationDictation::State dictation = ConversationDictation::State::idle;
    bool pendingSubmission = false; // the dictation holds a message waiting to go
    ComposerFlags flags;
    bool preparing = false; // an import or image preparation runs
    bool focused = false; // the text field has focus
    std::optional<ConversationDictation::State> dismissedNotice;
    bool accessibilitySize = false;
    bool hasContext = false;
    bool canStartVoice = false; // the page offers live voice
    bool cameraAvailable = false;
};

// What the composer shows, enables and offers for its inputs; recomputed on every change.
struct ComposerPresentation {
    bool hasContent = false;
    bool canSend = false;
    bool showsBar = false; // the dictation bar replaces the controls
    std::optional<QString> notice; // shown unless dismissed at this dictation state
    bool showsContext = false;
    bool showsStrip = false;
    bool textOnOwnRow = false; // accessibility sizes
    bool showsText = false;
    bool menuEnabled = false;
    bool filesEnabled = false;
    bool pasteEnabled = false;
    bool cameraEnabled = false;
    bool photosEnabled = false;
    bool showsDictate = false;
    bool dictateEnabled = false;
    bool showsExtraStop = false; // stop beside send while there is content
    bool lastIsStop = false; // the last slot is the stop button, not send
    bool sendBusy = false; // the send button shows a spinner
    QString sendLabel;
    bool inputHostEnabled = false; // pastes and drops on the text field are taken
    DesktopMenuCommandSet commands;

    static ComposerPresentation of(const ComposerInputs& in);
};

// The dictation bar's figures.
struct ComposerDictationBarRules {
    static constexpr int barPitch = 6;
    static constexpr int maximumBars = 512;
    static constexpr double barSpacing = 3;
    static constexpr double waveformHeight = 38;
    static constexpr double lockedCancelOpacity = 0.45;

    // Bars for a waveform `width` points wide: one per 6 points, 1 to 512.
    static int barCount(double width);
    // The level of bar `index` of `count`, interpolated over the meter levels.
    static double level(const std::vector<float>& levels, int index, int count);
    // Level times 28 points, at least 3.
    static double barHeight(double level);
    // "m:ss" of the whole seconds.
    static QString elapsed(double seconds);
};

} // namespace tessary
