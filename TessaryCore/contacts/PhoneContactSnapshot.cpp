/*
 * Encodes an address book snapshot as one JSON body under a size cap. The writer splits the
 * encoding of an empty snapshot into a head and a tail, puts records between them one by one, and
 * joins the tail in finish. encodePhoneContactSnapshot runs that sequence over a list already in
 * memory.
 */
#include "TessaryCore/contacts/PhoneContactSnapshot.h"

namespace tessary {

namespace PhoneContactErrors {
CodedError tooMany()
{
    return CodedError(
        QString::fromLatin1(domain), tooManyContacts,
        QStringLiteral("Your address book is too large to sync. Choose a smaller address book or vCard file."));
}
CodedError tooLarge()
{
    return CodedError(
        QString::fromLatin1(domain), bodyTooLarge,
        QStringLiteral("Your contacts are too large to sync. Choose a smaller address book or vCard file."));
}
} // namespace PhoneContactErrors

QString phoneContactAccessWord(AddressBookAuthorization authorization)
{
    return authorization == AddressBookAuthorization::limited ? QStringLiteral("limited") : QStringLiteral("full");
}

PhoneContactSnapshotWriter::PhoneContactSnapshotWriter(const PhoneContactSnapshotHead& head)
{
    // The encoder's own text around an empty list, so that the keys keep its order and spelling.
    const QByteArray empty = json::encodeBytes(PhoneContactSnapshot{head.generation, head.revision, head.access, {}});
    const QByteArray list = "\"contacts\":[]";
    const qsizetype at = empty.indexOf(list);
    Q_ASSERT(at >= 0);
    // The cut falls just before the closing bracket: body_ ends with "[" and tail_ starts with
    // "]", so records can be added to body_ directly.
    body_ = empty.left(at + list.size() - 1);
    tail_ = empty.mid(at + list.size() - 1);
}

bool PhoneContactSnapshotWriter::append(const PhoneContactRecord& record)
{
    const QByteArray bytes = json::encodeBytes(record);
    const qsizetype separator = count_ > 0 ? 1 : 0;
    // The tail is counted although it is not yet written, so finish cannot pass the cap. The comma
    // counts from the second record on.
    if (body_.size() + separator + bytes.size() + tail_.size() > phoneContactSnapshotMaxBytes)
        return false;
    if (separator)
        body_ += ',';
    body_ += bytes;
    ++count_;
    return true;
}

QByteArray PhoneContactSnapshotWriter::finish()
{
    body_ += tail_;
    // The head is not rebuilt, so another body needs a new writer.
    tail_.clear();
    count_ = 0;
    return std::exchange(body_, QByteArray());
}

QByteArray encodePhoneContactSnapshot(const PhoneContactSnapshot& snapshot)
{
    PhoneContactSnapshotWriter writer({snapshot.generation, snapshot.revision, snapshot.access});
    for (const PhoneContactRecord& record : snapshot.contacts) {
        // The first record that does not fit ends the encoding; no partial body is returned.
        if (!writer.append(record))
            throw PhoneContactErrors::tooLarge();
    }
    return writer.finish();
}

} // namespace tessary
