/*
 * Holds the rules for vault items: the templates they start from, the checks before saving, the
 * texts shown for them and the body sent on a save. A template's fields() supplies the first
 * fields, the editor's title goes through presetTitle(), and valid() checks common limits before
 * it branches by kind and template. Roles tie these parts together, since the login and card
 * checks find fields by role and not by label. An absent value differs from an empty one
 * throughout: a stored login may lack a concealed value, but may not have an empty one.
 */
#include "TessaryCore/vault/VaultRecords.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/connectors/NativeDetailDate.h"
#include "TessaryCore/vault/NativeVaultCard.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tessary {

namespace {

struct TemplateRow {
    NativeVaultTemplate::Value value;
    const char* raw;
    const char* label;
    const char* kind;
};

// The rows stand in the order of NativeVaultTemplate::Value, because rowOf() uses the enum value
// as the index. A new template needs its row at the same position as its enumerator, or the later
// ones take each other's texts.
constexpr TemplateRow templateRows[] = {
    {NativeVaultTemplate::login, "login", "Login", "login"},
    {NativeVaultTemplate::card, "card", "Card", "custom"},
    {NativeVaultTemplate::passport, "passport", "Passport", "document"},
    {NativeVaultTemplate::driversLicense, "drivers_license", "Driver’s license", "document"},
    {NativeVaultTemplate::knownTraveler, "known_traveler", "Known Traveler Number", "custom"},
    {NativeVaultTemplate::membership, "membership", "Membership", "custom"},
    {NativeVaultTemplate::wifi, "wifi", "Wi-Fi", "custom"},
    {NativeVaultTemplate::custom, "custom", "Custom item", "custom"},
};

const TemplateRow& rowOf(NativeVaultTemplate::Value value)
{
    return templateRows[value];
}

// More than `limit` user-perceived characters, counting no further than needed.
bool longerThan(QStringView text, qsizetype limit)
{
    // Asking for one character more than the limit is enough to decide: for a limit of 80 the
    // count stops at 81, however long the text is.
    return graphemePrefix(text, limit + 1).count > limit;
}

bool blank(QStringView text)
{
    return trimmedWhitespaceAndNewlines(text).isEmpty();
}

// The trimmed value of the first field with exactly this label, when it is not blank.
std::optional<QString> labelledValue(const std::vector<NativeVaultField>& fields, QStringView label)
{
    for (const NativeVaultField& field : fields) {
        if (field.label != label)
            continue;
        // The first field with the label decides. When it is blank the search ends, even if a
        // later field with the same label has a value.
        if (!field.value || blank(*field.value))
            return std::nullopt;
        return trimmedWhitespaceAndNewlines(*field.value).toString();
    }
    return std::nullopt;
}

// The pointer leads into the given vector, so it is good only while that vector is unchanged.
const NativeVaultField* withRole(const std::vector<NativeVaultField>& fields, QStringView role)
{
    for (const NativeVaultField& field : fields)
        if (field.role == role)
            return &field;
    return nullptr;
}

// The checks that hold for a field of any item. An absent or empty value passes here; whether one
// is required depends on the kind of item and is decided by the callers' later checks.
bool validField(const NativeVaultField& field)
{
    return parseUuid(field.id) && !blank(field.label) && !longerThan(field.label, 80)
           && !(field.value && longerThan(*field.value, 4096)) && NativeDetailFieldTypes::fromRawValue(field.type);
}

bool validLogin(const NativeVaultItem& item, const QDateTime& now)
{
    QStringList roles;
    for (const NativeVaultField& field : item.fields)
        if (field.role)
            roles.append(*field.role);
    roles.sort();
    // Sorted, the roles must be exactly these three. A second "password" makes four entries and
    // fails, while fields without a role are not counted and may be added freely. Past this point
    // the three lookups below cannot return null.
    if (roles != QStringList{QStringLiteral("password"), QStringLiteral("username"), QStringLiteral("website")})
        return false;
    const NativeVaultField* password = withRole(item.fields, u"password");
    const NativeVaultField* website = withRole(item.fields, u"website");
    const NativeVaultField* username = withRole(item.fields, u"username");
    // Having an id marks an item as stored. Only then may a concealed value be absent, as it is
    // after clearProtectedValues(); a new item has to bring all its values.
    const bool stored = item.id.has_value();
    if (!password->concealed)
        return false;
    // A value that is present must be a secure address. An absent one passes only for a stored
    // item whose website field is concealed.
    if (website->value ? !NativeVaultItem::website(*website->value) : !(stored && website->concealed))
        return false;
    if (username->value ? username->value->isEmpty() : !(stored && username->concealed))
        return false;
    // The field is known to be concealed by now, so being stored is the only condition left for an
    // absent value.
    if (password->value ? password->value->isEmpty() : !stored)
        return false;
    if (const auto& more = item.additional_websites) {
        if (more->size() > 5)
            return false;
        for (const QString& address : *more)
            if (longerThan(address, 2000) || !NativeVaultItem::website(address))
                return false;
    }
    // valid() branches on the kind "login" before it looks at the template, so a login that
    // carries the card template gets its card check here.
    return item.template_ == u"card" ? item.validCard(now) : true;
}

// Each field must have a role from the card's own list, and no role may occur twice. The four
// roles looked for at the end are required; other roles of the list are optional.
bool validCardRoles(const NativeVaultItem& item)
{
    if (item.kind != u"custom")
        return false;
    QSet<QString> seen;
    for (const NativeVaultField& field : item.fields) {
        if (!field.role || seen.contains(*field.role)
            || !std::any_of(NativeVaultCard::roles().begin(), NativeVaultCard::roles().end(),
                            [&](const auto& row) { return row.second == *field.role; }))
            return false;
        seen.insert(*field.role);
    }
    for (const char* required : {"card_number", "card_expiry", "card_cvv", "card_name"})
        if (!seen.contains(QLatin1StringView(required)))
            return false;
    return true;
}

// The flag is hashed along with the value, so that an absent value and a present but empty one
// feed different input to the hash.
template <typename T>
size_t hashOptionalVaultValue(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

NativeVaultField NativeVaultField::make(QString label, QString type, bool concealed, std::optional<QString> value,
                                        std::optional<QString> role)
{
    return NativeVaultField{uuidLower(QUuid::createUuid()),
                            std::move(label),
                            std::move(type),
                            concealed,
                            std::move(value),
                            std::move(role)};
}

size_t qHash(const NativeVaultField& field, size_t seed)
{
    seed = qHashMulti(seed, field.id, field.label, field.type, field.concealed);
    seed = hashOptionalVaultValue(field.value, seed);
    return hashOptionalVaultValue(field.role, seed);
}

// Takes in the same members that the defaulted equality compares, so equal items hash alike. A
// member added to the struct should be added here too, or items differing only in it will collide.
size_t qHash(const NativeVaultItem& item, size_t seed)
{
    seed = hashOptionalVaultValue(item.id, seed);
    seed = qHashMulti(seed, item.title, item.kind);
    seed = hashOptionalVaultValue(item.contact_id, seed);
    seed = hashOptionalVaultValue(item.person_name, seed);
    seed = qHashRange(item.fields.begin(), item.fields.end(), seed);
    seed = item.additional_websites
               ? qHashRange(item.additional_websites->begin(), item.additional_websites->end(), qHashMulti(seed, true))
               : qHashMulti(seed, false);
    return hashOptionalVaultValue(item.template_, seed);
}

// ---- templates ----

std::optional<NativeVaultTemplate> NativeVaultTemplate::fromRawValue(QStringView raw)
{
    for (const TemplateRow& row : templateRows)
        if (raw == QLatin1StringView(row.raw))
            return NativeVaultTemplate(row.value);
    return std::nullopt;
}

QString NativeVaultTemplate::rawValue() const
{
    return QString::fromLatin1(rowOf(value_).raw);
}

QString NativeVaultTemplate::label() const
{
    return QString::fromUtf8(rowOf(value_).label);
}

QString NativeVaultTemplate::kind() const
{
    return QString::fromLatin1(rowOf(value_).kind);
}

std::vector<NativeVaultField> NativeVaultTemplate::fields() const
{
    struct Spec {
        const char* label;
        const char* type;
        bool concealed;
        const char* role;
    };
    const auto build = [](std::initializer_list<Spec> specs) {
        std::vector<NativeVaultField> out;
        // The value is a present, empty text and not an absent one. A new login therefore fails
        // valid() until its fields are filled in. A null role becomes an absent role, which
        // valid() demands of documents and of custom items other than cards.
        for (const Spec& s : specs)
            out.push_back(
                NativeVaultField::make(QString::fromUtf8(s.label), QString::fromLatin1(s.type), s.concealed, QString(),
                                       s.role ? std::optional<QString>(QString::fromLatin1(s.role)) : std::nullopt));
        return out;
    };
    switch (value_) {
    case login:
        return build({{"Website", "website", false, "website"},
                      {"Username", "text", false, "username"},
                      {"Password", "text", true, "password"}});
    case card: return NativeVaultCard::fields();
    case passport:
        return build({{"Name on passport", "text", false, nullptr},
                      {"Passport number", "text", true, nullptr},
                      {"Issuing country", "text", false, nullptr},
                      {"Expiration date", "date", false, nullptr}});
    case driversLicense:
        return build({{"Name on license", "text", false, nullptr},
                      {"License number", "text", true, nullptr},
                      {"Issuing authority", "text", false, nullptr},
                      {"Expiration date", "date", false, nullptr}});
    case knownTraveler:
        return build({{"Known Traveler Number", "text", true, nullptr},
                      {"Program", "text", false, nullptr},
                      {"Expiration date", "date", false, nullptr}});
    case membership:
        return build({{"Program", "text", false, nullptr},
                      {"Member number", "text", true, nullptr},
                      {"Expiration date", "date", false, nullptr}});
    case wifi: return build({{"Network name", "text", false, nullptr}, {"Password", "text", true, nullptr}});
    case custom: break;
    }
    // The custom template leaves the switch and gets this single concealed field.
    return build({{"Value", "text", true, nullptr}});
}

// ---- items ----

QString NativeVaultItem::kindLabel() const
{
    // Asked before the kind, since the card template's own kind is "custom" and would otherwise
    // give "Custom item".
    if (isCard())
        return QStringLiteral("Card");
    if (kind == u"login")
        return QStringLiteral("Login");
    if (kind == u"document")
        return QStringLiteral("Document");
    return QStringLiteral("Custom item");
}

QString NativeVaultItem::symbol() const
{
    if (isCard())
        return QStringLiteral("creditcard");
    if (kind == u"login")
        return QStringLiteral("key");
    if (kind == u"document")
        return QStringLiteral("doc.text");
    return QStringLiteral("lock");
}

std::optional<QUrl> NativeVaultItem::website(const QString& text)
{
    // The scheme as written: QUrl lower-cases it.
    if (!text.startsWith(QLatin1StringView("https:")))
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it, so what is checked is what was
    // written.
    const QUrl url(text, QUrl::StrictMode);
    // The last test refuses an authority that still contains an "@" although both user name and
    // password read as empty.
    if (!url.isValid() || url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return url;
}

std::optional<QString> NativeVaultItem::meantWebsite(const QString& typed)
{
    const QString text = trimmedWhitespaceAndNewlines(typed).toString();
    if (website(text))
        return text;
    // After a host only a port may follow a colon: anything else there is a scheme ("http://",
    // "mailto:"), which stays as typed.
    const qsizetype colon = text.indexOf(u':');
    const qsizetype slash = text.indexOf(u'/');
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        const QStringView port = QStringView(text).mid(colon + 1, (slash < 0 ? text.size() : slash) - colon - 1);
        if (port.isEmpty() || !std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
    }
    if (text.isEmpty() || text.startsWith(u'/'))
        return std::nullopt;
    const QString secure = QStringLiteral("https://") + text;
    return website(secure) ? std::optional<QString>(secure) : std::nullopt;
}

void NativeVaultItem::clearProtectedValues()
{
    // The value becomes absent, not empty: validLogin() accepts a missing concealed value in a
    // stored item but refuses an empty one.
    for (NativeVaultField& field : fields)
        if (field.concealed)
            field.value.reset();
}

QString NativeVaultItem::presetTitle() const
{
    const auto chosen = template_ ? NativeVaultTemplate::fromRawValue(*template_) : std::nullopt;
    const QString trimmed = trimmedWhitespaceAndNewlines(title).toString();
    // A title the user chose wins. One equal to the template's label counts as not chosen: a Wi-Fi
    // item still titled "Wi-Fi" whose network name is "Home" becomes "Home".
    if (!trimmed.isEmpty() && (!chosen || trimmed != chosen->label()))
        return trimmed;
    // With no template, or an unknown one, there is nothing to derive a title from, so the result
    // can be empty here.
    if (!chosen)
        return trimmed;
    // Builds the title from one field, found by its exact label as fields() writes it, so a
    // renamed field gives the fallback. With a suffix, "Ann Lee" on a passport becomes "Ann Lee ·
    // Passport".
    const auto named = [this](QStringView label, const QString& fallback, const char* suffix) {
        const auto value = labelledValue(fields, label);
        if (!value)
            return fallback;
        return suffix ? *value + QStringLiteral(" · ") + QString::fromUtf8(suffix) : *value;
    };
    switch (chosen->value()) {
    case NativeVaultTemplate::login: return QStringLiteral("Login");
    case NativeVaultTemplate::card: {
        const NativeVaultField* number = withRole(fields, u"card_number");
        const QString digits = number && number->value ? NativeVaultCard::digits(*number->value) : QString();
        // Only the last four digits enter the title, as in "Card · 4242"; a number of fewer digits
        // is shown whole.
        return digits.isEmpty() ? QStringLiteral("Card") : QStringLiteral("Card · ") + digits.right(4);
    }
    case NativeVaultTemplate::passport: return named(u"Name on passport", QStringLiteral("Passport"), "Passport");
    case NativeVaultTemplate::driversLicense:
        return named(u"Name on license", QStringLiteral("Driver’s license"), "Driver’s license");
    case NativeVaultTemplate::knownTraveler: return named(u"Program", QStringLiteral("Known Traveler Number"), nullptr);
    case NativeVaultTemplate::membership: return named(u"Program", QStringLiteral("Membership"), nullptr);
    case NativeVaultTemplate::wifi: return named(u"Network name", QStringLiteral("Wi-Fi"), nullptr);
    case NativeVaultTemplate::custom: break;
    }
    return QStringLiteral("Custom item");
}

// Limits and field checks that hold for all items run first, then the rules of the kind. The title
// is checked as it stands, so a blank one must have been replaced by presetTitle() beforehand.
bool NativeVaultItem::valid(const QDateTime& now) const
{
    if (blank(title) || longerThan(title, 120) || fields.empty() || fields.size() > 100)
        return false;
    QSet<QString> ids;
    for (const NativeVaultField& field : fields) {
        // Identifiers must be unique within the item; a repeated one fails the whole item.
        if (ids.contains(field.id) || !validField(field))
            return false;
        ids.insert(field.id);
    }
    if (kind == u"login")
        return validLogin(*this, now);
    if (template_ == u"card")
        return validCardRoles(*this) && validCard(now);
    if (kind != u"document" && kind != u"custom")
        return false;
    // Roles have a meaning only for logins and cards, so a plain document or custom item with any
    // role is refused.
    return std::none_of(fields.begin(), fields.end(), [](const NativeVaultField& f) { return f.role.has_value(); });
}

namespace json {

QJsonValue Codec<NativeVaultItem>::encode(const NativeVaultItem& v)
{
    QJsonObject object;
    object.insert(QLatin1StringView("title"), trimmedWhitespaceAndNewlines(v.title).toString());
    object.insert(QLatin1StringView("kind"), v.kind);
    object.insert(QLatin1StringView("contact_id"),
                  v.contact_id ? QJsonValue(*v.contact_id) : QJsonValue(QJsonValue::Null));
    object.insert(QLatin1StringView("fields"), Codec<std::vector<NativeVaultField>>::encode(v.fields));
    // An absent template leaves its key out, whereas an absent contact above is written as null.
    if (v.template_)
        object.insert(QLatin1StringView("template"), *v.template_);
    if (v.kind == u"login")
        object.insert(QLatin1StringView("additional_websites"),
                      Codec<std::vector<QString>>::encode(v.additional_websites.value_or(std::vector<QString>{})));
    return object;
}

} // namespace json

} // namespace tessary
