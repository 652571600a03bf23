#include "Tessary/features/voice/ui/ConversationLiveCallBar.h"
#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"
#include "Tessary/features/voice/ui/ConversationVoiceScreen.h"
#include "tests/app/features/voice/LiveVoiceFakes.h"

#include <QAbstractButton>
#include <QDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using State = ConversationLiveVoice::State;

TEST(ConversationLiveCallOverlay, ShowsTheFullCallOrTheBarOnlyWhileEnabled)
{
    QWidget host;
    host.resize(800, 600);
    ConversationLiveVoice voice;
    auto* overlay = new ConversationLiveCallOverlay(&host, voice, true);
    host.show();
    EXPECT_FALSE(overlay->presentation().visible);

    voice.setStateForTesting(State::live);
    EXPECT_TRUE(overlay->presentation().fullScreen);
    EXPECT_TRUE(overlay->screen()->isVisibleTo(&host));
    EXPECT_EQ(overlay->screen()->statusText(), "Connected");
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_FALSE(overlay->screen()->retryShown());

    voice.minimize();
    EXPECT_TRUE(overlay->presentation().bar);
    EXPECT_FALSE(overlay->screen()->isVisibleTo(&host));
    EXPECT_TRUE(overlay->bar()->isVisibleTo(&host));
    EXPECT_EQ(overlay->bar()->statusText(), "Connecting\u2026");
    QAbstractButton* mute = overlay->bar()->muteButton();
    EXPECT_TRUE(mute->isEnabled());
    EXPECT_EQ(mute->property("symbol").toString(), QStringLiteral("mic.fill"));
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("Mute microphone"));
    EXPECT_EQ(overlay->bar()->endButton()->property("symbol").toString(), QStringLiteral("phone.down.fill"));
    EXPECT_EQ(overlay->geometry().bottom(), host.rect().bottom());

    overlay->setCallEnabled(false);
    EXPECT_FALSE(overlay->isVisible());
    voice.setMinimized(false);
    overlay->setCallEnabled(true);
    EXPECT_TRUE(overlay->presentation().fullScreen);

    voice.setStateForTesting(State::idle);
    EXPECT_FALSE(overlay->isVisible());
}

TEST(ConversationLiveCallOverlay, IgnoresUnsafeLinksAndOpensNoFileWithoutACall)
{
    QWidget host;
    ConversationLiveVoice voice;
    auto* overlay = new ConversationLiveCallOverlay(&host, voice, true);
    overlay->openLink(QUrl("javascript:alert(1)"));
    overlay->openFile(ConversationFile{std::nullopt, "a.pdf", "https://example.com/a.pdf"});
    settle();
    EXPECT_EQ(overlay->fileError(), std::nullopt);
    EXPECT_FALSE(QDir(overlay->directory()).exists());
}

} // namespace
} // namespace tessary::test
