/*
 * Turns a session record into JSON and back and keeps it in one keychain item. Both load and save
 * first ask baseQuery for the item's identity, and throw statusMissingEntitlement before touching
 * the keychain when there is none. Data read back goes through fromJson, which checks the URL and
 * the token before a session is built.
 */
#include "Tessary/state/QuibbWidgetSession.h"

#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/BearerToken.h"

namespace tessary {

namespace {

// The stored shape: the URL is kept as encoded text, which fromJson parses and checks.
struct WireSession {
    QString token;
    QString baseURL;
    QUuid revision;

    TESSARY_JSON_FIELDS(WireSession, token, baseURL, revision)
};

} // namespace

QuibbWidgetSession::KeychainError::KeychainError(qint32 status)
    : std::runtime_error("widget session keychain status " + std::to_string(status)), status(status)
{
}

std::optional<QuibbWidgetSession::Query> QuibbWidgetSession::baseQuery(const AppBundle& bundle)
{
    if (!bundle.infoDictionary) {
        return std::nullopt;
    }
    // A missing key gives an invalid QVariant, which fails the type check just as a non-string
    // value does.
    const QVariant value = bundle.infoDictionary->value(QString::fromLatin1(keychainGroupKey));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString group = value.toString();
    // An unexpanded build variable names no group.
    if (group.contains(QLatin1String("$("))) {
        return std::nullopt;
    }
    return Query{QString::fromLatin1(service), QString::fromLatin1(account), group};
}

QByteArray QuibbWidgetSession::toJson() const
{
    return json::encodeBytes(WireSession{token, QString::fromUtf8(baseURL.toEncoded()), revision});
}

QuibbWidgetSession QuibbWidgetSession::fromJson(const QByteArray& bytes)
{
    const auto wire = json::decode<WireSession>(bytes);
    const QUrl url(wire.baseURL, QUrl::StrictMode);
    // A relative URL such as "api/v1" still counts as valid, so it needs its own test.
    if (!url.isValid() || url.isRelative()) {
        json::Path path;
        json::fail(path, QStringLiteral("baseURL is not a valid URL"));
    }
    if (!isBearerToken(wire.token)) {
        json::Path path;
        json::fail(path, QStringLiteral("token holds a control character"));
    }
    return QuibbWidgetSession{wire.token, url, wire.revision};
}

QCoro::Task<std::optional<QuibbWidgetSession>> QuibbWidgetSession::load(Keychain& keychain, AppBundle bundle)
{
    const auto query = baseQuery(bundle);
    if (!query) {
        throw KeychainError(statusMissingEntitlement);
    }
    // Linux has no access groups: the service and account name the one shared item.
    const auto read = co_await keychain.read(query->service, query->account);
    switch (read.status) {
    case Keychain::Status::notFound: co_return std::nullopt;
    case Keychain::Status::failure: throw KeychainError(statusUnavailable);
    case Keychain::Status::success: break;
    }
    // Bad stored data ends in a throw, not in none, so callers can tell it from an absent item.
    co_return fromJson(read.data);
}

QCoro::Task<> QuibbWidgetSession::save(std::optional<QuibbWidgetSession> session, Keychain& keychain, AppBundle bundle)
{
    const auto query = baseQuery(bundle);
    if (!query) {
        throw KeychainError(statusMissingEntitlement);
    }
    if (!session) {
        // Only failure throws; any other status, notFound included, counts as removed.
        if (co_await keychain.remove(query->service, query->account) == Keychain::Status::failure) {
            throw KeychainError(statusUnavailable);
        }
        co_return;
    }
    // Stricter than removal: anything but success throws.
    if (co_await keychain.write(query->service, query->account, session->toJson()) != Keychain::Status::success) {
        throw KeychainError(statusUnavailable);
    }
}

} // namespace tessary
