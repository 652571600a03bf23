/*
 * Builds the text, JSON, hashes and merged pages that contact records need. The JSON path runs
 * from the codec through encodeInto, which writes into an object the caller may already have
 * filled. The hashes build on each other, with the one for the whole field set folding in those of
 * its values, addresses and custom fields, and they must keep agreeing with the defaulted
 * comparisons. Merging pages relies on the contact key to tell whether two contacts are the same.
 */
#include "TessaryCore/contacts/ContactRecords.h"

#include "TessaryCore/base/UuidText.h"

#include <QSet>
#include <QStringList>

namespace tessary {

QString NativeContactAddress::formatted() const
{
    QStringList parts;
    // The label is left out. Line1 "1 Main St", city "Austin" and the default country give "1 Main
    // St, Austin, US"; an address nobody filled in still gives "US".
    for (const QString* part : {&line1, &line2, &city, &state, &postal_code, &country})
        if (!part->isEmpty())
            parts.append(*part);
    return parts.join(QStringLiteral(", "));
}

QString NativeContactCustomField::newIdentifier()
{
    return uuidLower(QUuid::createUuid());
}

void NativeContactFields::encodeInto(QJsonObject& object) const
{
    // Inserting replaces a value already held under the same key, so a caller's own entries
    // survive only under other names.
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("given_name"), given_name);
    object.insert(QStringLiteral("family_name"), family_name);
    object.insert(QStringLiteral("nickname"), nickname);
    object.insert(QStringLiteral("company"), company);
    object.insert(QStringLiteral("phones"), json::encode(phones));
    object.insert(QStringLiteral("emails"), json::encode(emails));
    object.insert(QStringLiteral("addresses"), json::encode(addresses));
    object.insert(QStringLiteral("birthday"), birthday ? json::encode(*birthday) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("notes"), notes);
    object.insert(QStringLiteral("legal_given_name"), legal_given_name.value_or(QString()));
    object.insert(QStringLiteral("legal_middle_name"), legal_middle_name.value_or(QString()));
    object.insert(QStringLiteral("legal_family_name"), legal_family_name.value_or(QString()));
    object.insert(QStringLiteral("gender"), gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("custom_fields"),
                  json::encode(custom_fields.value_or(std::vector<NativeContactCustomField>{})));
}

namespace json {

QJsonValue Codec<NativeContactFields>::encode(const NativeContactFields& v)
{
    QJsonObject object;
    v.encodeInto(object);
    return object;
}

} // namespace json

size_t qHash(const NativeContactValue& value, size_t seed)
{
    // Hashing has_value as well keeps an unset default apart from an explicit false, which compare
    // as different.
    return qHashMulti(seed, value.label, value.value, value.is_default.value_or(false), value.is_default.has_value());
}

size_t qHash(const NativeContactAddress& address, size_t seed)
{
    return qHashMulti(seed, address.label, address.line1, address.line2, address.city, address.state,
                      address.postal_code, address.country, address.is_default);
}

size_t qHash(const NativeContactCustomField& field, size_t seed)
{
    return qHashMulti(seed, field.id, field.label, field.type, field.value);
}

size_t qHash(const NativeContactFields& fields, size_t seed)
{
    // Each element's hash seeds the next, so order counts, as it does when vectors are compared.
    // An empty list returns the seed unchanged.
    const auto list = [](const auto& values, size_t s) {
        for (const auto& value : values)
            s = qHash(value, s);
        return s;
    };
    size_t h = qHashMulti(seed, fields.name, fields.given_name, fields.family_name, fields.nickname, fields.company,
                          fields.notes);
    h = list(fields.phones, h);
    h = list(fields.emails, h);
    h = list(fields.addresses, h);
    if (fields.birthday)
        h = qHash(*fields.birthday, h);
    for (const auto* optional :
         {&fields.legal_given_name, &fields.legal_middle_name, &fields.legal_family_name, &fields.gender})
        h = qHashMulti(h, optional->value_or(QString()), optional->has_value());
    // Adding 1 separates a present but empty list from a missing one, which would otherwise both
    // leave h as it was.
    if (fields.custom_fields)
        h = list(*fields.custom_fields, h + 1);
    return h;
}

QString NativeContact::key() const
{
    // The source prefix keeps contacts of two sources apart when their ids are equal.
    return ContactSources::id(source) + u':' + id;
}

QString NativeContact::name() const
{
    // Calling front() on an empty vector is undefined, so a missing list becomes an empty string,
    // which the loop skips.
    const QString email = fields.emails.empty() ? QString() : fields.emails.front().value;
    const QString phone = fields.phones.empty() ? QString() : fields.phones.front().value;
    for (const QString* candidate : {&fields.name, &fields.company, &email, &phone})
        if (!candidate->isEmpty())
            return *candidate;
    return isOwner ? QStringLiteral("Me") : QStringLiteral("Unnamed contact");
}

std::vector<NativeContact> NativeContactPage::appending(const std::vector<NativeContact>& loaded,
                                                        const std::vector<NativeContact>& page)
{
    QSet<QString> keys;
    keys.reserve(qsizetype(loaded.size() + page.size()));
    for (const NativeContact& contact : loaded)
        keys.insert(contact.key());
    std::vector<NativeContact> out = loaded;
    for (const NativeContact& contact : page) {
        const QString key = contact.key();
        if (keys.contains(key))
            continue;
        // Recording the key here also drops a repeat within the page: loaded a, b and page b, c, c
        // give a, b, c.
        keys.insert(key);
        out.push_back(contact);
    }
    return out;
}

} // namespace tessary
