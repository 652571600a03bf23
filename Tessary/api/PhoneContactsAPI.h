/*
 * Binds the contacts client interface to the HTTP transport, so that code written against the
 * interface reaches the server through these coroutines. Constructors come from the shared base.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/net/PhoneContactsClient.h"

namespace tessary {

class APIClient;

// The contacts directory over the application's transport.
class PhoneContactsAPI : public APIArea<PhoneContactsAPI, PhoneContactsClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<PhoneContactStatus> contactsStatus(QString token) override;
    QCoro::Task<PhoneContactStatus> connectContacts(QUuid installation, QString token) override;
    // The body is sent unchanged, so it must already be in the form the server expects.
    QCoro::Task<PhoneContactStatus> uploadSnapshot(QUuid installation, QByteArray body, QString token) override;
    QCoro::Task<PhoneContactStatus> withdrawSource(QUuid installation, QUuid generation, QString token) override;
    QCoro::Task<PhoneContactStatus> disconnectContacts(QString token) override;
    QCoro::Task<PhoneContactDirectory> directoryPage(QString query, qint64 offset, QString token) override;
    // The identifier is passed raw; it is escaped when the path is built.
    QCoro::Task<PhoneContactRecord> directoryContact(QString identifier, QString token) override;
};

} // namespace tessary
