/*
 * Pairs the menu commands with their text names in one constant table, and lets commands be
 * converted to and from text and kept in a QSet.
 */
#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace tessary {

// The commands the application's menu bar and shortcuts can send to a screen.
enum class MacMenuCommand { settings, attach, focus, send, chat, apps, dismiss, dictation, live, about, help };

struct MacMenuCommands {
    // A new enum value needs its own pair and a larger array size; the compiler does not notice a
    // missing pair.
    static constexpr std::array<std::pair<MacMenuCommand, const char*>, 11> all{{
        {MacMenuCommand::settings, "settings"},
        {MacMenuCommand::attach, "attach"},
        {MacMenuCommand::focus, "focus"},
        {MacMenuCommand::send, "send"},
        {MacMenuCommand::chat, "chat"},
        {MacMenuCommand::apps, "apps"},
        {MacMenuCommand::dismiss, "dismiss"},
        {MacMenuCommand::dictation, "dictation"},
        {MacMenuCommand::live, "live"},
        {MacMenuCommand::about, "about"},
        {MacMenuCommand::help, "help"},
    }};

    static QString rawValue(MacMenuCommand command);
    // Exact, case-sensitive.
    static std::optional<MacMenuCommand> fromRawValue(const QString& text);
};

// QSet finds this overload through the enum's namespace, so it has to stay in tessary.
inline size_t qHash(MacMenuCommand command, size_t seed = 0) { return ::qHash(int(command), seed); }

using MacMenuCommandSet = QSet<MacMenuCommand>;

} // namespace tessary
