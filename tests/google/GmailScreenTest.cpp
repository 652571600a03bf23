/*
 * Drives the real Gmail screen against fake clients: a test answers the connection check, waits
 * for the inbox to appear, then answers searches and thread reads and looks at what the widgets
 * show. Answers reach the screen through the event loop, so checks that follow one wait for a
 * visible result first. The last test needs no widgets and checks how message dates are parsed.
 */
#include "Tessary/features/google/GoogleFeature.h"
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"
#include "Tessary/features/google/ui/GmailRows.h"
#include "Tessary/features/google/ui/GmailViews.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include <QToolButton>
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/google/GmailThreadStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/Wait.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemModel>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include "Tessary/ui/kit/KitButtons.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {
namespace {

// The sender is fixed, and later checks rely on it: rows and messages show "Ann", with the initial
// "A". No date, labels or snippet are set, so a test that needs them adds them itself.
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

// One Gmail screen with its fakes. Member order matters: root is declared after the clients,
// session and asked, so it is destroyed before them, and the widgets never outlive what they point
// to. The callbacks capture this, so a Screen must stay where it was built.
struct Screen {
    FakeConnectionStatusClient connections;
    FakeGoogleClient google;
    // Read again at each call of the session callback, so a test can change or clear it while the
    // screen is up.
    std::optional<QString> session = QStringLiteral("tok");
    // Hand-offs the screen asked for, in order.
    std::vector<QuibbHandoff> asked;
    std::unique_ptr<QWidget> root;
    GoogleConnectionGateView* gate = nullptr;

    Screen()
    {
        root.reset(GoogleFeature::gmail({&connections,
                                         &google,
                                         nullptr,
                                         nullptr,
                                         [this] { return session; },
                                         [this](const QuibbHandoff& h) { asked.push_back(h); },
                                         {}},
                                        nullptr));
        // The cast is unchecked: it relies on gmail() returning the gate itself as the root
        // widget.
        gate = static_cast<GoogleConnectionGateView*>(root.get());
        root->resize(500, 800);
        root->show();
    }
    GmailInboxView* inbox() const
    {
        // The gate has no content until access is granted, so tests poll this until it is not
        // null.
        QWidget* content = gate->content();
        return content ? content->findChild<GmailInboxView*>() : nullptr;
    }
};

TEST(GmailScreen, TheGateShowsItsConnectPageUntilGmailIsGranted)
{
    Screen s;
    // Building the screen sends one check by itself. This is an ASSERT because the next step
    // indexes the entry.
    ASSERT_EQ(s.connections.checks.size(), 1u);
    // A connected account is not enough: the capability list must name gmail, and this one names
    // only calendar.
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
    GmailInboxView* inbox = s.inbox();
    ASSERT_EQ(s.google.searches.size(), 1u);
    EXPECT_EQ(s.google.searches[0].get<0>(), QStringLiteral("in:inbox"));
    // Three messages in two threads, t1 twice and t2 once, so the list shows two rows: a row
    // stands for a conversation, not a message.
    NativeGmailSearch first{{mail("m1", "t1", "Hello"), mail("m2", "t1", "Hello again"), mail("m3", "t2", "Invoice 7")},
                            std::nullopt,
                            false};
    s.google.searches[0].answer(first);
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->model()->rowCount() == 2; }));

    // Unread, then a search: each sends its own query.
    inbox->filters()->buttons()[1]->click();
    ASSERT_TRUE(waitUntil([&] { return s.google.searches.size() == 2; }));
    EXPECT_EQ(s.google.searches[1].get<0>(), QStringLiteral("in:inbox is:unread"));
    EXPECT_EQ(inbox->list()->model()->rowCount(), 0) << "the previous key's rows are not shown";
    // The spaces around the word check trimming: the query sent is "invoice", without them and
    // without the in:inbox and is:unread terms of the filter.
    QTest::keyClicks(inbox->search(), QStringLiteral(" invoice "));
    EXPECT_EQ(s.google.searches.size(), 2u) << "typing does not search";
    QTest::keyClick(inbox->search(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return s.google.searches.size() == 3; }));
    EXPECT_EQ(s.google.searches[2].get<0>(), QStringLiteral("invoice"));
    // The unread answer comes late and must not show under the search.
    s.google.searches[2].answer({{mail("m3", "t2", "Invoice 7")}, std::nullopt, false});
    s.google.searches[1].answer({{mail("m9", "t9", "Unread")}, std::nullopt, false});
    // Either answer would give one row, so the count alone cannot tell which one is shown. The
    // turn of the event loop lets the late answer arrive, and the subject then settles it.
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->model()->rowCount() == 1; }));
    QTest::qWait(0);
    EXPECT_TRUE(inbox->list()->model()->index(0, 0).data().toString().contains(QStringLiteral("Invoice 7")));

    // Row 0 is now the search result, thread t2, and opening it sends one thread request at once.
    inbox->open(0);
    NativeGmailThreadView* thread = inbox->openThread();
    ASSERT_TRUE(thread);
    ASSERT_EQ(s.google.threads.size(), 1u);
    EXPECT_EQ(s.google.threads[0].get<0>(), QStringLiteral("t2"));
    NativeGmailMessage html = mail("m3", "t2", "Invoice 7");
    html.body = QStringLiteral("<p>Total <b>42</b></p>");
    html.body_format = QStringLiteral("html");
    // A set next_offset says the body goes on. The screen then offers a button for the rest, and
    // the offset comes back as the second argument of that request.
    html.next_offset = 21;
    html.attachments = std::vector{
        NativeGmailMessage::Attachment{QStringLiteral("invoice.pdf"), QStringLiteral("application/pdf"), std::nullopt}};
    s.google.threads[0].answer({{html}, 1, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return thread->titleLabel()->text() == QStringLiteral("Invoice 7"); }));
    auto* reader = thread->messages()->findChild<MiniAppEmailReader*>();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->htmlView()) << "an HTML body is drawn as HTML";
    // A new block shows on the next turn of the event loop; one the answer replaced is hidden at once
    // and deleted later.
    const auto shownBlock = [thread]() -> GmailMessageBlock* {
        // findChildren also returns replaced blocks that are hidden but not yet deleted, so only a
        // visible one counts.
        for (auto* shown : thread->messages()->findChildren<GmailMessageBlock*>())
            if (shown->isVisibleTo(thread))
                return shown;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return shownBlock() != nullptr; }));
    GmailMessageBlock* block = shownBlock();
    EXPECT_EQ(block->sender()->text(), QStringLiteral("Ann"));
    EXPECT_FALSE(block->detailsToggle()->isChecked());
    EXPECT_FALSE(block->details()->isVisibleTo(thread)) << "the details start closed";
    block->detailsToggle()->click();
    EXPECT_TRUE(block->details()->isVisibleTo(thread));
    // The conversation is a page on top of the inbox, so the back button carries the name of the
    // page below.
    auto* pages = MiniAppPageStack::of(inbox);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->titleView()->text(), QStringLiteral("Conversation"));
    EXPECT_EQ(pages->backButton()->text(), QStringLiteral("Gmail"));

    // Looked up afresh on each call, as the button can be replaced or removed when the thread
    // changes. Null means that no part is left to read, which the wait after the answer relies on.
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
    // No further offset marks this as the last part, so the button must go away.
    part.next_offset.reset();
    s.google.rests[0].answer(part);
    ASSERT_TRUE(waitUntil([&] { return !readRest() && !thread->model().busy(); }));
    // The parts are joined in order with nothing between them: the first block's closing tag is
    // followed directly by the second block's opening tag.
    EXPECT_EQ(thread->model().shown(thread->model().thread()->messages[0]).body,
              QStringLiteral("<p>Total <b>42</b></p><p>Due Friday</p>"));

    QUrl opened;
    URLOpener::setHandler([&](const QUrl& url) { opened = url; });
    // Presses every visible action without naming them. The checks below expect that exactly one
    // hand-off came out of it and that a web page was opened.
    for (auto* action : thread->findChildren<MiniDesignAction*>()) {
        if (action->isVisibleTo(thread))
            action->click();
    }
    // An attachment opens where it can be read: the conversation on the web.
    const auto attachment = [thread]() -> QAbstractButton* {
        for (auto* button : thread->messages()->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(thread) && button->accessibleName() == QStringLiteral("invoice.pdf"))
                return button;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return attachment() != nullptr; }));
    const QUrl web = opened;
    // Cleared so that the comparison below cannot pass on the address left by the actions.
    opened.clear();
    attachment()->click();
    EXPECT_EQ(opened, web);
    // The handler writes to the local variable opened, so it must be replaced before that variable
    // goes out of scope.
    URLOpener::setHandler({});
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_EQ(s.asked[0].title, QStringLiteral("Invoice 7"));
    EXPECT_EQ(opened.host(), QStringLiteral("mail.google.com"));
    // The attachment click set this last, so the host and thread checks hold for both ways of
    // opening, as the two addresses were equal.
    EXPECT_EQ(opened.fragment(), QStringLiteral("all/t2"));
}

TEST(GmailScreen, ANextPageAddsOnlyItsRowsAndRowsShowUnreadAndMissingSubjects)
{
    Screen s;
    s.connections.checks[0].answer(gmailConnected());
    ASSERT_TRUE(waitUntil([&] { return s.inbox() != nullptr; }));
    GmailInboxView* inbox = s.inbox();
    // Fixed time zone and locale, so the labels do not depend on the machine. The clock reads
    // 18:00 UTC on 6 March, which is 13:00 the same day in New York.
    const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                                 QLocale(QLocale::English, QLocale::UnitedStates)};
    inbox->rows()->setClock([] { return QDateTime(QDate(2024, 3, 6), QTime(18, 0), QTimeZone::utc()); }, newYork);

    std::vector<NativeGmailMessage> first;
    // One thread per message, so 30 messages give 30 rows.
    for (int i = 0; i < 30; ++i)
        first.push_back(
            mail(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i), QStringLiteral("Note %1").arg(i)));
    // A reference into the vector: it holds only while first is not resized.
    NativeGmailMessage& unread = first[0];
    unread.subject.reset();
    // 14:05 UTC is 9:05 in New York, five hours behind on this date. That is the clock's own day,
    // so the row shows the time and not the date.
    unread.date = QStringLiteral("2024-03-06T14:05:00Z");
    unread.provider_result =
        NativeGmailMessage::Provider{std::vector<QString>{QStringLiteral("INBOX"), QStringLiteral("UNREAD")},
                                     QStringLiteral("  Lunch <b>at noon</b>?\n ")};
    first[1].date = QStringLiteral("Tue, 5 Mar 2024 09:00:00 -0500");
    first[1].provider_result =
        NativeGmailMessage::Provider{std::vector<QString>{QStringLiteral("INBOX")}, QStringLiteral(" \n ")};
    s.google.searches[0].answer({first, QStringLiteral("p2"), false});
    ASSERT_TRUE(waitUntil([&] { return inbox->rows()->rowCount() == 30; }));

    // What a row shows, through the model.
    const auto at = [inbox](int row, int role) { return inbox->rows()->index(row).data(role); };
    EXPECT_TRUE(at(0, GmailRows::unreadRole).toBool());
    EXPECT_FALSE(at(1, GmailRows::unreadRole).toBool());
    EXPECT_EQ(at(0, GmailRows::subjectRole).toString(), QStringLiteral("(No subject)"));
    EXPECT_EQ(at(0, GmailRows::senderRole).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(at(0, GmailRows::initialsRole).toString(), QStringLiteral("A"));
    // Blank space at the ends is removed, but the tags stay as plain characters: a snippet is
    // text, not markup.
    EXPECT_EQ(at(0, GmailRows::snippetRole).toString(), QStringLiteral("Lunch <b>at noon</b>?"));
    EXPECT_EQ(at(1, GmailRows::snippetRole).toString(), QString()) << "a blank snippet shows no line";
    // Some locale data puts a narrow no-break space before AM, so it is turned into a plain space
    // before comparing.
    EXPECT_EQ(at(0, GmailRows::dateRole).toString().replace(QChar(0x202F), u' '), QStringLiteral("9:05 AM"))
        << "today: the time alone";
    EXPECT_EQ(at(1, GmailRows::dateRole).toString(), QStringLiteral("Mar 5"));
    EXPECT_EQ(at(2, GmailRows::dateRole).toString(), QString()) << "no date, no label";

    // Drawn: the unread row carries the blue dot at its top right, the read row none.
    QCoreApplication::processEvents();
    // One grab serves both rows. visualRect() gives viewport coordinates, which is why the
    // viewport is grabbed and not the whole list.
    const QImage shot = inbox->list()->viewport()->grab().toImage();
    const auto dotPixel = [&](int row) {
        const QRect rect = inbox->list()->visualRect(row);
        return shot.pixelColor(rect.right() - 16 - 3, rect.top() + 11 + 3);
    };
    EXPECT_EQ(dotPixel(0), Palette::systemBlue().current());
    EXPECT_NE(dotPixel(1), Palette::systemBlue().current());

    // The end of the list on screen asks for the next page; its rows are added and measured alone.
    QSignalSpy resets(inbox->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(inbox->rows(), &QAbstractItemModel::rowsInserted);
    // The counter keeps running, so only the difference from here tells what the second page cost.
    const quint64 measured = inbox->list()->rowMeasures();
    inbox->list()->verticalScrollBar()->setValue(inbox->list()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return s.google.searches.size() == 2; }));
    EXPECT_EQ(s.google.searches[1].get<1>(), QStringLiteral("p2"));
    std::vector<NativeGmailMessage> next;
    for (int i = 30; i < 80; ++i)
        next.push_back(
            mail(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i), QStringLiteral("Note %1").arg(i)));
    s.google.searches[1].answer({next, std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] { return inbox->rows()->rowCount() == 80; }));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments are parent, first and last: rows 30 to 79, which makes 79 - 30 + 1 =
    // 50 new rows and matches the measure count.
    EXPECT_EQ(inserted[0][1].toInt(), 30);
    EXPECT_EQ(inbox->list()->rowMeasures() - measured, 50u) << "the rows already shown are not measured again";
    EXPECT_EQ(inserted[0][2].toInt(), 79);

    // A new filter is a new listing.
    inbox->filters()->buttons()[2]->click();
    // Checked without waiting: the old rows must be gone as soon as the filter is clicked, before
    // any answer.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inbox->rows()->rowCount(), 0);
}

TEST(GmailRows, MessageDatesReadIsoAndMailHeaderForms)
{
    // The dated cases all mean 14:00 UTC, the first with 250 milliseconds more: 09:00 at -0500 is
    // 9 + 5, and 15:30 at +0130 is 15:30 - 1:30. The weekday may be left out. Missing text, a
    // plain word and an unknown month name give no date.
    const struct {
        std::optional<QString> text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {QStringLiteral("2024-03-05T14:00:00.250Z"),
         QDateTime(QDate(2024, 3, 5), QTime(14, 0, 0, 250), QTimeZone::utc())},
        {QStringLiteral("2024-03-05T14:00:00Z"), QDateTime(QDate(2024, 3, 5), QTime(14, 0), QTimeZone::utc())},
        {QStringLiteral("Tue, 5 Mar 2024 09:00:00 -0500"),
         QDateTime(QDate(2024, 3, 5), QTime(14, 0), QTimeZone::utc())},
        {QStringLiteral("5 Mar 2024 15:30:00 +0130"), QDateTime(QDate(2024, 3, 5), QTime(14, 0), QTimeZone::utc())},
        {std::nullopt, std::nullopt},
        {QStringLiteral("yesterday"), std::nullopt},
        {QStringLiteral("Tue, 5 Foo 2024 09:00:00 -0500"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = GmailThreadStore::messageDate(c.text);
        // An ASSERT, so that when got holds a value the expected one does too and can be
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text.value_or(QStringLiteral("(none)")).toStdString();
        if (got) {
            // Both sides are turned into UTC, so the moment is compared and not the offset the
            // text was written in.
            EXPECT_EQ(got->toUTC(), c.expected->toUTC()) << c.text->toStdString();
        }
    }
}

} // namespace
} // namespace tessary::test
