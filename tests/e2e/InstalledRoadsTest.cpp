// The installed tree: `cmake --install` into a temporary prefix lays out programs, helpers, plug-ins
// and the desktop's files, and the installed application, started from there, finds its helper.
#include "tests/e2e/support/E2ERoad.h"

#include <QFileInfo>

namespace tessary::e2e {
namespace {

// Runs a real install and then drives the result through its accessible buttons. The install step
// fills a throwaway directory, the file checks compare it with a fixed list, and the copy of the
// application found there is started on the test desktop and signed in. From there the dictation
// set-up is clicked through until a login entry appears on disk, and the test then attaches to the
// helper process. The steps build on each other, so those that later ones need are ASSERTs that
// end the test, while independent findings are EXPECTs.
class InstalledRoads : public Road { };

TEST_F(InstalledRoads, TheInstalledApplicationStartsAndItsDictationHelperAnswersIt)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Errors go into the same stream as normal output, so the readAll() in the exit code check
    // shows both.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(TESSARY_CMAKE), {QStringLiteral("--install"), QStringLiteral(TESSARY_BUILD_DIR),
                                                  QStringLiteral("--prefix"), prefix.path()});
    // Ten minutes, in place of Qt's default of 30 seconds. False also covers a program that could
    // not be started.
    ASSERT_TRUE(install.waitForFinished(600000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    // These four definitions have to be relative paths: QTemporaryDir::filePath() returns an empty
    // string for an absolute one.
    const QString bin = prefix.filePath(QStringLiteral(TESSARY_INSTALL_BIN));
    const QString helpers = prefix.filePath(QStringLiteral(TESSARY_INSTALL_HELPERS));
    const QString plugins = prefix.filePath(QStringLiteral(TESSARY_INSTALL_PLUGINS));
    const QString share = prefix.filePath(QStringLiteral(TESSARY_INSTALL_DATA));
    // One run names every missing file, as EXPECT carries on after a failure. A directory of the
    // same name does not pass isFile().
    for (const QString& file :
         {bin + QStringLiteral("/Tessary"), bin + QStringLiteral("/tessary-share"),
          helpers + QStringLiteral("/quibb-dictation"), helpers + QStringLiteral("/tessary-pdf-renderer"),
          helpers + QStringLiteral("/tessary-mail-reducer"), helpers + QStringLiteral("/cardscan-ocr"),
          helpers + QStringLiteral("/QuibbCompanion"),
          plugins + QStringLiteral("/QuibbFennick.bundle/libQuibbFennick.so"),
          plugins + QStringLiteral("/QuibbUpdater.bundle/libQuibbUpdater.so"),
          plugins + QStringLiteral("/CardScanCamera.bundle/libCardScanCamera.so"),
          plugins + QStringLiteral("/TessaryWebEngine.bundle/libTessaryWebEngine.so"),
          plugins + QStringLiteral("/TessaryMedia.bundle/libTessaryMedia.so"),
          plugins + QStringLiteral("/TessaryVoiceMedia.bundle/libTessaryVoiceMedia.so"),
          plugins + QStringLiteral("/TessaryWebSockets.bundle/libTessaryWebSockets.so"),
          plugins + QStringLiteral("/TessaryAddressBook.bundle/libTessaryAddressBook.so"),
          share + QStringLiteral("/applications/com.tessaryhq.Tessary.desktop"),
          share + QStringLiteral("/icons/hicolor/scalable/apps/com.tessaryhq.Tessary.svg"),
          share + QStringLiteral("/metainfo/com.tessaryhq.Tessary.metainfo.xml")})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    // Started from bin, nothing of the build tree beside it.
    apps.push_back(std::make_unique<App>(*desktop, bin + QStringLiteral("/Tessary"), QStringList{}, appEnvironment()));
    App& app = *apps.back();
    ASSERT_EQ(app.start(), QString());
    ASSERT_TRUE(signIn(app));
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Dictation"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Set Up Dictation"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Continue")))) << app.dump().toStdString();

    // The login entry starts the installed helper, which takes the installed application as its peer.
    QFile entry(desktop->environment().value(QStringLiteral("XDG_CONFIG_HOME"))
                + QStringLiteral("/autostart/com.tessaryhq.ios.dictation.desktop"));
    // The entry is written some time after the click, so its existence is polled before it is
    // opened.
    ASSERT_TRUE(app.waitUntil([&] { return entry.exists(); })) << entry.fileName().toStdString();
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The full path under the temporary prefix is compared, so an entry naming a helper anywhere
    // else, such as in the build tree, fails here.
    EXPECT_TRUE(entry.readAll().contains(
        (QStringLiteral("Exec=\"") + helpers + QStringLiteral("/quibb-dictation\"")).toUtf8()));
    // No program is given and start() is not called: the test attaches to a helper that is already
    // running.
    App helper(*desktop, QString());
    EXPECT_EQ(helper.attach(QStringLiteral("QuibbDictation")), QString());
    EXPECT_TRUE(helper.waitFor(Match::named(QStringLiteral("Your voice. Anywhere.")))) << helper.dump().toStdString();
    EXPECT_TRUE(app.waitFor(Match::button(QStringLiteral("Continue Setup")))) << app.dump().toStdString();
}

} // namespace
} // namespace tessary::e2e
