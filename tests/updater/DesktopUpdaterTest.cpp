#include "QuibbUpdater/QuibbUpdaterBridge.h"
#include "QuibbUpdater/updater/DesktopUpdateDialogs.h"
#include "QuibbUpdater/updater/DesktopUpdaterController.h"
#include "StandInBackend/modules/UpdatesModule.h"
#include "tests/support/RunTask.h"
#include "TessaryCore/json/JsonCodec.h"
#include "tests/support/TestCertificate.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;
using standin::UpdatesModule;

namespace {

struct RecordingDriver : UpdateUserDriver {
    QStringList said;
    std::optional<UpdateOffer> offered;
    void upToDate(const QString& current) override { said << "up to date " + current; }
    void offer(const UpdateOffer& offer) override
    {
        said << "offer " + offer.version;
        offered = offer;
    }
    void failed(const QString& title, const QString&) override { said << title; }
};

// The updater against the stand-in's feed over TLS, trusting the run's own certificate only.
struct UpdaterFixture : ::testing::Test {
    std::optional<test::TestCertificate> certificate = test::TestCertificate::make();
    std::unique_ptr<standin::StandInServer> server;
    QSslConfiguration savedTls = QSslConfiguration::defaultConfiguration();
    RecordingDriver driver;

    void SetUp() override
    {
        ASSERT_TRUE(certificate);
        QSslConfiguration::setDefaultConfiguration(certificate->client());
        server = std::make_unique<standin::StandInServer>();
        ASSERT_NE(server->listenLoopbackTls(certificate->server(), 0), 0);
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(savedTls); }

    UpdatesModule& updates() { return server->module<UpdatesModule>(); }
    DesktopUpdaterController::Settings settings(const QString& current = QStringLiteral("0.1.0"))
    {
        DesktopUpdaterController::Settings s;
        s.feed = server->baseUrl().toString() + QStringLiteral("/updates/appcast.json");
        s.publicKey = updates().publicKey();
        s.currentVersion = current;
        return s;
    }
    QStringList check(DesktopUpdaterController::Settings s)
    {
        DesktopUpdaterController controller(std::move(s), &driver);
        controller.startUpdater();
        test::runTask(controller.check());
        return driver.said;
    }
    int packageRequests() const
    {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.target.startsWith("/updates/packages/");
        return n;
    }
};

} // namespace

TEST(UpdateFeed, OnlyNewerSignedReleasesAreCandidates)
{
    const UpdateFeed feed = UpdateFeed::parse(R"({"items":[
        {"version":"0.2.0","url":"https://u.example/a","length":10,"ed_signature":"AAAA"},
        {"version":"0.10.0","url":"https://u.example/b","length":10},
        {"version":"0.9.1","url":"https://u.example/c","length":10,"ed_signature":"AAAA","notes":"n"}]})");
    ASSERT_EQ(feed.items.size(), 3u);
    EXPECT_EQ(feed.newest("0.1.0")->version, QStringLiteral("0.9.1")) << "the unsigned 0.10.0 is never a candidate";
    EXPECT_FALSE(feed.newest("0.9.1"));
    EXPECT_EQ(UpdateFeed::compareVersions("0.10.0", "0.9.9"), 1);
    EXPECT_EQ(UpdateFeed::compareVersions("1.0", "1.0.0"), 0);
    for (const char* broken :
         {"[]", R"({"items":{}})", R"({"items":[{"version":"1"}]})",
          R"({"items":[{"version":"1","url":"no url","length":1}]})",
          R"({"items":[{"version":"1","url":"https://u.example/","length":1,"ed_signature":"%%"}]})"})
        EXPECT_THROW(UpdateFeed::parse(broken), json::DecodeError) << broken;
}

TEST_F(UpdaterFixture, ASignedReleaseIsOfferedOnceItsSignatureVerifies)
{
    EXPECT_EQ(check(settings()), QStringList{"offer 0.2.0"}) << "the newer unsigned 0.3.0 is passed over";
    ASSERT_TRUE(driver.offered);
    EXPECT_EQ(driver.offered->package, updates().releases[0].bytes);
    EXPECT_EQ(driver.offered->fileName, QStringLiteral("tessary-0.2.0.tar.gz"));
    EXPECT_EQ(driver.offered->current, QStringLiteral("0.1.0"));
    EXPECT_EQ(packageRequests(), 1);
    // Nothing is cached or kept between checks, and no cookie is sent.
    for (const auto& r : server->requests())
        EXPECT_TRUE(r.header("Cookie").isEmpty());

    driver = {};
    EXPECT_EQ(check(settings("0.2.0")), QStringList{"up to date 0.2.0"});
}

TEST_F(UpdaterFixture, WhatDoesNotVerifyIsNeverOffered)
{
    const QString refused = QStringLiteral("The update was refused.");
    const QString noDownload = QStringLiteral("Couldn\u2019t download the update.");
    const QString noFeed = QStringLiteral("Couldn\u2019t check for updates.");
    updates().releases.pop_back();
    UpdatesModule::Release& release = updates().releases.front();
    const auto port = QString::number(server->baseUrl().port());
    const struct {
        const char* what;
        std::function<void(UpdatesModule::Release&)> change;
        QString said;
        int fetched;
    } cases[] = {
        {"a signature over other bytes", [&](auto& r) { r.signature = updates().sign("other bytes"); }, refused, 1},
        {"a signature of the wrong size", [](auto& r) { r.signature = QByteArray(12, 'x'); }, refused, 1},
        {"a package over http", [&](auto& r) { r.url = "http://127.0.0.1:" + port + "/updates/packages/" + r.name; },
         noDownload, 0},
        {"a package of 2 GB", [](auto& r) { r.length = 2LL * 1024 * 1024 * 1024; }, noDownload, 0},
        {"more bytes than the feed says", [](auto& r) { r.length = r.bytes.size() - 1; }, noDownload, 1},
        {"fewer bytes than the feed says", [](auto& r) { r.length = r.bytes.size() + 1; }, refused, 1},
        {"a package that is not there",
         [&](auto& r) { r.url = server->baseUrl().toString() + "/updates/packages/gone"; }, noDownload, 1},
    };
    const UpdatesModule::Release original = release;
    for (const auto& c : cases) {
        release = original;
        c.change(release);
        server->clearRequests();
        driver = {};
        EXPECT_EQ(check(settings()), QStringList{c.said}) << c.what;
        EXPECT_FALSE(driver.offered) << c.what;
        if (c.fetched == 0) {
            EXPECT_EQ(packageRequests(), 0) << c.what;
        }
    }

    // Signed with another key than the application's.
    release = original;
    driver = {};
    auto other = settings();
    other.publicKey = QByteArray(32, '\x01');
    EXPECT_EQ(check(other), QStringList{refused});

    // A feed that is not one, or that moved.
    server->script("GET", "/updates/appcast.json", standin::Scripted{.status = 200, .body = "nope"});
    driver = {};
    EXPECT_EQ(check(settings()), QStringList{noFeed});
    server->script("GET", "/updates/appcast.json",
                   standin::Scripted{.status = 302, .headers = {{"Location", "https://elsewhere.example/feed"}}});
    driver = {};
    EXPECT_EQ(check(settings()), QStringList{noFeed}) << "redirects are not followed";
}

TEST_F(UpdaterFixture, ChecksNeedAStartAFeedOverHttpsAndAKey)
{
    const auto can = [&](DesktopUpdaterController::Settings s, bool start = true) {
        DesktopUpdaterController controller(std::move(s), &driver);
        if (start)
            controller.startUpdater();
        return controller.canCheckForUpdates();
    };
    EXPECT_TRUE(can(settings()));
    EXPECT_FALSE(can(settings(), false)) << "not started";
    auto none = settings();
    none.feed.clear();
    EXPECT_FALSE(can(none)) << "no feed set";
    auto plain = settings();
    plain.feed.replace("https://", "http://");
    EXPECT_FALSE(can(plain)) << "over http";
    auto shouting = settings();
    shouting.feed.replace("https://", "HTTPS://");
    EXPECT_FALSE(can(shouting));
    auto keyless = settings();
    keyless.publicKey = "short";
    EXPECT_FALSE(can(keyless));
    // A check under way takes no second one.
    DesktopUpdaterController controller(settings(), &driver);
    controller.startUpdater();
    auto running = controller.check();
    EXPECT_FALSE(controller.canCheckForUpdates());
    test::runTask(std::move(running));
    EXPECT_TRUE(controller.canCheckForUpdates());
}

TEST(DesktopUpdateDialogs, ASavedPackageNeverReplacesAFile)
{
    QTemporaryDir folder;
    const UpdateOffer offer{"0.2.0", "0.1.0", "", "tessary-0.2.0.tar.gz", "bytes"};
    EXPECT_EQ(DesktopUpdateDialogs::save(offer, folder.path()), folder.filePath("tessary-0.2.0.tar.gz"));
    EXPECT_EQ(DesktopUpdateDialogs::save(offer, folder.path()), folder.filePath("tessary-0.2.0.tar (2).gz"));
    QFile saved(folder.filePath("tessary-0.2.0.tar.gz"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("bytes"));
    EXPECT_FALSE(saved.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) << "nothing saved is run";
}

// The plug-in the application loads, without a feed: it starts and never offers a check.
TEST(QuibbUpdaterPlugin, LoadsAndWaitsForAFeed)
{
    qunsetenv(DesktopUpdaterController::feedVariable);
    QPluginLoader loader(QStringLiteral(TESSARY_UPDATER_PLUGIN));
    auto* bridge = qobject_cast<QuibbUpdaterBridge*>(loader.instance());
    ASSERT_NE(bridge, nullptr) << loader.errorString().toStdString();
    bridge->startUpdater();
    EXPECT_FALSE(bridge->canCheckForUpdates());
    bridge->checkForUpdates();
}
