// The contacts screens' loads over the stand-in, each answer held and then made stale: by another
// account, by a newer request of the same kind, or by the screen going away. Nothing of a stale
// answer is applied, and the newer state stays.
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ContactsAPI.h"
#include "Tessary/api/PhoneContactsAPI.h"
#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/features/contacts/ui/NativeContactDetailView.h"
#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/contacts/ContactStore.h"
#include "TessaryCore/contacts/ContactEditorStore.h"
#include "TessaryCore/contacts/ContactsStore.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

using namespace tessary;
using namespace std::chrono_literals;
using tessary::test::runTask;
using tessary::test::waitUntil;

namespace {

// otherAccount changes what the session holds, newerRequest runs a second load to its end while
// the first is held, and closed hides the page or destroys the editor.
enum class Then { otherAccount, newerRequest, closed };

const char* thenName(Then then)
{
    switch (then) {
    case Then::otherAccount: return "another account";
    case Then::newerRequest: return "a newer request";
    case Then::closed: return "the screen closed";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return "";
}

// The application's client, counting the answers it handed back to the screens: a stale answer
// is waited for by its count, since nothing the screen shows tells that it came.
class CountingContacts : public ContactsClient {
public:
    // Keeps a reference, so the inner client has to outlive this one.
    explicit CountingContacts(ContactsClient& inner) : inner_(inner) { }
    // Goes up once for each ended call, failed ones included. Tests compare it with an earlier
    // reading, never with zero.
    int answered = 0;

    QCoro::Task<NativeContactPage> contactPage(NativeContactSource source, QString query, qint64 offset, QString cursor,
                                               QString token) override
    {
        auto call = inner_.contactPage(source, query, offset, cursor, token);
        co_return co_await counted(std::move(call));
    }
    QCoro::Task<NativeContact> contact(NativeContactSource source, QString id, QString token) override
    {
        auto call = inner_.contact(source, id, token);
        co_return co_await counted(std::move(call));
    }
    QCoro::Task<NativeContact> saveContact(NativeContactFields fields, std::optional<NativeContact> existing,
                                           QString token) override
    {
        auto call = inner_.saveContact(fields, existing, token);
        co_return co_await counted(std::move(call));
    }
    QCoro::Task<> deleteContact(NativeContact contact, QString token) override
    {
        auto call = inner_.deleteContact(contact, token);
        // The call yields no value to pass through counted(), so the guard stands here directly
        // and still counts a failure thrown by the await.
        const Count count(answered);
        co_await std::move(call);
    }
    QCoro::Task<std::vector<NativeVaultItem>> linkedVaultItems(QString contactID, QString token) override
    {
        auto call = inner_.linkedVaultItems(contactID, token);
        co_return co_await counted(std::move(call));
    }

private:
    // Counts when the call ends, with its value or its failure.
    struct Count {
        // The work is in the destructor so that a normal return and an exception both count. It
        // writes through a reference to answered, so the client must still exist when the call
        // ends.
        explicit Count(int& n) : n(n) { }
        ~Count() { ++n; }
        int& n;
    };
    // Takes the task by value, so the coroutine frame owns it for the whole wait. The guard is a
    // local of the same frame and goes when the frame's body ends, which is before the caller
    // resumes with the result.
    template <typename T>
    QCoro::Task<T> counted(QCoro::Task<T> call)
    {
        const Count count(answered);
        co_return co_await std::move(call);
    }

    ContactsClient& inner_;
};

// Each test drives real screens or stores through api, which passes calls on to http and counts
// their ends. Staleness comes from outside: a test changes session, which the screens read through
// currentToken(), or acts on the screen while the server holds an answer.
class ContactsHeldAnswers : public test::StandInFixture {
protected:
    void SetUp() override
    {
        // Runs first because server and baseUrl, used just below, belong to the base fixture.
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        http = std::make_unique<ContactsAPI>(*client);
        api = std::make_unique<CountingContacts>(*http);
        token = server->accounts().signIn(QStringLiteral("+15550181"));
        user = *server->accounts().userForToken(token);
        // The session starts with the same token the screens are opened with, so a request is
        // current until a test changes it.
        session = token;
        saved().seededSaved = 60;
        // The account's synced address book: forty people.
        PhoneContactsAPI phone(*client);
        const QUuid installation = QUuid::createUuid();
        // The upload below must use the same installation id and the generation answered here, so
        // connecting comes first.
        const PhoneContactStatus status = runTask(phone.connectContacts(installation, token));
        std::vector<PhoneContactRecord> people;
        // Gives "id/0" with "Person 0" up to "id/39" with "Person 39". The detail test opens
        // "id/7", so its identifier contains a slash.
        for (int i = 0; i < 40; ++i) {
            PhoneContactRecord r;
            r.identifier = QStringLiteral("id/%1").arg(i);
            r.name = QStringLiteral("Person %1").arg(i);
            people.push_back(r);
        }
        const PhoneContactSnapshot snapshot{status.sources.at(0).generation, 0, QStringLiteral("full"), people};
        runTask(phone.uploadSnapshot(installation, encodePhoneContactSnapshot(snapshot), token));
    }

    standin::ContactsModule& saved() { return server->module<standin::ContactsModule>(); }
    // The two sources are served by different modules, each with its own held answers. Holding on
    // the wrong one would let the request through, and the wait for heldCount() would time out.
    standin::HeldAnswers& heldFor(NativeContactSource source)
    {
        return source == NativeContactSource::iphone ? server->module<standin::PhoneContactsModule>().held
                                                     : saved().held;
    }
    std::function<std::optional<QString>()> currentToken()
    {
        // Captures the fixture and reads session at each call, so a change made after a screen was
        // built is seen when its answer arrives. An empty optional means that nobody is signed in.
        return [this] { return session; };
    }
    // Releases what is held and waits until the client handed every answer back.
    void releaseAll(NativeContactSource source)
    {
        // Must be read before release(), which empties the held answers and lets answered grow.
        // With one newer answer already counted and one still held, the target is 2.
        const int expected = api->answered + int(heldFor(source).heldCount());
        heldFor(source).release();
        // A failed assertion here returns only from this helper; the calling test goes on to its
        // own checks.
        ASSERT_TRUE(waitUntil([&] { return api->answered >= expected; }));
        // The count rises before the caller has resumed, so a few more rounds of the event loop
        // let work queued behind the answer run before the test looks.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // api refers to the object in http, so http is declared first and destroyed after it.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ContactsAPI> http;
    std::unique_ptr<CountingContacts> api;
    // Moves only when a test advances it, so a debounce never runs out by itself.
    ManualClock clock;
    QString token;
    QUuid user;
    // What the application's session holds now.
    std::optional<QString> session;
};

TEST_F(ContactsHeldAnswers, AListPageThatTurnedStaleIsNotShown)
{
    for (const NativeContactSource source : {NativeContactSource::quibb, NativeContactSource::iphone}) {
        for (const Then then : {Then::otherAccount, Then::newerRequest, Then::closed}) {
            SCOPED_TRACE(std::string(ContactSources::id(source).toStdString()) + ", " + thenName(then));
            // An otherAccount round leaves a foreign token behind, so each round puts the
            // account's own back.
            session = token;
            // The text has to match something, since the newer list must not be empty. "Person 3"
            // also fits "Person 30" to "Person 39"; for saved contacts a given name is taken from
            // the seeded data.
            const QString search = source == NativeContactSource::iphone
                                       ? QStringLiteral("Person 3")
                                       : saved().account(user).saved.at(1).value(u"given_name").toString();
            // The list's page over its screen: the page starts the reads and closing it stops them.
            ContactsServices services;
            services.client = api.get();
            services.token = currentToken();
            services.clock = &clock;
            std::unique_ptr<NativeContactsView> page(ContactsScreen::page(services, token, source, {}, 0));
            ContactsScreen& screen = page->screen();
            const ContactsStore& list = screen.store();
            // Set before show(), which starts the reads; later the first GET could slip past.
            heldFor(source).holdNext("GET");
            page->show();
            clock.advance(ContactsStore::debounce);
            // The request must have reached the server before it is made stale. Otherwise the
            // change could come before the read was sent, and no late answer would be tested.
            ASSERT_TRUE(waitUntil([&] { return heldFor(source).heldCount() == 1; }));

            switch (then) {
            // The screen is not told of the change; it can notice only by asking for the token
            // again.
            case Then::otherAccount: session = QStringLiteral("another account's token"); break;
            case Then::newerRequest:
                // A search typed while the first page is held; its own page answers first.
                screen.search(search);
                clock.advance(ContactsStore::debounce);
                // Waits for a page as well as for the end of loading, because loading() alone may
                // be false before the search has started. Only one GET was held, so this one is
                // answered.
                ASSERT_TRUE(waitUntil([&] { return !list.loading() && list.hasPage(); }));
                break;
            case Then::closed: page->hide(); break;
            }
            // A copy, because the list could still change when the held answer is released.
            const std::vector<NativeContact> newer = list.contacts();
            // Read before the release: with another account or a closed page the held load is
            // still the latest one, so this is true and has to turn false afterwards.
            const bool loading = list.loading();
            releaseAll(source);

            EXPECT_EQ(list.contacts().size(), newer.size());
            EXPECT_FALSE(list.failed());
            if (then == Then::newerRequest) {
                EXPECT_FALSE(newer.empty());
                // Equal sizes alone could hide a swap, so each name is checked against the search:
                // a page loaded without it would bring in names that do not match.
                for (const NativeContact& contact : list.contacts())
                    EXPECT_TRUE(contact.name().contains(search, Qt::CaseInsensitive)) << contact.name().toStdString();
            } else {
                EXPECT_TRUE(newer.empty());
            }
            // The latest load ended, for nothing: no "loading" stays behind it.
            EXPECT_TRUE(loading || then == Then::newerRequest);
            EXPECT_FALSE(list.loading());
        }
    }
}

TEST_F(ContactsHeldAnswers, AContactThatTurnedStaleIsNotShownNorReportedLost)
{
    // "nobody" is not among the uploaded identifiers, so its late answer is a failure, while the
    // other two bring a contact.
    const struct {
        NativeContactSource source;
        const char* id;
    } contacts[] = {{NativeContactSource::quibb, "c5"},
                    {NativeContactSource::iphone, "id/7"},
                    {NativeContactSource::iphone, "nobody"}}; // a 404: the access-lost answer
    for (const auto& c : contacts) {
        for (const Then then : {Then::otherAccount, Then::newerRequest, Then::closed}) {
            SCOPED_TRACE(std::string(c.id) + ", " + thenName(then));
            session = token;
            int lost = 0;
            ContactStore::Actions actions;
            actions.currentToken = currentToken();
            actions.onAccessLost = [&](std::exception_ptr) { ++lost; };
            ContactsServices services;
            services.client = api.get();
            services.token = currentToken();
            std::unique_ptr<NativeContactDetailView> page(
                ContactScreen::page(services, c.source, QString::fromLatin1(c.id), token, actions));
            ContactStore& detail = page->screen().store();
            heldFor(c.source).holdNext("GET");
            page->show();
            ASSERT_TRUE(waitUntil([&] { return heldFor(c.source).heldCount() == 1; }));

            std::optional<NativeContact> newer;
            switch (then) {
            // Here the session is empty instead of holding another token, which covers signing out
            // as well.
            case Then::otherAccount: session = std::nullopt; break;
            case Then::newerRequest:
                // Runs a second load to its end while the first is still held. For "nobody" it
                // brings no contact, so newer stays empty.
                runTask(detail.load());
                newer = detail.contact();
                break;
            case Then::closed: page->hide(); break;
            }
            // The newer load may have reported a loss of its own, so the count is compared with
            // this reading and not with zero.
            const int lostBefore = lost;
            const auto errorBefore = detail.error();
            releaseAll(c.source);

            EXPECT_EQ(detail.contact().has_value(), newer.has_value());
            EXPECT_EQ(detail.error(), errorBefore);
            EXPECT_EQ(lost, lostBefore) << "a stale failure reports nothing";
        }
    }
}

TEST_F(ContactsHeldAnswers, ASaveAnsweredForAnotherAccountIsNotTakenAsSaved)
{
    // There is no newerRequest round here: the editor sends a single save in each round.
    for (const Then then : {Then::otherAccount, Then::closed}) {
        SCOPED_TRACE(thenName(then));
        session = token;
        int savedCalls = 0;
        int dismissed = 0;
        ContactEditorStore::Actions actions;
        actions.currentToken = currentToken();
        actions.onSaved = [&](const NativeContact&) { ++savedCalls; };
        actions.dismiss = [&] { ++dismissed; };
        // Held by pointer so that the closed round can destroy the editor in the middle of its
        // save. No existing contact is passed, so the save goes out as a POST, the method held
        // below.
        auto editor = std::make_unique<ContactEditorStore>(*api, token, std::nullopt, actions);
        editor->edit([](NativeContactFields& fields) { fields.name = QStringLiteral("Ada Held"); });
        saved().held.holdNext("POST");
        // The task is kept and not awaited yet, since its answer is held; waiting for it here
        // would never end. It has to survive the editor, which may be gone before the save
        // finishes.
        auto save = editor->save();
        ASSERT_TRUE(waitUntil([&] { return saved().held.heldCount() == 1; }));
        if (then == Then::otherAccount)
            session = QStringLiteral("another account's token");
        else
            editor.reset();
        // The release comes before runTask(), which needs the answer to finish the save.
        releaseAll(NativeContactSource::quibb);
        runTask(std::move(save));
        EXPECT_EQ(savedCalls, 0);
        EXPECT_EQ(dismissed, 0);
        // In the closed round the pointer is empty. In the other the editor is still open and must
        // not stay busy, although neither callback was called.
        if (editor) {
            EXPECT_FALSE(editor->busy());
        }
    }
}

} // namespace
