#include "Tessary/app/QuibbStartupPresentation.h"
#include "Tessary/app/StartupCoverView.h"
#include "Tessary/ui/kit/ProgressSpinner.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// The cover widget over a host, with its presentation driven by hand and its fades run to their end.
struct CoverFixture : ::testing::TestWithParam<bool> {
    qint64 now = 0;
    QuibbStartupPresentation presentation{[this] { return now; }};
    QWidget host;
    StartupCoverView* cover = new StartupCoverView(&presentation, {}, &host);
    QuibbStartupPresentation::Inputs in;

    void SetUp() override
    {
        host.resize(800, 600);
        cover->setGeometry(host.rect());
        host.show();
        in.token = QStringLiteral("tok");
        in.hasCompletedOnboarding = true;
        in.reduceMotion = GetParam();
        presentation.update(in);
    }
    // Runs every fade in flight to its end; answers the longest duration it ran.
    int finishFades()
    {
        int longest = 0;
        for (QAbstractAnimation* fade : cover->runningFades()) {
            longest = std::max(longest, fade->duration());
            fade->setCurrentTime(fade->duration());
        }
        return longest;
    }
};

} // namespace

TEST_P(CoverFixture, TheAvatarCrossFadesInAndTheCoverFadesAwayWhenDocked)
{
    const bool reduced = GetParam();
    ASSERT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->progressOpacity(), 1);
    EXPECT_EQ(cover->avatarOpacity(), 0);
    // Until the assistant's look is known, a spinning indicator holds the avatar's place.
    EXPECT_TRUE(cover->progressIndicator()->spinning());

    in.assistantAppearanceKnown = true;
    presentation.update(in);
    // Reduced motion swaps at once; otherwise both fade over 0.2 seconds.
    EXPECT_EQ(cover->runningFades().isEmpty(), reduced);
    EXPECT_EQ(finishFades(), reduced ? 0 : StartupCoverView::crossFadeMs);
    EXPECT_EQ(cover->avatarOpacity(), 1);
    EXPECT_EQ(cover->progressOpacity(), 0);
    EXPECT_FALSE(cover->progressIndicator()->spinning());

    in.hasPresentedHistory = true;
    presentation.update(in);
    ASSERT_TRUE(presentation.docking());
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(finishFades(), reduced ? QuibbStartupPresentation::reducedDockMs : QuibbStartupPresentation::dockMs);
    EXPECT_EQ(cover->backgroundOpacity(), 0);
    // The avatar flies on in full colour; with reduced motion it fades with the background.
    EXPECT_EQ(cover->avatarOpacity(), reduced ? 0 : 1);

    presentation.wake(presentation.pendingWake()->generation);
    EXPECT_TRUE(presentation.finished());
    EXPECT_FALSE(cover->isVisible());
}

TEST(StartupCoverView, ASlowStartOffersSignOutInTheKitsOwnWidgets)
{
    QuibbStartupPresentation presentation{[] { return qint64(0); }};
    QWidget host;
    int signedOut = 0;
    auto* cover = new StartupCoverView(
        &presentation, [&] { ++signedOut; }, &host);
    host.resize(800, 600);
    cover->setGeometry(host.rect());
    host.show();
    QuibbStartupPresentation::Inputs in;
    in.token = QStringLiteral("tok");
    in.hasCompletedOnboarding = true;
    presentation.update(in);
    auto* signOut = cover->findChild<QAbstractButton*>();
    ASSERT_NE(signOut, nullptr);
    EXPECT_FALSE(signOut->isVisibleTo(cover));

    presentation.wake(presentation.pendingWake()->generation);
    ASSERT_TRUE(presentation.showSlowHint());
    ASSERT_TRUE(signOut->isVisibleTo(cover));
    EXPECT_EQ(signOut->text(), QStringLiteral("Sign out"));
    // A style sheet would bring Qt's style-sheet style, and its colour would not follow the appearance.
    for (const QWidget* widget : cover->findChildren<QWidget*>())
        EXPECT_TRUE(widget->styleSheet().isEmpty()) << widget->metaObject()->className();
    QTest::mouseClick(signOut, Qt::LeftButton);
    EXPECT_EQ(signedOut, 1);
}

INSTANTIATE_TEST_SUITE_P(Motion, CoverFixture, ::testing::Bool());
