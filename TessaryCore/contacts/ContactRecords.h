#pragma once

#include "TessaryCore/contacts/NativeContactBirthday.h"
#include "TessaryCore/contacts/NativeContactSource.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One labelled entry of a contact: a phone number, an e-mail address, a relation, a web address.
struct NativeContactValue {
    QString label;
    QString value;
    std::optional<bool> is_default{};

    bool operator==(const NativeContactValue&) const = default;

    TESSARY_JSON_FIELDS(NativeContactValue, label, value, is_default)
};

struct NativeContactAddress {
    QString label;
    QString line1;
    QString line2;
    QString city;
    QString state;
    QString postal_code;
    QString country = QStringLiteral("US");
    bool is_default = false;

    bool operator==(const NativeContactAddress&) const = default;

    // The address lines, city, state, postal code and country that are not empty, joined by ", ".
    QString formatted() const;

    TESSARY_JSON_FIELDS(NativeContactAddress, label, line1, line2, city, state, postal_code, country, is_default)
};

// A field the user added, with a fresh lower-case identifier unless one is given.
struct NativeContactCustomField {
    QString id = newIdentifier();
    QString label;
    QString type = QStringLiteral("text");
    QString value;

    bool operator==(const NativeContactCustomField&) const = default;

    static QString newIdentifier();

    TESSARY_JSON_FIELDS(NativeContactCustomField, id, label, type, value)
};

// The editable content of a contact; comparing two tells whether an edit changed anything. Its
// encoded form always states all fifteen keys: the whole field set, never part of it.
struct NativeContactFields {
    QString name;
    QString given_name;
    QString family_name;
    QString nickname;
    QString company;
    std::vector<NativeContactValue> phones;
    std::vector<NativeContactValue> emails;
    std::vector<NativeContactAddress> addresses;
    std::optional<NativeContactBirthday> birthday{};
    QString notes;
    std::optional<QString> legal_given_name{};
    std::optional<QString> legal_middle_name{};
    std::optional<QString> legal_family_name{};
    std::optional<QString> gender{};
    std::optional<std::vector<NativeContactCustomField>> custom_fields{};

    bool operator==(const NativeContactFields&) const = default;

    TESSARY_JSON_FIELDS(NativeContactFields, name, given_name, family_name, nickname, company, phones, emails,
                        addresses, birthday, notes, legal_given_name, legal_middle_name, legal_family_name, gender,
                        custom_fields)

    // The fifteen keys into `object`, beside whatever else it holds (a save body's version).
    void encodeInto(QJsonObject& object) const;
};

size_t qHash(const NativeContactValue& value, size_t seed = 0);
size_t qHash(const NativeContactAddress& address, size_t seed = 0);
size_t qHash(const NativeContactCustomField& field, size_t seed = 0);
size_t qHash(const NativeContactFields& fields, size_t seed = 0);

namespace json {
// Decoded by the usual rules; encoded with every key: a missing birthday and gender as null, missing
// legal names as "", missing custom fields as [].
template <>
struct Codec<NativeContactFields> {
    static NativeContactFields decode(const QJsonValue& v, const Path& p)
    {
        return decodeFields<NativeContactFields>(v, p);
    }
    static QJsonValue encode(const NativeContactFields& v);
};
} // namespace json

// One contact of any source, inside the application only.
struct NativeContact {
    QString id;
    NativeContactSource source = NativeContactSource::quibb;
    NativeContactFields fields;
    std::optional<qint64> version{}; // saved contacts only: sent back with a save
    bool isOwner = false; // the user's own card
    std::vector<NativeContactValue> relationships;
    std::vector<NativeContactValue> urls;
    std::optional<QString> birthdayText{};
    std::optional<QString> photo{};

    bool operator==(const NativeContact&) const = default;

    // "quibb:<id>": the contact's identity across sources.
    QString key() const;
    // The first of name, company, first e-mail, first phone that is not empty, as stored; else
    // "Me" for the user's own card, "Unnamed contact" otherwise.
    QString name() const;
};

// The loaded contacts of one source.
struct NativeContactPage {
    std::vector<NativeContact> contacts;
    bool connected = true;
    bool more = false;
    QString next;

    // The loaded list unchanged, then the page's contacts whose key is new (the first of a repeat).
    static std::vector<NativeContact> appending(const std::vector<NativeContact>& loaded,
                                                const std::vector<NativeContact>& page);
};

} // namespace tessary
