#pragma once

#include "TessaryCore/vault/VaultRecords.h"
#include "TessaryCore/vault/NativeVaultRequest.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace tessary {

// The vault item requests. Every call throws APIError; an item or field id that is not a UUID, and
// an item that is not valid, fail with invalidURL before anything is sent.
class VaultClient {
public:
    virtual ~VaultClient() = default;

    virtual QCoro::Task<std::vector<NativeVaultItem>> vaultItems(QString token) = 0;
    // POST for an item without id, PUT to the item's path otherwise; the stored item comes back.
    virtual QCoro::Task<NativeVaultItem> saveVaultItem(NativeVaultItem item, QString token) = 0;
    virtual QCoro::Task<QString> revealVaultField(QString itemID, QString fieldID, QString token) = 0;
    virtual QCoro::Task<> deleteVaultItem(QString itemID, QString token) = 0;
    virtual QCoro::Task<std::vector<NativeVaultPreset>> vaultTemplates(QString token) = 0;

    // "/api/v1/vault/items/<id>", the id exactly as given; invalidURL unless it is a UUID.
    static QString vaultItemPath(const QString& id);
    static bool isUUID(const QString& text);
    // The save body with its keys in the encoder's order (title, kind, contact_id, fields, template,
    // additional_websites; a field's id, label, type, concealed, value, role), which a JSON object
    // of Qt's would sort.
    static QByteArray saveBody(const NativeVaultItem& item);
};

} // namespace tessary
