#pragma once

#include <QString>
#include <QUuid>

namespace tessary {

enum class AppTab { settings, chat };

// The text analytics reports for a tab.
QString analyticsValue(AppTab tab);

// Asks the chat to come forward, optionally with the composer focused. Each
// request is a new one, even with the same arguments.
struct ChatFocusRequest {
    QUuid id;
    QString token;
    bool isFocused = false;

    ChatFocusRequest(QString token, bool isFocused)
        : id(QUuid::createUuid()), token(std::move(token)), isFocused(isFocused)
    {
    }

    bool operator==(const ChatFocusRequest&) const = default;
};

// What a user signs up or signs in with.
enum class AuthIdentifierType { phone, email };

} // namespace tessary
