#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <optional>

namespace tessary {

// A link of the dictation keyboard into the application: tessaryhq://quillet/<kind>.
class QuilletLink {
public:
    enum Value { activate, dictate, signin, app, recents };

    constexpr QuilletLink(Value value) : value_(value) { }

    // Exactly one of the five raw values (case-sensitive).
    static std::optional<QuilletLink> fromRawValue(QStringView raw);
    static constexpr std::array<QuilletLink, 5> allCases() { return {activate, dictate, signin, app, recents}; }

    // The kind of a keyboard link; no value for any other URL, and for one that carries
    // user information, a port, a query or a fragment, even an empty one.
    static std::optional<QuilletLink> parse(const QUrl& url);

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }
    QString rawValue() const;

private:
    Value value_;
};

inline size_t qHash(QuilletLink link, size_t seed = 0)
{
    return ::qHash(static_cast<int>(link.value()), seed);
}

namespace json {
template <>
struct EnumStrings<QuilletLink::Value> {
    static constexpr std::array values{std::pair{QuilletLink::activate, "activate"},
                                       std::pair{QuilletLink::dictate, "dictate"},
                                       std::pair{QuilletLink::signin, "signin"}, std::pair{QuilletLink::app, "app"},
                                       std::pair{QuilletLink::recents, "recents"}};
};
} // namespace json

} // namespace tessary
