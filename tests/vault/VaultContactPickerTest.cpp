#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/VaultSession.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/vault/VaultContactPickerStore.h"
#include "tests/support/HeldRequest.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;
using namespace std::chrono_literals;

namespace {

NativeContact pickerContact(const QString& id, const QString& name)
{
    NativeContact contact;
    contact.id = id;
    contact.fields.name = name;
    return contact;
}

NativeContactPage pickerPage(std::initializer_list<const char*> ids, bool more)
{
    NativeContactPage page;
    for (const char* id : ids)
        page.contacts.push_back(
            pickerContact(QString::fromLatin1(id), QStringLiteral("Name ") + QString::fromLatin1(id)));
    page.more = more;
    return page;
}

// The sheet's content: it reads as it shows and as the search moves.
class PickerPage : public MiniAppPage {
public:
    using MiniAppPage::MiniAppPage;
    QString title() const override { return QStringLiteral("Choose a contact"); }
};

// The picker's read under a page shown offscreen, the contacts held until the test answers.
class VaultContactPicker : public ::testing::Test {
protected:
    std::unique_ptr<VaultSession> makeSession()
    {
        VaultSession::Services services;
        services.clock = &clock;
        services.savedContacts = [this](QString t, QString q, int offset) {
            return hold(requests, std::move(t), std::move(q), std::move(offset));
        };
        return std::make_unique<VaultSession>(QStringLiteral("tok"), std::move(services));
    }
    // The sheet shows: its first read.
    void show() { page.show(); }
    // The search typed, as the sheet hands it on.
    void search(const QString& query)
    {
        model.setQuery(query);
        page.runKeyed();
    }
    void TearDown() override
    {
        for (auto& r : requests)
            if (!r.pending->settled())
                r.fail(APIError::invalidURL());
        QCoreApplication::processEvents();
    }
    // The search waits 0.2 s, then asks.
    void settleWait() { clock.advance(200ms); }

    using Held = HeldRequest<NativeContactPage, QString, QString, int>;
    std::vector<Held> requests;
    ManualClock clock;
    std::unique_ptr<VaultSession> session = makeSession();
    VaultContactsRead read{*session};
    VaultContactPickerStore& model = read.store();
    PickerPage page{&read};
};

TEST_F(VaultContactPicker, AnEmptySearchAsksForTheFirstFiftyAndPagesByFiftyUntilNothingNewArrives)
{
    show();
    EXPECT_TRUE(model.loading());
    EXPECT_TRUE(requests.empty());
    settleWait();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].get<1>(), QString());
    EXPECT_EQ(requests[0].get<2>(), 0);
    requests[0].answer(pickerPage({"a", "b"}, true));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(model.offset(), 50); // the page size, not the number received
    EXPECT_TRUE(model.more());

    model.loadMore();
    model.loadMore(); // one page request at a time
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].get<2>(), 50);
    // Only known contacts (and a duplicate inside the page, which both stay): paging stops.
    requests[1].answer(pickerPage({"a", "c", "c"}, true));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(model.contacts().size(), 4u);
    EXPECT_TRUE(model.more());
    model.loadMore();
    requests[2].answer(pickerPage({"a", "b"}, true));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_FALSE(model.more());

    // An empty page with more to come also stops.
    search(QStringLiteral("z"));
    settleWait();
    requests.back().answer(pickerPage({}, true));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_FALSE(model.more());
    EXPECT_TRUE(model.empty());
}

TEST_F(VaultContactPicker, QuickTypingSendsOneRequestAndStaleAnswersAreDropped)
{
    show();
    search(QStringLiteral("g"));
    clock.advance(100ms);
    search(QStringLiteral("gr"));
    clock.advance(100ms);
    search(QStringLiteral("gra"));
    settleWait();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].get<1>(), u"gra");
    EXPECT_FALSE(model.error()); // the cancelled waits report nothing

    // The text changed again before the restarted load ran: the answer for "gra" is dropped.
    search(QStringLiteral("gr"));
    requests[0].answer(pickerPage({"a"}, false));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.contacts().empty());
    EXPECT_TRUE(model.loading());
    settleWait();
    ASSERT_EQ(requests.size(), 2u);
    requests[1].fail(APIError::httpError(500, {}));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(model.error(), VaultContactPickerStore::failed());

    // "Try again" asks for the same offset without the wait.
    model.loadMore();
    EXPECT_FALSE(model.error());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].get<2>(), 0);

    // Another account: what was in flight no longer applies, and nothing is reported.
    model.accountChanged();
    session->setToken(QStringLiteral("other"));
    requests[2].fail(APIError::invalidURL());
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.error());
    EXPECT_TRUE(model.contacts().empty());
    EXPECT_FALSE(model.loading()) << "nothing is in flight for the new account";
    model.loadMore();
    ASSERT_EQ(requests.size(), 4u) << "\"Try again\" asks for the new account's page";
    EXPECT_EQ(requests[3].get<0>(), u"other");
}

TEST_F(VaultContactPicker, NoSessionAsksForNothingAndInitialsTakeTwoWords)
{
    session->setToken(std::nullopt);
    show();
    settleWait();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(model.empty());
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {{"Grace", "G"}, {"Grace  Brewster Hopper", "GB"}, {"  ada lovelace", "al"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(VaultContactPickerStore::initials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials))
            << c.name;
}

} // namespace
