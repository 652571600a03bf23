#include "TessaryCore/vault/VaultClient.h"

#include "TessaryCore/net/APIError.h"

#include <QRegularExpression>

namespace tessary {

bool VaultClient::isUUID(const QString& text)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    return uuid.match(text).hasMatch();
}

QString VaultClient::vaultItemPath(const QString& id)
{
    if (!isUUID(id))
        throw APIError::invalidURL();
    return QStringLiteral("/api/v1/vault/items/") + id;
}

} // namespace tessary
