#include "TessaryCore/contacts/PhoneContactSnapshot.h"

namespace tessary {

namespace PhoneContactErrors {
CodedError tooMany()
{
    return CodedError(
        QString::fromLatin1(domain), tooManyContacts,
        QStringLiteral("Your address book is too large to sync. Choose selected contacts in iOS Settings."));
}
CodedError tooLarge()
{
    return CodedError(QString::fromLatin1(domain), bodyTooLarge,
                      QStringLiteral("Your contacts are too large to sync. Choose selected contacts in iOS Settings."));
}
} // namespace PhoneContactErrors

QString phoneContactAccessWord(AddressBookAuthorization authorization)
{
    return authorization == AddressBookAuthorization::limited ? QStringLiteral("limited") : QStringLiteral("full");
}

QByteArray encodePhoneContactSnapshot(const PhoneContactSnapshot& snapshot)
{
    QByteArray body = json::encodeBytes(snapshot);
    if (body.size() > phoneContactSnapshotMaxBytes)
        throw PhoneContactErrors::tooLarge();
    return body;
}

} // namespace tessary
