/*
 * Exercises the modal's widgets: the launch layer over the page, the close buttons and the
 * question about unsaved edits. The fixture presents one gmail session and records what each close
 * passes on, true for discarding and false otherwise. Tests record an outcome to uncover the page,
 * then change the exit guard and click.
 */
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/features/launcher/ui/NativeMiniAppLaunchScreen.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"
#include "Tessary/features/launcher/NativeMiniAppModal.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

struct ModalFixture : ::testing::Test {
    NativeMiniAppSession session{NativeConnectorDestination::feature(QStringLiteral("gmail"))};
    // Declared before the view because the page builder assigns it. Declared later, its own
    // initializer could overwrite a pointer set while the view was being constructed.
    QWidget* page = nullptr;
    NativeMiniAppModalView view{&session, [this](QWidget* parent) { return page = new QWidget(parent); },
                                [](const NavigationEntry&, QWidget* parent) { return new QWidget(parent); }};
    QList<bool> closes;

    void SetUp() override
    {
        session.markPresented(true);
        // The callback only notes the flag and closes nothing, so a test can go on clicking after
        // a close.
        session.setClose([this](bool discard) { closes << discard; });
        view.resize(900, 700);
        view.show();
    }
    // Finds an alert button by its visible text and gives null if there is none.
    QAbstractButton* button(KitAlert* alert, const QString& text)
    {
        for (QAbstractButton* b : alert->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(ModalFixture, TheLaunchLayerCoversThePageUntilItLoadsAndClosesWithoutAsking)
{
    EXPECT_TRUE(view.launchLayer()->isVisible());
    EXPECT_EQ(view.launchScreen()->appID(), QStringLiteral("gmail"));
    EXPECT_EQ(view.launchCloseButton()->size(), QSize(44, 44));
    EXPECT_EQ(view.launchCloseButton()->objectName(), QStringLiteral("mini-app-close"));
    // While the launch layer is up, the navigation layer lets mouse events pass through. The ready
    // outcome below ends that.
    EXPECT_TRUE(view.navigationLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A page that already marked itself dirty does not stop the launch close.
    MiniDesignExitProtection::find(page)->update(QStringLiteral("editor"), true, false);
    view.launchCloseButton()->click();
    EXPECT_EQ(closes, QList<bool>{false});

    session.record(MiniAppLoadVisit::Outcome::ready);
    EXPECT_FALSE(view.launchLayer()->isVisible());
    EXPECT_FALSE(view.navigationLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ModalFixture, UnsavedEditsAskBeforeDiscardingAndSavingDisablesClose)
{
    session.record(MiniAppLoadVisit::Outcome::ready);
    MiniDesignExitProtection* guard = MiniDesignExitProtection::find(page);
    // Starting from the page, the lookup reaches the guard the view itself uses, so a page can
    // report edits without being handed the view.
    ASSERT_EQ(guard, view.exitProtection());

    // With nothing unsaved, one click closes at once and passes false.
    view.closeButton()->click();
    EXPECT_EQ(closes, QList<bool>{false});
    closes.clear();

    // Edits together with a running save disable the button; when the save ends and the edits
    // remain, closing is possible again but has to ask.
    guard->update(QStringLiteral("editor"), true, true);
    EXPECT_FALSE(view.closeButton()->isEnabled());
    guard->update(QStringLiteral("editor"), true, false);
    EXPECT_TRUE(view.closeButton()->isEnabled());

    view.closeButton()->click();
    ASSERT_NE(view.discardQuestion(), nullptr);
    EXPECT_EQ(view.discardQuestion()->text(), QStringLiteral("Discard unsaved changes?"));
    button(view.discardQuestion(), QStringLiteral("Keep editing"))->click();
    EXPECT_TRUE(closes.isEmpty());
    EXPECT_FALSE(view.modal()->showDiscard());
    EXPECT_EQ(view.discardQuestion(), nullptr);

    // The question was gone after the first answer, so this click has to raise it again.
    view.closeButton()->click();
    ASSERT_NE(view.discardQuestion(), nullptr);
    button(view.discardQuestion(), QStringLiteral("Discard changes"))->click();
    EXPECT_EQ(closes, QList<bool>{true});
}
