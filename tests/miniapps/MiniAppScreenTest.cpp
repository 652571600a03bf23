#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace tessary;

namespace {

// A screen whose key is the account it reads for; it notes, in order, what it forgets, what its page
// is told and what it reads.
class AccountScreen : public MiniAppScreen {
public:
    explicit AccountScreen(MiniAppSession& session) : MiniAppScreen(session) { }
    AccountScreen() = default;

    QString readKey() const override { return account; }
    bool hasRead(const QString& key) const override { return loaded == key; }
    void read(bool, CancellationToken) override
    {
        events << QStringLiteral("read ") + account;
        loaded = account;
    }
    void open(MiniAppPage* over) const { push(over); }

    QString account = QStringLiteral("a");
    QString loaded;
    QStringList events;

protected:
    void accountReset() override { events << QStringLiteral("forgets"); }
};

class AccountPage : public MiniAppPage {
public:
    explicit AccountPage(AccountScreen& screen, QWidget* parent = nullptr) : MiniAppPage(&screen, parent)
    {
        connect(&screen, &MiniAppScreen::accountChanged, this,
                [&screen] { screen.events << QStringLiteral("page starts over"); });
    }
    QString title() const override { return QStringLiteral("Account"); }
};

class BarePage : public MiniAppPage {
public:
    QString title() const override { return QStringLiteral("Over"); }
};

// Another account, by the session the screen follows or told by whoever holds the account: the screen
// forgets the last one before its page starts over, and the page reads the new key only while it shows.
TEST(MiniAppScreen, AnotherAccountIsForgottenThenToldThenReadWhileThePageShows)
{
    for (const bool followsSession : {true, false}) {
        SCOPED_TRACE(followsSession ? "session" : "told");
        MiniAppSession session(QStringLiteral("a"), {});
        auto* screen = followsSession ? new AccountScreen(session) : new AccountScreen;
        const QPointer<AccountScreen> alive(screen);
        std::unique_ptr<AccountPage> page(MiniAppScreen::pageOf<AccountPage>(screen));
        EXPECT_EQ(screen->page(), page.get());
        const auto moveTo = [&](const QString& account) {
            screen->account = account;
            if (followsSession)
                session.setToken(account);
            else
                screen->accountMoved();
        };

        page->show();
        EXPECT_EQ(screen->events, QStringList{QStringLiteral("read a")});
        moveTo(QStringLiteral("b"));
        EXPECT_EQ(screen->events, (QStringList{QStringLiteral("read a"), QStringLiteral("forgets"),
                                               QStringLiteral("page starts over"), QStringLiteral("read b")}));

        screen->events.clear();
        page->hide();
        moveTo(QStringLiteral("c"));
        EXPECT_EQ(screen->events, (QStringList{QStringLiteral("forgets"), QStringLiteral("page starts over")}))
            << "a hidden page reads nothing";
        page->show();
        EXPECT_EQ(screen->events.last(), QStringLiteral("read c"));

        page.reset();
        EXPECT_FALSE(alive) << "the page owns its screen";
    }
}

// A page the screen opens goes over the screen's page on its stack; with no stack to go on it is dropped.
TEST(MiniAppScreen, APageOpenedGoesOverTheScreensPageOrIsDropped)
{
    auto* screen = new AccountScreen;
    MiniAppPageStack stack(MiniAppScreen::pageOf<AccountPage>(screen));
    auto* over = new BarePage;
    screen->open(over);
    EXPECT_EQ(stack.top(), over);

    auto* alone = new AccountScreen;
    std::unique_ptr<AccountPage> page(MiniAppScreen::pageOf<AccountPage>(alone));
    const QPointer<BarePage> dropped(new BarePage);
    alone->open(dropped);
    EXPECT_FALSE(dropped);
}

} // namespace
