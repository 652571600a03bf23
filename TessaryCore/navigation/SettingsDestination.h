#pragma once

namespace tessary {

// The settings pages that can be pushed on the root's navigation stack.
enum class SettingsDestination {
    quillet,
    settings,
    yourAssistant,
    me,
    profile,
    notifications,
    vocabulary,
    support,
    quibbConnections,
    phoneContacts,
    appleHealth,
    // The pages the dictation settings open.
    quilletRecents,
    quilletWritingStyle,
    quilletTryStyles,
    quilletHelp,
};

} // namespace tessary
