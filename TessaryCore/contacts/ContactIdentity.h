#pragma once

#include "TessaryCore/contacts/NativeContactSource.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// What an identity is: a phone number or an e-mail address.
enum class ContactIdentityKind { phone, email };

namespace json {
template <>
struct EnumStrings<ContactIdentityKind> {
    TESSARY_ENUM_STRINGS(ContactIdentityKind, phone, email)
};
} // namespace json

// One phone number or e-mail address to look up among the user's contacts, sent exactly as held.
struct NativeContactIdentityQuery {
    using Kind = ContactIdentityKind;

    Kind kind = Kind::phone;
    QString value;

    // Exact: no case folding, trimming or phone-number normalisation.
    bool operator==(const NativeContactIdentityQuery&) const = default;

    TESSARY_JSON_FIELDS(NativeContactIdentityQuery, kind, value)
};

// Over the kind's wire value followed by the value, so equal queries hash alike.
inline size_t qHash(const NativeContactIdentityQuery& query, size_t seed = 0)
{
    return qHash(QLatin1StringView(json::enumToString(query.kind)) + query.value, seed);
}

// The contact an identity resolved to.
struct NativeContactIdentityContact {
    NativeContactSource source = NativeContactSource::quibb;
    QString id;
    QString name;
    std::optional<QString> photo_url{};

    bool operator==(const NativeContactIdentityContact&) const = default;

    TESSARY_JSON_FIELDS(NativeContactIdentityContact, source, id, name, photo_url)
};

// The answer for one query; "matched" with a contact when one was found.
struct NativeContactIdentityResult {
    NativeContactIdentityQuery::Kind kind = NativeContactIdentityQuery::Kind::phone;
    QString value;
    QString status;
    std::optional<NativeContactIdentityContact> contact{};

    bool operator==(const NativeContactIdentityResult&) const = default;

    // The contact's name when this result matched one, even an empty name.
    std::optional<QString> matchedName() const
    {
        if (status == u"matched" && contact)
            return contact->name;
        return std::nullopt;
    }
    // The contact when the status is exactly "matched".
    std::optional<NativeContactIdentityContact> matchedContact() const
    {
        if (status == u"matched")
            return contact;
        return std::nullopt;
    }
    // The matched contact's name when it has one, else the looked-up value as answered.
    QString displayName() const
    {
        if (status == u"matched" && contact && !contact->name.isEmpty())
            return contact->name;
        return value;
    }

    TESSARY_JSON_FIELDS(NativeContactIdentityResult, kind, value, status, contact)
};

// One batch of queries, and its answer.
struct ContactIdentityRequest {
    std::vector<NativeContactIdentityQuery> identities;

    TESSARY_JSON_FIELDS(ContactIdentityRequest, identities)
};

struct NativeContactIdentityPage {
    std::vector<NativeContactIdentityResult> identities;

    TESSARY_JSON_FIELDS(NativeContactIdentityPage, identities)
};

} // namespace tessary
