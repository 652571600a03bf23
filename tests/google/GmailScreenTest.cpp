#include "Tessary/features/google/GoogleFeature.h"
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"
#include "Tessary/features/google/ui/NativeGmailView.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/Wait.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {
namespace {

NativeGmailMessage mail(QString id, QString thread, QString subject)
{
    NativeGmailMessage m;
    m.id = std::move(id);
    m.thread_id = std::move(thread);
    m.subject = std::move(subject);
    m.from = QStringLiteral("Ann <ann@x.test>");
    return m;
}

ServiceConnection gmailConnected()
{
    ServiceConnection c = ServiceConnection::withStatus(QStringLiteral("connected"));
    c.capabilities = std::vector<QString>{QStringLiteral("gmail")};
    c.email = QStringLiteral("me@x.test");
    return c;
}

struct Screen {
    FakeConnectionStatusClient connections;
    FakeGoogleClient google;
    std::optional<QString> session = QStringLiteral("tok");
    std::vector<QuibbHandoff> asked;
    std::unique_ptr<QWidget> root;
    GoogleConnectionGateView* gate = nullptr;

    Screen()
    {
        root.reset(GoogleFeature::gmail({&connections, &google, nullptr, nullptr, [this] { return session; },
                                         [this](const QuibbHandoff& h) { asked.push_back(h); }, {}},
                                        nullptr));
        gate = static_cast<GoogleConnectionGateView*>(root.get());
        root->resize(500, 800);
        root->show();
    }
    NativeGmailInboxView* inbox() const { return qobject_cast<NativeGmailInboxView*>(gate->content()); }
};

TEST(GmailScreen, TheGateShowsItsConnectPageUntilGmailIsGranted)
{
    Screen s;
    ASSERT_EQ(s.connections.checks.size(), 1u);
    ServiceConnection calendarOnly = ServiceConnection::withStatus(QStringLiteral("connected"));
    calendarOnly.capabilities = std::vector<QString>{QStringLiteral("calendar")};
    s.connections.checks[0].answer(calendarOnly);
    ASSERT_TRUE(waitUntil([&] { return !s.gate->gate().loading(); }));
    EXPECT_TRUE(s.gate->pageTitle()->isVisible());
    EXPECT_EQ(s.gate->pageTitle()->text(), QStringLiteral("Connect Gmail"));
    EXPECT_TRUE(s.gate->manage()->isVisible());
    EXPECT_EQ(s.gate->content(), nullptr);
    EXPECT_TRUE(s.google.searches.empty()) << "nothing is read without access";
}

TEST(GmailScreen, InboxSearchAndConversationWithRestAndHandOff)
{
    Screen s;
    s.connections.checks[0].answer(gmailConnected());
    ASSERT_TRUE(waitUntil([&] { return s.inbox() != nullptr; }));
    NativeGmailInboxView* inbox = s.inbox();
    ASSERT_EQ(s.google.searches.size(), 1u);
    EXPECT_EQ(s.google.searches[0].get<0>(), QStringLiteral("in:inbox"));
    NativeGmailSearch first{{mail("m1", "t1", "Hello"), mail("m2", "t1", "Hello again"), mail("m3", "t2", "Invoice 7")},
                            std::nullopt, false};
    s.google.searches[0].answer(first);
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->count() == 2; }));

    // Unread, then a search: each sends its own query.
    inbox->filters()->buttons()[1]->click();
    ASSERT_TRUE(waitUntil([&] { return s.google.searches.size() == 2; }));
    EXPECT_EQ(s.google.searches[1].get<0>(), QStringLiteral("in:inbox is:unread"));
    EXPECT_EQ(inbox->list()->count(), 0) << "the previous key's rows are not shown";
    QTest::keyClicks(inbox->search(), QStringLiteral(" invoice "));
    EXPECT_EQ(s.google.searches.size(), 2u) << "typing does not search";
    QTest::keyClick(inbox->search(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return s.google.searches.size() == 3; }));
    EXPECT_EQ(s.google.searches[2].get<0>(), QStringLiteral("invoice"));
    // The unread answer comes late and must not show under the search.
    s.google.searches[2].answer({{mail("m3", "t2", "Invoice 7")}, std::nullopt, false});
    s.google.searches[1].answer({{mail("m9", "t9", "Unread")}, std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->count() == 1; }));
    QTest::qWait(0);
    EXPECT_TRUE(inbox->list()->item(0)->text().contains(QStringLiteral("Invoice 7")));

    inbox->open(0);
    NativeGmailThreadView* thread = inbox->openThread();
    ASSERT_TRUE(thread);
    ASSERT_EQ(s.google.threads.size(), 1u);
    EXPECT_EQ(s.google.threads[0].get<0>(), QStringLiteral("t2"));
    NativeGmailMessage html = mail("m3", "t2", "Invoice 7");
    html.body = QStringLiteral("<p>Total <b>42</b></p>");
    html.body_format = QStringLiteral("html");
    html.next_offset = 21;
    s.google.threads[0].answer({{html}, 1, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return thread->titleLabel()->text() == QStringLiteral("Invoice 7"); }));
    auto* reader = thread->messages()->findChild<MiniAppEmailReader*>();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->htmlView()) << "an HTML body is drawn as HTML";

    const auto readRest = [thread]() -> QPushButton* {
        for (auto* button : thread->messages()->findChildren<QPushButton*>(QStringLiteral("readRest")))
            if (button->isVisibleTo(thread))
                return button;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return readRest() != nullptr; }));
    QPushButton* rest = readRest();
    rest->click();
    ASSERT_EQ(s.google.rests.size(), 1u);
    EXPECT_EQ(s.google.rests[0].get<1>(), 21);
    NativeGmailMessage part = html;
    part.body = QStringLiteral("<p>Due Friday</p>");
    part.next_offset.reset();
    s.google.rests[0].answer(part);
    ASSERT_TRUE(waitUntil([&] {
        return !readRest() && !thread->model().busy();
    }));
    EXPECT_EQ(thread->model().shown(thread->model().thread()->messages[0]).body,
              QStringLiteral("<p>Total <b>42</b></p><p>Due Friday</p>"));

    QUrl opened;
    URLOpener::setHandler([&](const QUrl& url) { opened = url; });
    for (auto* action : thread->findChildren<MiniDesignAction*>()) {
        if (action->isVisibleTo(thread))
            action->click();
    }
    URLOpener::setHandler({});
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_EQ(s.asked[0].title, QStringLiteral("Invoice 7"));
    EXPECT_EQ(opened.host(), QStringLiteral("mail.google.com"));
    EXPECT_EQ(opened.fragment(), QStringLiteral("all/t2"));
}

} // namespace
} // namespace tessary::test
