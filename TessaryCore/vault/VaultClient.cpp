/*
 * Checks item ids, builds item paths and writes the JSON body of a save piece by piece so that its
 * keys keep a fixed order. saveBody encodes the item once, then picks members out of the result
 * and appends them through vaultMember, which leaves the escaping of keys and values to Qt.
 */
#include "TessaryCore/vault/VaultClient.h"

#include "TessaryCore/net/APIError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    // The id is joined to the path without escaping, so the check comes first: only hex digits and
    // hyphens pass, and no "/" or "?" can change the path.
    if (!isUUID(id))
        throw APIError::invalidURL();
    return QStringLiteral("/api/v1/vault/items/") + id;
}

namespace {

// One JSON value as compact text.
QByteArray vaultJsonText(const QJsonValue& value)
{
    // A Qt document has an array or object at its top, so a plain value is wrapped in an array and
    // the brackets are cut off again: true becomes [true], then true.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void vaultMember(QByteArray& out, const char* key, const QJsonValue& value)
{
    // `out` must already hold its opening "{". A size of 1 means no member has been written yet,
    // so the first one gets no comma.
    if (out.size() > 1)
        out += ',';
    out += vaultJsonText(QString::fromLatin1(key));
    out += ':';
    if (value.isObject() || value.isArray())
        out += value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        out += vaultJsonText(value);
}

} // namespace

QByteArray VaultClient::saveBody(const NativeVaultItem& item)
{
    // The codec decides what is written; only the order is ours.
    const QJsonObject encoded = json::encode(item).toObject();
    QByteArray out = "{";
    // These three are written without asking whether the encoder produced them, unlike the field
    // keys and the last two keys, which are left out when absent.
    for (const char* key : {"title", "kind", "contact_id"})
        vaultMember(out, key, encoded.value(QLatin1StringView(key)));
    if (out.size() > 1)
        out += ',';
    out += "\"fields\":[";
    const QJsonArray fields = encoded.value(QLatin1StringView("fields")).toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonObject field = fields[i].toObject();
        QByteArray one = "{";
        for (const char* key : {"id", "label", "type", "concealed", "value", "role"})
            if (field.contains(QLatin1StringView(key)))
                vaultMember(one, key, field.value(QLatin1StringView(key)));
        one += '}';
        if (i)
            out += ',';
        out += one;
    }
    out += ']';
    for (const char* key : {"template", "additional_websites"})
        if (encoded.contains(QLatin1StringView(key)))
            vaultMember(out, key, encoded.value(QLatin1StringView(key)));
    out += '}';
    return out;
}

} // namespace tessary
