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
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<PhoneContactsAPI>(*client);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        book = std::make_unique<DesktopAddressBook>(*settings);
        store = std::make_unique<PhoneContactSync>(*api, *book, *book, *settings);
        token = server->accounts().signIn(QStringLiteral("+15550166"));
        user = *server->accounts().userForToken(token);
        QByteArray cards;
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
        book->setChooser([path = file.fileName()]() -> QCoro::Task<std::optional<AddressBookChoice>> {
            std::optional<AddressBookChoice> choice(AddressBookChoice{AddressBookChoice::Kind::vcard, {}, path, {}});
            co_return choice;
        });
        store->configure(token, user);
    }

    standin::PhoneContactsModule& module() { return server->module<standin::PhoneContactsModule>(); }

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
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].target.contains(uuidUpper(store->installationID()).toLatin1()));
    EXPECT_TRUE(uploads[0].body.contains(uuidUpper(*store->generation()).toLatin1()));

    // The directory pages 50 at a time and finds by name.
    EXPECT_EQ(store->contacts().size(), 50u);
    runTask(store->loadDirectory(QString(), true));
    EXPECT_EQ(store->contacts().size(), 100u);
    runTask(store->loadDirectory(QStringLiteral("Person 49"), false));
    ASSERT_EQ(store->contacts().size(), 11u); // 49 and 490..499
    const auto found = runTask(store->fetchContact(QStringLiteral("id/49")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("Person 49"));
    EXPECT_THROW(runTask(store->fetchContact(QStringLiteral(".."))), APIError);

    // A second pass sends the revision the backend reported, which it accepts.
    runTask(store->sync());
    EXPECT_EQ(module().snapshotsAccepted, 2);
    EXPECT_FALSE(store->error());

    // Losing access withdraws this installation's snapshot on the backend.
    book->setChoice(std::nullopt);
    runTask(store->sync());
    EXPECT_TRUE(module().account(user)->sources.empty());
    EXPECT_TRUE(store->contacts().empty());
    EXPECT_FALSE(store->generation());
}

TEST_F(PhoneContactsOverHTTP, AProxyErrorPageIsCutToAShortText)
{
    server->script("GET", QStringLiteral("/api/v1/contacts"),
                   standin::Scripted{.status = 502, .body = "<html>" + QByteArray(20000, 'x') + "</html>"});
    runTask(store->sync());
    ASSERT_TRUE(store->error());
    EXPECT_TRUE(store->error()->startsWith(QStringLiteral("HTTP 502: <html>")));
    EXPECT_LE(store->error()->size(), PhoneContactSync::maxErrorGraphemes + 1);
}

} // namespace
