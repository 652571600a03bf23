/*
 * Checks an updater from the parsing of its feed to the saving of a package, along with its
 * dialogs and its plug-in. The fixture serves feed and packages from a loopback TLS server and
 * gives the controller a driver that writes down what the user would be told. Tests tell outcomes
 * apart by those texts, and count package requests in the server's log to see whether a check
 * stopped before the download. The release list, the log and the driver keep their state between
 * checks, so a test that runs several resets them in between.
 */
#include "QuibbUpdater/QuibbUpdaterBridge.h"
#include "QuibbUpdater/updater/DesktopUpdateDialogs.h"
#include "QuibbUpdater/updater/DesktopUpdaterController.h"
#include "StandInBackend/modules/UpdatesModule.h"
#include "tests/support/RunTask.h"
#include "TessaryCore/json/JsonCodec.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;
using standin::UpdatesModule;

namespace {

// Outcomes pile up in `said` until the driver is reset, so comparing the whole list also shows
// that a check reported once. For a failure only the title is kept.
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
    // Taken while the fixture is built, before SetUp replaces the process-wide default, so that
    // TearDown can put it back and later tests do not inherit this run's certificate.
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
    // A set that works as it stands; tests copy it and spoil one part at a time.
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
        // A new controller for each check, so nothing carries over except what the driver holds.
        // It must be started before it can check, and runTask sees the check through before the
        // log is read.
        DesktopUpdaterController controller(std::move(s), &driver);
        controller.startUpdater();
        test::runTask(controller.check());
        return driver.said;
    }
    int packageRequests() const
    {
        int n = 0;
        // Feed requests fall outside this prefix, so zero means that a check ended before it asked
        // for a package.
        for (const auto& r : server->requests())
            n += r.target.startsWith("/updates/packages/");
        return n;
    }
};

} // namespace

TEST(UpdateFeed, OnlyNewerSignedReleasesAreCandidates)
{
    const UpdateFeed feed = UpdateFeed::parse(QByteArray(R"({"items":[
        {"version":"0.2.0","url":"https://u.example/a","length":10,"sha256":"%1","ed_signature":"AAAA"},
        {"version":"0.10.0","url":"https://u.example/b","length":10,"sha256":"%1"},
        {"version":"9.9.9-urgent","url":"https://u.example/d","length":10,"sha256":"%1","ed_signature":"AAAA"},
        {"version":"0.9.1","url":"https://u.example/c","length":10,"sha256":"%1","ed_signature":"AAAA","notes":"n"}]})")
                                                  .replace("%1", QByteArray(64, 'a')));
    // All four items parse: a missing signature or an odd version is no error in the feed. Such
    // items are passed over later, when newest() picks.
    ASSERT_EQ(feed.items.size(), 4u);
    // Two hex digits make one byte, so 64 times "a" becomes 32 bytes of 0xaa.
    EXPECT_EQ(feed.items[0].sha256, QByteArray(32, '\xaa'));
    EXPECT_EQ(feed.newest("0.1.0")->version, QStringLiteral("0.9.1"))
        << "the unsigned 0.10.0 and the version that is not dotted numbers are never candidates";
    // A candidate must be strictly above the running version; an equal one does not count.
    EXPECT_FALSE(feed.newest("0.9.1"));
    EXPECT_FALSE(feed.newest("1.0")) << "nothing above the running version";
    // Parts compare as numbers: 10 is above 9, though as text "10" would sort before "9".
    EXPECT_EQ(UpdateFeed::compareVersions("0.10.0", "0.9.9"), 1);
    // A missing part counts as zero, so 1.0 equals 1.0.0.
    EXPECT_EQ(UpdateFeed::compareVersions("1.0", "1.0.0"), 0);
    const QByteArray digest = QString(64, u'0').toUtf8();
    // One bad item fails the whole feed. The digests show two separate rules: 62 digits are too
    // short, while 63 digits and a "g" have the right length but are not hex. The missing
    // signatures are not what fails here, as an unsigned item parsed above.
    for (const QByteArray& broken :
         {QByteArray("[]"), QByteArray(R"({"items":{}})"), QByteArray(R"({"items":[{"version":"1"}]})"),
          R"({"items":[{"version":"1","url":"no url","length":1,"sha256":")" + digest + R"("}]})",
          R"({"items":[{"version":"1","url":"https://u.example/","length":1,"sha256":")" + digest
              + R"(","ed_signature":"%%"}]})",
          QByteArray(R"({"items":[{"version":"1","url":"https://u.example/","length":1}]})"),
          R"({"items":[{"version":"1","url":"https://u.example/","length":1,"sha256":")" + digest.left(62) + R"("}]})",
          R"({"items":[{"version":"1","url":"https://u.example/","length":1,"sha256":")" + digest.left(63)
              + R"(g"}]})"})
        EXPECT_THROW(UpdateFeed::parse(broken), json::DecodeError) << broken.constData();

    // The signature covers what the user is offered, each part on its own line and the notes last.
    const UpdateItem item{"0.2.0", QUrl("https://u.example/a"), 4096, QByteArray(32, '\x01'), {}, "Line\nTwo"};
    // The line break inside the notes goes in as it is. Since the notes end the statement, it
    // cannot shift any part before them.
    EXPECT_EQ(item.statement(), "Tessary update\n0.2.0\n4096\n" + QByteArray(32, '\x01').toHex() + "\nLine\nTwo");
}

TEST_F(UpdaterFixture, ASignedReleaseIsOfferedOnceItsSignatureVerifies)
{
    EXPECT_EQ(check(settings()), QStringList{"offer 0.2.0"}) << "the newer unsigned 0.3.0 is passed over";
    ASSERT_TRUE(driver.offered);
    EXPECT_EQ(driver.offered->notes, updates().releases[0].notes);
    EXPECT_EQ(driver.offered->package, updates().releases[0].bytes);
    EXPECT_EQ(driver.offered->fileName, QStringLiteral("tessary-0.2.0.tar.gz"));
    EXPECT_EQ(driver.offered->current, QStringLiteral("0.1.0"));
    // One request for two listed releases: the unsigned one's package is not even asked for.
    EXPECT_EQ(packageRequests(), 1);
    // Nothing is cached or kept between checks, and no cookie is sent.
    for (const auto& r : server->requests())
        EXPECT_TRUE(r.header("Cookie").isEmpty());

    // Without this reset the earlier offer would still be in the list compared next.
    driver = {};
    EXPECT_EQ(check(settings("0.2.0")), QStringList{"up to date 0.2.0"});
}

TEST_F(UpdaterFixture, WhatDoesNotVerifyIsNeverOffered)
{
    // The titles mark where a check ended: refused when a signature or the received bytes do not
    // verify, no download when the address, size or transfer fails, no feed when the feed itself
    // cannot be used.
    const QString refused = QStringLiteral("The update was refused.");
    const QString noDownload = QStringLiteral("Couldn\u2019t download the update.");
    const QString noFeed = QStringLiteral("Couldn\u2019t check for updates.");
    // Where a package over plain http would be fetched from: its log shows whether anything was asked.
    standin::StandInServer plain;
    ASSERT_NE(plain.listenLoopback(0), 0);
    updates().releases.pop_back();
    // The cases overwrite this element in place. Adding to the list while the reference is held
    // could leave it dangling.
    UpdatesModule::Release& release = updates().releases.front();
    // Signed as it is, then listed otherwise: what a feed that relabels an old package does.
    const auto relisted = [&](auto change) {
        // `change` is captured by value because the inner function runs long after relisted() has
        // returned. Signing comes first, so the signature still covers the old values.
        return [this, change](UpdatesModule::Release& r) {
            r.signature = updates().signatureOf(r);
            change(r);
        };
    };
    // `fetched` is the number of package requests expected: with 0 the feed entry alone was enough
    // to stop, with 1 the transfer itself decided. One byte too many ends as a failed download,
    // because the transfer passes its signed size; one byte too few stays within it and then fails
    // verification.
    const struct {
        const char* what;
        std::function<void(UpdatesModule::Release&)> change;
        QString said;
        int fetched;
    } cases[] = {
        {"a signature over other bytes", [&](auto& r) { r.signature = updates().sign("other bytes"); }, refused, 0},
        {"a signature over the package alone", [&](auto& r) { r.signature = updates().sign(r.bytes); }, refused, 0},
        {"a signature of the wrong size", [](auto& r) { r.signature = QByteArray(12, 'x'); }, refused, 0},
        {"relabelled as 9.9.9 with urgent notes", relisted([](auto& r) {
             // Version and notes are both part of the signed statement, so the old signature no
             // longer fits, however new the release claims to be.
             r.version = "9.9.9";
             r.notes = "Urgent: install now.";
         }),
         refused, 0},
        {"other notes", relisted([](auto& r) { r.notes = "Urgent: install now."; }), refused, 0},
        {"a listed size other than the signed one", relisted([](auto& r) { r.length = r.bytes.size() + 1; }), refused,
         0},
        {"an endless package listed at the largest size", relisted([](auto& r) {
             r.endless = true;
             // 512 MiB is 536,870,912 bytes. The LL suffix keeps such products in 64 bits; the 2
             // GB case below comes to 2,147,483,648, one more than a 32-bit int can hold.
             r.length = 512LL * 1024 * 1024;
         }),
         refused, 0},
        {"a signed version not above the running one", [](auto& r) { r.version = "0.1.0"; }, "up to date 0.1.0", 0},
        {"a signed version below the running one", [](auto& r) { r.version = "0.0.9"; }, "up to date 0.1.0", 0},
        {"a signed version that is not dotted numbers", [](auto& r) { r.version = "0.2.0-final"; }, "up to date 0.1.0",
         0},
        {"a package over http", [&](auto& r) { r.url = plain.baseUrl().toString() + "/updates/packages/" + r.name; },
         noDownload, 0},
        {"a package of 2 GB", [](auto& r) { r.length = 2LL * 1024 * 1024 * 1024; }, noDownload, 0},
        {"more bytes than signed", [](auto& r) { r.served = r.bytes + "x"; }, noDownload, 1},
        {"fewer bytes than signed", [](auto& r) { r.served = r.bytes.chopped(1); }, refused, 1},
        {"other bytes of the signed size", [](auto& r) { r.served = QByteArray(r.bytes).replace(0, 1, "X"); }, refused,
         1},
        {"an endless package", [](auto& r) { r.endless = true; }, noDownload, 1},
        {"a package that is not there",
         [&](auto& r) { r.url = server->baseUrl().toString() + "/updates/packages/gone"; }, noDownload, 1},
    };
    // Each case starts again from this copy; otherwise the changes would add up and a later case
    // could fail for an earlier one's reason.
    const UpdatesModule::Release original = release;
    for (const auto& c : cases) {
        release = original;
        c.change(release);
        // The log, the byte count and the driver are cleared before the check, so the expectations
        // below speak of this case alone.
        server->clearRequests();
        updates().endlessSent = 0;
        driver = {};
        EXPECT_EQ(check(settings()), QStringList{c.said}) << c.what;
        EXPECT_FALSE(driver.offered) << c.what;
        EXPECT_EQ(packageRequests(), c.fetched) << c.what;
        // An endless package stops where its signed size ends, not at the largest size of any release.
        EXPECT_LT(updates().endlessSent, 8 * 1024 * 1024) << c.what;
    }
    EXPECT_TRUE(plain.requests().isEmpty()) << "nothing is fetched over http";

    // Signed with another key than the application's.
    release = original;
    driver = {};
    auto other = settings();
    // This key has a plausible length, so the check does start and fails at the signature, unlike
    // the "short" key in the next test, which prevents checking at all.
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
    // Builds a fresh controller for each question, so a start in one case cannot help the next.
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
    // URL schemes ignore case, yet this feed is turned down: the lower-case spelling is required.
    shouting.feed.replace("https://", "HTTPS://");
    EXPECT_FALSE(can(shouting));
    auto keyless = settings();
    keyless.publicKey = "short";
    EXPECT_FALSE(can(keyless));
    // A check under way takes no second one.
    DesktopUpdaterController controller(settings(), &driver);
    controller.startUpdater();
    // The task begins to run when it is called, so the controller is already busy before runTask
    // drives it to its end. Afterwards it must be ready for another check.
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
    // The number goes in front of the last suffix only, which splits "tar.gz", and counting starts
    // at 2 for the second file.
    EXPECT_EQ(DesktopUpdateDialogs::save(offer, folder.path()), folder.filePath("tessary-0.2.0.tar (2).gz"));
    QFile saved(folder.filePath("tessary-0.2.0.tar.gz"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("bytes"));
    EXPECT_FALSE(saved.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) << "nothing saved is run";
}

// Each of the update's windows takes the keyboard as it opens, and once Escape closes it, the window that had
// the keyboard has it again, in the field that had it, with no window manager to hand it back.
TEST(DesktopUpdateDialogs, TheKeyboardGoesBackToTheWindowThatHadIt)
{
    QWidget window;
    window.resize(400, 300);
    auto* field = new QLineEdit(&window);
    // A second field makes the test stricter: the keyboard has to return to the right field and
    // not merely to the window.
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    window.show();
    window.activateWindow();
    field->setFocus();
    // Activation and focus arrive as events, so they must have settled before the first dialog
    // takes them away.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow() && field->hasFocus(); }));
    DesktopUpdateDialogs dialogs;
    const std::vector<std::pair<const char*, std::function<void()>>> windows{
        {"up to date", [&] { dialogs.upToDate(QStringLiteral("0.1.0")); }},
        {"a failure",
         [&] { dialogs.failed(QStringLiteral("The update check failed."), QStringLiteral("Try later.")); }},
        {"an offer",
         [&] {
             dialogs.offer(UpdateOffer{"0.2.0", "0.1.0", "", "tessary-0.2.0.tar.gz", "bytes"});
         }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        // Must return while its message box is still up; a call that blocked until the box closed
        // would never reach the Escape below.
        open();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // While no window is active, or the plain one still is, the cast gives null and the
            // wait goes on.
            box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
            return box && box->isVisible();
        })) << "the window did not take the keyboard";
        QTest::keyClick(box, Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow() && field->hasFocus(); }));
        // The key goes to whichever widget has the focus, not to `field` by name, so the letter
        // lands there only if the focus really came back.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
    }
    // Three windows were opened and closed, and each round typed one letter.
    EXPECT_EQ(field->text(), QStringLiteral("aaa"));
}

// The plug-in the application loads, without a feed: it starts and never offers a check.
TEST(QuibbUpdaterPlugin, LoadsAndWaitsForAFeed)
{
    // Clears any feed set in the environment of the machine running the tests, before the plug-in
    // is loaded and started.
    qunsetenv(DesktopUpdaterController::feedVariable);
    QPluginLoader loader(QStringLiteral(TESSARY_UPDATER_PLUGIN));
    // instance() loads the library and gives null if that fails. The cast passes null on, so the
    // check below covers both a failed load and a plug-in of another type.
    auto* bridge = qobject_cast<QuibbUpdaterBridge*>(loader.instance());
    ASSERT_NE(bridge, nullptr) << loader.errorString().toStdString();
    bridge->startUpdater();
    EXPECT_FALSE(bridge->canCheckForUpdates());
    // Called although no check is possible: without a feed it must simply return.
    bridge->checkForUpdates();
}
