#pragma once

#include "TessaryCore/json/RawValued.h"

#include <QUrl>

#include <array>
#include <optional>

namespace tessary {

struct QuilletLinkKeys {
    enum Value { activate, dictate, signin, app, recents };
};

// A link of the dictation keyboard into the application: tessaryhq://quillet/<kind>, the kind one
// of the five raw values.
class QuilletLink : public RawValued<QuilletLink, QuilletLinkKeys> {
public:
    using RawValued::RawValued;

    static constexpr std::array<QuilletLink, 5> allCases() { return {activate, dictate, signin, app, recents}; }

    // The kind of a keyboard link; no value for any other URL, and for one that carries
    // user information, a port, a query or a fragment, even an empty one.
    static std::optional<QuilletLink> parse(const QUrl& url);
};

namespace json {
template <>
struct EnumStrings<QuilletLink::Value> {
    TESSARY_ENUM_STRINGS(QuilletLink::Value, activate, dictate, signin, app, recents)
};
} // namespace json

} // namespace tessary
