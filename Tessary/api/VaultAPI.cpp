/*
 * Lists, saves, reveals and deletes vault items and lists the templates, each as one request over
 * api_. The checks on an item or a field id run before the request is built, so a refused value
 * ends the call with invalidURL.
 */
#include "Tessary/api/VaultAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/account/APIDTOs.h"

namespace tessary {

namespace {

struct VaultSecretAnswer {
    QString value;
    TESSARY_JSON_FIELDS(VaultSecretAnswer, value)
};

} // namespace

QCoro::Task<std::vector<NativeVaultItem>> VaultAPI::vaultItems(QString token)
{
    auto pending = api_.get<std::vector<NativeVaultItem>>(QString::fromLatin1(itemsPath), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeVaultItem> VaultAPI::saveVaultItem(NativeVaultItem item, QString token)
{
    if (!item.valid())
        throw APIError::invalidURL();
    // The id decides between the two kinds of save: with one, a PUT to that item's path; without
    // one, a POST to the list path.
    const bool stored = item.id.has_value();
    const QString path = stored ? vaultItemPath(*item.id) : QString::fromLatin1(itemsPath);
    HTTPRequest request = api_.makeRequest(path, {}, stored ? "PUT" : "POST", saveBody(item), token);
    // A PUT goes out without an Accept header, whatever the case of its name; a POST keeps the
    // headers makeRequest gave it.
    if (stored)
        request.headers.removeIf(
            [](const auto& header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
    // A save whose answer was lost may have been stored: it is never sent twice.
    request.sentOnce = true;
    auto pending = api_.perform<NativeVaultItem>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<QString> VaultAPI::revealVaultField(QString itemID, QString fieldID, QString token)
{
    // fieldID is put into the path as it stands, so it has to pass isUUID first; itemID goes
    // through vaultItemPath instead.
    if (!isUUID(fieldID))
        throw APIError::invalidURL();
    const QString path = vaultItemPath(itemID) + QStringLiteral("/fields/") + fieldID + QStringLiteral("/reveal");
    auto pending = api_.send<VaultSecretAnswer>(path, EmptyRequestBody{}, std::move(token));
    co_return (co_await std::move(pending)).value;
}

QCoro::Task<> VaultAPI::deleteVaultItem(QString itemID, QString token)
{
    const QString path = vaultItemPath(itemID);
    auto pending = api_.deletePath(path, std::move(token));
    co_await std::move(pending);
}

QCoro::Task<std::vector<NativeVaultPreset>> VaultAPI::vaultTemplates(QString token)
{
    auto pending =
        api_.get<std::vector<NativeVaultPreset>>(QStringLiteral("/api/v1/vault/templates"), {}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary
