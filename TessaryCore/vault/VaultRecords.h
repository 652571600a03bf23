#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <vector>

namespace tessary {

// One labelled value of a vault item, possibly concealed. Encoded with all six keys in order; an
// absent value or role is left out.
struct NativeVaultField {
    QString id; // a UUID in lower-case text
    QString label;
    QString type = QStringLiteral("text"); // "text", "email", "phone", "date", "address" or "website"
    bool concealed = false;
    std::optional<QString> value{};
    std::optional<QString> role{}; // a role key the rules rely on ("password", "card_number", …)

    bool operator==(const NativeVaultField&) const = default;

    // A field with a new random identifier.
    static NativeVaultField make(QString label, QString type = QStringLiteral("text"), bool concealed = false,
                                 std::optional<QString> value = std::nullopt,
                                 std::optional<QString> role = std::nullopt);

    TESSARY_JSON_FIELDS(NativeVaultField, id, label, type, concealed, value, role)
};

size_t qHash(const NativeVaultField& field, size_t seed = 0);

// The kinds of item the user can create, each with its empty field list.
class NativeVaultTemplate {
public:
    enum Value { login, card, passport, driversLicense, knownTraveler, membership, wifi, custom };

    constexpr NativeVaultTemplate(Value value) : value_(value) { }

    // Exact raw value ("drivers_license"); any other text has no template.
    static std::optional<NativeVaultTemplate> fromRawValue(QStringView raw);
    static constexpr std::array<NativeVaultTemplate, 8> allCases()
    {
        return {login, card, passport, driversLicense, knownTraveler, membership, wifi, custom};
    }

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }

    QString rawValue() const;
    QString label() const; // "Driver’s license"
    QString kind() const; // the coarse wire kind: "login", "document" or "custom"
    // The empty fields of a new item, each with a fresh identifier and the empty text as value.
    std::vector<NativeVaultField> fields() const;

private:
    Value value_;
};

// An item as the backend stores it and the client sends it back.
struct NativeVaultItem {
    std::optional<QString> id{}; // absent until stored
    QString title;
    QString kind; // "login", "document" or "custom"
    std::optional<QString> contact_id{};
    std::optional<QString> person_name{};
    std::vector<NativeVaultField> fields;
    std::optional<std::vector<QString>> additional_websites{};
    std::optional<QString> template_{}; // a template's raw value; the wire key is "template"

    bool operator==(const NativeVaultItem&) const = default;

    QString kindLabel() const;
    // The symbol shown for the item ("creditcard", "key", "doc.text", "lock").
    QString symbol() const;
    // The title the editor saves under: the trimmed title, or one derived from the fields when the
    // title is blank or only the template's label.
    QString presetTitle() const;
    // Whether the item may be saved. Lengths count user-perceived characters; `now` decides whether
    // a card has expired.
    bool valid(const QDateTime& now = QDateTime::currentDateTime()) const;
    // Concealed fields lose their values.
    void clearProtectedValues();

    // A secure sign-in address: "https" as written, a host, no user name or password.
    static std::optional<QUrl> website(const QString& text);
    // The secure address a person means by what they typed: the text without the spaces around it,
    // or a host typed without a scheme ("example.com") as its https address; none when neither is
    // a secure sign-in address.
    static std::optional<QString> meantWebsite(const QString& typed);

    // Card members.
    bool isCard() const { return template_ == u"card"; }
    // The value of the field holding the role of a canonical card label; the empty text otherwise.
    QString cardValue(QStringView label) const;
    // "Visa •••• 4242", "•••• 4242", or the empty text.
    QString cardSummary() const;
    bool validCard(const QDateTime& now = QDateTime::currentDateTime()) const;

    static constexpr auto jsonFields()
    {
        using S = NativeVaultItem;
        return std::tuple{json::field("id", &S::id),
                          json::field("title", &S::title),
                          json::field("kind", &S::kind),
                          json::field("contact_id", &S::contact_id),
                          json::field("person_name", &S::person_name),
                          json::field("fields", &S::fields),
                          json::field("additional_websites", &S::additional_websites),
                          json::field("template", &S::template_)};
    }
};

size_t qHash(const NativeVaultItem& item, size_t seed = 0);

namespace json {

// Decoded with every key; encoded as the save body: the title trimmed, "contact_id" always (null
// without one), "additional_websites" only for a login (an empty list when absent), never "id" or
// "person_name".
template <>
struct Codec<NativeVaultItem> {
    static NativeVaultItem decode(const QJsonValue& v, const Path& p) { return decodeFields<NativeVaultItem>(v, p); }
    static QJsonValue encode(const NativeVaultItem& v);
};

} // namespace json

} // namespace tessary
