#pragma once

#include "Tessary/api/AnalyticsIngestionAPI.h"
#include "Tessary/api/PostHogBatchClient.h"
#include "Tessary/app/RootFlow.h"
#include "Tessary/app/TessaryApp.h"
#include "Tessary/app/TessaryWindow.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/features/onboarding/OnboardingFlowView.h"
#include "Tessary/features/onboarding/ui/VerifyCodeView.h"
#include "Tessary/features/onboarding/ui/WelcomeSignUpView.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/PluginFolder.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/OTPInputView.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tessary::test {

// The real application window, offscreen, against the stand-in: its keychain and settings are private
// to the test and outlive each run of the application, as the desktop's would.
class AppWindowFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        server->module<standin::ConversationModule>().replyStepMs = 0;
        server->accounts().onCodeIssued([this](const QString&, const QString& code) { lastCode = code; });
        qputenv(AppEnvironment::localBaseURLVariable, baseUrl.toString().toUtf8());
        // Analytics of the run goes to the stand-in; its queue file lives in a private data folder.
        qputenv(AnalyticsIngestionSettings::urlVariable, url(QStringLiteral("/ingest")).toString().toUtf8());
        qputenv(AnalyticsIngestionSettings::projectKeyVariable, "phc_local_test");
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        capture = std::make_unique<LogCapture>([](const QString&) {});
        PluginFolder::setOverride(QStringLiteral(TESSARY_TEST_PLUGIN_DIR "/good"));
    }
    void TearDown() override
    {
        app.reset();
        PluginFolder::setOverride({});
        qunsetenv(AnalyticsIngestionSettings::urlVariable);
        qunsetenv(AnalyticsIngestionSettings::projectKeyVariable);
        capture.reset();
    }

    // The desktop's Secret Service when the test session runs one (scripts/test.sh), else a keychain in memory.
    Keychain& sessionKeychain()
    {
        return qEnvironmentVariable("TESSARY_SECRET_SERVICE_TEST") == u"1" ? Keychain::system()
                                                                           : static_cast<Keychain&>(memoryKeychain);
    }
    void forgetSession()
    {
        const KeychainStore store(sessionKeychain());
        runTask(store.deleteKey(QString::fromLatin1(KeychainStore::authTokenKey)));
        runTask(store.deleteKey(QString::fromLatin1(KeychainStore::authUserIDKey)));
    }
    void launch(Keychain* keychain)
    {
        app = std::make_unique<TessaryApp>(nullptr, TessaryApp::Services{keychain, settings.get()});
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window()));
        // The window shows before the keychain has answered; the flow starts once it has.
        ASSERT_TRUE(processEventsUntil([&] { return app->appState()->sessionLoaded(); }));
    }
    TessaryWindow& window() { return *app->window(); }
    // The analytics events of the run: still queued, or received by the stand-in's ingestion.
    QByteArray seenEvents()
    {
        QFile file(PostHogBatchClient::defaultQueueFilePath());
        QByteArray seen = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        for (const auto& event : server->module<standin::AnalyticsModule>().events())
            seen += event.event.toUtf8() + ' ';
        return seen;
    }
    template <typename Page>
    Page* flowPage()
    {
        auto* flow = qobject_cast<OnboardingFlowView*>(window().rootWidget());
        return flow ? qobject_cast<Page*>(flow->topPage()) : nullptr;
    }

    // Types a number and the code the stand-in sent, as a person would.
    void signUpThroughTheWindow(const QString& typedNumber)
    {
        ASSERT_EQ(window().root(), RootFlow::Root::onboarding);
        auto* signUp = flowPage<WelcomeSignUpView>();
        ASSERT_TRUE(signUp);
        QTest::keyClicks(signUp->phoneField(), typedNumber);
        QTest::mouseClick(signUp->continueButton(), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return flowPage<VerifyCodeView>() != nullptr; }));
        ASSERT_EQ(lastCode.size(), 6) << "the stand-in shows the code it sent";
        QTest::keyClicks(flowPage<VerifyCodeView>()->codeField()->input(), lastCode);
    }

    QTemporaryDir dir;
    InMemoryKeychain memoryKeychain;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<LogCapture> capture;
    std::unique_ptr<TessaryApp> app;
    QString lastCode;
};

// True once the mini app that holds `page` has shown its page and takes clicks.
bool miniAppReady(const QWidget* page)
{
    for (const QObject* o = page; o; o = o->parent())
        if (const auto* modal = qobject_cast<const NativeMiniAppModalView*>(o))
            return !modal->navigationLayer()->testAttribute(Qt::WA_TransparentForMouseEvents);
    return false;
}

} // namespace tessary::test
