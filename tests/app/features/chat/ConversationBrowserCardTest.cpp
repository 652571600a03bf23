/*
 * Drives the browser card and its sheet against a fake helper that records what it is asked to
 * open and close. The fixture installs that fake as the shared helper, then builds a running card
 * inside a real window. Expanding the card puts a sheet over the window and sends the helper an
 * open request; closing runs both ways, from the helper back to the card and from the card or the
 * Done button to the helper. Sheets are deleted later, not at once, so the tests flush deferred
 * deletions before looking for them.
 */
#include "Tessary/features/chat/browser/ConversationBrowserScreen.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/core/browser/FakeBrowserHelper.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString browserID = QStringLiteral("3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c");

class ConversationBrowserCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DesktopBrowserHelper::setShared(&helper);
        helper.setConnected(true);
        window.resize(800, 600);
        card = new ConversationBrowserCard(
            ConversationBrowser{QStringLiteral("b1"), QStringLiteral("turn_1"), browserID, QStringLiteral("running")},
            false, ConversationBrowserScreen::presenter(state.get()), &window);
        window.show();
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the fake it
    // points to still exists.
    void TearDown() override { DesktopBrowserHelper::setShared(nullptr); }

    FakeBrowserHelper helper;
    AppStateForTests state;
    QWidget window;
    // Owned by the window as its Qt parent. Members go in reverse order, so the window takes the
    // card with it before the state and the helper disappear.
    ConversationBrowserCard* card = nullptr;
};

TEST_F(ConversationBrowserCardTest, OneSheetOpensTheHelpersWindowAndTheUserClosingItCollapsesTheCard)
{
    EXPECT_EQ(card->expandButton()->accessibleName(), QStringLiteral("Expand browser"));
    EXPECT_LE(card->findChildren<QWidget*>().first()->maximumWidth(), ConversationBrowserCard::maximumWidth);
    QTest::mouseClick(card->expandButton(), Qt::LeftButton);
    QTest::mouseClick(card->openButton(), Qt::LeftButton);
    ASSERT_TRUE(card->expanded());
    EXPECT_EQ(window.findChildren<ConversationBrowserSheet*>().size(), 1) << "two taps, one sheet";
    ASSERT_EQ(helper.opens.size(), 1u);
    EXPECT_TRUE(helper.opens[0].request.pageURL.path().endsWith(browserID));
    EXPECT_EQ(card->sheet()->geometry(), window.rect()) << "the sheet covers the whole window";
    EXPECT_EQ(card->sheet()->currentContent(), card->sheet()->openContent());

    helper.userClosed();
    QCoreApplication::processEvents();
    // processEvents leaves deferred deletions pending, so the closed sheet would still be found
    // among the window's children without this flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card->expanded());
    EXPECT_TRUE(window.findChildren<ConversationBrowserSheet*>().isEmpty());
}

TEST_F(ConversationBrowserCardTest, AFinishedSessionTakesTheCardAndItsWindowAway)
{
    card->expand();
    ASSERT_TRUE(helper.openID);
    // A copy of the id, kept for the lookup after the close. The name hides the fixture's window,
    // hence this->window further down.
    const QString window = *helper.openID;
    card->setFinished(true);
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(helper.closedWindows.contains(window));
    card->expand();
    EXPECT_EQ(helper.opens.size(), 1u) << "a finished card opens nothing";

    ConversationBrowserCard finished(
        ConversationBrowser{QStringLiteral("b2"), QStringLiteral("t"), browserID, QStringLiteral("closed")}, true,
        ConversationBrowserScreen::presenter(state.get()), &this->window);
    EXPECT_FALSE(finished.isVisibleTo(&this->window));
    EXPECT_EQ(finished.sizeHint(), QSize(0, 0));
}

TEST_F(ConversationBrowserCardTest, TheSheetShowsEveryStateOfTheHandOffAndDoneClosesTheWindow)
{
    ConversationBrowserSheet* sheet = ConversationBrowserScreen::present(&window, state.get(), browserID, &helper);
    ASSERT_EQ(helper.opens.size(), 1u);
    helper.answer(QStringLiteral("Browser request is unavailable."));
    EXPECT_EQ(sheet->currentContent(), sheet->unavailableContent());
    EXPECT_EQ(sheet->messageLabel()->text(), QStringLiteral("Browser request is unavailable."));
    QTest::mouseClick(sheet->tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(helper.opens.size(), 2u);
    EXPECT_EQ(sheet->currentContent(), sheet->openContent());

    state->setToken(std::nullopt);
    // Signing out asks the helper for nothing: the count goes from two to three only when the next
    // token arrives, and that request carries the new token.
    EXPECT_EQ(sheet->messageLabel()->text(), QStringLiteral("Sign in to open your browser."));
    state->setToken(QStringLiteral("token-b"));
    ASSERT_EQ(helper.opens.size(), 3u);
    EXPECT_EQ(helper.opens.back().request.token, QStringLiteral("token-b"));

    const QString open = *helper.openID;
    QPointer<ConversationBrowserSheet> watched(sheet);
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(helper.closedWindows.contains(open));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

} // namespace
} // namespace tessary::test
