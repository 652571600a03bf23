/*
 * Sends Escape to a modal view whose first page is itself a page stack, and checks that the first
 * two presses each take one page off that stack and that the third, at its first page, runs the
 * session's close callback.
 */
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// A mini app whose first page holds its own pages, as most apps do.
struct ModalWithPages : ::testing::Test {
    NativeMiniAppSession session{NativeConnectorDestination::feature(QStringLiteral("gmail"))};
    MiniAppPageStack* pages = nullptr;
    // Kept after session and pages because members are initialised in the order they are declared.
    // The view is handed a session that already exists, and a pointer the builder writes while the
    // view is constructed is not reset to null by a later initialiser.
    NativeMiniAppModalView view{&session,
                                [this](QWidget* parent) {
                                    pages = new MiniAppPageStack(new QWidget, QStringLiteral("Inbox"), parent);
                                    return pages;
                                },
                                [](const NavigationEntry&, QWidget* parent) { return new QWidget(parent); }};
    int closes = 0;

    void SetUp() override
    {
        session.markPresented(true);
        session.setClose([this](bool) { ++closes; });
        session.record(MiniAppLoadVisit::Outcome::ready);
        view.resize(900, 700);
        view.show();
    }
};

TEST_F(ModalWithPages, EscapeGoesBackOneOfTheAppsPagesBeforeItCloses)
{
    pages->push(new QWidget, QStringLiteral("Conversation"));
    auto* deeper = new QWidget;
    pages->push(deeper, QStringLiteral("Attachment"));
    // The first page counts too, so two pushes give 3, and two presses bring the stack back to 1.
    ASSERT_EQ(pages->depth(), 3);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(pages->depth(), 2);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(pages->depth(), 1);
    EXPECT_EQ(closes, 0) << "back within the app, not out of it";
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(closes, 1) << "at its first page Escape closes the app";
}

} // namespace
