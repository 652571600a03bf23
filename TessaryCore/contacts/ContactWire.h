#pragma once

#include "TessaryCore/contacts/ContactRecords.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The contacts backend's records as they arrive, and how each becomes a NativeContact.

// A contact saved with Quibb: one flat object, its identity ("id", "version", "is_owner") beside
// the fifteen field keys.
struct SavedNativeContact {
    QString id;
    qint64 version = 0;
    NativeContactFields fields;
    bool isOwner = false;

    bool operator==(const SavedNativeContact&) const = default;

    NativeContact contact() const;
};

namespace json {
// "id" and "version" required, "is_owner" absent or null as false, the fields by their own rules.
// Encoded flat, "is_owner" always written.
template <>
struct Codec<SavedNativeContact> {
    static SavedNativeContact decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const SavedNativeContact& v);
};
} // namespace json

// A Google person as the backend passes it on: everything but the resource name may be missing.
struct GoogleNativeContact {
    struct Name {
        std::optional<QString> displayName{};
        std::optional<QString> givenName{};
        std::optional<QString> familyName{};

        TESSARY_JSON_FIELDS(Name, displayName, givenName, familyName)
    };
    struct Value {
        std::optional<QString> value{};
        std::optional<QString> type{};
        std::optional<QString> formattedType{};
        std::optional<QString> formattedValue{};

        // The formatted type, else the type, else empty.
        QString label() const { return formattedType ? *formattedType : type.value_or(QString()); }

        TESSARY_JSON_FIELDS(Value, value, type, formattedType, formattedValue)
    };
    struct Organization {
        std::optional<QString> name{};
        std::optional<QString> title{};

        TESSARY_JSON_FIELDS(Organization, name, title)
    };
    struct Parts {
        std::optional<int> month{};
        std::optional<int> day{};
        std::optional<int> year{};

        TESSARY_JSON_FIELDS(Parts, month, day, year)
    };
    struct Birthday {
        std::optional<Parts> date{};
        std::optional<QString> text{};

        TESSARY_JSON_FIELDS(Birthday, date, text)
    };

    QString resourceName;
    std::optional<std::vector<Name>> names{};
    std::optional<std::vector<Value>> emailAddresses{};
    std::optional<std::vector<Value>> phoneNumbers{};
    std::optional<std::vector<Value>> addresses{};
    std::optional<std::vector<Organization>> organizations{};
    std::optional<std::vector<Value>> biographies{};
    std::optional<std::vector<Value>> urls{};
    std::optional<std::vector<Birthday>> birthdays{};

    NativeContact contact() const;

    TESSARY_JSON_FIELDS(GoogleNativeContact, resourceName, names, emailAddresses, phoneNumbers, addresses,
                        organizations, biographies, urls, birthdays)
};

// An entry of the synced address-book directory as a contact: addresses as one line each, no notes,
// the photo as it came.
NativeContact phoneNativeContact(const PhoneContactRecord& record);

} // namespace tessary
