/*
 * Reads and changes contacts from three sources and brings every answer into the same
 * NativeContact shape. Saved and directory contacts are paged by offset, while Google contacts are
 * paged by cursor and listed only once their connection proves readable. An update or delete
 * applies to saved contacts alone and sends the version the caller last held. No paging state is
 * kept here, so the caller brings back the offset or cursor for the next page.
 */
#include "Tessary/api/ContactsAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

namespace tessary {

namespace {

const QString savedPath = QStringLiteral("api/v1/contacts/saved");
const QString directoryPath = QStringLiteral("api/v1/contacts/directory");
const QString googlePath = QStringLiteral("api/v1/connections/google");
const QString googleContactsPath = QStringLiteral("api/v1/connections/google/contacts");

// Saved contacts as a body for a change: the fifteen field keys and the version the change is made at.
struct Patch {
    NativeContactFields fields;
    qint64 version = 0;
};

// The saved contact's own path; nothing is sent for a contact that is not saved or has no version.
QString savedContactPath(const NativeContact& contact)
{
    // saveContact and deleteContact dereference the version without a further check, so this test
    // must run before they build their requests.
    if (contact.source != NativeContactSource::quibb || !contact.version)
        throw CancellationError();
    return savedPath + u'/' + APIClient::pathSegment(contact.id);
}

} // namespace

namespace json {
template <>
struct Codec<Patch> {
    // The fields write themselves into the object and the version joins them as a sibling key, not
    // as a nested object. It goes in last, so it would replace a field of the same name.
    static QJsonValue encode(const Patch& v)
    {
        QJsonObject object;
        v.fields.encodeInto(object);
        object.insert(QStringLiteral("version"), v.version);
        return object;
    }
};
} // namespace json

NativeContactPage ContactsAPI::googlePage(const GooglePage& page, const QString& query)
{
    NativeContactPage out;
    // If both lists are absent, the page is empty but still counts as connected.
    if (page.connections) {
        for (const auto& person : *page.connections)
            out.contacts.push_back(person.contact());
    } else if (page.results) {
        for (const auto& result : *page.results)
            out.contacts.push_back(result.person.contact());
    }
    out.connected = true;
    out.next = page.nextPageToken.value_or(QString());
    // With an empty query and the token "abc" there is more to load. With the query "ann" and the
    // same token, more is false although next still holds "abc".
    out.more = query.isEmpty() && !out.next.isEmpty();
    return out;
}

QCoro::Task<NativeContactPage> ContactsAPI::contactPage(NativeContactSource source, QString query, qint64 offset,
                                                        QString cursor, QString token)
{
    // These items serve the two offset-paged sources, which ignore the cursor. The Google request
    // below builds its own items and ignores the offset.
    APIClient::QueryItems items;
    items.append({QStringLiteral("query"), query});
    items.append({QStringLiteral("offset"), QString::number(offset)});
    items.append({QStringLiteral("limit"), QString::number(pageSize)});
    NativeContactPage out;
    switch (source) {
    case NativeContactSource::quibb: {
        auto pending = api_.get<SavedPage>(savedPath, items, token);
        const SavedPage page = co_await std::move(pending);
        out.contacts.reserve(page.contacts.size());
        for (const auto& saved : page.contacts)
            out.contacts.push_back(saved.contact());
        // Saved contacts have no outside connection to lose, so they always report connected; the
        // directory takes the flag from its answer.
        out.connected = true;
        out.more = page.has_more;
        co_return out;
    }
    case NativeContactSource::iphone: {
        auto pending = api_.get<DirectoryPage>(directoryPath, items, token);
        const DirectoryPage page = co_await std::move(pending);
        out.contacts.reserve(page.contacts.size());
        for (const auto& record : page.contacts)
            out.contacts.push_back(phoneNativeContact(record));
        out.connected = page.connected;
        out.more = page.has_more;
        co_return out;
    }
    // Leaves the switch for the code below, which needs two requests in a row.
    case NativeContactSource::google: break;
    }
    auto connecting = api_.get<Connection>(googlePath, {}, token);
    const Connection connection = co_await std::move(connecting);
    // Being connected is not enough: the grant must include "contacts". Without it the caller gets
    // an empty page marked not connected, and the contacts endpoint is not asked.
    const bool readable =
        isConnected(connection.status)
        && std::find(connection.capabilities.begin(), connection.capabilities.end(), QStringLiteral("contacts"))
               != connection.capabilities.end();
    if (!readable) {
        out.connected = false;
        co_return out;
    }
    APIClient::QueryItems googleItems;
    googleItems.append({QStringLiteral("query"), query});
    googleItems.append({QStringLiteral("page_token"), cursor});
    auto pending = api_.get<GooglePage>(googleContactsPath, googleItems, token);
    const GooglePage page = co_await std::move(pending);
    co_return googlePage(page, query);
}

QCoro::Task<NativeContact> ContactsAPI::contact(NativeContactSource source, QString id, QString token)
{
    switch (source) {
    case NativeContactSource::quibb: {
        // A single saved contact is read from the people path, whereas changes to it go to
        // savedPath.
        auto pending =
            api_.get<SavedNativeContact>(QStringLiteral("api/v1/people/") + APIClient::pathSegment(id), {}, token);
        co_return (co_await std::move(pending)).contact();
    }
    case NativeContactSource::iphone: {
        auto pending = api_.get<PhoneContactRecord>(directoryPath + u'/' + APIClient::pathSegment(id), {}, token);
        co_return phoneNativeContact(co_await std::move(pending));
    }
    case NativeContactSource::google: break;
    }
    // The prefix is seven characters long, so "people/c12" becomes "c12". Left in place, its slash
    // would be encoded into the segment along with the id.
    const QString person = id.startsWith(QStringLiteral("people/")) ? id.mid(7) : id;
    auto pending = api_.get<GoogleNativeContact>(googleContactsPath + u'/' + APIClient::pathSegment(person), {}, token);
    co_return (co_await std::move(pending)).contact();
}

QCoro::Task<NativeContact> ContactsAPI::saveContact(NativeContactFields fields, std::optional<NativeContact> existing,
                                                    QString token)
{
    SavedNativeContact stored;
    // No existing contact means a new one, sent without a version. Otherwise the contact must pass
    // savedContactPath, which throws before anything is sent.
    if (!existing) {
        auto pending = api_.send<SavedNativeContact>(savedPath, fields, token);
        stored = co_await std::move(pending);
    } else {
        const QString path = savedContactPath(*existing);
        auto pending = api_.patch<SavedNativeContact>(path, Patch{std::move(fields), *existing->version}, token);
        stored = co_await std::move(pending);
    }
    NativeContact out = stored.contact();
    // The owner flag comes from the contact passed in, not from the stored answer; a newly created
    // contact is never the owner.
    out.isOwner = existing ? existing->isOwner : false;
    co_return out;
}

QCoro::Task<> ContactsAPI::deleteContact(NativeContact contact, QString token)
{
    const QString path = savedContactPath(contact);
    APIClient::QueryItems items;
    // The request has no body, so the version travels in the query: version 7 is sent as "version"
    // = "7". An update puts it in the JSON instead.
    items.append({QStringLiteral("version"), QString::number(*contact.version)});
    HTTPRequest request = api_.makeRequest(path, items, "DELETE", std::nullopt, token);
    auto pending = api_.data(std::move(request), token, false, nullptr);
    co_await std::move(pending);
}

QCoro::Task<std::vector<NativeVaultItem>> ContactsAPI::linkedVaultItems(QString contactID, QString token)
{
    APIClient::QueryItems items;
    items.append({QStringLiteral("contact_id"), contactID});
    // The answer is read as a bare list with no paging flag, so this one request yields the whole
    // result.
    auto pending = api_.get<std::vector<NativeVaultItem>>(QStringLiteral("api/v1/vault/items"), items, token);
    co_return co_await std::move(pending);
}

} // namespace tessary
