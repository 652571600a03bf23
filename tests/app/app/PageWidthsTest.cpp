// Every page of the application keeps its content to the readable width of its kind, centred, and takes
// the whole width of a window narrower than that: the real pages, opened in the real window offscreen against
// the stand-in.
#include "Tessary/app/ContentView.h"
#include "Tessary/app/RootFlow.h"
#include "Tessary/features/onboarding/ui/OnboardingNotificationsView.h"
#include "Tessary/features/launcher/ui/NativeMiniAppModalView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "tests/app/app/AppWindowFixture.h"
#include "tests/support/KitLook.h"
#include "tests/support/PageColumnLook.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QStyle>

#include <functional>

namespace tessary::test {
namespace {

using Root = RootFlow::Root;
using D = NativeConnectorDestination;

// The steps the test shares: sign up once, open a destination, press a button or click a row, then
// wait with shows() for the page that step leads to. Each lookup starts from the live window, so
// no pointer to a page is kept from one step to the next.
class PageWidths : public AppWindowFixture {
protected:
    ScopedKitStyle kit; // as the application draws, its scroll bars over the views' edges

    // Signs up as a newcomer, with every provider connected at the stand-in.
    void signUp()
    {
        launch(&memoryKeychain);
        // Active, as the window a person works in is: the vault covers itself in an inactive one.
        window().activateWindow();
        // activateWindow() only asks the platform for activation; this makes Qt itself treat the
        // window as the active one.
        QApplication::setActiveWindow(&window());
        signUpThroughTheWindow(QStringLiteral("555 010 4848"));
        ASSERT_TRUE(processEventsUntil([&] { return flowPage<OnboardingNotificationsView>() != nullptr; }));
        QTest::mouseClick(flowPage<OnboardingNotificationsView>()->enableButton(), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return window().root() == Root::content; }));
        // The user ID is there only in a signed-in session, so it is read after the content root
        // has come.
        const QUuid user = *app->appState()->userID();
        auto& connections = server->module<standin::ConnectionsModule>();
        QJsonArray google;
        // Google is a single connection whose capabilities list the services it covers, so each
        // service id goes into one array.
        for (const ConnectionService& service : ConnectionService::google())
            google << service.id;
        connections.setConnection(user, QStringLiteral("google"),
                                  {{"status", "connected"}, {"capabilities", google}, {"email", "you@example.com"}});
        for (const char* provider :
             {"monday", "linear", "github", "granola", "notion", "todoist", "quickbooks", "natural"})
            connections.setConnection(user, QString::fromLatin1(provider),
                                      {{"status", "connected"}, {"account", "Stand-in workspace"}});
        connections.setConnection(user, QStringLiteral("link"), {{"status", "connected"}, {"payment_access", true}});
    }

    // Null unless the window's root is the content view, so the helpers below need signUp() to
    // have finished.
    ContentView* content() { return qobject_cast<ContentView*>(window().rootWidget()); }

    NativeMiniAppModalView* presented()
    {
        // A closed modal can stay in the window as a hidden child, so being found is not enough:
        // the visible one is the one presented.
        for (NativeMiniAppModalView* modal : window().findChildren<NativeMiniAppModalView*>())
            if (modal->isVisible())
                return modal;
        return nullptr;
    }

    // The page on top in the presented mini app: the top page of its innermost stack of pages.
    QWidget* shownPage()
    {
        NativeMiniAppModalView* modal = presented();
        // While the launch screen covers the app no page counts as shown, which keeps the callers
        // waiting until the app itself is in view.
        if (!modal || modal->launchLayer()->isVisible())
            return nullptr;
        QWidget* top = modal->navigationStack()->topPage();
        MiniAppPageStack* inner = nullptr;
        // A nested stack replaces the one around it: with B inside A, the walk ends on B whichever
        // of the two it meets first, since B is no ancestor of A. Hidden stacks are passed over,
        // and with no stack at all the navigation stack's own top page is the answer.
        for (MiniAppPageStack* stack : top->findChildren<MiniAppPageStack*>())
            if (stack->isVisible() && (!inner || inner->isAncestorOf(stack)))
                inner = stack;
        return inner ? inner->top() : top;
    }

    void open(const D& destination)
    {
        // The mini app of the step before is closed first; left open, presented() could still
        // answer with it.
        if (NativeMiniAppModalView* modal = presented())
            modal->closeButton()->click();
        content()->model().openFromChat(destination);
    }

    // Presses the visible button named `name` in the presented mini app; true once pressed.
    bool press(const QString& name)
    {
        QAbstractButton* found = nullptr;
        // The button may appear late or be disabled at first, so the whole search is repeated
        // until one matches. It starts from the modal and not from shownPage(), whose children
        // leave out the bar. Where several match, the last one found is pressed.
        const bool shown = processEventsUntil([&] {
            // On the page or in the bar over it.
            QWidget* page = presented();
            for (QAbstractButton* button : page ? page->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
                if (button->isVisible() && button->isEnabled()
                    && (button->accessibleName() == name || button->text() == name))
                    found = button;
            return found != nullptr;
        });
        if (shown)
            found->click();
        return shown;
    }

    // Clicks the row of the shown page's list whose text starts with `text`; true once clicked.
    bool clickRow(const QString& text)
    {
        PaintedListView* list = nullptr;
        int row = -1;
        const bool shown = processEventsUntil([&] {
            QWidget* page = shownPage();
            for (PaintedListView* l : page ? page->findChildren<PaintedListView*>() : QList<PaintedListView*>())
                for (int r = 0; l->isVisible() && l->model() && r < l->rowCount(); ++r) {
                    const QModelIndex index = l->model()->index(r, 0);
                    const QString shownText =
                        index.data(Qt::AccessibleTextRole).toString() + u'|' + index.data(Qt::DisplayRole).toString();
                    // The first match is kept. A row the list has not laid out yet has no height
                    // and so no centre to click, so it is left for a later round.
                    if (row < 0 && shownText.contains(text) && l->visualRect(r).height() > 0) {
                        list = l;
                        row = r;
                    }
                }
            return row >= 0;
        });
        // The rows are painted, not widgets, so the click goes to the viewport at the middle of
        // the row's rectangle.
        if (shown)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        return shown;
    }

    // Waits for the page to show `name` somewhere (a control, a text, a field's prompt); any page once loaded
    // when no name is given.
    bool shows(const QString& name)
    {
        return processEventsUntil([&] {
            QWidget* page = shownPage();
            if (!page)
                return false;
            // Has to come before the comparisons: a widget without a text property gives an empty
            // string there, which would equal an empty name.
            if (name.isEmpty())
                return true;
            for (const QWidget* w : page->findChildren<QWidget*>())
                if (w->isVisible()
                    && (w->accessibleName() == name || w->property("text").toString() == name
                        || w->property("placeholderText").toString() == name))
                    return true;
            return false;
        });
    }

    void settleAt(int width)
    {
        window().resize(width, 900);
        // Laying out one level can post events for the next, so a few rounds are run instead of
        // one.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(PageWidths, EveryPageStandsInItsKindsColumnAndANarrowWindowGivesItTheWholeWidth)
{
    // An ASSERT inside signUp() returns from that helper alone; this stops the test too.
    ASSERT_NO_FATAL_FAILURE(signUp());
    using Kind = MiniDesignPageLayout;
    struct Page {
        const char* name;
        Kind kind;
        // Brings the page on screen; false when it did not come.
        std::function<bool()> reach;
    };
    // The app's first page: a mini app kept from an earlier row shows the page it was left on first.
    const auto root = [&](const QString& id, const QString& shown) {
        // id and shown are copied because the strings passed to root are temporaries, gone before
        // the step runs.
        return [this, id, shown] {
            open(D::feature(id));
            // The result is not checked here: if no page comes, there is nothing to pop and
            // shows() reports the failure.
            processEventsUntil([&] { return shownPage() != nullptr; });
            if (NativeMiniAppModalView* modal = presented())
                for (MiniAppPageStack* stack : modal->findChildren<MiniAppPageStack*>())
                    stack->popTo(stack->root());
            return shows(shown);
        };
    };
    const Page pages[] = {
        {"contacts", Kind::list, root(QStringLiteral("contacts"), QStringLiteral("Search contacts"))},
        {"a contact", Kind::reader,
         [&] {
             // The trailing () runs the root step at once; each && then stops at the first step
             // that fails.
             return root(QStringLiteral("contacts"), QStringLiteral("Quibb"))() && press(QStringLiteral("Quibb"))
                    && clickRow(QStringLiteral("Ada")) && shows(QStringLiteral("Edit contact"));
         }},
        {"vault", Kind::list, root(QStringLiteral("passwords"), QStringLiteral("Search Vault"))},
        {"a vault item", Kind::reader,
         [&] {
             return root(QStringLiteral("passwords"), QStringLiteral("Search Vault"))()
                    && clickRow(QStringLiteral("Bluejay")) && shows(QStringLiteral("Copy Program"));
         }},
        {"the vault item's editor", Kind::form,
         [&] {
             return root(QStringLiteral("passwords"), QStringLiteral("Search Vault"))()
                    && clickRow(QStringLiteral("Bluejay")) && press(QStringLiteral("Edit"))
                    && shows(QStringLiteral("Save to vault"));
         }},
        {"trips", Kind::list, root(QStringLiteral("trips"), QStringLiteral("Bookings"))},
        {"a booking", Kind::reader,
         [&] {
             return root(QStringLiteral("trips"), QStringLiteral("Bookings"))() && clickRow(QStringLiteral("Northwind"))
                    && shows(QStringLiteral("Copy booking reference"));
         }},
        {"scheduled", Kind::list, root(QStringLiteral("scheduled"), QStringLiteral("Create a schedule"))},
        {"sms", Kind::list, root(QStringLiteral("sms"), QStringLiteral("Set up SMS"))},
        {"granola", Kind::list, root(QStringLiteral("granola"), QStringLiteral("Search returned meetings"))},
        {"a meeting", Kind::reader,
         [&] {
             return root(QStringLiteral("granola"), QStringLiteral("Search returned meetings"))()
                    && clickRow(QStringLiteral("Design review 1")) && shows(QStringLiteral("Transcript"));
         }},
        {"calls", Kind::list, root(QStringLiteral("calls"), QStringLiteral("Call type"))},
        {"files", Kind::collection, root(QStringLiteral("files"), QStringLiteral("File type"))},
        {"a schedule", Kind::reader,
         [&] {
             return root(QStringLiteral("scheduled"), QStringLiteral("Create a schedule"))()
                    && press(QStringLiteral("Morning briefing")) && shows(QStringLiteral("Ask Quibb"));
         }},
        {"email", Kind::list, root(QStringLiteral("email"), QString())},
        {"natural", Kind::list, root(QStringLiteral("natural"), QStringLiteral("Search activity"))},
        {"link", Kind::list, root(QStringLiteral("wallet"), QStringLiteral("Wallet"))},
        {"notion", Kind::list, root(QStringLiteral("notion"), QString())},
        {"todoist", Kind::list, root(QStringLiteral("todoist"), QString())},
        {"monday", Kind::list, root(QStringLiteral("monday"), QString())},
        {"linear", Kind::list, root(QStringLiteral("linear"), QString())},
        {"github", Kind::list, root(QStringLiteral("github"), QString())},
        {"gmail", Kind::list, root(QStringLiteral("gmail"), QStringLiteral("Search in mail"))},
        {"calendar", Kind::list, root(QStringLiteral("quibb-calendar"), QString())},
        {"google tasks", Kind::list, root(QStringLiteral("tasks"), QStringLiteral("Search loaded tasks"))},
        {"health", Kind::list, root(QStringLiteral("health"), QString())},
        {"connector store", Kind::list,
         [&] {
             // The store is a destination of its own and not a feature id, so it does not go
             // through root.
             open(D::store());
             return shows(QStringLiteral("Search apps"));
         }},
        {"settings", Kind::form, root(QStringLiteral("settings"), QString())},
        {"browser", Kind::form, root(QStringLiteral("browser"), QStringLiteral("Open website"))},
        {"quickbooks", Kind::form, root(QStringLiteral("quickbooks"), QStringLiteral("Review my accounting"))},
    };
    // The style's scroll bar width is the slack the checks below allow on each side.
    const int gutter = window().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        settleAt(1400);
        // On failure, names the class of the shown page and the accessible names visible on it, so
        // the log tells where the steps stopped.
        if (!page.reach()) {
            QStringList names;
            QWidget* shown = shownPage();
            for (const QWidget* w : shown ? shown->findChildren<QWidget*>() : QList<QWidget*>())
                if (w->isVisible() && !w->accessibleName().isEmpty())
                    names << w->accessibleName();
            ADD_FAILURE() << "not reached; the page " << (shown ? shown->metaObject()->className() : "none")
                          << " shows " << names.join(u'|').toStdString();
            // A page that cannot be reached does not keep the rest from being checked.
            continue;
        }
        for (const int width : {1400, 640}) {
            SCOPED_TRACE(width);
            settleAt(width);
            const QWidget* shown = shownPage();
            ASSERT_TRUE(shown);
            const QRect column = shownColumn(shown);
            const int room = shown->width();
            // The column counts as narrower than the window only when there is room for a scroll
            // bar on both sides too. If the maximum were 720 and the bar 10, the limit would be
            // 740: a width of 1400 takes this branch, 640 the other.
            if (width > maximumWidth(page.kind) + 2 * gutter) {
                EXPECT_EQ(column.width(), maximumWidth(page.kind));
                // QRect::right() is the last pixel inside, hence the -1. A column 700 wide at left
                // 350 in a room of 1401 ends at 1049: the margins are 350 and 351, and that one
                // odd pixel is allowed.
                EXPECT_LE(std::abs(column.left() - (room - column.right() - 1)), 1) << "centred";
            } else {
                // A list whose rows stand in a column keeps a scroll bar's width clear on each side.
                EXPECT_GE(column.width(), room - 2 * gutter) << "the whole width, " << room;
                EXPECT_LE(column.width(), room);
            }
            // A list lays its rows out again a moment after a resize.
            QStringList outside;
            // outside keeps what the last round found, so a wait that runs out still has the
            // strays to name in the message.
            processEventsUntil([&] { return (outside = outsideColumn(shown, column)).isEmpty(); }, 5000);
            EXPECT_TRUE(outside.isEmpty())
                << column.left() << ".." << column.right() << ": " << outside.join(QStringLiteral(", ")).toStdString();
        }
    }
    if (NativeMiniAppModalView* modal = presented())
        modal->closeButton()->click();
}

} // namespace
} // namespace tessary::test
