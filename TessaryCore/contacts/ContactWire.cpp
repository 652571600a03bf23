/*
 * Brings three shapes of contact, the saved one, the Google person and the synced phone record,
 * into the one NativeContact that the lists work with. Saved contacts also have a JSON codec here,
 * which reads and writes identity and fields in a single flat object. Each conversion stamps its
 * own source and builds a new value, leaving the record as it was. Whatever a record lacks stays
 * at NativeContact's default or becomes empty text, so a missing part does not make a conversion
 * fail.
 */
#include "TessaryCore/contacts/ContactWire.h"

#include <QStringList>

namespace tessary {

NativeContact SavedNativeContact::contact() const
{
    NativeContact out;
    out.id = id;
    out.source = NativeContactSource::quibb;
    out.fields = fields;
    out.version = version;
    out.isOwner = isOwner;
    return out;
}

namespace json {

SavedNativeContact Codec<SavedNativeContact>::decode(const QJsonValue& v, const Path& p)
{
    const QJsonObject object = Codec<QJsonObject>::decode(v, p);
    SavedNativeContact out;
    readKey<Codec<QString>>(object, "id", Presence::Required, out.id, p);
    readKey<Codec<qint64>>(object, "version", Presence::Required, out.version, p);
    readKey<Codec<bool>>(object, "is_owner", Presence::Defaulted, out.isOwner, p);
    // The fields sit in the same flat object as the identity, so their codec is given the whole
    // value `v`, not a nested key.
    out.fields = Codec<NativeContactFields>::decode(v, p);
    return out;
}

QJsonValue Codec<SavedNativeContact>::encode(const SavedNativeContact& v)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), v.id);
    object.insert(QStringLiteral("version"), v.version);
    object.insert(QStringLiteral("is_owner"), v.isOwner);
    // Adds the field keys to the object that already holds the identity, which keeps the encoded
    // form flat like the decoded one.
    v.fields.encodeInto(object);
    return object;
}

} // namespace json

namespace {

template <typename T>
const std::vector<T>& listOf(const std::optional<std::vector<T>>& list)
{
    // The result is a reference, so an absent list needs an empty vector that outlives the call;
    // the static one serves for each T. The argument must outlive the use of the result.
    static const std::vector<T> none;
    return list ? *list : none;
}

// Entries with a value that is present and not empty, labelled by their formatted type or type.
std::vector<NativeContactValue> valuesOf(const std::optional<std::vector<GoogleNativeContact::Value>>& entries)
{
    std::vector<NativeContactValue> out;
    for (const auto& entry : listOf(entries))
        if (entry.value && !entry.value->isEmpty())
            out.push_back(NativeContactValue{entry.label(), *entry.value, std::nullopt});
    return out;
}

} // namespace

NativeContact GoogleNativeContact::contact() const
{
    NativeContactFields fields;
    // Only the first name entry counts; further ones are ignored, even when the first lacks a part
    // that they have.
    if (const auto& all = listOf(names); !all.empty()) {
        fields.name = all.front().displayName.value_or(QString());
        fields.given_name = all.front().givenName.value_or(QString());
        fields.family_name = all.front().familyName.value_or(QString());
    }
    QStringList companies;
    for (const auto& organization : listOf(organizations)) {
        QStringList parts;
        // The title goes before the name, and a missing part leaves no comma: "Engineer" at "Acme"
        // reads "Engineer, Acme", a name alone just "Acme". Several organizations are then joined
        // by a middle dot.
        if (organization.title)
            parts.append(*organization.title);
        if (organization.name)
            parts.append(*organization.name);
        companies.append(parts.join(QStringLiteral(", ")));
    }
    fields.company = companies.join(QStringLiteral(" \u00B7 "));
    fields.phones = valuesOf(phoneNumbers);
    fields.emails = valuesOf(emailAddresses);
    for (const auto& entry : listOf(addresses)) {
        if (!entry.formattedValue || entry.formattedValue->isEmpty())
            continue;
        NativeContactAddress address;
        address.label = entry.label();
        // The whole formatted address goes into the first line, since the entry brings no separate
        // street or city.
        address.line1 = *entry.formattedValue;
        fields.addresses.push_back(std::move(address));
    }
    for (const auto& entry : listOf(birthdays)) {
        // The first entry with a usable month and day wins. Entries lacking either, or with one
        // out of range, are passed over, so a text-only entry does not hide a dated one after it.
        if (!entry.date || !entry.date->month || !entry.date->day)
            continue;
        const int month = *entry.date->month;
        const int day = *entry.date->day;
        if (month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        std::optional<int> year;
        // A year below 1 counts as unknown: year 0 with month 5 and day 17 gives a birthday
        // without a year.
        if (entry.date->year && *entry.date->year >= 1)
            year = *entry.date->year;
        fields.birthday = NativeContactBirthday{month, day, year};
        break;
    }
    QStringList notes;
    for (const auto& entry : listOf(biographies))
        if (entry.value)
            notes.append(*entry.value);
    fields.notes = notes.join(QStringLiteral("\n\n"));

    NativeContact out;
    out.id = resourceName;
    out.source = NativeContactSource::google;
    out.fields = std::move(fields);
    out.urls = valuesOf(urls);
    // Searched apart from the date above, because the text may stand in another entry, or in one
    // whose date was passed over. The first text present ends the search.
    for (const auto& entry : listOf(birthdays)) {
        if (entry.text) {
            out.birthdayText = *entry.text;
            break;
        }
    }
    return out;
}

NativeContact phoneNativeContact(const PhoneContactRecord& record)
{
    // Copies the entries one for one, in order. Unlike valuesOf, it keeps entries whose value is
    // empty.
    const auto values = [](const std::vector<PhoneContactValue>& entries) {
        std::vector<NativeContactValue> out;
        out.reserve(entries.size());
        for (const auto& entry : entries)
            out.push_back(NativeContactValue{entry.label, entry.value, std::nullopt});
        return out;
    };
    NativeContact out;
    out.id = record.identifier;
    out.source = NativeContactSource::iphone;
    out.fields.name = record.name;
    out.fields.given_name = record.given_name;
    out.fields.family_name = record.family_name;
    out.fields.nickname = record.nickname;
    out.fields.company = record.company;
    out.fields.phones = values(record.phones);
    out.fields.emails = values(record.emails);
    for (const auto& entry : record.addresses) {
        NativeContactAddress address;
        address.label = entry.label;
        address.line1 = entry.value;
        out.fields.addresses.push_back(std::move(address));
    }
    if (record.birthday) {
        const auto& birthday = *record.birthday;
        // The year stays unset when the record has none, so a birthday of only day and month
        // survives.
        std::optional<int> year;
        if (birthday.year)
            year = int(*birthday.year);
        out.fields.birthday = NativeContactBirthday{int(birthday.month), int(birthday.day), year};
    }
    out.relationships = values(record.relationships);
    out.photo = record.photo;
    return out;
}

} // namespace tessary
