/*
 * Drives the overlay that shows a live call on top of a host widget, either full screen or as a
 * bar at the bottom. The tests change the state of a ConversationLiveVoice directly, without a
 * transport or backend, and read the result from the overlay's presentation, its geometry and the
 * widgets inside it. Pressing the bar closes the circle, as it changes the voice object, which in
 * turn brings back the full call. Where layout or queued work is involved, settle() runs before
 * anything is measured.
 */
#include "Tessary/features/voice/LiveCallScreen.h"
#include "Tessary/features/voice/ui/ConversationLiveCallBar.h"
#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"
#include "Tessary/features/voice/ui/ConversationVoiceScreen.h"
#include "tests/app/features/voice/LiveVoiceFakes.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using State = ConversationLiveVoice::State;

TEST(ConversationLiveCallOverlay, ShowsTheFullCallOrTheBarOnlyWhileEnabled)
{
    QWidget host;
    host.resize(800, 600);
    ConversationLiveVoice voice;
    auto* overlay = LiveCallScreen::overlay(&host, voice, true);
    host.show();
    EXPECT_FALSE(overlay->presentation().visible);

    // The state is forced without starting a call, so the overlay has to react to the state alone.
    voice.setStateForTesting(State::live);
    EXPECT_TRUE(overlay->presentation().fullScreen);
    // isVisibleTo asks whether the widget would show if the host did, so the answer does not hinge
    // on the host window really being on screen.
    EXPECT_TRUE(overlay->screen()->isVisibleTo(&host));
    EXPECT_EQ(overlay->screen()->statusText(), "Connected");
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_FALSE(overlay->screen()->retryShown());

    voice.minimize();
    EXPECT_TRUE(overlay->presentation().bar);
    EXPECT_FALSE(overlay->screen()->isVisibleTo(&host));
    EXPECT_TRUE(overlay->bar()->isVisibleTo(&host));
    // The bar has its own wording: for this same forced state the full screen said "Connected", so
    // the two texts can't be swapped.
    EXPECT_EQ(overlay->bar()->statusText(), "Connecting\u2026");
    QAbstractButton* mute = overlay->bar()->muteButton();
    EXPECT_TRUE(mute->isEnabled());
    EXPECT_EQ(mute->property("symbol").toString(), QStringLiteral("mic.fill"));
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("Mute microphone"));
    EXPECT_EQ(overlay->bar()->endButton()->property("symbol").toString(), QStringLiteral("phone.down.fill"));
    // The bar need not fill the host as the full call does; what is fixed is that it ends on the
    // host's bottom edge.
    EXPECT_EQ(overlay->geometry().bottom(), host.rect().bottom());

    // Disabling hides the overlay but leaves the call live. The call is restored to full size
    // while hidden, and enabling again must show that current state, not the bar seen before.
    overlay->setCallEnabled(false);
    EXPECT_FALSE(overlay->isVisible());
    voice.setMinimized(false);
    overlay->setCallEnabled(true);
    EXPECT_TRUE(overlay->presentation().fullScreen);

    voice.setStateForTesting(State::idle);
    EXPECT_FALSE(overlay->isVisible());
}

// The minimised call: its return part names the call and takes a press anywhere on it; the bar
// stands below what it covers rather than over it.
TEST(ConversationLiveCallOverlay, TheBarReturnsToTheCallAndInsetsWhatItCovers)
{
    QWidget host;
    host.resize(800, 600);
    auto* column = new QVBoxLayout(&host);
    auto* composer = new QWidget(&host);
    composer->setFixedHeight(40);
    // The stretch pushes the composer to the bottom edge, exactly where the bar will appear, so an
    // overlay that failed to make room would cover it.
    column->addStretch(1);
    column->addWidget(composer);
    ConversationLiveVoice voice;
    auto* overlay = LiveCallScreen::overlay(&host, voice, true);
    host.show();
    voice.setStateForTesting(State::live);
    voice.minimize();
    settle();
    ConversationLiveCallBar* bar = overlay->bar();
    ASSERT_TRUE(bar->isVisible());

    // The composer stays above the bar, usable.
    const QRect barOnHost(bar->mapTo(&host, QPoint(0, 0)), bar->size());
    // The bar sits inside the overlay while the composer is a direct child of the host, so the
    // bar's rectangle was first mapped to host coordinates to make the two comparable.
    EXPECT_LE(composer->geometry().bottom(), overlay->geometry().top());
    EXPECT_FALSE(barOnHost.intersects(composer->geometry()));

    auto* back = bar->findChild<QAbstractButton*>(QStringLiteral("live-call-return"));
    ASSERT_NE(back, nullptr);
    EXPECT_GT(back->width(), bar->width() / 2) << "the return part takes what the controls leave";
    // Finding the text is not enough: the label must also be visible, wider than 80 pixels and
    // wholly within the button, so a squeezed or clipped title fails.
    bool titled = false;
    for (QLabel* label : back->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Live with ")))
            titled = label->isVisible() && label->width() > 80 && back->rect().contains(label->geometry());
    EXPECT_TRUE(titled);

    // Presses near the left end, in the middle and 10 pixels from the right end. Each one restores
    // the full call, so every round has to minimise it again first.
    for (const int x : {40, back->width() / 2, back->width() - 10}) {
        voice.minimize();
        settle();
        ASSERT_TRUE(voice.minimized());
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(x, back->height() / 2));
        EXPECT_FALSE(voice.minimized()) << "pressed at " << x;
    }
    // Back to the full call, nothing is inset.
    EXPECT_EQ(composer->geometry().bottom(), host.contentsRect().bottom() - column->contentsMargins().bottom());
}

TEST(ConversationLiveCallOverlay, IgnoresUnsafeLinksAndOpensNoFileWithoutACall)
{
    QWidget host;
    ConversationLiveVoice voice;
    auto* overlay = LiveCallScreen::overlay(&host, voice, true);
    overlay->openLink(QUrl("javascript:alert(1)"));
    // With no call there is nothing to open the file for: the request is dropped without an error
    // text, and the directory, though it has a path, is not created on disk.
    overlay->openFile(ConversationFile{std::nullopt, "a.pdf", "https://example.com/a.pdf"});
    settle();
    EXPECT_EQ(overlay->fileError(), std::nullopt);
    EXPECT_FALSE(QDir(overlay->directory()).exists());
}

} // namespace
} // namespace tessary::test
