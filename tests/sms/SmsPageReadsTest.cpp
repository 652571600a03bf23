#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/features/sms/ui/NativeSMSView.h"
#include "Tessary/features/sms/ui/NativeSMSThreadView.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/core/messaging/SMSFakes.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// The inbox and a conversation on their pages, against answers in a chosen order: what each page
// reads as it shows, as its key moves and while it is hidden.
struct SmsPages {
    FakeSMS api;
    ManualClock clock;
    AppStateForTests state{QStringLiteral("tok")};
    QWidget window;

    SmsPages() { window.resize(600, 900); }

    SmsServices services()
    {
        SmsServices made;
        made.sms = &api;
        made.numbers = &api;
        made.identities = &api;
        made.clock = &clock;
        made.appState = state.get();
        return made;
    }
    void show(QWidget* page)
    {
        page->setParent(&window);
        page->resize(window.size());
        window.show();
        page->show();
        smsSettle();
    }
};

} // namespace

TEST(SmsPageReads, TheInboxReadsItsKeyWhileShownAndSearchWaitsForAPause)
{
    SmsPages s;
    s.api.threadPages = {threadPage({"+1a"}, std::nullopt)};
    s.api.numbers = {AssistantNumber{true, QStringLiteral("connected"), QStringLiteral("+15550142000"), {}}};
    NativeSMSView* inbox = SmsInboxScreen::page(s.services());
    SmsInboxStore& model = inbox->model();
    // Made, not shown: nothing is asked.
    smsSettle();
    EXPECT_TRUE(s.api.calls.empty());
    s.show(inbox);
    // The first page is asked at once, the number too.
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 1);
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 1);
    EXPECT_EQ(model.lastLoadKey(), model.loadKey());

    // Three keystrokes in quick succession: one request for the whole text after the pause.
    s.api.threadPages = {threadPage({"+1b"}, std::nullopt)};
    for (const char* typed : {"4", "41", "415"}) {
        inbox->screen().search(QString::fromLatin1(typed));
        EXPECT_TRUE(model.threads().empty());
        s.clock.advance(std::chrono::milliseconds(100));
        smsSettle();
    }
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 1);
    s.clock.advance(std::chrono::milliseconds(150));
    smsSettle();
    ASSERT_EQ(s.api.count(QStringLiteral("threads")), 2);
    EXPECT_EQ(s.api.last(QStringLiteral("threads")).text, QStringLiteral("415"));
    ASSERT_EQ(model.threads().size(), 1u);
    EXPECT_EQ(model.threads()[0].peer, QStringLiteral("+1b"));
    EXPECT_EQ(s.clock.sleeps().back(), SmsInboxStore::searchPause);

    // Clearing the field loads at once.
    s.api.threadPages = {threadPage({"+1a"}, std::nullopt)};
    inbox->screen().search(QString());
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 3);
    EXPECT_EQ(s.api.last(QStringLiteral("threads")).text, QString());

    // Hidden and shown again with the same key: nothing loads. The background and back reload list and number.
    inbox->hide();
    smsSettle();
    s.show(inbox);
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 3);
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 1);
    inbox->screen().setPhase(ScenePhase::background);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 3);
    s.api.threadPages = {threadPage({"+1a"}, std::nullopt)};
    inbox->screen().setPhase(ScenePhase::active);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 4);
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 2);

    // While hidden a search waits; a search typed and left during its pause is asked once shown again.
    inbox->hide();
    inbox->screen().search(QStringLiteral("9"));
    s.clock.advance(std::chrono::milliseconds(300));
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 4);
    s.api.threadPages = {threadPage({"+19"}, std::nullopt)};
    s.show(inbox);
    s.clock.advance(SmsInboxStore::searchPause);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("threads")), 5);
    EXPECT_EQ(s.api.last(QStringLiteral("threads")).text, QStringLiteral("9"));
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 2);
    delete inbox;
}

TEST(SmsPageReads, TheNumberHeldWhileTheKeyMovesIsAskedAgain)
{
    SmsPages s;
    s.api.hold = true;
    s.api.threadPages = {threadPage({"+1a"}, std::nullopt)};
    s.api.numbers = {AssistantNumber{true, QStringLiteral("connected"), QStringLiteral("+15550000001"), {}}};
    NativeSMSView* inbox = SmsInboxScreen::page(s.services());
    s.show(inbox);
    ASSERT_EQ(s.api.count(QStringLiteral("number")), 1);
    // "Try again" moves the key while the number is on its way: the old answer is not taken, the number
    // is asked again and its answer shows.
    s.api.hold = false;
    s.api.numbers = {AssistantNumber{true, QStringLiteral("connected"), QStringLiteral("+15550000002"), {}}};
    s.api.threadPages = {threadPage({"+1a"}, std::nullopt)};
    inbox->screen().retry();
    smsSettle();
    s.api.gate.open();
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 2);
    EXPECT_EQ(inbox->model().number(), QStringLiteral("+15550000002"));
    EXPECT_TRUE(inbox->model().hasRead(inbox->model().loadKey()));
    delete inbox;
}

TEST(SmsPageReads, EveryReadOfTheConversationMarksItReadAndTheInboxHears)
{
    SmsPages s;
    s.api.messagePages = {messagePage({"m1"}, std::nullopt), std::nullopt};
    s.api.reads = {true, false, true};
    int reads = 0;
    NativeSMSThreadView* thread =
        SmsThreadScreen::page(s.services(), QStringLiteral("+14155550101"), std::nullopt, [&reads] { ++reads; });
    smsSettle();
    EXPECT_TRUE(s.api.calls.empty());
    s.show(thread);
    EXPECT_EQ(s.api.count(QStringLiteral("messages")), 1);
    EXPECT_EQ(s.api.count(QStringLiteral("read")), 1);
    EXPECT_EQ(reads, 1);

    // Shown again with the same key: nothing is read again.
    thread->hide();
    s.show(thread);
    EXPECT_EQ(s.api.count(QStringLiteral("messages")), 1);

    // Back from the background: the first page again and a mark-read, even after a failed load.
    SmsThreadScreen* screen = thread->findChild<SmsThreadScreen*>();
    ASSERT_TRUE(screen);
    screen->setPhase(ScenePhase::inactive);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("messages")), 1);
    screen->setPhase(ScenePhase::active);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("messages")), 2);
    EXPECT_EQ(thread->model().error(), QString::fromLatin1(SmsThreadStore::failureText));
    EXPECT_TRUE(thread->model().readFailed());
    EXPECT_EQ(reads, 1);

    // Hidden, the conversation reads nothing as its key moves; shown, it reads the key it then has.
    thread->hide();
    screen->setPhase(ScenePhase::inactive);
    screen->setPhase(ScenePhase::active);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("messages")), 2);
    s.api.messagePages = {messagePage({"m1", "m2"}, std::nullopt)};
    s.show(thread);
    EXPECT_EQ(s.api.count(QStringLiteral("messages")), 3);
    EXPECT_EQ(thread->model().messages().size(), 2u);
    EXPECT_EQ(reads, 2);
    delete thread;
}
