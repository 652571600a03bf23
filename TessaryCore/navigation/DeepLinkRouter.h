#pragma once

#include <QHashFunctions>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>

namespace tessary {

enum class DeepLinkRoute { chat, chatCompose, chatVoice };

// What a chat link asks for: one of the main chat's routes, or a side chat.
class ParsedDeepLink {
public:
    static ParsedDeepLink route(DeepLinkRoute route) { return ParsedDeepLink(route); }
    static ParsedDeepLink sideChat(const QUuid& chatID) { return ParsedDeepLink(chatID); }

    bool isRoute() const { return m_value.index() == 0; }
    std::optional<DeepLinkRoute> routeValue() const;
    std::optional<QUuid> sideChatID() const;

    bool operator==(const ParsedDeepLink&) const = default;

private:
    template <typename T>
    explicit ParsedDeepLink(T value) : m_value(std::move(value)) {}
    std::variant<DeepLinkRoute, QUuid> m_value;
};

// The case first (0 route, 1 side chat), then the payload.
size_t qHash(const ParsedDeepLink& link, size_t seed = 0);

struct DeepLinkRouter {
    // tessaryhq://chat, …/chat/compose, …/chat/voice and …/chat?chat_id=<UUID>.
    // Scheme and host ignore letter case; path words and the item name do not.
    // Anything else, malformed or not ours, is nothing.
    static std::optional<ParsedDeepLink> parse(const QUrl& url);
};

} // namespace tessary
