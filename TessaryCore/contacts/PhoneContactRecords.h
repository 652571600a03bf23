#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// The device address book's records as they are uploaded and as the synced directory returns them.
// The address book's missing values travel as empty texts, never as absent keys.

// One labelled entry: a phone number, an e-mail address, a postal address as one text, a relation.
struct PhoneContactValue {
    QString label;
    QString value;

    bool operator==(const PhoneContactValue&) const = default;

    TESSARY_JSON_FIELDS(PhoneContactValue, label, value)
};

struct PhoneContactBirthday {
    qint64 month = 1;
    qint64 day = 1;
    std::optional<qint64> year{};

    bool operator==(const PhoneContactBirthday&) const = default;

    TESSARY_JSON_FIELDS(PhoneContactBirthday, month, day, year)
};

struct PhoneContactRecord {
    QString identifier; // the address book's own identifier
    QString name;
    QString given_name;
    QString family_name;
    QString nickname;
    QString company;
    std::vector<PhoneContactValue> phones;
    std::vector<PhoneContactValue> emails;
    std::vector<PhoneContactValue> addresses;
    std::vector<PhoneContactValue> relationships;
    std::optional<PhoneContactBirthday> birthday{};
    std::optional<QString> photo{}; // Base64 of a JPEG thumbnail

    bool operator==(const PhoneContactRecord&) const = default;

    // The first of name, company, first e-mail, first phone that is not blank, as stored; else
    // "Unnamed contact".
    QString displayName() const;
    // The first characters of the display name's first two words, in capitals.
    QString initials() const;
    // The company as stored, else the first e-mail (even a blank one), else the first phone.
    QString subtitle() const;

    TESSARY_JSON_FIELDS(PhoneContactRecord, identifier, name, given_name, family_name, nickname, company, phones,
                        emails, addresses, relationships, birthday, photo)
};

// One installation's upload as the backend holds it.
struct PhoneContactSource {
    QUuid installation_id;
    QUuid generation;
    qint64 revision = 0;
    QString access;
    qint64 count = 0;

    bool operator==(const PhoneContactSource&) const = default;

    TESSARY_JSON_FIELDS(PhoneContactSource, installation_id, generation, revision, access, count)
};

struct PhoneContactStatus {
    bool connected = false;
    qint64 count = 0;
    std::vector<PhoneContactSource> sources;

    bool operator==(const PhoneContactStatus&) const = default;

    TESSARY_JSON_FIELDS(PhoneContactStatus, connected, count, sources)
};

// One page of the synced directory.
struct PhoneContactDirectory {
    bool connected = false;
    qint64 count = 0;
    std::optional<QString> updated_at{}; // as the backend writes it
    std::vector<PhoneContactRecord> contacts;
    bool has_more = false;

    TESSARY_JSON_FIELDS(PhoneContactDirectory, connected, count, updated_at, contacts, has_more)
};

// The first grapheme of each of the text's first two words (split at white space), in capitals.
QString contactInitials(const QString& displayName);

} // namespace tessary
