#include "Tessary/api/SideChatAPI.h"
#include "Tessary/features/chats/ConversationChatDrawerModel.h"
#include "Tessary/features/chats/ConversationChatsModel.h"
#include "Tessary/features/chats/ui/ConversationChatDrawer.h"
#include "Tessary/features/chats/ConversationChats.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/support/Painted.h"
#include "Tessary/ui/navigation/InteractiveLeadingDrawer.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace tessary::test {
namespace {

class ConversationChatsTest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        server->module<standin::ConversationModule>().replyStepMs = 0;
        token = server->accounts().signIn(QStringLiteral("+15550194"));
        app = std::make_unique<AppStateForTests>(token);
        sideChats = std::make_unique<SideChatAPI>(*client);
        // The token is asked for through a function each time and not kept, so the model can
        // notice that the account changed while a request was out. The busy flag lives in the
        // fixture and is read and written through the binding.
        drawer = std::make_unique<ConversationChatDrawerModel>(
            *sideChats, [this] { return app->get()->token(); },
            KitBinding<bool>{[this] { return busy; }, [this](const bool& b) { busy = b; }});
        drawer->onSelect = [this](const ConversationChat& chat) { selected.push_back(chat); };
    }
    // Taken down from the user to the used: the drawer refers to the side chat API and asks the
    // app state for its token, and the API refers to the client of the base fixture.
    void TearDown() override
    {
        drawer.reset();
        sideChats.reset();
        app.reset();
        APIClientFixture::TearDown();
    }

    QString token;
    std::unique_ptr<AppStateForTests> app;
    std::unique_ptr<SideChatAPI> sideChats;
    std::unique_ptr<ConversationChatDrawerModel> drawer;
    std::vector<ConversationChat> selected;
    bool busy = false;
};

TEST_F(ConversationChatsTest, TheDrawerListsStartsAndRenamesChats)
{
    runTask(drawer->loadChats());
    EXPECT_FALSE(drawer->loading());
    ASSERT_TRUE(drawer->mainChat());
    // The main chat is listed but does not count as a side chat, so the empty note shows next to
    // it.
    EXPECT_TRUE(drawer->showsEmptyNote());

    runTask(drawer->createChat());
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_FALSE(selected[0].is_main);
    EXPECT_FALSE(busy);
    // The new chat is handed to onSelect but not added to the list, which still holds the main
    // chat alone until it is loaded again.
    EXPECT_EQ(drawer->items().size(), 1u) << "the list is read again on the next opening";

    runTask(drawer->loadChats());
    ASSERT_EQ(drawer->sideChats().size(), 1u);
    drawer->beginRename(drawer->sideChats()[0]);
    // A name of nothing but white space is empty once trimmed, so it cannot be saved. The next
    // name keeps only "Trip" of its blanks and line break.
    drawer->setName(QStringLiteral("   \n "));
    EXPECT_FALSE(drawer->canSave());
    drawer->setName(QStringLiteral("  Trip \n"));
    runTask(drawer->renameChat(*drawer->editing()));
    EXPECT_EQ(drawer->sideChats()[0].title, QStringLiteral("Trip"));
    // The last request is for the list and not the rename, whose target would end in the chat's
    // identifier.
    EXPECT_EQ(lastRequest().target, QByteArray("/api/v1/conversations/chats")) << "a rename reloads the list";

    EXPECT_EQ(ConversationChatDrawerModel::renamedTitle(QString(150, u'x')).size(), 100);
    // A flag is two code points and four UTF-16 units, so this text has 404 units. The limit of
    // 100 counts whole flags and leaves 400 units; counted in units it would stop after 25 flags.
    const QString flags = QString::fromUtf16(u"\U0001F1E9\U0001F1EA").repeated(101);
    EXPECT_EQ(ConversationChatDrawerModel::renamedTitle(flags),
              QString::fromUtf16(u"\U0001F1E9\U0001F1EA").repeated(100))
        << "characters as the user sees them, never half a flag";
}

TEST_F(ConversationChatsTest, FailuresSayWhatFailedAndKeepWhatWasShown)
{
    runTask(drawer->loadChats());
    const auto before = drawer->items();
    server->script("GET", QStringLiteral("/api/v1/conversations/chats"), standin::Scripted{500, "{}", {}});
    runTask(drawer->loadChats());
    EXPECT_EQ(drawer->error(), QString::fromUtf8(ConversationChatDrawerModel::loadFailure));
    EXPECT_EQ(drawer->items(), before);
    // There is still no side chat, but after a failed load the note stays away, so that an error
    // is not taken for an empty list.
    EXPECT_FALSE(drawer->showsEmptyNote());

    server->script("POST", QStringLiteral("/api/v1/conversations/chats"), standin::Scripted{500, "{}", {}});
    runTask(drawer->createChat());
    EXPECT_EQ(drawer->error(), QString::fromUtf8(ConversationChatDrawerModel::createFailure));
    EXPECT_TRUE(selected.empty());

    // The backend has never heard of this identifier, so the rename fails without a scripted
    // answer.
    ConversationChat ghost;
    ghost.id = QUuid::createUuid();
    ghost.title = QStringLiteral("gone");
    drawer->setName(QStringLiteral("new"));
    runTask(drawer->renameChat(ghost));
    EXPECT_EQ(drawer->error(), QString::fromUtf8(ConversationChatDrawerModel::renameFailure));
    EXPECT_FALSE(busy);
}

// With no side chat, the note under "Side chats" starts where the heading does, as a widget and in its ink.
TEST_F(ConversationChatsTest, TheEmptyNoteStandsUnderTheHeading)
{
    runTask(drawer->loadChats());
    ConversationChatDrawer view(drawer.get(), ChatDrawerHost{[] { return std::nullopt; }, [] { return false; },
                                                             [] { return QStringLiteral("Ada"); }, [] {}, [] {}});
    view.resize(320, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.emptyNote()->isVisibleTo(&view));
    const MiniDesignLabel* heading = nullptr;
    for (const MiniDesignLabel* label : view.findChildren<MiniDesignLabel*>())
        if (label->text() == u"Side chats")
            heading = label;
    ASSERT_TRUE(heading);
    // The left edge of the text lies inside the label's margins, so it is taken from the contents
    // rectangle. Comparing widgets alone would miss a label whose margins push its text aside.
    const auto left = [&](const QWidget* label) { return label->mapTo(&view, label->contentsRect().topLeft()).x(); };
    EXPECT_EQ(view.emptyNote()->mapTo(&view, QPoint(0, 0)).x(), heading->mapTo(&view, QPoint(0, 0)).x());
    EXPECT_EQ(left(view.emptyNote()), left(heading));
}

TEST_F(ConversationChatsTest, AChatStartedUnderThePreviousAccountIsNeverSelected)
{
    // The delay keeps the request open long enough for the account to change before the answer
    // arrives.
    standin::Scripted slow;
    slow.delayMs = 200;
    server->script("POST", QStringLiteral("/api/v1/conversations/chats"), slow);
    // A QCoro task runs up to its first suspension as soon as it is called, so the request is
    // under way and busy is set before anything waits for it.
    auto creating = drawer->createChat();
    EXPECT_TRUE(busy);
    // The new token is in place before the event loop runs again, so the answer belongs to an
    // account that is no longer signed in.
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550195")));
    runTask(std::move(creating));
    EXPECT_TRUE(selected.empty());
    EXPECT_FALSE(busy);
    // A result dropped because of the account is not a failure, so nothing is shown for it.
    EXPECT_FALSE(drawer->error());

    // A list that answers for the previous account shows nothing of it, and the drawer stops loading.
    server->script("GET", QStringLiteral("/api/v1/conversations/chats"), slow);
    auto listing = drawer->loadChats();
    EXPECT_TRUE(drawer->showsLoadingRow());
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550196")));
    runTask(std::move(listing));
    EXPECT_TRUE(drawer->items().empty());
    EXPECT_FALSE(drawer->loading());
    EXPECT_FALSE(drawer->showsLoadingRow());
    EXPECT_FALSE(drawer->error());

    // A rename answered for the previous account ends busy, says nothing and reads no list for the new one.
    runTask(drawer->createChat());
    runTask(drawer->loadChats());
    ASSERT_EQ(drawer->sideChats().size(), 1u);
    const ConversationChat side = drawer->sideChats()[0];
    server->script("PATCH", QStringLiteral("/api/v1/conversations/chats/") + uuidUpper(side.id), slow);
    drawer->setName(QStringLiteral("Later"));
    auto renaming = drawer->renameChat(side);
    EXPECT_TRUE(busy);
    const auto lists = [this] {
        const auto all = server->requests();
        return std::count_if(all.begin(), all.end(), [](const auto& r) {
            return r.method == "GET" && r.target == "/api/v1/conversations/chats";
        });
    };
    // The count is taken while the rename is still out. A finished rename normally reads the list
    // again, and that extra request would show up here.
    const auto listedBefore = lists();
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550197")));
    runTask(std::move(renaming));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(drawer->error());
    EXPECT_EQ(lists(), listedBefore);
}

TEST_F(ConversationChatsTest, EachSideChatHasItsOwnStoreAndItsMessagesStayThere)
{
    ConversationStore main(std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()),
                           [](const QString&) {});
    bool launchpad = true;
    int factoryCalls = 0;
    // The factory is called for a chat that has no store yet. Its calls are counted to show
    // further down that coming back to a chat reuses the store.
    ConversationChatsModel chats(
        app->get(),
        [&](QUuid id) -> QCoro::Task<std::shared_ptr<ConversationClient>> {
            ++factoryCalls;
            co_return std::shared_ptr<ConversationClient>(ConversationAPI::forChat(*client, id));
        },
        KitBinding<bool>{[&] { return launchpad; }, [&](const bool& v) { launchpad = v; }});
    const ConversationChat side = runTask(sideChats->createConversationChat(token));

    chats.setShowsChats(true);
    chats.select(side);
    EXPECT_FALSE(launchpad) << "choosing a chat closes the launcher";
    EXPECT_FALSE(chats.showsChats());
    // The client is made by a coroutine, so for a moment the chat is selected but has no store;
    // the spinner fills that gap.
    EXPECT_TRUE(chats.showsSpinner());
    ASSERT_TRUE(processEventsUntil([&] { return chats.store(side.id) != nullptr; }));
    EXPECT_FALSE(chats.showsSpinner());
    EXPECT_FALSE(app->get()->chatNavigationPending());

    ConversationStore* sideStore = chats.store(side.id);
    runTask(sideStore->start(token));
    runTask(main.start(token));
    ASSERT_TRUE(processEventsUntil([&] { return sideStore->canSend() && main.canSend(); }));
    // The store is passed as a parameter because parameters are kept in the coroutine's own frame.
    // A capture would live in the lambda object, which is a temporary here.
    runTask([](ConversationStore* store) -> QCoro::Task<> {
        co_await store->send(QStringLiteral("only here"), {}, QUuid::createUuid(), std::nullopt);
    }(sideStore));
    ASSERT_TRUE(processEventsUntil([&] { return sideStore->messages().size() == 2; }));
    // The main chat is read afresh before it is checked, so its emptiness comes from the backend
    // and not from a store that has not caught up.
    runTask(main.refresh(false));
    EXPECT_TRUE(main.messages().empty()) << "a message of a side chat never shows in the main chat";
    bool scoped = false;
    for (const auto& r : server->requests())
        scoped = scoped
                 || (r.target.startsWith("/api/v1/conversations/turns")
                     && r.target.contains("chat_id=" + uuidUpper(side.id).toUtf8()));
    EXPECT_TRUE(scoped);

    // Back to the main chat and again to the side chat: no new store.
    chats.select(ConversationChat{QUuid::createUuid(), QStringLiteral("Main chat"), std::nullopt, true});
    // Choosing the main chat leaves no side chat selected, but the store made for the earlier one
    // is kept.
    EXPECT_FALSE(chats.selected());
    chats.select(side);
    EXPECT_EQ(chats.store(side.id), sideStore);
    EXPECT_EQ(factoryCalls, 1);
    // Both stores are stopped while the client and the server still run; the main store only
    // borrows the fixture's client.
    sideStore->stop();
    main.stop();
}

TEST_F(ConversationChatsTest, AQuickSecondSelectionMakesOnlyItsOwnStore)
{
    ConversationChatsModel chats(
        app->get(),
        [&](QUuid id) -> QCoro::Task<std::shared_ptr<ConversationClient>> {
            // The 50 ms keep the first client unfinished while the second chat is chosen, so two
            // factory calls overlap.
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(50);
            co_await qCoro(timer).waitForTimeout();
            co_return std::shared_ptr<ConversationClient>(ConversationAPI::forChat(*client, id));
        },
        KitBinding<bool>{});
    const ConversationChat a{QUuid::createUuid(), QStringLiteral("A"), std::nullopt, false};
    const ConversationChat b{QUuid::createUuid(), QStringLiteral("B"), std::nullopt, false};
    app->get()->setChatNavigationPending(true);
    chats.select(a);
    chats.select(b);
    ASSERT_TRUE(processEventsUntil([&] { return chats.store(b.id) != nullptr; }));
    // The second store may be there before the first factory call has had its effect. Another 100
    // ms, twice its delay, give that call time to add a store it should not.
    QTest::qWait(100);
    EXPECT_EQ(chats.store(a.id), nullptr);
    EXPECT_FALSE(app->get()->chatNavigationPending());
    EXPECT_EQ(chats.sideChats(), std::vector<QUuid>{b.id});

    chats.setChatsBusy(true);
    chats.setShowsChats(true);
    chats.dismiss();
    EXPECT_TRUE(chats.showsChats()) << "a busy drawer stays open";
}

TEST_F(ConversationChatsTest, TheDrawerShowsRowsByIdentifierAndLocksWhileBusy)
{
    // The chat is made directly at the backend, so the drawer knows of it only through the load
    // that follows.
    const ConversationChat side = runTask(sideChats->createConversationChat(token));
    runTask(drawer->loadChats());
    int dismissals = 0;
    bool apps = false;
    ConversationChatDrawer view(drawer.get(),
                                ChatDrawerHost{[&] { return std::optional<QUuid>(side.id); }, [&] { return apps; },
                                               [] { return QStringLiteral("Ada"); }, [&] { ++dismissals; }, [] {}});
    view.show();
    ASSERT_TRUE(view.chatButton(QStringLiteral("chat-main")));
    // A side chat's row is found by "chat-" and its identifier in upper case, while the main chat
    // has the fixed name "chat-main".
    QAbstractButton* sideRow = view.chatButton(QStringLiteral("chat-") + uuidUpper(side.id));
    ASSERT_TRUE(sideRow);
    EXPECT_EQ(view.optionsButton(side.id)->accessibleName(), QStringLiteral("Options for New chat"));
    EXPECT_FALSE(view.emptyNote()->isVisibleTo(&view));
    EXPECT_FALSE(view.loadingRow()->isVisibleTo(&view));
    sideRow->click();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].id, side.id);
    view.closeButton()->click();
    EXPECT_EQ(dismissals, 1);

    // The flag is a plain bool and tells nobody that it changed, so the view has to be refreshed
    // by hand.
    busy = true;
    view.refresh();
    EXPECT_FALSE(view.closeButton()->isEnabled());
    EXPECT_FALSE(view.newChatButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.chatButton(QStringLiteral("chat-main"))->isEnabled());
    busy = false;

    drawer->beginRename(side);
    ASSERT_TRUE(view.renameDialog());
    EXPECT_EQ(view.renameField()->text(), QStringLiteral("New chat"));
    view.renameField()->clear();
    // QLineEdit sends textEdited for a user's edits but not for clear(), so the signal is raised
    // here to make the emptied field reach the model.
    view.renameField()->textEdited(QString());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    drawer->cancelRename();
    EXPECT_FALSE(drawer->editing());
}

TEST_F(ConversationChatsTest, EachDrawnControlOfTheOpenDrawerAnswersWhereItIsPainted)
{
    const ConversationChat side = runTask(sideChats->createConversationChat(token));
    runTask(drawer->loadChats());
    int dismissals = 0;
    int appsOpened = 0;
    InteractiveLeadingDrawer container;
    container.setContent(new QWidget);
    auto* view =
        new ConversationChatDrawer(drawer.get(), ChatDrawerHost{[] { return std::nullopt; }, [] { return false; },
                                                                [] { return QStringLiteral("Ada"); },
                                                                [&] { ++dismissals; }, [&] { ++appsOpened; }});
    container.setDrawer(view);
    container.resize(800, 600);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    container.setOpen(true);
    // While the drawer slides in, its controls are painted somewhere else at each frame, so their
    // places are measured only once it has stopped.
    ASSERT_TRUE(processEventsUntil([&] { return !container.animating(); }));

    // Each control is found where its pixels are, and a click on the centre of those pixels runs it.
    const struct {
        const char* name;
        // The button is looked up when its turn comes and not stored up front, since an earlier
        // click may have changed the rows.
        std::function<QAbstractButton*()> control;
        // These checks build on each other: the side chat makes the first selection and the new
        // chat the second, so the order of the entries is part of the expectations.
        std::function<bool()> ran;
    } controls[] = {
        {"close", [&] { return static_cast<QAbstractButton*>(view->closeButton()); }, [&] { return dismissals == 1; }},
        {"apps", [&] { return view->appsButton(); }, [&] { return appsOpened == 1; }},
        {"options", [&] { return view->optionsButton(side.id); },
         [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }},
        {"side chat", [&] { return view->chatButton(QStringLiteral("chat-") + uuidUpper(side.id)); },
         [&] { return selected.size() == 1 && selected.back().id == side.id; }},
        {"new chat", [&] { return view->newChatButton(); },
         [&] { return selected.size() == 2 && !selected.back().is_main; }},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QAbstractButton* button = c.control();
        ASSERT_TRUE(button);
        const QRect painted = paintedRect(button);
        ASSERT_FALSE(painted.isEmpty()) << "the control shows";
        // The button's own rectangle is moved into the container's coordinates, the ones the click
        // uses, and has to enclose all that is painted of it.
        const QRect responds(button->mapTo(&container, QPoint(0, 0)), button->size());
        EXPECT_TRUE(responds.contains(painted))
            << "painted at " << painted.x() << "," << painted.y() << " " << painted.width() << "x" << painted.height()
            << ", responds at " << responds.x() << "," << responds.y();
        // The click goes to the container at a point and not to the button, so a widget lying on
        // top of the button would take it and the check would fail.
        clickWindow(&container, painted.center());
        // Creating a chat needs an answer from the backend, so the effect is waited for, up to
        // three seconds.
        EXPECT_TRUE(processEventsUntil(c.ran, 3000));
        // The options menu stays open after its check. Left there, it would take the click meant
        // for the next control.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
}

} // namespace
} // namespace tessary::test
