#pragma once

#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUuid>

namespace tessary {

// The backend's contacts directory as the phone-contacts sync uses it. Identifiers reach paths
// as one encoded segment; UUIDs travel as upper-case text. Failures throw APIError.
class PhoneContactsClient {
public:
    virtual ~PhoneContactsClient() = default;

    virtual QCoro::Task<PhoneContactStatus> contactsStatus(QString token) = 0;
    virtual QCoro::Task<PhoneContactStatus> connectContacts(QUuid installation, QString token) = 0;
    // `body` is the encoded snapshot, sent as it is.
    virtual QCoro::Task<PhoneContactStatus> uploadSnapshot(QUuid installation, QByteArray body, QString token) = 0;
    virtual QCoro::Task<PhoneContactStatus> withdrawSource(QUuid installation, QUuid generation, QString token) = 0;
    virtual QCoro::Task<PhoneContactStatus> disconnectContacts(QString token) = 0;
    virtual QCoro::Task<PhoneContactDirectory> directoryPage(QString query, qint64 offset, QString token) = 0;
    virtual QCoro::Task<PhoneContactRecord> directoryContact(QString identifier, QString token) = 0;
};

} // namespace tessary
