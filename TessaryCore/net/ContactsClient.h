#pragma once

#include "TessaryCore/contacts/ContactRecords.h"
#include "TessaryCore/vault/VaultRecords.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace tessary {

// Saved, directory and Google contacts as the contacts screens reach them. Failures throw APIError;
// a save or delete that cannot apply to the contact given throws CancellationError, sending nothing.
class ContactsClient {
public:
    virtual ~ContactsClient() = default;

    // One page of a source: `offset` counts the contacts already shown (saved and directory),
    // `cursor` is the previous Google page's `next` ("" for the first).
    virtual QCoro::Task<NativeContactPage> contactPage(NativeContactSource source, QString query, qint64 offset,
                                                       QString cursor, QString token) = 0;
    virtual QCoro::Task<NativeContact> contact(NativeContactSource source, QString id, QString token) = 0;
    // A new saved contact without `existing`; else a change of that saved contact at its version.
    virtual QCoro::Task<NativeContact> saveContact(NativeContactFields fields, std::optional<NativeContact> existing,
                                                   QString token) = 0;
    virtual QCoro::Task<> deleteContact(NativeContact contact, QString token) = 0;
    // The vault items linked to a saved contact.
    virtual QCoro::Task<std::vector<NativeVaultItem>> linkedVaultItems(QString contactID, QString token) = 0;
};

// Whether a failure means the source no longer gives access: unauthorized, or 401, 403, 404, 409.
bool contactsAccessLost(const std::exception_ptr& error);

} // namespace tessary
