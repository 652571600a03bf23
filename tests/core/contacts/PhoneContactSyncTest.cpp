/*
 * Runs PhoneContactSync against an in-memory client, permission provider and reader, and checks
 * what it sends, keeps and reports. The client notes each call and answers from fields the test
 * has set; its gates hold back a status or upload answer, so that a test can act while a pass is
 * suspended. The generation of an account lives in an INI file in a temporary directory, where
 * tests can compare it with the state of the store. That value and the answers must be in place
 * before the step that reads them: configure picks up the generation, and a pass asks for the
 * status before it uploads.
 */
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"
#include "TessaryCore/contacts/PhoneContactSync.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/PhoneContactsClient.h"
#include "tests/core/store/RowChangeMirror.h"
#include "tests/support/RunTask.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace tessary;
using tessary::test::runTask;

namespace {

// Holds an answer until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Open by default, so a test that does not use the gate runs straight through.
    bool closed = false;
    QCoro::Task<> pass()
    {
        if (closed)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        // Cleared before the signal, so that code resumed by it finds the gate open if it comes
        // here again, as a queued second pass does.
        closed = false;
        emit opened();
    }
signals:
    // A signal declared in a source file needs its generated code in the same file, hence the .moc
    // include at the end.
    void opened();
};

// One request as the client received it. The path holds the arguments in a form that is easy to
// compare: "installation/generation" for a withdrawal, "query@offset" for a directory page, and
// nothing for a status request or a disconnect. The body is filled for uploads alone.
struct Call {
    QString what;
    QString path;
    QByteArray body;
};

PhoneContactRecord person(const QString& id)
{
    PhoneContactRecord r;
    r.identifier = id;
    r.name = QStringLiteral("Person ") + id;
    return r;
}

// Each method notes its call before it waits or answers, so a test can count a request whose
// answer is still held back. The calls stay in the order they came in.
class FakeContacts : public PhoneContactsClient {
public:
    std::vector<Call> calls;
    // Answers uploads as well as status requests; connect has an answer of its own.
    PhoneContactStatus statusAnswer;
    PhoneContactStatus connectAnswer;
    // Thrown by status requests alone, and repeated until the test resets it.
    std::optional<APIError> statusFailure;
    // Directory answers, used up from the front. Once the queue is empty a default page is
    // returned, so a test that ignores the directory need not fill it.
    std::deque<PhoneContactDirectory> pages;
    Gate statusGate;
    Gate uploadGate;

    qsizetype count(const QString& what) const
    {
        return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; });
    }
    // Searches from the end for the newest call of this kind and returns null if there is none, so
    // tests check the count first. The pointer refers into the vector and is good only until the
    // next call is added.
    const Call* last(const QString& what) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }

    QCoro::Task<PhoneContactStatus> contactsStatus(QString) override
    {
        calls.push_back({QStringLiteral("status"), {}, {}});
        // The answer is read after the gate, so a test can still change it while the request is
        // waiting.
        co_await statusGate.pass();
        if (statusFailure)
            throw *statusFailure;
        co_return PhoneContactStatus(statusAnswer); // a copy: GCC moves from a returned member
    }
    QCoro::Task<PhoneContactStatus> connectContacts(QUuid installation, QString) override
    {
        calls.push_back({QStringLiteral("connect"), uuidUpper(installation), {}});
        co_return PhoneContactStatus(connectAnswer);
    }
    QCoro::Task<PhoneContactStatus> uploadSnapshot(QUuid installation, QByteArray body, QString) override
    {
        calls.push_back({QStringLiteral("upload"), uuidUpper(installation), body});
        co_await uploadGate.pass();
        co_return PhoneContactStatus(statusAnswer); // a copy: GCC moves from a returned member
    }
    QCoro::Task<PhoneContactStatus> withdrawSource(QUuid installation, QUuid generation, QString) override
    {
        // Both ids go into the path, so that a test can see which source and which generation were
        // withdrawn.
        calls.push_back(
            {QStringLiteral("withdraw"), uuidUpper(installation) + QLatin1Char('/') + uuidUpper(generation), {}});
        PhoneContactStatus none;
        co_return none;
    }
    QCoro::Task<PhoneContactStatus> disconnectContacts(QString) override
    {
        calls.push_back({QStringLiteral("disconnect"), {}, {}});
        co_return PhoneContactStatus{};
    }
    QCoro::Task<PhoneContactDirectory> directoryPage(QString query, qint64 offset, QString) override
    {
        calls.push_back({QStringLiteral("directory"), query + QLatin1Char('@') + QString::number(offset), {}});
        PhoneContactDirectory page;
        if (!pages.empty()) {
            page = pages.front();
            pages.pop_front();
        }
        co_return page;
    }
    QCoro::Task<PhoneContactRecord> directoryContact(QString identifier, QString) override
    {
        calls.push_back({QStringLiteral("contact"), identifier, {}});
        co_return person(identifier);
    }
};

class FakeProvider : public AddressBookProvider {
public:
    AddressBookAuthorization value = AddressBookAuthorization::authorized;
    // What the permission becomes once access is requested. Left empty, the request changes
    // nothing.
    std::optional<AddressBookAuthorization> afterRequest;
    AddressBookAuthorization authorization() const override { return value; }
    QCoro::Task<> requestAccess() override
    {
        if (afterRequest)
            value = *afterRequest;
        co_return;
    }
};

class FakeReader : public PhoneContactReading {
public:
    // Two records, matching the count of 2 in statusWithSource.
    std::vector<PhoneContactRecord> records{person(QStringLiteral("a")), person(QStringLiteral("b"))};
    // Runs in the middle of a read, after the caller has fixed the access in the head, so a test
    // can change the permission between the two.
    std::function<void()> duringRead;
    qsizetype skippedContacts = 0;
    qsizetype skippedFiles = 0;
    int reads = 0;
    QCoro::Task<PhoneContactUpload> readSnapshot(PhoneContactSnapshotHead head) override
    {
        ++reads;
        if (duringRead)
            duringRead();
        PhoneContactUpload upload;
        // The body repeats the generation, revision and access of the head it was given. What a
        // test finds in an upload is therefore what the store decided before the read.
        upload.body = encodePhoneContactSnapshot({head.generation, head.revision, head.access, records});
        upload.skippedContacts = skippedContacts;
        upload.skippedFiles = skippedFiles;
        co_return upload;
    }
};

class PhoneContactSyncTest : public ::testing::Test {
protected:
    // Order matters in these members: the settings need the directory path, and the store is built
    // from the four objects above it. They have to be declared first, which also means that the
    // store is destroyed before them.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    FakeContacts api;
    FakeProvider provider;
    FakeReader reader;
    PhoneContactSync store{api, provider, reader, defaults};
    // Random ids, so nothing can pass because of a fixed value. The account and the generation
    // differ in each test.
    const QUuid user = QUuid::createUuid();
    const QUuid generation = QUuid::createUuid();

    // A status in which the backend lists this installation under the generation of the fixture.
    // The store compares that generation with the one it has kept.
    PhoneContactStatus statusWithSource(qint64 revision = 7)
    {
        PhoneContactStatus s;
        s.connected = true;
        s.count = 2;
        s.sources.push_back({store.installationID(), generation, revision, QStringLiteral("full"), 2});
        return s;
    }
    // Must spell the key as the store does, since tests both write the generation here and check
    // that it is gone.
    QString accountKey() const { return QStringLiteral("phoneContacts.production.") + uuidUpper(user); }
    // Binds the account with a generation this installation already owns.
    void bindConnected()
    {
        // Written before configure, which loads the generation kept for the account it binds. In
        // the other order the store would start without one.
        defaults.setValue(accountKey(), uuidUpper(generation));
        api.statusAnswer = statusWithSource();
        store.configure(QStringLiteral("tok"), user);
    }
};

TEST_F(PhoneContactSyncTest, SignedOutSendsNothing)
{
    // With no account bound, each operation ends before a request, and disconnect reports failure.
    runTask(store.sync());
    runTask(store.connect());
    EXPECT_FALSE(runTask(store.disconnect()));
    runTask(store.loadDirectory(QString(), false));
    EXPECT_TRUE(api.calls.empty());
}

TEST_F(PhoneContactSyncTest, ConnectAdoptsTheGenerationAndUploadsTheSnapshot)
{
    store.configure(QStringLiteral("tok"), user);
    // Connect and status must agree here, because the pass that follows connect asks for the
    // status again and compares the generation.
    api.connectAnswer = statusWithSource(41);
    api.statusAnswer = statusWithSource(41);
    // The system has not asked yet; the request then grants limited access. The upload must say
    // "limited", which shows that access is read again after the request.
    provider.value = AddressBookAuthorization::notDetermined;
    provider.afterRequest = AddressBookAuthorization::limited;
    runTask(store.connect());

    ASSERT_EQ(api.count(QStringLiteral("connect")), 1);
    const QString installation = uuidUpper(store.installationID());
    EXPECT_EQ(api.last(QStringLiteral("connect"))->path, installation);
    ASSERT_EQ(api.count(QStringLiteral("upload")), 1);
    const Call* upload = api.last(QStringLiteral("upload"));
    EXPECT_EQ(upload->path, installation);
    const QJsonObject body = QJsonDocument::fromJson(upload->body).object();
    EXPECT_EQ(body.value(QStringLiteral("generation")).toString(), uuidUpper(generation));
    // The revision from the status is sent back as it is: 41 stays 41.
    EXPECT_EQ(body.value(QStringLiteral("revision")).toInteger(), 41);
    EXPECT_EQ(body.value(QStringLiteral("access")).toString(), QStringLiteral("limited"));
    EXPECT_EQ(body.value(QStringLiteral("contacts")).toArray().size(), 2);
    EXPECT_EQ(defaults.value(accountKey()).toString(), uuidUpper(generation));
    // Counts accepted uploads, so one connect moves it from 0 to 1.
    EXPECT_EQ(store.syncVersion(), 1);
    EXPECT_FALSE(store.busy());
    ASSERT_TRUE(store.status());
    EXPECT_EQ(store.status()->sources.size(), 1u);
    EXPECT_TRUE(store.generation());
    EXPECT_TRUE(store.isConnectedOnThisDevice());

    // The installation is one for every account; another account starts without a generation.
    const QUuid installationBefore = store.installationID();
    store.configure(QStringLiteral("tok2"), QUuid::createUuid());
    EXPECT_EQ(store.installationID(), installationBefore);
    // The generation belongs to the account and the installation id does not. Binding the first
    // account again below brings its generation back from the settings.
    EXPECT_FALSE(store.generation());
    store.configure(QStringLiteral("tok"), user);
    EXPECT_EQ(store.generation(), generation);
}

TEST_F(PhoneContactSyncTest, ConnectOutcomesWithoutUpload)
{
    // error is the exact text expected, or none. connects is the number of connect requests, which
    // is 0 when access is refused, since the permission is settled before the backend is asked.
    struct Case {
        const char* name;
        AddressBookAuthorization access;
        bool listsSource;
        std::optional<QString> error;
        qsizetype connects;
    };
    const Case cases[] = {
        {"denied", AddressBookAuthorization::denied, true, QString::fromLatin1(PhoneContactSync::deniedText), 0},
        {"restricted", AddressBookAuthorization::restricted, true, QString::fromLatin1(PhoneContactSync::deniedText),
         0},
        {"no source of this installation", AddressBookAuthorization::authorized, false, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.calls.clear();
        // Signing out first clears what the previous case left, such as its error; binding the
        // account again then starts clean.
        store.configure(std::nullopt, std::nullopt);
        store.configure(QStringLiteral("tok"), user);
        provider.value = c.access;
        // The third case answers as connected but lists no source. The request is made, yet there
        // is no generation to adopt, so nothing is uploaded and no error is shown.
        api.connectAnswer = c.listsSource ? statusWithSource() : PhoneContactStatus{true, 0, {}};
        api.statusAnswer = api.connectAnswer;
        runTask(store.connect());
        EXPECT_EQ(api.count(QStringLiteral("connect")), c.connects);
        EXPECT_EQ(api.count(QStringLiteral("upload")), 0);
        EXPECT_EQ(store.error(), c.error);
        EXPECT_FALSE(store.busy());
        EXPECT_FALSE(store.generation());
        // Nothing may reach the settings unless a generation was adopted, or the next start would
        // load one that the backend does not list.
        EXPECT_FALSE(defaults.contains(accountKey()));
    }
}

TEST_F(PhoneContactSyncTest, CallsDuringAPassQueueExactlyOneMore)
{
    bindConnected();
    api.statusGate.closed = true;
    // The coroutine runs at once up to the closed gate, so the store is busy before the task is
    // awaited.
    auto first = store.sync();
    EXPECT_TRUE(store.busy());
    // These return at once although the first pass is suspended: they leave a note and do not
    // wait. Three calls leave the same single note.
    runTask(store.sync());
    runTask(store.sync());
    runTask(store.sync());
    EXPECT_TRUE(store.refreshPending());
    // Connecting during a pass is dropped and not queued.
    runTask(store.connect());
    EXPECT_EQ(api.count(QStringLiteral("connect")), 0);
    // Must come before the first task is run to its end, which would otherwise wait on the closed
    // gate.
    api.statusGate.open();
    runTask(std::move(first));
    // The queued pass started at the end of the first one; let it run out.
    QCoreApplication::processEvents();
    // One status request and one upload for the running pass, and the same for the queued one.
    // Four calls to sync thus make two passes.
    EXPECT_EQ(api.count(QStringLiteral("status")), 2);
    EXPECT_EQ(api.count(QStringLiteral("upload")), 2);
    EXPECT_FALSE(store.refreshPending());
    EXPECT_FALSE(store.busy());
}

TEST_F(PhoneContactSyncTest, ARebindingDropsLateAnswers)
{
    bindConnected();
    api.uploadGate.closed = true;
    auto stale = store.sync();
    // The pass has sent its body and waits for the answer. This is the latest point at which the
    // account can change under it.
    ASSERT_EQ(api.count(QStringLiteral("upload")), 1);
    store.configure(QStringLiteral("other"), QUuid::createUuid());
    // Holds the new pass as well, so that both are under way when the old answer arrives.
    api.statusGate.closed = true;
    auto fresh = store.sync();
    EXPECT_TRUE(store.busy());
    // The old pass resumes under an account that is no longer bound. It must leave the busy flag,
    // the version and the status alone, since they now belong to the new one.
    api.uploadGate.open();
    runTask(std::move(stale));
    EXPECT_TRUE(store.busy()) << "the late pass must not end the new one";
    EXPECT_EQ(store.syncVersion(), 0);
    EXPECT_FALSE(store.status());
    api.statusGate.open();
    runTask(std::move(fresh));
    EXPECT_FALSE(store.busy());
}

TEST_F(PhoneContactSyncTest, LostAccessWithdrawsThisInstallation)
{
    bindConnected();
    // Read before and after the upload.
    for (int i = 0; i < 2; ++i)
        api.pages.push_back({true, 1, QStringLiteral("2026-12-19T10:00:00Z"), {person(QStringLiteral("x"))}, false});
    // The first pass fills the directory, so there is something to lose when access goes away.
    runTask(store.sync());
    ASSERT_EQ(store.contacts().size(), 1u);
    provider.value = AddressBookAuthorization::denied;
    runTask(store.sync());
    ASSERT_EQ(api.count(QStringLiteral("withdraw")), 1);
    // The withdrawal names the generation the store had kept, so the request has to be built
    // before that value is cleared.
    EXPECT_EQ(api.last(QStringLiteral("withdraw"))->path,
              uuidUpper(store.installationID()) + QLatin1Char('/') + uuidUpper(generation));
    // Rows, generation, sync time and stored value go together. A generation left behind would be
    // loaded again at the next start.
    EXPECT_TRUE(store.contacts().empty());
    EXPECT_FALSE(store.generation());
    EXPECT_FALSE(store.lastSyncedAt());
    EXPECT_FALSE(defaults.contains(accountKey()));
}

TEST_F(PhoneContactSyncTest, AccessChangingDuringTheReadRunsOneFreshPass)
{
    bindConnected();
    // Access changes after the head was made with the old value. The hook then removes itself, so
    // the second read finds steady access and the passes come to an end.
    reader.duringRead = [this] {
        provider.value = AddressBookAuthorization::limited;
        reader.duringRead = nullptr;
    };
    runTask(store.sync());
    // The fresh pass is queued by the first one and needs the event loop to finish.
    QCoreApplication::processEvents();
    // Two reads but one upload: the body read under the old access is thrown away, and the one
    // that is sent says "limited".
    EXPECT_EQ(reader.reads, 2);
    ASSERT_EQ(api.count(QStringLiteral("upload")), 1);
    const QJsonObject body = QJsonDocument::fromJson(api.last(QStringLiteral("upload"))->body).object();
    EXPECT_EQ(body.value(QStringLiteral("access")).toString(), QStringLiteral("limited"));
}

TEST_F(PhoneContactSyncTest, AForeignGenerationIsForgottenAndNothingIsSent)
{
    // The stored generation differs from the one the backend lists for this installation. The
    // store drops it and stops before reading the address book, so no contacts are touched for a
    // source it does not own.
    defaults.setValue(accountKey(), uuidUpper(QUuid::createUuid()));
    api.statusAnswer = statusWithSource();
    store.configure(QStringLiteral("tok"), user);
    runTask(store.sync());
    EXPECT_EQ(api.count(QStringLiteral("upload")), 0);
    EXPECT_EQ(reader.reads, 0);
    EXPECT_FALSE(store.generation());
    EXPECT_FALSE(defaults.contains(accountKey()));
}

TEST_F(PhoneContactSyncTest, TooLargeReadsAndFailuresBecomeTheError)
{
    bindConnected();
    // A long server page as the error body. The message keeps the start, with the HTTP status in
    // front, and is cut.
    api.statusFailure = APIError::httpError(502, QStringLiteral("<html>") + QString(5000, QLatin1Char('x')));
    runTask(store.sync());
    ASSERT_TRUE(store.error());
    EXPECT_TRUE(store.error()->startsWith(QStringLiteral("HTTP 502: <html>")));
    // The text is plain ASCII, so its size equals its number of graphemes. The bound allows one
    // unit more than the limit.
    EXPECT_LE(store.error()->size(), PhoneContactSync::maxErrorGraphemes + 1);
    EXPECT_FALSE(store.busy());

    api.statusFailure.reset();
    // A body past 16 MiB is refused before any request.
    reader.records = {person(QStringLiteral("big"))};
    // The nickname alone has the maximum number of bytes, so the JSON around it pushes the body
    // over the limit.
    reader.records[0].nickname = QString(phoneContactSnapshotMaxBytes, QLatin1Char('n'));
    runTask(store.sync());
    EXPECT_EQ(api.count(QStringLiteral("upload")), 0);
    // The new error replaces the HTTP one from the pass before.
    EXPECT_EQ(store.error(),
              QStringLiteral("Your contacts are too large to sync. Choose a smaller address book or vCard file."));
}

TEST_F(PhoneContactSyncTest, WhatAnAcceptedUploadLeftOutIsKeptUntilTheNextOne)
{
    bindConnected();
    reader.skippedContacts = 2;
    reader.skippedFiles = 1;
    api.uploadGate.closed = true;
    auto pass = store.sync();
    // The read is done and its counts are known, but the answer is held back, so the store must
    // still report 0.
    EXPECT_EQ(store.skippedContacts(), 0) << "nothing is said before the backend took the body";
    api.uploadGate.open();
    runTask(std::move(pass));
    EXPECT_EQ(store.skippedContacts(), 2);
    EXPECT_EQ(store.skippedFiles(), 1);
    // A later upload that leaves nothing out sets the counts back to 0; they are replaced and not
    // added up.
    reader.skippedContacts = 0;
    reader.skippedFiles = 0;
    runTask(store.sync());
    EXPECT_EQ(store.skippedContacts(), 0);
    EXPECT_EQ(store.skippedFiles(), 0);
    reader.skippedContacts = 5;
    runTask(store.sync());
    store.configure(QStringLiteral("other"), QUuid::createUuid());
    EXPECT_EQ(store.skippedContacts(), 0) << "another account knows nothing of this one's upload";
}

TEST_F(PhoneContactSyncTest, DirectoryPagesDedupeAndAdvanceTheOffset)
{
    store.configure(QStringLiteral("tok"), user);
    api.pages.push_back({true, 3, QStringLiteral("2026-12-19T10:00:00.250Z"), {person("a"), person("b")}, true});
    // Brings nothing new, in another order and with a date that cannot be parsed. The rows stay at
    // two, the offset still moves on, and the sync time is cleared.
    api.pages.push_back({true, 3, QStringLiteral("not a date"), {person("b"), person("a")}, true});
    api.pages.push_back({true, 3, std::nullopt, {person("c")}, false});
    runTask(store.loadDirectory(QStringLiteral("p"), false));
    EXPECT_EQ(store.contacts().size(), 2u);
    EXPECT_TRUE(store.lastSyncedAt());
    runTask(store.loadDirectory(QStringLiteral("other"), true)); // another query never appends
    runTask(store.loadDirectory(QStringLiteral("p"), true));
    EXPECT_EQ(store.contacts().size(), 2u);
    // The offset counts the rows received and not the rows kept: 2 from the first page and 2
    // duplicates from the second make 4. Counting kept rows would ask for offset 2 again and get
    // the same page.
    EXPECT_EQ(store.directoryOffset(), 4);
    EXPECT_FALSE(store.lastSyncedAt());
    runTask(store.loadDirectory(QStringLiteral("p"), true));
    EXPECT_EQ(store.contacts().size(), 3u);
    EXPECT_FALSE(store.hasMore());
    runTask(store.loadDirectory(QStringLiteral("p"), true)); // no more pages
    // Three requests for five calls: appending with another query and loading past the last page
    // send nothing.
    const std::vector<QString> sent{QStringLiteral("p@0"), QStringLiteral("p@2"), QStringLiteral("p@4")};
    std::vector<QString> got;
    for (const Call& c : api.calls)
        got.push_back(c.path);
    EXPECT_EQ(got, sent);
}

// A list that follows only the rows each edit names ends as the directory is: a further page comes
// in as rows added at the end, anything else starts the rows over.
TEST_F(PhoneContactSyncTest, EveryEditOfTheDirectoryNamesItsRows)
{
    const auto ids = [](const std::vector<PhoneContactRecord>& records) {
        std::vector<QString> out;
        for (const PhoneContactRecord& record : records)
            out.push_back(record.identifier);
        return out;
    };
    // Stands for a view that applies the changes and does not read the list again. After each step
    // it must equal the directory.
    std::vector<QString> mirror;
    std::vector<RowChange> last;
    // Connected before the first load, since a mirror that missed a change could not catch up. The
    // changes give positions and counts, so the ids are taken from the current contacts.
    QObject::connect(&store, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
        mirror = test::applyRowChanges(mirror, changes, ids(store.contacts()));
        last = changes;
    });
    // Returns no kind for an empty change list, where reading the last element would be undefined.
    const auto lastKind = [&] { return last.empty() ? std::optional<RowChange::Kind>() : last.back().kind; };

    bindConnected();
    api.pages.push_back({true, 3, std::nullopt, {person("a"), person("b")}, true});
    // "b" is already loaded, so just "c" and "d" come in. They follow "a" and "b", which makes the
    // change start at row 2 with a count of 2.
    api.pages.push_back({true, 3, std::nullopt, {person("b"), person("c"), person("d")}, true});
    api.pages.push_back({true, 3, std::nullopt, {person("e")}, false});
    runTask(store.loadDirectory(QStringLiteral("p"), false));
    EXPECT_EQ(mirror, ids(store.contacts()));
    runTask(store.loadDirectory(QStringLiteral("p"), true));
    EXPECT_EQ(mirror, ids(store.contacts()));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].kind, RowChange::Kind::inserted) << "a further page keeps the rows shown";
    EXPECT_EQ(last[0].first, 2);
    EXPECT_EQ(last[0].count, 2);

    runTask(store.loadDirectory(QStringLiteral("q"), false)); // a new search starts over
    EXPECT_EQ(mirror, ids(store.contacts()));
    // Rows of another search have nothing in common with those shown, so they are replaced as a
    // whole.
    EXPECT_EQ(lastKind(), RowChange::Kind::reset);
    ASSERT_EQ(mirror.size(), 1u);

    EXPECT_TRUE(runTask(store.disconnect()));
    // Disconnecting has to announce the removal too, or a view would go on showing rows that are
    // gone.
    EXPECT_TRUE(mirror.empty());
    api.pages.push_back({true, 3, std::nullopt, {person("f")}, false});
    runTask(store.loadDirectory(QStringLiteral("p"), false));
    EXPECT_EQ(mirror, ids(store.contacts()));
    store.configure(QStringLiteral("other"), QUuid::createUuid()); // another account's rows go
    EXPECT_TRUE(store.contacts().empty());
    EXPECT_TRUE(mirror.empty());
}

TEST_F(PhoneContactSyncTest, FetchContactNeedsAConnectedDirectory)
{
    store.configure(QStringLiteral("tok"), user);
    // No status has been read yet, so the store does not count as connected and returns nothing.
    EXPECT_FALSE(runTask(store.fetchContact(QStringLiteral("a"))));
    api.statusAnswer = statusWithSource();
    runTask(store.sync());
    // The identifier reaches the client as it is, slashes and dots included; the store does not
    // treat it as a path.
    const auto record = runTask(store.fetchContact(QStringLiteral("a/../b")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->identifier, QStringLiteral("a/../b"));
}

TEST_F(PhoneContactSyncTest, DisconnectClearsTheAccountOnSuccess)
{
    bindConnected();
    runTask(store.sync());
    // True means that the backend took the request; the clearing checked below goes with that
    // answer.
    EXPECT_TRUE(runTask(store.disconnect()));
    EXPECT_FALSE(store.generation());
    EXPECT_TRUE(store.contacts().empty());
    // The stored value goes as well, so binding this account again starts without a generation.
    EXPECT_FALSE(defaults.contains(accountKey()));
}

} // namespace

#include "PhoneContactSyncTest.moc"
