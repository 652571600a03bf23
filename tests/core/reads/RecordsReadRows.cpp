/*
 * Puts seven stores behind one ReadRuleCase interface, so that the same checks can drive each of
 * them without knowing which store it is. start() begins a load, whose request then waits in a
 * fake until answer() completes or fails the one at the given place among those still waiting.
 * After that, loading(), failureShown() and content() report what the store shows. Successful
 * pages are mostly numbered by how many requests have been made, so that content() can tell one
 * answer from another. In each case the fakes, and any session or clock the store uses, are
 * declared before the store that is built on them.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/calls/CallsStore.h"
#include "TessaryCore/contacts/ContactStore.h"
#include "TessaryCore/contacts/ContactsStore.h"
#include "TessaryCore/travel/NativeTripsStore.h"
#include "TessaryCore/vault/NativeVaultSecret.h"
#include "TessaryCore/vault/VaultContactPickerStore.h"
#include "TessaryCore/vault/VaultItemsStore.h"
#include "TessaryCore/vault/VaultListRules.h"
#include "tests/contacts/FakeContactsClient.h"
#include "tests/core/calls/ScriptedCallHistoryClient.h"
#include "tests/core/reads/ReadRuleRows.h"
#include "tests/core/travel/FakeTripsClient.h"
#include "tests/core/vault/FakeVaultClient.h"

#include <QStringList>

namespace tessary::test {
namespace recordsReads {

// The calls history: a phone page and a voice page for each load, answered alike.
struct Calls : ReadRuleCase {
    // Declared before the store because members are built in declaration order and destroyed in
    // reverse, so the client outlives the store's own use of it.
    std::shared_ptr<ScriptedCallHistoryClient> client = std::make_shared<ScriptedCallHistoryClient>();
    ManualClock clock;
    CallsStore store{client, clock};

    // This store is told of the session through setToken(), so signing out reaches the store
    // itself. The cases below keep an optional token beside their store instead.
    Calls() { store.setToken(QStringLiteral("tok")); }
    void signOut() override { store.setToken(std::nullopt); }
    void start() override { store.load(false); }
    void startWithoutClearing() override { store.load(true); }
    // Only the phone requests are counted. The voice request of the same load goes with them, so
    // one waiting load counts as one, not two.
    int held() const override
    {
        int count = 0;
        for (const auto& request : client->phone)
            count += request.answered() ? 0 : 1;
        return count;
    }
    void answer(int index, bool fail) override
    {
        // The number of requests made so far, not the index, so the first load answered alone
        // gives c1 and v1, and one answered after a second request gives c2 and v2. Two requests
        // answered with no new one in between carry the same ids.
        const int n = int(client->phone.size());
        // Finds the index-th request still unanswered. The count goes down only for unanswered
        // ones, because && stops at an answered one: with requests answered, held, held and index
        // 1, the second lowers left to 0 and the third is returned. It returns a reference, so the
        // answer goes to the stored request and not to a copy.
        const auto nth = [index](auto& requests) -> auto&
        {
            int left = index;
            for (auto& request : requests)
                if (!request.answered() && left-- == 0)
                    return request;
            throw std::out_of_range("no such held request");
        };
        // Both halves are looked up before either is answered, so if one is missing the exception
        // leaves the pair untouched.
        auto& phone = nth(client->phone);
        auto& voice = nth(client->voice);
        if (fail) {
            phone.fail(APIError::httpError(500, {}));
            voice.fail(APIError::httpError(500, {}));
            return;
        }
        SavedPhoneCall call;
        call.callID = QStringLiteral("c%1").arg(n);
        call.status = QStringLiteral("completed");
        // Later answers carry older calls: n = 3 gives 09:59:57, completed at 10:00:27. The times
        // are fixed and in UTC, so neither the machine's clock nor its time zone affects them.
        call.createdAt = QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC).addSecs(-n);
        call.completedAt = call.createdAt.addSecs(30);
        call.toNumber = QStringLiteral("+15550100");
        phone.answer(SavedPhoneCallPage{{call}, true});
        NativeVoiceSummary summary;
        summary.id = QStringLiteral("v%1").arg(n);
        summary.started_at = QStringLiteral("2026-01-01T10:00:00Z");
        summary.ended_at = QStringLiteral("2026-01-01T10:05:00Z");
        voice.answer(NativeVoiceSummaryPage{{summary}, QStringLiteral("after-%1").arg(n)});
    }
    bool loading() const override { return store.loading(); }
    // One failing half is enough to count as a shown failure, although answer() fails both
    // together.
    bool failureShown() const override { return store.phoneError() || store.voiceError(); }
    QString content() const override
    {
        QStringList ids;
        for (const NativeCallRow& row : store.rows())
            ids << row.id;
        return ids.join(u' ');
    }
};

struct Contacts : ReadRuleCase {
    FakeContactsClient client;
    ManualClock clock;
    std::optional<QString> session = QStringLiteral("tok");
    // The store takes its token once, when built, and signOut() does not reach it. Being signed
    // out is played by load() below, which then asks the store for nothing.
    ContactsStore store{client, clock, QStringLiteral("tok"), std::nullopt};

    void signOut() override { session.reset(); }
    void load(bool more)
    {
        if (session)
            store.load(more);
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(client.pages); }
    void answer(int index, bool fail) override
    {
        // The first request gives 10 and "n10", the second 20 and "n20", so pages answered at
        // different times do not look alike.
        const int first = int(client.pages.size()) * 10;
        answerHeld(client.pages, index, fail, pageOf(first, 1, true, QStringLiteral("n%1").arg(first)));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.failed(); }
    QString content() const override
    {
        // The page read, whatever identity the screen shows it under.
        return store.hasPage() ? QStringLiteral("%1 read, then %2").arg(store.consumed()).arg(store.next()) : QString();
    }
};

// A contact's page: only a read that brings the contact takes a failure away.
struct Contact : ReadRuleCase {
    FakeContactsClient client;
    std::optional<QString> session = QStringLiteral("tok");
    ContactStore store{client, NativeContactSource::google, QStringLiteral("c1"), QStringLiteral("tok")};

    void signOut() override { session.reset(); }
    void start() override
    {
        if (session)
            store.load();
    }
    int held() const override { return heldCount(client.contacts); }
    void answer(int index, bool fail) override
    {
        // Each successful answer brings the same contact, under the id the store was built with,
        // so content() shows whether a contact is there but not which read brought it.
        answerHeld(client.contacts, index, fail,
                   contactNamed(QStringLiteral("c1"), QStringLiteral("Ana"), NativeContactSource::google));
    }
    // Derived from what the store holds: neither a contact nor an error. It is therefore true
    // before the first start(), and false during a reload that keeps the earlier contact.
    bool loading() const override { return !store.contact() && !store.error(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override { return store.contact() ? store.contact()->fields.name : QString(); }
};

// The trips: a page, then the details of its trips, which end the load.
struct Trips : ReadRuleCase {
    FakeTripsClient client;
    NativeTripsStore store;
    std::optional<QString> session = QStringLiteral("tok");

    // The destructor body runs before the members are destroyed, so reads still waiting are
    // settled while the store and the client both exist.
    ~Trips() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    void load(bool more)
    {
        if (session)
            store.load(*session, more, client);
    }
    void start() override { load(false); }
    void startWithoutClearing() override { load(true); }
    int held() const override { return heldCount(client.pages); }
    void answer(int index, bool fail) override
    {
        const QString id = QStringLiteral("trip%1").arg(client.pages.size());
        NativeTripPage page;
        page.trips.push_back({id, id.toUpper()});
        page.hasMore = true;
        answerHeld(client.pages, index, fail, page);
        // The details are asked for only once the page has been taken in, so the reads must settle
        // before any can be found. Taking position 0 works because an answered request no longer
        // counts as held. The repeated rounds pick up details asked for late, and the fixed number
        // of them ends the wait when a failed page brings none.
        for (int round = 0; round < 8; ++round) {
            detail::settleReads();
            while (heldCount(client.details) > 0) {
                auto& open = heldAt(client.details, 0);
                open.answer(tripDetailOf(open.get<0>()));
                detail::settleReads();
            }
        }
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const auto& trip : store.trips())
            ids << trip.id;
        return ids.join(u' ');
    }
};

// The vault's list: whether cards may show is answered at once, the items held.
struct VaultItems : ReadRuleCase {
    FakeVaultClient client;
    std::optional<QString> session = QStringLiteral("tok");
    VaultListRules rules{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The store gets a way to look up the session rather than a copy of it, so a sign-out while a
    // read is held is visible to it. The lambda keeps this, so the case must stay where it was
    // built.
    VaultItemsStore store{[this] { return session; }, rules};

    ~VaultItems() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    void start() override
    {
        if (!session)
            return;
        // The coroutine lambda captures nothing. Captures would live in the lambda object and not
        // in the coroutine's frame, and could be gone by the time it resumed.
        store.load(*session, client, [](QString) -> QCoro::Task<bool> { co_return true; }, {});
    }
    int held() const override { return heldCount(client.lists); }
    void answer(int index, bool fail) override
    {
        NativeVaultItem item;
        item.id = QStringLiteral("i1");
        item.title = QStringLiteral("Mail");
        item.kind = QStringLiteral("login");
        answerHeld(client.lists, index, fail, std::vector{item});
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    QString content() const override
    {
        // An item without an id reads the same as an empty list.
        return store.items().empty() ? QString() : store.items().front().id.value_or(QString());
    }
};

// The contact picker: a search restarts after its pause, further pages keep what was read.
struct ContactPicker : ReadRuleCase {
    std::vector<HeldRequest<NativeContactPage, QString, QString, int>> pages;
    ManualClock clock;
    std::optional<QString> session = QStringLiteral("tok");
    // Each fetch is recorded in pages and left waiting there, which is why pages has to be
    // declared before the store.
    VaultContactPickerStore store{[this](QString token, QString query, int offset) {
                                      return hold(pages, std::move(token), std::move(query), std::move(offset));
                                  },
                                  [this] { return session; }, clock};

    void signOut() override { session.reset(); }
    // The request goes out only after the pause, so the clock is moved on and the reads are
    // settled; otherwise held() would find nothing yet. No session is checked here, since the
    // store looks it up through its own lambda.
    void start() override
    {
        store.load(true, {});
        clock.advance(std::chrono::milliseconds(200));
        detail::settleReads();
    }
    void startWithoutClearing() override { store.load(false, {}); }
    int held() const override { return heldCount(pages); }
    void answer(int index, bool fail) override
    {
        // Numbers start at 100 for the first request and at 200 for the second, so pages do not
        // overlap while a page holds at most 100 contacts.
        answerHeld(pages, index, fail, pageOf(int(pages.size()) * 100, VaultContactPickerStore::pageSize, true));
    }
    bool loading() const override { return store.loading(); }
    bool failureShown() const override { return store.error().has_value(); }
    // A count, so an empty picker reads "0" and not an empty string as in the other cases.
    QString content() const override { return QString::number(store.contacts().size()); }
};

// A vault field revealed: one reveal at a time, its failure gone as the next one begins.
struct VaultSecret : ReadRuleCase {
    FakeVaultClient client;
    std::optional<QString> session = QStringLiteral("tok");
    NativeVaultSecret secret{[](const QString&) {}};

    ~VaultSecret() override { client.settleAll(); }
    void signOut() override { session.reset(); }
    // A shown value is hidden first, as the field's button does; then it is revealed again.
    void start() override
    {
        // Hiding comes before the session check, so a start() after signing out still takes the
        // value away and then asks for nothing.
        if (secret.value())
            secret.clear();
        if (session)
            secret.load(QStringLiteral("5F1C1E2A-7B4D-4C3E-9A8B-0123456789AB"),
                        QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"), *session, false, client,
                        [] { return true; });
    }
    int held() const override { return heldCount(client.reveals); }
    void answer(int index, bool fail) override { answerHeld(client.reveals, index, fail, QStringLiteral("hunter2")); }
    bool loading() const override { return secret.busy(); }
    bool failureShown() const override { return secret.error().has_value(); }
    QString content() const override { return secret.value().value_or(QString()); }
};

} // namespace recordsReads

// The case types stay inside recordsReads, so short names such as Contact cannot clash with others
// in tessary::test. The row functions stand outside it, to be called from elsewhere.
ReadRuleRow callsRead()
{
    return readRow<recordsReads::Calls>("calls history");
}
ReadRuleRow contactsRead()
{
    return readRow<recordsReads::Contacts>("contacts");
}
ReadRuleRow contactRead()
{
    return readRow<recordsReads::Contact>("contact");
}
ReadRuleRow tripsRead()
{
    return readRow<recordsReads::Trips>("trips");
}
ReadRuleRow contactPickerRead()
{
    return readRow<recordsReads::ContactPicker>("vault contact picker");
}
ReadRuleRow vaultSecretRead()
{
    return readRow<recordsReads::VaultSecret>("vault field revealed");
}
ReadRuleRow vaultItemsRead()
{
    return readRow<recordsReads::VaultItems>("vault items");
}

} // namespace tessary::test
