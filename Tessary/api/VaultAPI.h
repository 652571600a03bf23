/*
 * Declares the vault requests as overrides of the client interface, so callers can work without
 * knowing the transport.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/vault/VaultClient.h"

namespace tessary {

class APIClient;

// The vault item requests over the application's transport.
class VaultAPI : public APIArea<VaultAPI, VaultClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<std::vector<NativeVaultItem>> vaultItems(QString token) override;
    // Creates the item when it has no id and updates it when it has one; the result is the item
    // decoded from the answer.
    QCoro::Task<NativeVaultItem> saveVaultItem(NativeVaultItem item, QString token) override;
    QCoro::Task<QString> revealVaultField(QString itemID, QString fieldID, QString token) override;
    QCoro::Task<> deleteVaultItem(QString itemID, QString token) override;
    QCoro::Task<std::vector<NativeVaultPreset>> vaultTemplates(QString token) override;

    static constexpr const char* itemsPath = "/api/v1/vault/items";
};

} // namespace tessary
