#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/contacts/ContactWire.h"
#include "TessaryCore/net/ContactsClient.h"

namespace tessary {

class APIClient;

// Saved contacts, the synced directory and Google contacts over the application's transport.
// Every contact id reaches a path as one encoded segment.
class ContactsAPI : public APIArea<ContactsAPI, ContactsClient> {
public:
    static constexpr int pageSize = 50;

    // The answers of the list requests, each read only by its own request.
    struct SavedPage {
        std::vector<SavedNativeContact> contacts;
        bool has_more = false;

        TESSARY_JSON_FIELDS(SavedPage, contacts, has_more)
    };
    struct DirectoryPage {
        std::vector<PhoneContactRecord> contacts;
        bool connected = false;
        bool has_more = false;

        TESSARY_JSON_FIELDS(DirectoryPage, contacts, connected, has_more)
    };
    // A connection that was never made may come without its capabilities: it grants none.
    struct Connection {
        QString status;
        std::vector<QString> capabilities;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("status", &Connection::status),
                              json::fieldOr("capabilities", &Connection::capabilities)};
        }
    };
    struct GooglePage {
        struct Result {
            GoogleNativeContact person;

            TESSARY_JSON_FIELDS(Result, person)
        };
        std::optional<std::vector<GoogleNativeContact>> connections{};
        std::optional<std::vector<Result>> results{};
        std::optional<QString> nextPageToken{};

        TESSARY_JSON_FIELDS(GooglePage, connections, results, nextPageToken)
    };

    using APIArea::APIArea;

    QCoro::Task<NativeContactPage> contactPage(NativeContactSource source, QString query, qint64 offset, QString cursor,
                                               QString token) override;
    QCoro::Task<NativeContact> contact(NativeContactSource source, QString id, QString token) override;
    QCoro::Task<NativeContact> saveContact(NativeContactFields fields, std::optional<NativeContact> existing,
                                           QString token) override;
    QCoro::Task<> deleteContact(NativeContact contact, QString token) override;
    QCoro::Task<std::vector<NativeVaultItem>> linkedVaultItems(QString contactID, QString token) override;

    // The page a Google answer makes: "connections" when present, else the people of "results";
    // more only for a browse (no query) with a next token.
    static NativeContactPage googlePage(const GooglePage& page, const QString& query);
};

} // namespace tessary
