#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ContactsAPI.h"
#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/contacts/ContactEditorStore.h"
#include "TessaryCore/net/APIError.h"
#include "tests/support/Http.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tessary;
using tessary::test::runTask;

namespace {

class ContactsOverHTTP : public tessary::test::StandInFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the server and baseUrl are used right after it. The
        // sign-in must likewise precede userForToken, whose result is dereferenced without a
        // check.
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<ContactsAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550177"));
        user = *server->accounts().userForToken(token);
        // With pages of 50, 120 contacts give two full pages and a short one of 20, so both values
        // of "more" can be seen.
        module().seededSaved = 120;
    }

    standin::ContactsModule& module() { return server->module<standin::ContactsModule>(); }
    // The defaults are the combination the client accepts; tests pass other values to see it
    // refuse.
    void connectGoogle(QJsonArray capabilities = {QStringLiteral("contacts")},
                       const QString& status = QStringLiteral("connected"))
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, QStringLiteral("google"), QJsonObject{{"status", status}, {"capabilities", capabilities}});
    }
    // Saved contacts page by offset and Google by cursor, so a call sets at most one of the two.
    // An error in the task is thrown from here and fails the test.
    NativeContactPage page(NativeContactSource source, const QString& query = {}, qint64 offset = 0,
                           const QString& cursor = {})
    {
        return runTask(api->contactPage(source, query, offset, cursor, token));
    }
    // A body that is not a JSON object reads as an empty one, so the size checks on it fail rather
    // than crash.
    static QJsonObject bodyOf(const standin::RecordedRequest& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    // The API object is built on a reference to the client, so the client is declared first and
    // destroyed last.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ContactsAPI> api;
    QString token;
    QUuid user;
};

TEST_F(ContactsOverHTTP, SavedPagesSendQueryOffsetAndLimitInOrder)
{
    const auto first = page(NativeContactSource::quibb);
    EXPECT_EQ(first.contacts.size(), 50u);
    EXPECT_TRUE(first.connected);
    EXPECT_TRUE(first.more);
    EXPECT_TRUE(first.next.isEmpty());
    EXPECT_TRUE(first.contacts.front().version);
    // Offset 100 of 120 leaves 20 contacts, fewer than the limit of 50, so this page is the last.
    const auto last = page(NativeContactSource::quibb, {}, 100);
    EXPECT_EQ(last.contacts.size(), 20u);
    EXPECT_FALSE(last.more);

    server->clearRequests();
    page(NativeContactSource::quibb, QStringLiteral("+1415"));
    const auto sent = requestsTo("GET", "/api/v1/contacts/saved");
    ASSERT_EQ(sent.size(), 1);
    // The plus must travel as %2B, since a bare one in a query is commonly read as a space and the
    // search would lose it.
    EXPECT_EQ(sent[0].target, QByteArray("/api/v1/contacts/saved?query=%2B1415&offset=0&limit=50"));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(sent[0].header("Accept"), QByteArray("application/json"));
}

TEST_F(ContactsOverHTTP, GoogleIsReadOnlyThroughAConnectionWithTheContactsCapability)
{
    struct Case {
        QJsonArray capabilities;
        QString status;
    };
    // Status and capability are matched exactly, case included: "Connected" and "Contacts" are
    // refused just as a missing or different capability is.
    for (const Case& c :
         {Case{{}, QStringLiteral("disconnected")}, Case{{QStringLiteral("contacts")}, QStringLiteral("Connected")},
          Case{{QStringLiteral("Contacts")}, QStringLiteral("connected")},
          Case{{QStringLiteral("gmail")}, QStringLiteral("connected")}}) {
        connectGoogle(c.capabilities, c.status);
        server->clearRequests();
        const auto p = page(NativeContactSource::google);
        EXPECT_FALSE(p.connected) << c.status.toStdString();
        EXPECT_TRUE(p.contacts.empty());
        // A refused connection yields an empty, unconnected page rather than an error, and the
        // contacts themselves are not requested.
        EXPECT_TRUE(requestsTo("GET", "/api/v1/connections/google/contacts").isEmpty());
    }

    connectGoogle();
    server->clearRequests();
    const auto first = page(NativeContactSource::google);
    EXPECT_TRUE(first.connected);
    EXPECT_EQ(first.contacts.size(), 50u);
    EXPECT_TRUE(first.more);
    EXPECT_EQ(first.next, QStringLiteral("p50"));
    EXPECT_EQ(requestsTo("GET", "/api/v1/connections/google/contacts")[0].target,
              QByteArray("/api/v1/connections/google/contacts?query=&page_token="));
    const auto last = page(NativeContactSource::google, {}, 0, QStringLiteral("p100"));
    EXPECT_EQ(last.contacts.size(), 20u);
    EXPECT_FALSE(last.more);

    // A search answers "results" and never pages.
    const auto search = page(NativeContactSource::google, QStringLiteral("a"));
    EXPECT_FALSE(search.more);
    EXPECT_FALSE(search.contacts.empty());
}

TEST_F(ContactsOverHTTP, OneContactIdsTravelAsOneSegmentAndDotSegmentsSendNothing)
{
    connectGoogle();
    // The "people/" prefix is dropped from the path, which ends in "g3", while the returned id
    // keeps it.
    const NativeContact person = runTask(api->contact(NativeContactSource::google, QStringLiteral("people/g3"), token));
    EXPECT_EQ(person.id, QStringLiteral("people/g3"));
    EXPECT_EQ(person.fields.company, QStringLiteral("Engineer, Acme"));
    EXPECT_EQ(requestsTo("GET", "/api/v1/connections/google/contacts/")[0].target,
              QByteArray("/api/v1/connections/google/contacts/g3"));

    const NativeContact owner = runTask(api->contact(NativeContactSource::quibb, QStringLiteral("me"), token));
    EXPECT_TRUE(owner.isOwner);
    EXPECT_EQ(owner.id, QStringLiteral("owner"));

    server->clearRequests();
    // Only the targets matter here, so an APIError is swallowed. Four ids make three requests
    // because ".." is refused before sending. A percent sign is itself escaped, "%2F" becoming
    // "%252F", so the server decodes it back to the same id and not to a slash.
    for (const char* id : {"a/b", "..", "%2F", "x y"}) {
        try {
            runTask(api->contact(NativeContactSource::quibb, QString::fromUtf8(id), token));
        } catch (const APIError&) {
        }
    }
    const auto sent = requestsTo("GET", "/api/v1/people/");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].target, QByteArray("/api/v1/people/a%2Fb"));
    EXPECT_EQ(sent[1].target, QByteArray("/api/v1/people/%252F"));
    EXPECT_EQ(sent[2].target, QByteArray("/api/v1/people/x%20y"));

    server->clearRequests();
    // An empty id would address the collection, and dot segments are resolved away by URL
    // normalisation, so either could reach another path. Whatever the source, these ids must fail
    // as invalidURL with nothing sent.
    for (const char* id : {"", ".", ".."}) {
        for (NativeContactSource source : ContactSources::allCases) {
            try {
                runTask(api->contact(source, QString::fromUtf8(id), token));
                ADD_FAILURE() << id;
            } catch (const APIError& error) {
                EXPECT_EQ(error.kind(), APIError::Kind::invalidURL) << id;
            }
        }
    }
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(ContactsOverHTTP, SavesAndDeletesAtTheContactsVersion)
{
    NativeContactFields fields;
    fields.name = QStringLiteral("Rowan Ash");
    fields.given_name = QStringLiteral("Rowan");
    fields.birthday = NativeContactBirthday{3, 14, std::nullopt};
    // No previous contact means a create by POST; passing one turns the same call into a PATCH of
    // that contact.
    const NativeContact made = runTask(api->saveContact(fields, std::nullopt, token));
    EXPECT_EQ(made.version, 1);
    EXPECT_FALSE(made.isOwner);
    EXPECT_EQ(made.fields.birthday, fields.birthday);
    const QJsonObject created = bodyOf(requestsTo("POST", "/api/v1/contacts/saved").last());
    // All 15 keys are sent although only three fields were set: an unset value goes as null and an
    // empty list as []. The PATCH below has 16 because it adds the version.
    EXPECT_EQ(created.size(), 15);
    EXPECT_TRUE(created.value(u"gender").isNull());
    EXPECT_EQ(created.value(u"custom_fields"), QJsonArray());

    fields.phones = {NativeContactValue{QStringLiteral("work"), QStringLiteral("+14155550100"), true}};
    const NativeContact changed = runTask(api->saveContact(fields, made, token));
    EXPECT_EQ(changed.version, 2);
    EXPECT_EQ(changed.fields.phones, fields.phones);
    const QJsonObject patch = bodyOf(requestsTo("PATCH", "/api/v1/contacts/saved/").last());
    EXPECT_EQ(patch.size(), 16);
    EXPECT_EQ(patch.value(u"version").toInteger(), 1);
    EXPECT_EQ(module().saved(user, made.id)->value(u"version").toInteger(), 2);

    // The version the edit started from is stale now.
    try {
        // "made" still carries version 1 while the server holds 2, so the save conflicts. A 409
        // also counts as lost access.
        runTask(api->saveContact(fields, made, token));
        ADD_FAILURE();
    } catch (const APIError& error) {
        EXPECT_EQ(error.statusCode(), 409);
        EXPECT_TRUE(contactsAccessLost(std::make_exception_ptr(error)));
    }
    // Deletion obeys the same rule: version 1 is refused and the contact stays, then "changed"
    // with version 2 removes it.
    EXPECT_THROW(runTask(api->deleteContact(made, token)), APIError);
    EXPECT_TRUE(module().saved(user, made.id));
    runTask(api->deleteContact(changed, token));
    EXPECT_FALSE(module().saved(user, made.id));
    EXPECT_EQ(requestsTo("DELETE", "/api/v1/contacts/saved/").last().target,
              ("/api/v1/contacts/saved/" + made.id + "?version=2").toUtf8());

    // The owner keeps being the owner whatever the answer says.
    NativeContact owner = runTask(api->contact(NativeContactSource::quibb, QStringLiteral("me"), token));
    // The flag is cleared on the contact passed in, and the result comes back cleared too: isOwner
    // is carried over from that contact.
    owner.isOwner = false;
    EXPECT_FALSE(runTask(api->saveContact(owner.fields, owner, token)).isOwner);
}

TEST_F(ContactsOverHTTP, ChangesThatCannotApplySendNothing)
{
    NativeContact google;
    google.id = QStringLiteral("people/g1");
    google.source = NativeContactSource::google;
    google.version = 3;
    NativeContact unversioned;
    unversioned.id = QStringLiteral("c1");
    NativeContact escaping = unversioned;
    escaping.id = QStringLiteral("..");
    escaping.version = 1;
    server->clearRequests();
    // The Google contact has a version and is refused for its source; the other has no version to
    // send. Both end in CancellationError, unlike the ".." id below, which has a version and fails
    // as an APIError on its path.
    for (const NativeContact& contact : {google, unversioned}) {
        EXPECT_THROW(runTask(api->saveContact(contact.fields, contact, token)), CancellationError);
        EXPECT_THROW(runTask(api->deleteContact(contact, token)), CancellationError);
    }
    EXPECT_THROW(runTask(api->saveContact(escaping.fields, escaping, token)), APIError);
    EXPECT_THROW(runTask(api->deleteContact(escaping, token)), APIError);
    EXPECT_TRUE(server->requests().isEmpty());

    // An id with a slash changes that contact, not another path.
    module().add(user, standin::ContactsModule::savedContact(QStringLiteral("team/ops"), 4, {}));
    NativeContact slashed = unversioned;
    slashed.id = QStringLiteral("team/ops");
    slashed.version = 4;
    slashed.fields.company = QStringLiteral("Ops");
    EXPECT_EQ(runTask(api->saveContact(slashed.fields, slashed, token)).version, 5);
    EXPECT_EQ(requestsTo("PATCH", "/api/v1/contacts/saved/").last().target,
              QByteArray("/api/v1/contacts/saved/team%2Fops"));
}

TEST_F(ContactsOverHTTP, SavedContactsAreBoundedPerBodyAndPerAccount)
{
    const QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + token.toUtf8()},
                                                       {"Content-Type", "application/json"}};
    // Each 'n' is one byte of JSON, so the body is slightly larger than the count asked for:
    // asking for maxContactBytes already exceeds the bound, and 1024 less leaves room for the
    // keys.
    const auto contactOf = [](qsizetype bytes) {
        return QJsonDocument(QJsonObject{{"name", QStringLiteral("Big")}, {"notes", QString(bytes, u'n')}})
            .toJson(QJsonDocument::Compact);
    };
    const QUrl saved = url(QStringLiteral("/api/v1/contacts/saved"));
    EXPECT_EQ(test::http("POST", saved, contactOf(standin::ContactsModule::maxContactBytes), headers).status, 413);

    // Twenty contacts of nearly 2 MiB each: the account holds what fits and refuses the rest.
    const QByteArray large = contactOf(standin::ContactsModule::maxContactBytes - 1024);
    int stored = 0;
    int refused = 0;
    QString lastID;
    for (int i = 0; i < 20; ++i) {
        const auto answer = test::http("POST", saved, large, headers);
        if (answer.status == 201) {
            ++stored;
            lastID = answer.json().value(u"id").toString();
        }
        // Adds one for each 413. Any status other than 201 or 413 leaves the sum below 20.
        refused += answer.status == 413;
    }
    EXPECT_GT(stored, 0);
    EXPECT_EQ(stored + refused, 20);
    EXPECT_LE(module().account(user).savedBytes, standin::ContactsModule::maxAccountBytes);
    // Checks the bound again from the bodies actually sent, independently of the module's own byte
    // count.
    EXPECT_LE(qsizetype(stored) * large.size(), standin::ContactsModule::maxAccountBytes);

    // A change may not grow a contact past either bound; a deletion makes room again.
    const QUrl one = url(QStringLiteral("/api/v1/contacts/saved/") + lastID);
    QJsonObject grown = QJsonDocument::fromJson(contactOf(standin::ContactsModule::maxContactBytes)).object();
    // The current version is sent so that the refusal can come from the size and not from a
    // conflict. The refused change leaves the version at 1, which the deletion below relies on.
    grown.insert(u"version", 1);
    EXPECT_EQ(test::http("PATCH", one, QJsonDocument(grown).toJson(QJsonDocument::Compact), headers).status, 413);
    const QUrl removal = url(QStringLiteral("/api/v1/contacts/saved/") + lastID + QStringLiteral("?version=1"));
    EXPECT_EQ(test::http("DELETE", removal, {}, headers).status, 204);
    EXPECT_EQ(test::http("POST", saved, large, headers).status, 201);
}

// An account with no room left: the editor says why its save was refused, and keeps what was typed.
TEST_F(ContactsOverHTTP, TheEditorSaysWhenAnAccountHasNoRoomLeft)
{
    const QString notes(1024 * 1024, u'n');
    // Fills the account through the module, not over HTTP. As the loop includes the limit itself,
    // a limit of N MiB gets N + 1 notes of 1 MiB, more than it allows.
    for (qsizetype kept = 0; kept <= standin::ContactsModule::maxAccountBytes; kept += notes.size()) {
        const QString id = QStringLiteral("big%1").arg(kept);
        module().add(user, standin::ContactsModule::savedContact(id, 1, QJsonObject{{"notes", notes}}));
    }
    // The last callback must not run during a refused save, so it fails the test if called.
    ContactEditorStore editor(*api, token, std::nullopt,
                              {[this] { return std::optional<QString>(token); }, {}, [] { ADD_FAILURE(); }});
    editor.edit([](NativeContactFields& fields) { fields.given_name = QStringLiteral("Ada"); });
    editor.save();
    // The save finishes asynchronously; the error and fields are read only once the editor is
    // idle.
    ASSERT_TRUE(test::waitUntil([&] { return !editor.busy(); }));
    EXPECT_EQ(requestsTo("POST", "/api/v1/contacts/saved").size(), 1);
    EXPECT_EQ(editor.error(),
              QStringLiteral("Couldn\u2019t save. There is no room for more contacts. Your edits are kept here."));
    EXPECT_TRUE(editor.showError());
    EXPECT_EQ(editor.fields().given_name, QStringLiteral("Ada"));
    EXPECT_TRUE(editor.canSave());
}

TEST(ContactsAccessLost, CountsUnauthorizedAndTheFourStatuses)
{
    struct Case {
        std::exception_ptr error;
        bool lost;
    };
    // A 401 counts in both its forms, and a 409 counts although it only reports a stale version. A
    // 410 does not, nor do server, network and cancellation errors, and a null pointer means no
    // error.
    const std::vector<Case> cases{
        {std::make_exception_ptr(APIError::unauthorized()), true},
        {std::make_exception_ptr(APIError::httpError(401, {})), true},
        {std::make_exception_ptr(APIError::httpError(403, {})), true},
        {std::make_exception_ptr(APIError::httpError(404, {})), true},
        {std::make_exception_ptr(APIError::httpError(409, {})), true},
        {std::make_exception_ptr(APIError::httpError(500, {})), false},
        {std::make_exception_ptr(APIError::httpError(410, {})), false},
        {std::make_exception_ptr(APIError::invalidURL()), false},
        {std::make_exception_ptr(APIError::networkError({})), false},
        {std::make_exception_ptr(CancellationError()), false},
        {nullptr, false},
    };
    // The index is printed because an exception_ptr says nothing readable about which case failed.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(contactsAccessLost(cases[i].error), cases[i].lost) << i;
}

} // namespace
