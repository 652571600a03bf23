#pragma once

#include "TessaryCore/contacts/AddressBookProvider.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"
#include "TessaryCore/net/CodedError.h"

#include <QByteArray>
#include <QUuid>

namespace tessary {

// One installation's full address book as it is uploaded.
struct PhoneContactSnapshot {
    QUuid generation;
    qint64 revision = 0;
    QString access; // "limited" or "full"
    std::vector<PhoneContactRecord> contacts;

    TESSARY_JSON_FIELDS(PhoneContactSnapshot, generation, revision, access, contacts)
};

// The body that registers this installation.
struct PhoneContactConnect {
    QUuid installation_id;

    TESSARY_JSON_FIELDS(PhoneContactConnect, installation_id)
};

namespace PhoneContactErrors {
inline constexpr const char* domain = "Contacts";
inline constexpr qint64 tooManyContacts = 1;
inline constexpr qint64 bodyTooLarge = 2;
CodedError tooMany();
CodedError tooLarge();
} // namespace PhoneContactErrors

inline constexpr qsizetype phoneContactSnapshotMaxBytes = 16 * 1024 * 1024;

// The access word the body carries for an authorisation.
QString phoneContactAccessWord(AddressBookAuthorization authorization);

// What an upload body says besides its contacts.
struct PhoneContactSnapshotHead {
    QUuid generation;
    qint64 revision = 0;
    QString access;
};

// The upload body built one record at a time, so that reading stops as soon as the body would pass
// 16 MiB instead of after the whole address book was held. The bytes are those that one encoding of
// the whole snapshot gives.
class PhoneContactSnapshotWriter {
public:
    explicit PhoneContactSnapshotWriter(const PhoneContactSnapshotHead& head);
    // Adds the record; false, with nothing added, when the body would pass its cap.
    bool append(const PhoneContactRecord& record);
    qsizetype count() const { return count_; }
    // The whole body; the writer is empty afterwards.
    QByteArray finish();

private:
    QByteArray body_;
    QByteArray tail_;
    qsizetype count_ = 0;
};

// The encoded upload body; throws the too-large error past 16 MiB (exactly 16 MiB is sent).
QByteArray encodePhoneContactSnapshot(const PhoneContactSnapshot& snapshot);

} // namespace tessary
