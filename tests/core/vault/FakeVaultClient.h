/*
 * Stands in for the vault service in tests: each call is recorded with its arguments in a list for
 * its kind and waits there until the test answers or fails it. Calls that take an item or an id
 * check it first, so a refused call leaves no entry in the lists. At the end settleAll fails
 * whatever is still open.
 */
#pragma once

#include "TessaryCore/vault/VaultClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// Every vault request held until the test answers it; invalid ids and items are refused before
// anything is held, as the transport refuses them before anything is sent.
class FakeVaultClient : public VaultClient {
public:
    // The first type is the answer and the rest are the call's arguments in order.
    std::vector<HeldRequest<std::vector<NativeVaultItem>, QString>> lists;
    std::vector<HeldRequest<NativeVaultItem, NativeVaultItem, QString>> saves;
    std::vector<HeldRequest<QString, QString, QString, QString>> reveals;
    std::vector<HeldRequest<bool, QString, QString>> deletes;
    std::vector<HeldRequest<std::vector<NativeVaultPreset>, QString>> templates;

    QCoro::Task<std::vector<NativeVaultItem>> vaultItems(QString token) override
    {
        return hold(lists, std::move(token));
    }
    QCoro::Task<NativeVaultItem> saveVaultItem(NativeVaultItem item, QString token) override
    {
        // The throw happens inside a coroutine, so it reaches the caller when the task is awaited,
        // not at the call.
        if (!item.valid())
            throw APIError::invalidURL();
        // The path is built only for its check of the id and then dropped. A new item has no id
        // yet and skips this.
        if (item.id)
            vaultItemPath(*item.id);
        co_return co_await hold(saves, std::move(item), std::move(token));
    }
    QCoro::Task<QString> revealVaultField(QString itemID, QString fieldID, QString token) override
    {
        if (!isUUID(fieldID))
            throw APIError::invalidURL();
        vaultItemPath(itemID);
        co_return co_await hold(reveals, std::move(itemID), std::move(fieldID), std::move(token));
    }
    QCoro::Task<> deleteVaultItem(QString itemID, QString token) override
    {
        vaultItemPath(itemID);
        co_await hold(deletes, std::move(itemID), std::move(token));
    }
    QCoro::Task<std::vector<NativeVaultPreset>> vaultTemplates(QString token) override
    {
        return hold(templates, std::move(token));
    }

    void settleAll()
    {
        // Failing one request can lead the code under test to send another, so the sweep is
        // repeated, with events pumped between rounds.
        for (int round = 0; round < 8; ++round) {
            const auto fail = [](auto& held) {
                for (auto& h : held)
                    if (!h.pending->settled())
                        h.fail(APIError::networkError({}));
            };
            fail(lists);
            fail(saves);
            fail(reveals);
            fail(deletes);
            fail(templates);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
    }
};

} // namespace tessary::test
