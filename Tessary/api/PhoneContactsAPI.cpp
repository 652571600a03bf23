#include "Tessary/api/PhoneContactsAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"

namespace tessary {

namespace {
const QString sourcesPath = QStringLiteral("api/v1/contacts/sources/");
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::contactsStatus(QString token)
{
    co_return co_await api_.get<PhoneContactStatus>(QStringLiteral("api/v1/contacts"), {}, token);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::connectContacts(QUuid installation, QString token)
{
    co_return co_await api_.send<PhoneContactStatus>(QStringLiteral("api/v1/contacts/connect"),
                                                     PhoneContactConnect{installation}, token);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::uploadSnapshot(QUuid installation, QByteArray body, QString token)
{
    HTTPRequest request
        = api_.makeRequest(sourcesPath + uuidUpper(installation) + QStringLiteral("/snapshot"), {}, "POST", body, token);
    co_return co_await api_.perform<PhoneContactStatus>(std::move(request), token);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::withdrawSource(QUuid installation, QUuid generation, QString token)
{
    co_return co_await api_.deleteRecord<PhoneContactStatus>(
        sourcesPath + uuidUpper(installation) + QLatin1Char('/') + uuidUpper(generation), token);
}

QCoro::Task<PhoneContactStatus> PhoneContactsAPI::disconnectContacts(QString token)
{
    co_return co_await api_.deleteRecord<PhoneContactStatus>(QStringLiteral("api/v1/contacts"), token);
}

QCoro::Task<PhoneContactDirectory> PhoneContactsAPI::directoryPage(QString query, qint64 offset, QString token)
{
    APIClient::QueryItems items;
    items.append({QString::fromLatin1("query"), query});
    items.append({QString::fromLatin1("offset"), QString::number(offset)});
    co_return co_await api_.get<PhoneContactDirectory>(QString::fromLatin1("api/v1/contacts/directory"), items, token);
}

QCoro::Task<PhoneContactRecord> PhoneContactsAPI::directoryContact(QString identifier, QString token)
{
    const QString path = QStringLiteral("api/v1/contacts/directory/") + APIClient::pathSegment(identifier);
    co_return co_await api_.get<PhoneContactRecord>(path, {}, token);
}

} // namespace tessary
