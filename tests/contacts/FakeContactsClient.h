#pragma once

#include "TessaryCore/net/ContactsClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// A contacts client whose every request waits until the test answers it, in any order.
class FakeContactsClient : public ContactsClient {
public:
    std::vector<HeldRequest<ContactPage, ContactSource, QString, qint64, QString, QString>> pages;
    std::vector<HeldRequest<Contact, ContactSource, QString, QString>> contacts;
    std::vector<HeldRequest<Contact, ContactFields, std::optional<Contact>, QString>> saves;
    std::vector<HeldRequest<bool, Contact, QString>> deletions;
    std::vector<HeldRequest<std::vector<VaultItem>, QString, QString>> vaults;

    ~FakeContactsClient() override { endAll(); }
    // Requests still waiting end with a failure, so no suspended caller outlives the test.
    void endAll()
    {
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

    QCoro::Task<ContactPage> contactPage(ContactSource source, QString query, qint64 offset, QString cursor,
                                         QString token) override
    {
        return hold(pages, source, query, offset, cursor, token);
    }
    QCoro::Task<Contact> contact(ContactSource source, QString id, QString token) override
    {
        return hold(contacts, source, id, token);
    }
    QCoro::Task<Contact> saveContact(ContactFields fields, std::optional<Contact> existing, QString token) override
    {
        return hold(saves, fields, existing, token);
    }
    QCoro::Task<> deleteContact(Contact contact, QString token) override { co_await hold(deletions, contact, token); }
    QCoro::Task<std::vector<VaultItem>> linkedVaultItems(QString contactID, QString token) override
    {
        return hold(vaults, contactID, token);
    }
};

inline Contact contactNamed(const QString& id, const QString& name, ContactSource source = ContactSource::quibb)
{
    Contact contact;
    contact.id = id;
    contact.source = source;
    contact.fields.name = name;
    if (source == ContactSource::quibb)
        contact.version = 1;
    return contact;
}

// A page of contacts "p<first>" … "p<first + count - 1>".
inline ContactPage pageOf(int first, int count, bool more, QString next = {})
{
    ContactPage page;
    for (int i = first; i < first + count; ++i)
        page.contacts.push_back(contactNamed(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i)));
    page.more = more;
    page.next = std::move(next);
    return page;
}

} // namespace tessary::test
