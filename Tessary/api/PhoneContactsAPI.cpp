/*
 * Turns each contacts operation into one HTTP request on the application's transport and decodes
 * the answer into a status, a directory page or a single record. No state is kept between calls,
 * so the token travels with every one of them. Reads, the connect call and the deletes go through
 * the transport's typed helpers, while the snapshot upload builds its own request around a
 * finished body.
 */
#include "Tessary/api/PhoneContactsAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"

namespace tessary {

namespace {
// Ends in a slash so that an installation id can be appended directly.
const QString sourcesPath = QStringLiteral("api/v1/contacts/sources/");
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::contactsStatus(QString token)
{
    auto pending = api_.get<PhoneContactStatus>(QStringLiteral("api/v1/contacts"), {}, token);
    co_return co_await std::move(pending);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::connectContacts(QUuid installation, QString token)
{
    auto pending = api_.send<PhoneContactStatus>(QString::fromLatin1("api/v1/contacts/connect"),
                                                 PhoneContactConnect{installation}, token);
    co_return co_await std::move(pending);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::uploadSnapshot(QUuid installation, QByteArray body, QString token)
{
    // The body goes out as the bytes the caller supplied, which is why the request is built here
    // instead of passing a record to send().
    HTTPRequest request =
        api_.makeRequest(sourcesPath + uuidUpper(installation) + QStringLiteral("/snapshot"), {}, "POST", body, token);
    auto pending = api_.perform<PhoneContactStatus>(std::move(request), token);
    co_return co_await std::move(pending);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::withdrawSource(QUuid installation, QUuid generation, QString token)
{
    // The generation follows the installation in the path, so the delete names one generation of
    // that source.
    const QString path = sourcesPath + uuidUpper(installation) + QLatin1Char('/') + uuidUpper(generation);
    auto pending = api_.deleteRecord<PhoneContactStatus>(path, token);
    co_return co_await std::move(pending);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::disconnectContacts(QString token)
{
    auto pending = api_.deleteRecord<PhoneContactStatus>(QStringLiteral("api/v1/contacts"), token);
    co_return co_await std::move(pending);
}

QCoro::Task<PhoneContactDirectory> PhoneContactsAPI::directoryPage(QString query, qint64 offset, QString token)
{
    APIClient::QueryItems items;
    items.append({QString::fromLatin1("query"), query});
    // The offset travels as decimal text, so 200 becomes "200"; an empty query is still added as
    // an item.
    items.append({QString::fromLatin1("offset"), QString::number(offset)});
    auto pending = api_.get<PhoneContactDirectory>(QString::fromLatin1("api/v1/contacts/directory"), items, token);
    co_return co_await std::move(pending);
}

QCoro::Task<PhoneContactRecord> PhoneContactsAPI::directoryContact(QString identifier, QString token)
{
    // The identifier must stay one path component: a raw slash inside it would otherwise address a
    // different path.
    const QString path = QStringLiteral("api/v1/contacts/directory/") + APIClient::pathSegment(identifier);
    auto pending = api_.get<PhoneContactRecord>(path, {}, token);
    co_return co_await std::move(pending);
}

} // namespace tessary
