/*
 * Defines the menu commands and ties each to a text name, with lookups in both directions over one
 * table. The hash below lets commands be kept in a QSet.
 */
#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace tessary {

// The commands the application's menu bar and shortcuts can send to a screen.
enum class DesktopMenuCommand { settings, attach, focus, send, chat, apps, dismiss, dictation, live, about, help };

struct DesktopMenuCommands {
    // A new command needs an entry here and a higher count; without the entry neither lookup knows
    // it.
    static constexpr std::array<std::pair<DesktopMenuCommand, const char*>, 11> all{{
        {DesktopMenuCommand::settings, "settings"},
        {DesktopMenuCommand::attach, "attach"},
        {DesktopMenuCommand::focus, "focus"},
        {DesktopMenuCommand::send, "send"},
        {DesktopMenuCommand::chat, "chat"},
        {DesktopMenuCommand::apps, "apps"},
        {DesktopMenuCommand::dismiss, "dismiss"},
        {DesktopMenuCommand::dictation, "dictation"},
        {DesktopMenuCommand::live, "live"},
        {DesktopMenuCommand::about, "about"},
        {DesktopMenuCommand::help, "help"},
    }};

    static QString rawValue(DesktopMenuCommand command);
    // Exact, case-sensitive.
    static std::optional<DesktopMenuCommand> fromRawValue(const QString& text);
};

// QSet finds this by the enum's namespace. The leading :: is needed, since the plain name would
// find this overload, which takes no int.
inline size_t qHash(DesktopMenuCommand command, size_t seed = 0)
{
    return ::qHash(int(command), seed);
}

using DesktopMenuCommandSet = QSet<DesktopMenuCommand>;

} // namespace tessary
