#pragma once

#include "TessaryCore/contacts/NativeContactSource.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// What an identity is: a phone number or an e-mail address.
enum class NativeContactIdentityKind { phone, email };

namespace json {
template <>
struct EnumStrings<NativeContactIdentityKind> {
    static constexpr std::array values{std::pair{NativeContactIdentityKind::phone, "phone"},
                                       std::pair{NativeContactIdentityKind::email, "email"}};
};
} // namespace json

// One phone number or e-mail address to look up among the user's contacts, sent exactly as held.
struct NativeContactIdentityQuery {
    using Kind = NativeContactIdentityKind;

    Kind kind = Kind::phone;
    QString value;

    bool operator==(const NativeContactIdentityQuery&) const = default;

    static constexpr auto jsonFields()
    {
        using S = NativeContactIdentityQuery;
        return std::tuple{json::field("kind", &S::kind), json::field("value", &S::value)};
    }
};

// The contact an identity resolved to.
struct NativeContactIdentityContact {
    NativeContactSource source = NativeContactSource::quibb;
    QString id;
    QString name;
    std::optional<QString> photo_url{};

    bool operator==(const NativeContactIdentityContact&) const = default;

    static constexpr auto jsonFields()
    {
        using S = NativeContactIdentityContact;
        return std::tuple{json::field("source", &S::source), json::field("id", &S::id), json::field("name", &S::name),
                          json::field("photo_url", &S::photo_url)};
    }
};

// The answer for one query; "matched" with a contact when one was found.
struct NativeContactIdentityResult {
    NativeContactIdentityQuery::Kind kind = NativeContactIdentityQuery::Kind::phone;
    QString value;
    QString status;
    std::optional<NativeContactIdentityContact> contact{};

    bool operator==(const NativeContactIdentityResult&) const = default;

    // The contact's name when this result matched one.
    std::optional<QString> matchedName() const
    {
        if (status == u"matched" && contact)
            return contact->name;
        return std::nullopt;
    }

    static constexpr auto jsonFields()
    {
        using S = NativeContactIdentityResult;
        return std::tuple{json::field("kind", &S::kind), json::field("value", &S::value),
                          json::field("status", &S::status), json::field("contact", &S::contact)};
    }
};

// One batch of queries, and its answer.
struct NativeContactIdentityRequest {
    std::vector<NativeContactIdentityQuery> identities;

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("identities", &NativeContactIdentityRequest::identities)};
    }
};

struct NativeContactIdentityPage {
    std::vector<NativeContactIdentityResult> identities;

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("identities", &NativeContactIdentityPage::identities)};
    }
};

} // namespace tessary
