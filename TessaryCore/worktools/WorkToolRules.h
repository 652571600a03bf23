#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace tessary {

// The web hosts of the three providers. Links are accepted only on these, compared with the host
// exactly as written in the link. Settings of the application, not of the user.
struct WorkToolHosts {
    QString monday = QStringLiteral("monday.com");
    QString linear = QStringLiteral("linear.app");
    QString github = QStringLiteral("github.com");

    static const WorkToolHosts& current();
    // Tests and deployments put their own in place.
    static void setCurrent(WorkToolHosts hosts);
};

// Lost access to a provider: unauthorized, or HTTP 401 or 409.
bool accessRevoked(const std::exception_ptr& error);
// An HTTP error's status, or 0.
qint64 httpStatusOf(const std::exception_ptr& error);

QString mondayFailureMessage(const std::exception_ptr& error);
QString linearFailureMessage(const std::exception_ptr& error);
QString gitHubFailureMessage(const std::exception_ptr& error);

// A store's failure step: lost access runs `lose` (which shows its own words), any other failure
// shows what `message` makes of it.
template <typename Message, typename Lose>
auto failureOrLostAccess(Message message, Lose lose)
{
    return [message, lose](const std::exception_ptr& failure) -> std::optional<QString> {
        if (!accessRevoked(failure))
            return message(failure);
        lose();
        return std::nullopt;
    };
}

// A Monday board id: 1 to 16 digits, no leading zero, nothing else (a trailing newline included).
bool validMondayBoardID(const QString& id);
// "/api/v1/linear/issues/<id>" for an id of 1 to 200 ASCII letters, digits, "_" and "-";
// throws APIError::invalidURL otherwise.
QString linearIssuePath(const QString& id);

// An https link on the Monday host or one of its sub-domains, without user name or password.
std::optional<QUrl> safeProviderURL(const std::optional<QString>& text);
// An https link on the Linear host itself, without user name or password.
std::optional<QUrl> safeLinearURL(const QString& text);

namespace worktools {
inline constexpr const char* reconnectMonday = "Reconnect Monday to restore access.";
inline constexpr const char* reconnectLinear = "Reconnect Linear to restore access.";
inline constexpr const char* reconnectGitHub = "Reconnect GitHub to restore access.";
} // namespace worktools

} // namespace tessary
