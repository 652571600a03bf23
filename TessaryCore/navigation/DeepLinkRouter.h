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

    bool isRoute() const { return value_.index() == 0; }
    std::optional<DeepLinkRoute> routeValue() const;
    std::optional<QUuid> sideChatID() const;

    bool operator==(const ParsedDeepLink&) const = default;

private:
    template <typename T>
    explicit ParsedDeepLink(T value) : value_(std::move(value))
    {
    }
    std::variant<DeepLinkRoute, QUuid> value_;
};

// The case first (0 route, 1 side chat), then the payload.
size_t qHash(const ParsedDeepLink& link, size_t seed = 0);

struct DeepLinkRouter {
    // The one link that starts a call (and opens the microphone).
    static constexpr QLatin1StringView callLink{"tessaryhq://chat/voice"};

    // tessaryhq://chat, …/chat/compose, …/chat/voice and …/chat?chat_id=<UUID>.
    // Scheme and host ignore letter case; path words and the item name do not.
    // Anything else, malformed or not ours, is nothing. The call is the exception: only its exact
    // link starts one, since user info, a port, a query, a fragment or doubled slashes are ways to
    // disguise it.
    static std::optional<ParsedDeepLink> parse(const QUrl& url);

    // A link's text as it reached the application from outside (the command line, a second
    // launch, a notification), as the address it names; none when it is no address, or when it
    // would start a call without being exactly the call's link (QUrl forgets letter case and
    // escapes, so this is read from the text).
    static std::optional<QUrl> outsideLink(QStringView text);
};

} // namespace tessary
