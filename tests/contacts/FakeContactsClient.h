/*
 * Gives tests a contacts client that parks each call, with its arguments, in a list for its kind,
 * so that a test decides when and in what order the answers arrive. A test starts the code it
 * examines, finds the request in the matching list and answers it through its pending part. The
 * two builders at the end make contacts and pages to answer with.
 */
#pragma once

#include "TessaryCore/net/ContactsClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// A contacts client whose every request waits until the test answers it, in any order.
class FakeContactsClient : public ContactsClient {
public:
    // In each list the first template argument is the type of the answer, and the rest are the
    // arguments of the call.
    std::vector<HeldRequest<NativeContactPage, NativeContactSource, QString, qint64, QString, QString>> pages;
    std::vector<HeldRequest<NativeContact, NativeContactSource, QString, QString>> contacts;
    std::vector<HeldRequest<NativeContact, NativeContactFields, std::optional<NativeContact>, QString>> saves;
    // Deleting returns no value, but a held request needs an answer type; deleteContact awaits the
    // bool and drops it.
    std::vector<HeldRequest<bool, NativeContact, QString>> deletions;
    std::vector<HeldRequest<std::vector<NativeVaultItem>, QString, QString>> vaults;

    ~FakeContactsClient() override { endAll(); }
    // Requests still waiting end with a failure, so no suspended caller outlives the test.
    void endAll()
    {
        // Requests the test has already answered are skipped, so endAll() can be called by a test
        // and again by the destructor.
        const auto settle = [](auto& requests) {
            for (auto& request : requests)
                if (!request.pending->settled())
                    request.pending->answer(std::make_exception_ptr(std::runtime_error("test ended")));
        };
        settle(pages);
        settle(contacts);
        settle(saves);
        settle(deletions);
        settle(vaults);
        // The waiting callers resume from the event loop.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QCoro::Task<NativeContactPage> contactPage(NativeContactSource source, QString query, qint64 offset, QString cursor,
                                               QString token) override
    {
        return hold(pages, source, query, offset, cursor, token);
    }
    QCoro::Task<NativeContact> contact(NativeContactSource source, QString id, QString token) override
    {
        return hold(contacts, source, id, token);
    }
    QCoro::Task<NativeContact> saveContact(NativeContactFields fields, std::optional<NativeContact> existing,
                                           QString token) override
    {
        return hold(saves, fields, existing, token);
    }
    QCoro::Task<> deleteContact(NativeContact contact, QString token) override
    {
        co_await hold(deletions, contact, token);
    }
    QCoro::Task<std::vector<NativeVaultItem>> linkedVaultItems(QString contactID, QString token) override
    {
        return hold(vaults, contactID, token);
    }
};

inline NativeContact contactNamed(const QString& id, const QString& name,
                                  NativeContactSource source = NativeContactSource::quibb)
{
    NativeContact contact;
    contact.id = id;
    contact.source = source;
    contact.fields.name = name;
    // Only contacts of this source get a version; those of other sources keep the field's default.
    if (source == NativeContactSource::quibb)
        contact.version = 1;
    return contact;
}

// A page of contacts "p<first>" … "p<first + count - 1>".
inline NativeContactPage pageOf(int first, int count, bool more, QString next = {})
{
    // For example, pageOf(50, 50, true) holds p50 to p99, and a count of 0 gives an empty page.
    // more and next are set independently, so a page can announce more without a cursor.
    NativeContactPage page;
    for (int i = first; i < first + count; ++i)
        page.contacts.push_back(contactNamed(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i)));
    page.more = more;
    page.next = std::move(next);
    return page;
}

} // namespace tessary::test
