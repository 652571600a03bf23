/*
 * Runs the contact sync store over HTTP against a test backend, with the real API client and an
 * address book read from a vCard file of 500 people. The fixture leaves the store bound to a
 * signed-in account but not yet connected, so a test that needs an upload calls connect() first.
 * From there the tests hold back or script single backend answers and check what the store keeps.
 * They cover stale answers, a user id that arrives late, a pass requested during a connect, and an
 * oversized error page.
 */
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/PhoneContactsAPI.h"
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactSync.h"
#include "TessaryCore/net/APIError.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace tessary;
using tessary::test::runTask;

namespace {

class PhoneContactsOverHTTP : public tessary::test::StandInFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the lines below use its baseUrl and
        // server.
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<PhoneContactsAPI>(*client);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        book = std::make_unique<DesktopAddressBook>(*settings);
        // The same book is passed twice because it fills two separate parameters of the store.
        store = std::make_unique<PhoneContactSync>(*api, *book, *book, *settings);
        token = server->accounts().signIn(QStringLiteral("+15550166"));
        user = *server->accounts().userForToken(token);
        QByteArray cards;
        // For i = 7 the card has UID id/7, the name Person 7 and the number +15550000007. The zero
        // padding keeps all numbers the same length, and the slash means that fetching a contact
        // by identifier has to carry one too.
        for (int i = 0; i < 500; ++i)
            cards +=
                QStringLiteral(
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:id/%1\r\nFN:Person %1\r\nTEL;TYPE=CELL:+1555%2\r\nEND:VCARD\r\n")
                    .arg(i)
                    .arg(i, 7, 10, QLatin1Char('0'))
                    .toUtf8();
        QFile file(dir.filePath(QStringLiteral("people.vcf")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cards);
        file.close();
        // The path is captured by value, since file is gone by the time a test's connect() needs
        // the choice.
        book->setChooser([path = file.fileName()]() -> QCoro::Task<std::optional<AddressBookChoice>> {
            std::optional<AddressBookChoice> choice(AddressBookChoice{AddressBookChoice::Kind::vcard, {}, path, {}});
            co_return choice;
        });
        store->configure(token, user);
    }

    standin::PhoneContactsModule& module() { return server->module<standin::PhoneContactsModule>(); }

    // The order matters: the store is built on the api, book and settings, and the api on the
    // client. Destruction runs in reverse, so the store goes first and the directory with the
    // settings file last.
    QTemporaryDir dir;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<PhoneContactsAPI> api;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<DesktopAddressBook> book;
    std::unique_ptr<PhoneContactSync> store;
    QString token;
    QUuid user;
};

TEST_F(PhoneContactsOverHTTP, ConnectUploadsBrowsesAndWithdraws)
{
    runTask(store->connect());
    ASSERT_FALSE(store->error()) << store->error()->toStdString();
    EXPECT_EQ(module().snapshotsAccepted, 1);
    EXPECT_EQ(store->syncVersion(), 1);
    EXPECT_TRUE(store->lastSyncedAt());
    // Installation and generation travel as upper-case text.
    const auto uploads = requestsTo("POST", "/api/v1/contacts/sources/");
    // One request carries the whole book. The assertion also guards the uploads[0] accesses below.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].target.contains(uuidUpper(store->installationID()).toLatin1()));
    EXPECT_TRUE(uploads[0].body.contains(uuidUpper(*store->generation()).toLatin1()));

    // The directory pages 50 at a time and finds by name.
    EXPECT_EQ(store->contacts().size(), 50u);
    // With true the next page is added to the rows already loaded, 50 becoming 100. With false, as
    // in the search below, the list starts over.
    runTask(store->loadDirectory(QString(), true));
    EXPECT_EQ(store->contacts().size(), 100u);
    runTask(store->loadDirectory(QStringLiteral("Person 49"), false));
    ASSERT_EQ(store->contacts().size(), 11u); // 49 and 490..499
    const auto found = runTask(store->fetchContact(QStringLiteral("id/49")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("Person 49"));
    // Two dots would mean a step up in a URL path, so this identifier must end in an error and not
    // in some other resource's answer.
    EXPECT_THROW(runTask(store->fetchContact(QStringLiteral(".."))), APIError);

    // A second pass sends the revision the backend reported, which it accepts.
    runTask(store->sync());
    EXPECT_EQ(module().snapshotsAccepted, 2);
    EXPECT_FALSE(store->error());

    // Losing access withdraws this installation's snapshot on the backend.
    book->setChoice(std::nullopt);
    // Changing the choice only affects the book; it is the next pass that notices the loss,
    // withdraws the snapshot and clears the local rows and generation.
    runTask(store->sync());
    EXPECT_TRUE(module().account(user)->sources.empty());
    EXPECT_TRUE(store->contacts().empty());
    EXPECT_FALSE(store->generation());
}

// Every kind of answer the store waits for, held; then the account switched (by token or by user)
// or a newer request of the same kind made; then released: nothing of it is applied, and the newer
// state stays.
TEST_F(PhoneContactsOverHTTP, AHeldAnswerThatTurnedStaleChangesNothing)
{
    runTask(store->connect());
    ASSERT_EQ(store->syncVersion(), 1);
    const QString otherToken = server->accounts().signIn(QStringLiteral("+15550199"));
    const QUuid otherUser = *server->accounts().userForToken(otherToken);
    enum class Then { otherToken, otherUser, newerSearch };
    const struct {
        // The name is more than a label: its beginning selects the call that is started below, so
        // rewording it can change what the case tests.
        const char* name;
        QByteArray method;
        Then then;
    } cases[] = {
        {"status, another token", "GET", Then::otherToken},
        {"status, another user", "GET", Then::otherUser},
        {"snapshot, another token", "POST", Then::otherToken},
        {"directory page, another user", "GET", Then::otherUser},
        {"directory page, a newer search", "GET", Then::newerSearch},
        {"directory contact, another token", "GET", Then::otherToken},
        {"missing directory contact, another user", "GET", Then::otherUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before may have left the store bound to the other user or token, so each round
        // returns to the first account and completes a pass before it takes its baseline.
        store->configure(token, user);
        runTask(store->sync());
        const qint64 uploads = store->syncVersion();
        const QString what = QString::fromLatin1(c.name);
        // The hold is set before the work starts, so the request cannot slip past. The same sync()
        // is caught at a GET in the status cases and at its POST in the snapshot case.
        module().held.holdNext(c.method);
        // Exactly one of these two is filled in each case; the other stays empty and is skipped
        // after the release.
        std::optional<QCoro::Task<>> work;
        std::optional<QCoro::Task<std::optional<PhoneContactRecord>>> fetch;
        if (what.startsWith(u"status") || what.startsWith(u"snapshot"))
            work.emplace(store->sync());
        else if (what.startsWith(u"directory page"))
            work.emplace(store->loadDirectory(QString(), false));
        else
            fetch.emplace(
                store->fetchContact(what.startsWith(u"missing") ? QStringLiteral("nobody") : QStringLiteral("id/49")));
        // The switch must come after the request has reached the backend. If it came earlier, the
        // answer would not be stale and the case would prove nothing.
        ASSERT_TRUE(test::waitUntil([&] { return module().held.heldCount() == 1; }));

        switch (c.then) {
        case Then::otherToken: store->configure(otherToken, otherUser); break;
        case Then::otherUser: store->configure(token, otherUser); break;
        // The newer search runs to its end while the older request is still held, so its rows are
        // in place before the stale page arrives.
        case Then::newerSearch: runTask(store->loadDirectory(QStringLiteral("Person 49"), false)); break;
        }
        // Rows and status are recorded after the switch but before the release, so any later
        // difference comes from the stale answer.
        const std::vector<PhoneContactRecord> newer = store->contacts();
        const auto status = store->status();
        module().held.release();
        if (work)
            runTask(std::move(*work));
        if (fetch) {
            EXPECT_FALSE(runTask(std::move(*fetch))) << "a stale contact answers nothing, not even a failure";
        }
        // Lets work still queued in the event loop run, so a late change would show up in the
        // checks below.
        QCoreApplication::processEvents();

        EXPECT_EQ(store->contacts(), newer);
        EXPECT_EQ(store->status(), status);
        EXPECT_FALSE(store->error());
        EXPECT_FALSE(store->directoryLoading());
        EXPECT_FALSE(store->busy());
        EXPECT_EQ(store->syncVersion(), uploads) << "a late upload is not counted";
        if (c.then == Then::newerSearch) {
            // Eleven rows, 49 and 490 to 499, show that the comparison above was made on the
            // search's result and not on an empty or unfiltered list.
            EXPECT_EQ(newer.size(), 11u) << "the search's rows";
        }
    }
}

// At sign-in the user id may arrive after the token: the store first binds the token alone, then
// the user, and resumes that user's stored progress whatever the first binding's pass answers late.
TEST_F(PhoneContactsOverHTTP, AUserIDAfterTheTokenResumesThatUsersProgress)
{
    runTask(store->connect());
    const QUuid generation = *store->generation();
    const int accepted = module().snapshotsAccepted;
    // Unbinding clears the account from the store, but the progress saved in the settings has to
    // survive for the steps below.
    store->configure(std::nullopt, std::nullopt);

    module().held.holdNext("GET");
    store->configure(token, std::nullopt);
    auto tokenOnly = store->sync();
    ASSERT_TRUE(test::waitUntil([&] { return module().held.heldCount() == 1; }));
    store->configure(token, user);
    // The generation is back as soon as configure() returns. It can only come from the settings,
    // as the backend's answer is still held.
    EXPECT_EQ(store->generation(), generation);
    runTask(store->sync());
    // The token-only pass gets its answer after the user's pass has finished, which is the late
    // arrival that must not disturb the restored progress.
    module().held.release();
    runTask(std::move(tokenOnly));
    QCoreApplication::processEvents();

    EXPECT_EQ(store->generation(), generation);
    // The saved value is checked as well as the one in memory, because a late write could damage
    // only the former and surface at the next start.
    EXPECT_EQ(settings->value(store->accountKey().value_or(QString())).toString(), uuidUpper(generation));
    // The one extra upload belongs to the user's pass; the token-only pass must add none.
    EXPECT_EQ(module().snapshotsAccepted, accepted + 1) << "the resumed pass uploads under the stored generation";
    EXPECT_TRUE(store->isConnectedOnThisDevice());
    EXPECT_FALSE(store->error());
}

// A pass asked for while a connect runs is owed, and runs once the connect's own pass ended: the
// store stays busy until that one ended too, so nothing reads it as idle while it works.
TEST_F(PhoneContactsOverHTTP, APassAskedForDuringAConnectKeepsTheStoreBusyUntilItEnds)
{
    runTask(store->connect());
    const int accepted = module().snapshotsAccepted;
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the connect refused" : "the connect accepted");
        const int before = module().snapshotsAccepted;
        if (refused)
            server->script("POST", QStringLiteral("/api/v1/contacts/connect"), standin::Scripted{.status = 503});
        // The connect waits on its answer when the pass is asked for.
        auto connecting = store->connect();
        // This returns without doing the pass, because the connect is still under way; it only
        // leaves refreshPending() set.
        runTask(store->sync());
        EXPECT_TRUE(store->refreshPending());
        runTask(std::move(connecting));
        // The connect's task has ended here, yet the store must not look idle between that and the
        // owed pass.
        EXPECT_TRUE(store->busy()) << "the owed pass runs";
        ASSERT_TRUE(test::waitUntil([&] { return !store->busy(); }));
        // Two uploads are due in both rounds, one from the connect's own pass and one from the
        // owed pass. A refused connect still uploads, since the store was connected before the
        // loop. The count goes from 1 to 3 and then to 5.
        EXPECT_EQ(module().snapshotsAccepted, before + 2) << "both passes uploaded before the store was idle";
        EXPECT_FALSE(store->refreshPending());
    }
    EXPECT_GT(module().snapshotsAccepted, accepted);
}

TEST_F(PhoneContactsOverHTTP, AProxyErrorPageIsCutToAShortText)
{
    server->script("GET", QStringLiteral("/api/v1/contacts"),
                   standin::Scripted{.status = 502, .body = "<html>" + QByteArray(20000, 'x') + "</html>"});
    // No connect comes first: even a store that was never connected sends this GET. The failure
    // ends up in error() and is not thrown from the task.
    runTask(store->sync());
    ASSERT_TRUE(store->error());
    EXPECT_TRUE(store->error()->startsWith(QStringLiteral("HTTP 502: <html>")));
    // size() counts UTF-16 units while the limit is named for graphemes; the body is plain ASCII,
    // so the two agree here. The check allows one unit beyond the limit.
    EXPECT_LE(store->error()->size(), PhoneContactSync::maxErrorGraphemes + 1);
}

} // namespace
