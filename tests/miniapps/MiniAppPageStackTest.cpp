/*
 * Checks how pages read, name the bar and go back, by building real widgets and driving them with
 * clicks, key presses and direct calls. A page asks its read for data as it is shown, hidden or
 * refreshed, and a stack draws its title, bar item and back control from the page on top. Tests
 * change plain fields on their pages and then emit barChanged, which is what makes the stack look
 * at the page again. Later tests put such a stack inside a window's navigation or inside another
 * stack, where one bar has to serve both.
 */
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

using namespace tessary;

namespace {

// A read whose key and loaded key the test sets; it counts what it was asked to read.
struct CountingRead : MiniAppRead {
    // What the page wants now, against `loaded`, which is what is held already. The page compares
    // them through hasRead(), so a test brings about a read, or prevents one, by changing either.
    QString key = QStringLiteral("t1:");
    QString loaded;
    int keyed = 0;
    int again = 0;
    // One token for each read, in the order of the calls, kept after read() returns so that a test
    // can look later whether the page cancelled it. tokens[0] belongs to the first read.
    std::vector<CancellationToken> tokens;

    QString readKey() const override { return key; }
    // An empty `loaded` means nothing is held, whatever key is asked for, so clearing it is enough
    // to make the next showing read again.
    bool hasRead(const QString& k) const override { return !loaded.isEmpty() && loaded == k; }
    void read(bool readAgain, CancellationToken cancel) override
    {
        // The conditional yields the counter itself, not a copy, so the increment lands on one of
        // the two: `again` for a forced read, `keyed` for one that follows the key.
        ++(readAgain ? again : keyed);
        tokens.push_back(cancel);
    }
    int reads() const { return keyed + again; }
};

// The answers a test needs to vary are public fields. Changing one tells nobody, so a test that
// does it while the page is in a stack emits barChanged afterwards.
class Page : public MiniAppPage {
public:
    Page(QString title, CountingRead* read = nullptr) : MiniAppPage(read), title_(std::move(title)) { }
    QString title() const override { return title_; }
    bool allowsBack() const override { return leave; }
    QWidget* barItem() override { return item; }

    bool leave = true;
    // A guarded pointer, because the button is a child widget that may be deleted before the page
    // asks for it. barItem() then answers null and not a dangling address.
    QPointer<QWidget> item;

private:
    QString title_;
};

TEST(MiniAppPage, TheReadFollowsTheKeyWhileThePageIsOnScreen)
{
    // Declared before the page, which holds a pointer to it, so it is destroyed after the page.
    CountingRead read;
    Page page(QStringLiteral("Boards"), &read);
    page.runKeyed();
    EXPECT_EQ(read.reads(), 0) << "nothing is read while hidden";

    page.show();
    ASSERT_EQ(read.keyed, 1);
    page.runKeyed();
    EXPECT_EQ(read.keyed, 1) << "the same key reads once";

    // The page is still on screen, so the changed key alone causes the second read. The first was
    // never marked as loaded and counts as in flight.
    read.key = QStringLiteral("t1:launch");
    page.runKeyed();
    ASSERT_EQ(read.keyed, 2);
    EXPECT_TRUE(read.tokens[0].isCancelled()) << "a new key cancels the read in flight";
    EXPECT_FALSE(read.tokens[1].isCancelled());

    // Tokens for further pages go by cursor. Asking for c1 twice leaves its token live,
    // newPageToken() answers empty for c1 because it was already asked for, and c2 is new, so it
    // gets a token and c1's is cancelled. Hiding the page then cancels both the keyed read and c2.
    const CancellationToken paging = page.pageToken(QStringLiteral("c1"));
    EXPECT_TRUE(page.pageToken(QStringLiteral("c1")).isCancelled() == false);
    EXPECT_FALSE(page.newPageToken(QStringLiteral("c1"))) << "the page after c1 was asked for already";
    const auto next = page.newPageToken(QStringLiteral("c2"));
    ASSERT_TRUE(next);
    EXPECT_TRUE(paging.isCancelled()) << "another page cancels the one in flight";
    page.hide();
    EXPECT_TRUE(read.tokens[1].isCancelled());
    EXPECT_TRUE(next->isCancelled());

    // Shown again: the key is asked for again, and what is loaded answers it.
    read.loaded = read.key;
    page.show();
    EXPECT_EQ(read.keyed, 2);
    // With `loaded` equal to the key, the showing above left the count at 2. Now nothing is held,
    // so hiding and showing under the same key reads a third time.
    read.loaded.clear();
    page.hide();
    page.show();
    EXPECT_EQ(read.keyed, 3);

    // A refresh reads although the key has not changed, and it is counted apart: `again` goes to 1
    // while `keyed` stays at 3.
    page.refresh();
    EXPECT_EQ(read.again, 1);
    EXPECT_EQ(read.keyed, 3);
}

// A stack with one page in a window on screen. rootRead comes first so that it is destroyed last:
// the window's destructor deletes the stack, its child, while the read the first page points to
// still exists. Because the constructor shows the window, the first keyed read has already
// happened when a test body starts.
struct Stacked {
    CountingRead rootRead;
    QWidget window;
    Page* root = new Page(QStringLiteral("Boards"), &rootRead);
    MiniAppPageStack* stack = new MiniAppPageStack(root, &window);

    Stacked()
    {
        window.resize(400, 600);
        stack->resize(400, 600);
        window.show();
    }
    // isVisibleTo() asks whether the control would show if the stack did, so the answer does not
    // depend on the window being on screen.
    bool backShown() const { return stack->backButton()->isVisibleTo(stack); }
};

TEST(MiniAppPageStack, PagesNameTheBarAndMayHoldTheBackControlAway)
{
    Stacked s;
    EXPECT_EQ(s.stack->title(), u"Boards");
    EXPECT_FALSE(s.backShown());

    auto* board = new Page(QStringLiteral("Roadmap"));
    s.stack->push(board);
    EXPECT_EQ(s.stack->title(), u"Roadmap");
    EXPECT_TRUE(s.backShown());
    EXPECT_EQ(s.stack->backButton()->text(), u"Boards");

    auto* plain = new QLabel(QStringLiteral("plain"));
    // A plain widget has no title() to ask, so its name is given with the push.
    s.stack->push(plain, QStringLiteral("Item"));
    EXPECT_EQ(s.stack->title(), u"Item");
    s.stack->pop();
    EXPECT_EQ(s.stack->top(), board);

    // A change in flight: no back control, and going back is refused.
    board->leave = false;
    emit board->barChanged();
    EXPECT_FALSE(s.backShown());
    // pop() itself asks the page on top, so calling it from code cannot get round allowsBack()
    // either: the depth stays at 2, the first page and the board.
    s.stack->pop();
    EXPECT_EQ(s.stack->depth(), 2);
    board->leave = true;
    emit board->barChanged();
    s.stack->backButton()->click();
    EXPECT_EQ(s.stack->depth(), 1);
}

TEST(MiniAppPageStack, APagesBarItemShowsWhileItIsOnTopAndGoesWithIt)
{
    Stacked s;
    auto* first = new QPushButton(QStringLiteral("Manage"), s.root);
    // The stack was built before the page had an item, so it learns of the button through the
    // signal. The board further down has its item set before the push and needs none.
    s.root->item = first;
    emit s.root->barChanged();
    EXPECT_TRUE(first->isVisibleTo(s.stack));
    // The bar takes the button as its own child while the page is on top and gives it back when
    // the page is covered. Being the page's child again is what lets the button be deleted
    // together with its page.
    EXPECT_FALSE(s.root->isAncestorOf(first)) << "in the bar";

    auto* board = new Page(QStringLiteral("Roadmap"));
    QPointer<QPushButton> second = new QPushButton(QStringLiteral("Filter"), board);
    board->item = second;
    s.stack->push(board);
    EXPECT_FALSE(first->isVisibleTo(s.stack));
    EXPECT_TRUE(s.root->isAncestorOf(first)) << "back with its page while another is on top";
    EXPECT_TRUE(second->isVisibleTo(s.stack));

    s.stack->pop();
    // A deleteLater() takes effect only when its event is delivered, and no event loop runs here.
    // Delivering those events by hand lets the popped page and its button be gone before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull()) << "gone with its page";
    EXPECT_TRUE(first->isVisibleTo(s.stack));
}

// A page that says how the back place reads over it and answers it itself, as an editor's Cancel.
class CancelPage : public Page {
public:
    using Page::Page;
    std::optional<MiniAppBackPlace> backPlace() const override
    {
        // Made afresh at each call from `saving`, so the control turns grey or live again only
        // once barChanged makes the stack ask.
        return MiniAppBackPlace{
            .text = QStringLiteral("Cancel"), .accessibleName = QStringLiteral("Cancel"), .enabled = !saving};
    }
    // Returning true says the page has dealt with going back, so the stack leaves it where it is.
    // The count shows how many times it was asked.
    bool takeBack() override
    {
        ++cancels;
        return true;
    }

    bool saving = false;
    int cancels = 0;
};

TEST(MiniAppPageStack, TheBackPlaceReadsAsTheStackOrItsTopPageSaysAndThePageMayAnswerIt)
{
    Stacked s;
    s.stack->setBackPlace(MiniAppBackPlace{.text = QStringLiteral("Vault"), .symbol = QStringLiteral("chevron.left")});
    KitTextButton* back = s.stack->backButton();
    EXPECT_FALSE(s.backShown()) << "nothing to go back to on the first page";

    auto* item = new QLabel(QStringLiteral("item"));
    s.stack->push(item, QStringLiteral("Item"));
    EXPECT_EQ(back->text(), u"Vault") << "the stack's words, not the page below's title";
    EXPECT_EQ(back->accessibleName(), u"Back");
    EXPECT_TRUE(back->isEnabled());

    auto* editor = new CancelPage(QStringLiteral("Edit"));
    s.stack->push(editor);
    EXPECT_EQ(back->text(), u"Cancel");
    EXPECT_EQ(back->accessibleName(), u"Cancel");
    editor->saving = true;
    emit editor->barChanged();
    EXPECT_FALSE(back->isEnabled()) << "greyed while the page says so";
    // A greyed control passes nothing on. The count staying at 0 here means the 2 expected below
    // is one click and one Escape.
    back->click();
    EXPECT_EQ(editor->cancels, 0);
    editor->saving = false;
    emit editor->barChanged();
    ASSERT_TRUE(back->isEnabled());

    // The back place and Escape go to the page, which stays until it goes itself.
    back->click();
    s.stack->setFocus();
    QTest::keyClick(s.stack, Qt::Key_Escape);
    EXPECT_EQ(editor->cancels, 2);
    EXPECT_EQ(s.stack->top(), editor);
    EXPECT_TRUE(s.stack->holds(editor));
    // takeBack() answers for the back control and Escape, but its true does not hold up a direct
    // pop(). That is how such a page leaves in the end.
    s.stack->pop();
    EXPECT_EQ(s.stack->top(), item);
    EXPECT_FALSE(s.stack->holds(editor));
    EXPECT_EQ(back->text(), u"Vault");
    EXPECT_TRUE(back->isEnabled());

    // Without words of its own the stack falls back to the title of the page below, here the first
    // page, since the label is on top.
    s.stack->setBackPlace(std::nullopt);
    EXPECT_EQ(back->text(), u"Boards");
}

// Every back place reads alike: the chevron, then the name of where it goes, in the stack's ink; a place
// named as the page on top reads "Back" rather than one name twice.
TEST(MiniAppPageStack, EveryBackPlaceIsTheChevronAndWhereItGoes)
{
    // Each case gets a fresh stack, so a push or a back place from one row cannot reach the next.
    // `what` names the row in a failure message.
    struct Case {
        const char* what;
        std::function<void(Stacked&)> make;
        QString text;
    };
    const std::vector<Case> cases{
        {"a page", [](Stacked& s) { s.stack->push(new Page(QStringLiteral("Roadmap"))); }, QStringLiteral("Boards")},
        {"a plain widget", [](Stacked& s) { s.stack->push(new QLabel(QStringLiteral("x")), QStringLiteral("Item")); },
         QStringLiteral("Boards")},
        {"a page named as the one below",
         [](Stacked& s) { s.stack->push(new QLabel(QStringLiteral("x")), QStringLiteral("Boards")); },
         QStringLiteral("Back")},
        {"a page below without a name",
         [](Stacked& s) {
             // Leaves Boards, a nameless page and Roadmap. The control looks only at the page
             // directly below, so it reads "Back" and does not reach further down for "Boards".
             s.stack->push(new QLabel(QStringLiteral("x")), QString());
             s.stack->push(new Page(QStringLiteral("Roadmap")));
         },
         QStringLiteral("Back")},
        {"the stack's own words",
         [](Stacked& s) {
             // Boards is still the page below, so reading "Vault" shows that the stack's words win
             // over that title.
             s.stack->setBackPlace(
                 MiniAppBackPlace{.text = QStringLiteral("Vault"), .symbol = QStringLiteral("chevron.left")});
             s.stack->push(new Page(QStringLiteral("Item")));
         },
         QStringLiteral("Vault")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stacked s;
        c.make(s);
        ASSERT_TRUE(s.backShown());
        EXPECT_EQ(s.stack->backButton()->text(), c.text);
        EXPECT_EQ(s.stack->backButton()->symbol(), std::optional(QStringLiteral("chevron.left")));
        EXPECT_EQ(s.stack->backButton()->accessibleName(), u"Back");
    }
}

// The mini app's holder: it sees the keys the stack does not take.
struct Holder : QWidget {
    int escapes = 0;
    // Qt hands a key press on to the parent widget when the child ignores it, so a count here
    // means the stack let the key pass. A count of 0 after Escape means it was taken further in.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel))
            ++escapes;
    }
};

TEST(MiniAppPageStack, EscapeGoesBackAPageAndOnTheFirstPageIsLeftToTheMiniApp)
{
    Holder holder;
    auto* root = new Page(QStringLiteral("Boards"));
    auto* stack = new MiniAppPageStack(root, &holder);
    // A focusable child of the first page. Pressing Escape on it makes the key climb from inside
    // the page, through the stack, to the holder, where the press before it was sent to the stack
    // directly.
    auto* field = new QPushButton(QStringLiteral("focus"), root);
    holder.resize(400, 600);
    holder.show();
    stack->push(new Page(QStringLiteral("Roadmap")));
    stack->setFocus();
    QTest::keyClick(stack, Qt::Key_Escape);
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_EQ(holder.escapes, 0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(holder.escapes, 1) << "not taken on the first page";
}

// A first page that opened a place of its own, as a collection over its home.
class PlacePage : public Page {
public:
    using Page::Page;
    // Empty means the page is at its own first place and the stack has nothing to go back to in
    // it. A value brings up the back control, with that value as its text.
    std::optional<QString> backTo() const override { return place; }
    // The place is cleared before the signal, because the stack asks backTo() again when it hears
    // barChanged. Emitting first would leave the back control showing a place already left.
    void goBack() override
    {
        place.reset();
        ++wentBack;
        emit barChanged();
    }
    void open(const QString& from)
    {
        place = from;
        emit barChanged();
    }

    std::optional<QString> place;
    int wentBack = 0;
};

TEST(MiniAppPageStack, AFirstPageWithAPlaceOfItsOwnGoesBackThereBeforeTheMiniAppCloses)
{
    auto* root = new PlacePage(QStringLiteral("Shared"));
    auto* holder = new Holder;
    auto* stack = new MiniAppPageStack(root, holder);
    // The navigation is given only the plain holder, yet its canGoBack() and goBack() have to
    // follow the stack inside it, down to the first page's own place.
    NavigationStack navigation(holder, {}, NavigationStack::Bar::always);
    navigation.resize(400, 600);
    navigation.show();
    const auto backShown = [&] { return stack->backButton()->isVisibleTo(stack); };
    EXPECT_FALSE(backShown());
    EXPECT_FALSE(navigation.canGoBack());

    // The back control, Escape and the window's back action each go back to the place first.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"back control", [&] { stack->backButton()->click(); }},
        {"Escape", [&] { QTest::keyClick(stack, Qt::Key_Escape); }},
        {"window's back", [&] { navigation.goBack(); }},
    };
    // The test's own tally, raised in step with the page's: 1, 2 and 3 over the three ways. A way
    // that went back twice, or not at all, would break the match.
    int wentBack = 0;
    for (const auto& [way, goBack] : ways) {
        SCOPED_TRACE(way);
        root->open(QStringLiteral("Home"));
        ASSERT_TRUE(backShown());
        EXPECT_EQ(stack->backButton()->text(), u"Home");
        EXPECT_EQ(stack->backButton()->symbol(), std::optional(QStringLiteral("chevron.left")));
        EXPECT_TRUE(navigation.canGoBack());
        goBack();
        EXPECT_EQ(root->wentBack, ++wentBack);
        EXPECT_FALSE(backShown());
        EXPECT_FALSE(navigation.canGoBack());
        EXPECT_EQ(holder->escapes, 0);
    }
    stack->setFocus();
    QTest::keyClick(stack, Qt::Key_Escape);
    EXPECT_EQ(holder->escapes, 1) << "at the first page's own first place the key is the mini app's";

    // A page pushed over it goes first; the place stays.
    root->open(QStringLiteral("Home"));
    // Two things can now be gone back from. Escape takes the pushed page, depth 2 to 1, and leaves
    // the page's count at 3, so the back control is still there for "Home".
    stack->push(new Page(QStringLiteral("Roadmap")));
    QTest::keyClick(stack, Qt::Key_Escape);
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_EQ(root->wentBack, wentBack);
    EXPECT_TRUE(backShown());
}

// In a window's navigation the mini app's bar is the window's one bar: the window's close button stands at
// its leading edge on the first page, the mini app's back control in its place over a pushed page, and the
// window's back action goes back here first.
TEST(MiniAppPageStack, InAWindowsNavigationItsBarIsTheWindowsOneBar)
{
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* root = new Page(QStringLiteral("Boards"));
    auto* host = new QWidget;
    auto* stack = new MiniAppPageStack(root, host);
    NavigationStack navigation(host, {}, NavigationStack::Bar::always);
    navigation.setRootLeadingItem(close);
    navigation.resize(400, 600);
    navigation.show();
    EXPECT_FALSE(navigation.bar()->isVisible()) << "one bar";
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(stack->isAncestorOf(close)) << "in the mini app's bar";
    // The button and the title may differ in height and in parent, so their vertical middles are
    // compared in the stack's coordinates and not their top edges.
    const auto middle = [stack](const QWidget* w) { return w->mapTo(stack, QPoint(0, w->height() / 2)).y(); };
    EXPECT_NEAR(middle(close), middle(stack->titleView()), 2) << "beside the title";
    EXPECT_FALSE(navigation.canGoBack());

    auto* board = new Page(QStringLiteral("Roadmap"));
    stack->push(board);
    ASSERT_TRUE(navigation.canGoBack());
    EXPECT_FALSE(close->isVisible()) << "back takes its place";
    EXPECT_TRUE(stack->backButton()->isVisible());
    EXPECT_FALSE(navigation.bar()->isVisible());

    board->leave = false;
    emit board->barChanged();
    navigation.goBack();
    EXPECT_EQ(stack->depth(), 2) << "a page that must not be left stays, and the mini app stays open";
    board->leave = true;
    emit board->barChanged();
    navigation.goBack();
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_FALSE(navigation.canGoBack());
    EXPECT_TRUE(close->isVisible());

    // Over a page pushed on the window's navigation, the window's back control stands there and goes back.
    auto* pushedHost = new QWidget;
    auto* pushedStack = new MiniAppPageStack(new Page(QStringLiteral("Connection")), pushedHost);
    // The builder ignores its arguments and hands over the one widget made above, so this
    // navigation can take a single push.
    NavigationStack pushing(
        new QWidget, [pushedHost](const NavigationEntry&, QWidget*) { return pushedHost; },
        NavigationStack::Bar::always);
    pushing.setRootLeadingItem(new QPushButton(QStringLiteral("Close")));
    pushing.resize(400, 600);
    pushing.show();
    pushing.push(NavigationEntry(NativeConnectorDestination::feature(QStringLiteral("monday"))));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pushing.bar()->isVisible());
    EXPECT_TRUE(pushedStack->isAncestorOf(pushing.backButton()));
    EXPECT_TRUE(pushing.backButton()->isVisible());
    pushing.backButton()->click();
    EXPECT_TRUE(pushing.path().isEmpty());
    EXPECT_TRUE(pushing.bar()->isVisible()) << "its own bar again over a page with none";
    // Passes if the control has left the window or is merely hidden. Only a back control still
    // visible inside this navigation fails it.
    EXPECT_FALSE(pushing.isAncestorOf(pushing.backButton()) && pushing.backButton()->isVisible());
}

// The title stands in the middle of the bar whatever stands at either edge: a page item alone at the
// trailing edge, or a long back control against a short item.
TEST(MiniAppPageStack, TheTitleStaysInTheMiddleOfTheBar)
{
    auto* root = new Page(QStringLiteral("Natural"));
    auto* item = new QPushButton(QStringLiteral("Connection"));
    root->item = item;
    MiniAppPageStack stack(root, nullptr);
    stack.resize(1280, 600);
    stack.show();
    QCoreApplication::processEvents();
    // Finds the middle of the text, not of the label. Text set to the centre shares the label's
    // middle; otherwise it starts at the left edge and half its width is added, so 80 wide from
    // 600 gives 640. QRect::center() rounds down, 639 for a label from 600 to 679, which the
    // tolerance of 1 allows for in a bar 1280 wide.
    const auto centre = [&] {
        const QLabel* title = stack.titleView();
        const QRect text(title->mapTo(&stack, QPoint()), title->size());
        const int width = title->fontMetrics().horizontalAdvance(title->text());
        return title->alignment() & Qt::AlignHCenter ? text.center().x() : text.left() + width / 2;
    };
    EXPECT_NEAR(centre(), 640, 1) << "with only a trailing item";
    auto* page = new Page(QStringLiteral("Transfer"));
    // Set while the first page is on top, where no back control shows, so the long text first
    // takes up room in the bar with the push that follows.
    stack.setBackPlace(MiniAppBackPlace{.text = QStringLiteral("A long way back to the wallet")});
    stack.push(page);
    QCoreApplication::processEvents();
    EXPECT_NEAR(centre(), 640, 1) << "with a long back control";
}

TEST(MiniAppPageStack, ASheetIsDismissedOnceHoweverItGoesAndThePageBelowReadsOnlyWhatItNeeds)
{
    struct Case {
        const char* how;
        bool loaded; // the page below already holds what its key reads
        std::function<void(MiniAppPageStack&)> close;
    };
    const std::vector<Case> cases{
        {"back", true, [](MiniAppPageStack& s) { s.backButton()->click(); }},
        {"escape", false, [](MiniAppPageStack& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"its own done", true, [](MiniAppPageStack& s) { s.pop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Stacked s;
        // The fixture has already shown the first page and read once. Marking the key as loaded
        // afterwards decides only whether uncovering the page reads again, and `before` keeps that
        // first read out of the sum.
        if (c.loaded)
            s.rootRead.loaded = s.rootRead.key;
        const int before = s.rootRead.reads();
        int dismissed = 0;
        s.stack->presentSheet(new QLabel(QStringLiteral("Connect")), [&] { ++dismissed; });
        EXPECT_EQ(s.stack->depth(), 2);
        c.close(*s.stack);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(s.stack->sheet(), nullptr);
        // Uncovering the first page runs its keyed read: none where the key is held, as for "back"
        // and "its own done", and one for "escape", where nothing is.
        EXPECT_EQ(s.rootRead.reads() - before, c.loaded ? 0 : 1) << "one read at most, for what is missing";
        // Only the first page is left, so this pop has nothing to take off and must not run the
        // sheet's callback a second time.
        s.stack->pop();
        EXPECT_EQ(dismissed, 1);
    }

    Stacked s;
    int dismissed = 0;
    s.stack->presentSheet(new QLabel(QStringLiteral("Connect")), [&] { ++dismissed; });
    s.stack->push(new Page(QStringLiteral("Over the sheet")));
    // Takes away the sheet and the page above it together, depth 3 to 1, without running the
    // callback that back, Escape and pop() run.
    s.stack->dropSheet();
    EXPECT_EQ(s.stack->depth(), 1) << "dropped with what was pushed over it";
    EXPECT_EQ(dismissed, 0) << "a dropped sheet is not dismissed";
}

// The window's own bar goes back with the same control as a mini app's: the chevron, the name of the page
// below in the bar's font, "Back" where that would repeat the title; Back to accessibility either way.
TEST(NavigationStack, ItsBackPlaceIsTheMiniAppsOne)
{
    auto* root = new QWidget;
    root->setWindowTitle(QStringLiteral("Settings"));
    NavigationStack navigation(
        root,
        [](const NavigationEntry& entry, QWidget* parent) {
            // This navigation names its pages by window title. A settings destination gives
            // "Notifications" and any other entry "Settings", so pushing the store puts a page of
            // the first page's name two levels above it.
            auto* page = new QWidget(parent);
            page->setWindowTitle(std::holds_alternative<SettingsDestination>(entry) ? QStringLiteral("Notifications")
                                                                                    : QStringLiteral("Settings"));
            return page;
        },
        NavigationStack::Bar::always);
    navigation.resize(400, 600);
    navigation.show();
    // A mini app's stack with its back control showing, to measure the window's against: symbol,
    // font and height are compared and not written out as values.
    Stacked mini;
    mini.stack->push(new Page(QStringLiteral("Roadmap")));

    KitTextButton* back = navigation.backButton();
    navigation.push(SettingsDestination::notifications);
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->text(), u"Settings");
    EXPECT_EQ(back->symbol(), mini.stack->backButton()->symbol());
    EXPECT_EQ(back->font(), mini.stack->backButton()->font());
    EXPECT_EQ(back->sizeHint().height(), mini.stack->backButton()->sizeHint().height());
    EXPECT_EQ(back->accessibleName(), u"Back");

    navigation.push(NativeConnectorDestination::store());
    EXPECT_EQ(back->text(), u"Notifications");
    navigation.pop();
    // After the pop the Notifications page is on top of Settings. Renaming it in place gives both
    // the same name, and the control has to follow the new title without another push.
    navigation.topPage()->setWindowTitle(QStringLiteral("Settings"));
    EXPECT_EQ(back->text(), u"Back") << "not one name twice";
}

// A sheet whose bar carries its own way out ("Done") has that one way out in the bar; Escape still
// takes it away, once, and a page pushed over it has its back place again.
TEST(MiniAppPageStack, ASheetWithItsOwnDoneHasNoBackPlaceBesideIt)
{
    Stacked s;
    int dismissed = 0;
    auto* sheet = new Page(QStringLiteral("Granola"));
    auto* done = new QPushButton(QStringLiteral("Done"), sheet);
    sheet->item = done;
    // The button's only effect is pop(), the same call as the "its own done" case above. The
    // sheets there are labels with no bar item, and those do get a back control.
    QObject::connect(done, &QPushButton::clicked, s.stack, &MiniAppPageStack::pop);
    s.stack->presentSheet(sheet, [&] { ++dismissed; });
    EXPECT_TRUE(done->isVisibleTo(s.stack));
    EXPECT_FALSE(s.backShown()) << "one way out in the bar";

    s.stack->push(new Page(QStringLiteral("Manage")));
    EXPECT_TRUE(s.backShown());
    EXPECT_EQ(s.stack->backButton()->text(), u"Granola");
    // Takes off only the page above the sheet. The sheet is on top again, so its callback has not
    // run and "Done" is once more the only way out in the bar.
    s.stack->backButton()->click();
    EXPECT_FALSE(s.backShown());
    EXPECT_EQ(dismissed, 0);

    s.stack->setFocus();
    QTest::keyClick(s.stack, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(s.stack->depth(), 1);
}

TEST(MiniAppPageStack, TheManageLinkOpensItsPageFromTheFirstPageOnly)
{
    Stacked s;
    // The builder makes the page when the link is used. A label has no title() and no name is
    // passed with it, so the bar takes the window title set here.
    s.stack->setManageLink(QStringLiteral("Manage Monday connection"), [](QWidget* parent) {
        auto* page = new QLabel(QStringLiteral("Connection"), parent);
        page->setWindowTitle(QStringLiteral("Monday"));
        return page;
    });
    QToolButton* manage = s.stack->manageButton();
    EXPECT_EQ(manage->accessibleName(), u"Manage Monday connection");
    EXPECT_TRUE(manage->isVisibleTo(s.stack));
    manage->click();
    EXPECT_EQ(s.stack->depth(), 2);
    EXPECT_FALSE(manage->isVisibleTo(s.stack));
    // The bar names the page it opened.
    EXPECT_EQ(s.stack->title(), u"Monday");
    s.stack->pop();
    EXPECT_TRUE(manage->isVisibleTo(s.stack));
}

// A feature's own stack of pages opened as a page of another mini app (the assistant's calendar from its
// email settings) stands under that mini app's one bar: its pages' titles and items there, the back
// control going back through its pages first, then to the page it was opened from.
TEST(MiniAppPageStack, AStackOpenedAsAPageShowsItsPagesUnderTheOneBar)
{
    Stacked s;
    s.stack->push(new Page(QStringLiteral("Settings")));
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    auto* week = new Page(QStringLiteral("Calendar"));
    week->item = new QPushButton(QStringLiteral("New event"), week);
    // The inner stack sits in a plain widget's layout and is not itself the pushed page, so the
    // outer stack has to find it inside what it was given.
    auto* inner = new MiniAppPageStack(week, holder);
    column->addWidget(inner);
    s.stack->push(holder, QStringLiteral("Calendar"));
    QCoreApplication::processEvents();
    // Collects the titles of the two stacks that are really visible and leaves out other labels in
    // the window. Comparing with a list of exactly one entry checks the text and also that the
    // second bar is hidden.
    const auto bars = [&] {
        QStringList shown;
        for (const MiniDesignLabel* title : s.window.findChildren<MiniDesignLabel*>())
            if (title->isVisible() && (title == s.stack->titleView() || title == inner->titleView()))
                shown << title->text();
        return shown;
    };
    EXPECT_EQ(bars(), QStringList{QStringLiteral("Calendar")});
    EXPECT_TRUE(week->item->isVisible());
    EXPECT_TRUE(s.stack->isAncestorOf(week->item) && !inner->isAncestorOf(week->item)) << "in the one bar";
    EXPECT_EQ(s.stack->backButton()->text(), u"Settings");

    inner->push(new Page(QStringLiteral("Standup")));
    EXPECT_EQ(bars(), QStringList{QStringLiteral("Standup")});
    EXPECT_FALSE(week->item->isVisible());
    // The name now comes from the page below in the inner stack. The click after it lowers the
    // inner depth from 2 to 1 and leaves the outer at 3: Boards, Settings and the holder. Only the
    // next click takes the holder off.
    EXPECT_EQ(s.stack->backButton()->text(), u"Calendar");
    s.stack->backButton()->click();
    EXPECT_EQ(inner->depth(), 1);
    EXPECT_EQ(s.stack->depth(), 3);
    EXPECT_EQ(bars(), QStringList{QStringLiteral("Calendar")});
    EXPECT_TRUE(week->item->isVisible());
    s.stack->backButton()->click();
    EXPECT_EQ(s.stack->depth(), 2);
    EXPECT_EQ(s.stack->title(), u"Settings");
}

TEST(MiniAppPageStack, PutAwayAndShownAgainTheFirstPageRefreshesOnce)
{
    Stacked s;
    // With the key held, uncovering the first page later needs no keyed read, so `keyed` stays at
    // the 1 from the fixture's first showing.
    s.rootRead.loaded = s.rootRead.key;
    s.stack->push(new Page(QStringLiteral("Roadmap")));
    // Hiding and showing the whole window counts as a return, and the first page is refreshed
    // then, although Roadmap covers it. The pop afterwards must not refresh it again.
    s.window.hide();
    s.window.show();
    EXPECT_EQ(s.rootRead.again, 1);
    s.stack->pop();
    EXPECT_EQ(s.rootRead.again, 1) << "going back is not a return";
    EXPECT_EQ(s.rootRead.keyed, 1) << "only its first showing read by key";
}

} // namespace

namespace {

class ScrollPage : public tessary::MiniAppScrollPage {
public:
    using MiniAppScrollPage::MiniAppScrollPage;
    QString title() const override { return QStringLiteral("Issue"); }
};

TEST(MiniAppScrollPage, KeepsItsReadingColumnInAWideWindowAndStartsOverAtTheTop)
{
    ScrollPage page(MiniDesignPageLayout::reader);
    // Enough lines to stand taller than the 500 high page. Without something to scroll, the bar
    // could not move from 0 and the last check would prove nothing.
    for (int i = 0; i < 80; ++i)
        page.column()->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
    page.resize(1600, 500);
    page.show();
    // Lets the layout settle, since widths, positions and the scroll range are read next.
    QCoreApplication::processEvents();
    const QWidget* line = page.column()->itemAt(0)->widget();
    EXPECT_LE(line->width(), maximumWidth(MiniDesignPageLayout::reader));
    // A centred column starts at half of what the 1600 wide window leaves over, so a start beyond
    // 300 means a column under about 1000 wide.
    EXPECT_GT(line->mapTo(&page, QPoint()).x(), 300) << "centred";

    page.scrollArea()->verticalScrollBar()->setValue(400);
    // Empties the column and also returns the scroll bar to the top, so content added next is read
    // from its start and not from the old position of 400.
    page.clearContent();
    EXPECT_EQ(page.column()->count(), 0);
    EXPECT_EQ(page.scrollArea()->verticalScrollBar()->value(), 0);
}

} // namespace
