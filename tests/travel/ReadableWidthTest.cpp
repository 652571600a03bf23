// The trips and vault pages keep their content to their kind's readable width, centred, however wide
// the window is.
#include "Tessary/features/travel/TripsRows.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/features/vault/ui/VaultEditorPage.h"
#include "Tessary/features/vault/ui/NativeVaultFieldView.h"
#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/platform/SensitivePasteboard.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/Wait.h"
#include "tests/travel/TravelFixture.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace tessary::test {
namespace {

// Both sessions take the clients of the base fixture, so a page opened through either reads as the
// same account. `shown` owns the one page on screen, and the raw pointers the helpers return last
// until it is reset or replaced.
class ReadableWidth : public TravelFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the trips client whose raw pointer the services take
        // below.
        TravelFixture::SetUp();
        TripsSession::Services tripServices;
        tripServices.client = trips.get();
        tripServices.pasteboard = &board;
        tripsSession = std::make_unique<TripsSession>(token, std::move(tripServices));
        VaultSession::Services vaultServices;
        vaultServices.client = vault.get();
        vaultServices.pasteboard = &secrets;
        // A coroutine that says yes to whatever item it is asked about, waiting for nothing.
        vaultServices.cardsAllowed = [](QString) -> QCoro::Task<bool> { co_return true; };
        vaultServices.clock = &clock;
        vaultSession = std::make_unique<VaultSession>(token, std::move(vaultServices));
    }
    void TearDown() override
    {
        // From the outside in: the page is built on a session, and the sessions hold clients by
        // raw pointer that belong to the base fixture.
        shown.reset();
        vaultSession.reset();
        tripsSession.reset();
        TravelFixture::TearDown();
    }

    // Shows a screen in a full-HD window.
    template <typename View>
    View* show(std::unique_ptr<View> view)
    {
        // Taken before the move, since `shown` keeps the page as a plain QWidget while the caller
        // goes on with its own type.
        View* raw = view.get();
        raw->resize(1920, 1080);
        raw->show();
        // This also destroys the page shown before, and with it whatever an earlier helper call
        // returned.
        shown = std::move(view);
        return raw;
    }
    NativeTripsView* tripsList()
    {
        TripsApp app(*tripsSession);
        // The list belongs to the stack, so it lives on after the stack has moved out of `app` and
        // `app` has ended.
        NativeTripsView* view = app.list;
        show(std::move(app.stack));
        return waitUntil([&] { return view->store().loadedOwner() == token; }) ? view : nullptr;
    }
    NativeVaultView* vaultList()
    {
        auto* view = show(std::unique_ptr<NativeVaultView>(VaultListScreen::page(*vaultSession)));
        // Not loading says nothing about a read having brought anything, so the wait asks for
        // items too.
        return waitUntil([&] { return !view->loading() && !view->items().empty(); }) ? view : nullptr;
    }
    NativeVaultDetailView* vaultItem()
    {
        NativeVaultView* view = vaultList();
        if (!view)
            return nullptr;
        // Rows are found by their title, so the vault must hold an item called Mail.
        for (int r = 0; r < view->model().rowCount(); ++r)
            if (view->model().index(r).data(Qt::DisplayRole).toString() == u"Mail")
                view->openRow(r);
        NativeVaultDetailView* detail = view->detail();
        // A null detail is turned away before the wait, whose condition would dereference it.
        return detail && waitUntil([&] { return !detail->rows().empty(); }) ? detail : nullptr;
    }

    RecordingPasteboard board;
    ManualClock clock;
    // Built from the board and the clock, so it has to be declared after both: members are made in
    // the order they are declared.
    SensitivePasteboard secrets{board, clock};
    std::unique_ptr<TripsSession> tripsSession;
    std::unique_ptr<VaultSession> vaultSession;
    // Declared after the sessions, so the members' own destruction keeps the order of TearDown.
    std::unique_ptr<QWidget> shown;
};

// Gives the first visible descendant of that type with the accessible name. A hidden match is
// passed over, and a null `in` gives null, so callers can hand on what they got.
template <typename T>
T* named(QWidget* in, const QString& name)
{
    for (T* w : in ? in->findChildren<T*>() : QList<T*>())
        if (w->accessibleName() == name && w->isVisible())
            return w;
    return nullptr;
}

TEST_F(ReadableWidth, EachTripsAndVaultPageCentresItsContentAtItsKindsWidth)
{
    struct Page {
        const char* name;
        MiniDesignPageLayout layout;
        // Opens the page in a full-HD window and gives a widget that spans the page's content column.
        std::function<QWidget*()> open;
    };
    // Nothing is opened here: each entry holds a function that the loop below calls in its turn.
    const Page pages[] = {
        {"trips list", MiniDesignPageLayout::list,
         [&]() -> QWidget* {
             NativeTripsView* view = tripsList();
             return view ? view->list() : nullptr;
         }},
        {"booking", MiniDesignPageLayout::reader,
         [&]() -> QWidget* {
             NativeTripsView* view = tripsList();
             if (!view)
                 return nullptr;
             view->open(0);
             NativeTripDetailView* detail = view->detail();
             if (!detail || !waitUntil([&] { return detail->data() && !detail->loading(); }))
                 return nullptr;
             return named<MiniDesignAction>(detail, QStringLiteral("Discuss this trip"));
         }},
        {"vault list", MiniDesignPageLayout::list,
         [&]() -> QWidget* {
             // The list is as wide as the page; its rows stand in the column.
             NativeVaultView* view = vaultList();
             return view ? view->list()->viewport() : nullptr;
         }},
        {"vault item", MiniDesignPageLayout::reader,
         [&]() -> QWidget* {
             NativeVaultDetailView* detail = vaultItem();
             // There is a front row, as vaultItem() gives a page only once its rows are there.
             return detail ? detail->rows().front() : nullptr;
         }},
        {"vault item editor", MiniDesignPageLayout::form,
         [&]() -> QWidget* {
             NativeVaultDetailView* detail = vaultItem();
             if (!detail)
                 return nullptr;
             detail->editButton()->click();
             // vaultItem() went through vaultList(), which put a NativeVaultView into `shown`, so
             // the cast fits.
             VaultEditorPage* editor = static_cast<NativeVaultView*>(shown.get())->editor();
             return editor ? editor->presetFields() : nullptr;
         }},
        {"new vault item", MiniDesignPageLayout::form,
         [&]() -> QWidget* {
             NativeVaultView* view = vaultList();
             if (!view)
                 return nullptr;
             view->openNewItem();
             // The page that holds the tiles.
             auto* login = view->chooser()->findChild<QAbstractButton*>(QStringLiteral("vault-template-login"));
             return login ? login->parentWidget() : nullptr;
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        QWidget* column = page.open();
        // A helper that timed out or found nothing gives null; the test ends here, with the trace
        // naming the page.
        ASSERT_TRUE(column);
        QWidget* window = column->window();
        // Lets pending layout work run before positions are read.
        QCoreApplication::processEvents();
        // The column is what stands inside the widget's own padding.
        const QRect within = QRect(column->mapTo(window, QPoint(0, 0)), column->size())
                                 .marginsRemoved(column->layout() ? column->layout()->contentsMargins() : QMargins());
        const int left = within.left();
        // QRect::right() is the last pixel inside, hence the 1. A column of 600 at 660 in a 1920
        // window ends at 1259, which leaves 1920 - 1259 - 1 = 660, the same as on the left.
        const int right = window->width() - within.right() - 1;
        EXPECT_LE(within.width(), maximumWidth(page.layout));
        // The width may fall 68 short of the maximum: for a maximum of 700, anything from 632 to
        // 700 passes.
        EXPECT_GE(within.width(), maximumWidth(page.layout) - 2 * 24 - 20)
            << "the column is the page's, not a narrow part of it";
        // Centred; a vertical scroll bar takes its width from one side.
        EXPECT_LE(std::abs(left - right), 20) << left << " left, " << right << " right";
        // The window goes before the next page opens; the sessions stay, and the next page is
        // built on them.
        shown.reset();
    }
}

// A page's own actions are the items of the mini app's one bar, at its trailing end beside the title:
// no row of their own above the page.
TEST_F(ReadableWidth, APagesOwnActionsStandInTheMiniAppsBar)
{
    struct Page {
        const char* name;
        // Opens the page in a full-HD window: its content, and its actions.
        std::function<std::pair<QWidget*, QList<QWidget*>>()> open;
    };
    const Page pages[] = {
        {"booking",
         [&]() -> std::pair<QWidget*, QList<QWidget*>> {
             NativeTripsView* view = tripsList();
             if (!view)
                 return {};
             view->open(0);
             NativeTripDetailView* detail = view->detail();
             if (!detail || !waitUntil([&] { return detail->data() && !detail->loading(); }))
                 return {};
             // The share action is looked for from the window down, since it stands in the bar and
             // not inside the booking's page.
             return {named<MiniDesignAction>(detail, QStringLiteral("Discuss this trip")),
                     {named<QWidget>(detail->window(), QStringLiteral("Share trip"))}};
         }},
        {"vault item",
         [&]() -> std::pair<QWidget*, QList<QWidget*>> {
             NativeVaultDetailView* detail = vaultItem();
             if (!detail)
                 return {};
             return {detail->rows().front(), {detail->editButton(), detail->deleteButton()}};
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const auto [content, actions] = page.open();
        // An opener that failed returns an empty pair. Without this check its empty list of
        // actions would pass with nothing compared.
        ASSERT_TRUE(content);
        QCoreApplication::processEvents();
        for (QWidget* action : actions) {
            ASSERT_TRUE(action);
            SCOPED_TRACE(action->accessibleName().toStdString());
            MiniAppPageStack* stack = nullptr;
            // Climbs from the action to the nearest page stack; an action outside the bar's stack
            // ends with null.
            for (QWidget* up = action->parentWidget(); up && !stack; up = up->parentWidget())
                stack = qobject_cast<MiniAppPageStack*>(up);
            ASSERT_TRUE(stack) << "in the mini app's bar";
            const QWidget* title = stack->titleView();
            // Middles are compared in the stack's coordinates, so heights may differ: 40 high at
            // 10 and 20 high at 20 both have their middle at 30.
            const auto middle = [stack](const QWidget* w) { return w->mapTo(stack, QPoint(0, w->height() / 2)).y(); };
            EXPECT_NEAR(middle(action), middle(title), 2) << "beside the title";
            // The action's left edge must lie past the middle of the title, not merely past the
            // title's start.
            EXPECT_GT(action->mapTo(stack, QPoint(0, 0)).x(), title->mapTo(stack, QPoint(title->width() / 2, 0)).x())
                << "at the bar's trailing end";
            // Top against top: an action placed within the page's content would not be higher than
            // it.
            EXPECT_LT(action->mapTo(stack, QPoint(0, 0)).y(), content->mapTo(stack, QPoint(0, 0)).y())
                << "above the page, not in it";
        }
        shown.reset();
    }
}

} // namespace
} // namespace tessary::test
