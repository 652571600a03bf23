#include "StandInBackend/modules/SmsModule.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/ContactIdentitiesAPI.h"
#include "Tessary/api/SMSAPI.h"
#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/features/sms/ui/NativePhoneSettingsSection.h"
#include "Tessary/features/sms/ui/NativeSMSConnectionView.h"
#include "Tessary/features/sms/ui/NativeSMSThreadView.h"
#include "Tessary/features/sms/ui/NativeSMSView.h"
#include "Tessary/features/sms/ui/SmsRows.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/messaging/PhoneSettingsStore.h"
#include "TessaryCore/messaging/SmsConnectionStore.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "tests/assistant/AssistantScreensFixture.h"
#include "tests/support/IntroLook.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QScrollBar>

using namespace tessary;
using namespace tessary::test;

namespace {

using namespace std::chrono_literals;

class SmsScreens : public AssistantScreensFixture {
protected:
    void SetUp() override
    {
        AssistantScreensFixture::SetUp();
        sms = std::make_unique<SMSAPI>(*client);
        numbers = std::make_unique<AssistantNumberAPI>(*client);
        identities = std::make_unique<ContactIdentitiesAPI>(*client);
        store = std::make_unique<NativeSMSNumberStore>(*numbers);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        store.reset();
        AssistantScreensFixture::TearDown();
    }

    SmsServices services()
    {
        SmsServices made;
        made.sms = sms.get();
        made.numbers = numbers.get();
        made.identities = identities.get();
        made.numberStore = store.get();
        made.clock = &clock;
        made.appState = state->get();
        made.pasteboard = &pasteboard;
        made.openURL = [this](const QUrl& url) { opened.push_back(url); };
        made.onAsk = [this](const QuibbHandoff& handoff) { asked.push_back(handoff); };
        made.inbox = [](const SmsServices& s) -> QWidget* { return SmsInboxScreen::page(s); };
        made.device = DeviceCalendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
        return made;
    }
    standin::SmsModule& module() { return server->module<standin::SmsModule>(); }

    ManualClock clock;
    RecordingPasteboard pasteboard;
    std::vector<QUrl> opened;
    std::vector<QuibbHandoff> asked;
    std::unique_ptr<SMSAPI> sms;
    std::unique_ptr<AssistantNumberAPI> numbers;
    std::unique_ptr<ContactIdentitiesAPI> identities;
    std::unique_ptr<NativeSMSNumberStore> store;
};

// The row's top in content coordinates: where it stands however far the list is scrolled.
int contentTop(PaintedListView* list, int row)
{
    return list->visualRect(row).top() + list->verticalScrollBar()->value();
}

} // namespace

TEST_F(SmsScreens, InboxPagesOpensAThreadKeepsTheReadingPlaceAndOpensAnAttachment)
{
    module().seedThreads(user);
    auto* inbox = SmsInboxScreen::page(services());
    auto* stack = new MiniAppPageStack(inbox, QStringLiteral("SMS"));
    show(stack);
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->rowCount() == standin::SmsModule::threadsPerPage; }, 20000));
    // The saved contact names the first row; the list's end brings the rest, once.
    EXPECT_TRUE(waitUntil(
        [&] { return inbox->list()->model()->index(0, 0).data().toString() == QStringLiteral("Maya Chen"); }, 10000));
    inbox->list()->verticalScrollBar()->setValue(inbox->list()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->rowCount() == 30 && !inbox->model().loading(); }, 20000));
    EXPECT_FALSE(inbox->model().cursor());
    EXPECT_EQ(requestsTo("GET", "/api/v1/sms/threads").size(), 2);
    EXPECT_TRUE(inbox->model().threads()[0].unread);

    inbox->openThread(0);
    auto* thread = qobject_cast<NativeSMSThreadView*>(stack->top());
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->title(), QStringLiteral("Maya Chen"));
    PaintedListView* list = thread->list();
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == standin::SmsModule::messagesPerPage; }, 20000));
    // At the end once, and the conversation read on the server and in the inbox.
    ASSERT_TRUE(
        waitUntil([&] { return list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return !module().threads(user)[0].unread; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !inbox->model().threads()[0].unread; }, 5000));
    const auto reads = requestsTo("POST", "/api/v1/sms/threads/read");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(reads[0].body).object().value(u"number").toString(),
              QString::fromLatin1(standin::SmsModule::longThreadPeer));

    // Scrolling up to the top brings the older page; the message that was first stays where it was.
    const QString first = thread->model().messages().front().message_id;
    list->verticalScrollBar()->setValue(0);
    const int before = contentTop(list, 0) - list->verticalScrollBar()->value();
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == 2 * standin::SmsModule::messagesPerPage; }, 20000));
    EXPECT_EQ(thread->model().messages()[standin::SmsModule::messagesPerPage].message_id, first);
    EXPECT_EQ(list->visualRect(standin::SmsModule::messagesPerPage).top(), before);

    // The picture link of the message before the newest: the http entry shows none, the https one is "2".
    const int row = list->rowCount() - 2;
    list->scrollToRow(row);
    const QModelIndex index = list->model()->index(row, 0);
    EXPECT_TRUE(index.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("Open attachment 2")));
    const QRect link = SmsRow::linkRects(QRect(QPoint(), list->visualRect(row).size()), index).at(0);
    EXPECT_TRUE(thread->openLinkAt(row, link.center()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opened[0].path().endsWith(QStringLiteral("/sms/harbor.png")));

    // The ask bar hands the conversation to the chat.
    ASSERT_TRUE(click(thread, QStringLiteral("Ask Quibb")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("SMS: +14155550101"));
}

// An attachment's link is an action and looks it: a framed pill on its own fill inside the bubble,
// under a pointer that says it acts; the rest of the bubble is not.
TEST_F(SmsScreens, AttachmentLinksStandApartAsButtons)
{
    const QString peer = QStringLiteral("+14155550133");
    module().putThread(
        user, {peer,
               {{QStringLiteral("a-1"),
                 QStringLiteral("inbound"),
                 QStringLiteral("Two pictures"),
                 {QStringLiteral("https://media.invalid/1.png"), QStringLiteral("https://media.invalid/2.png")},
                 QStringLiteral("received"),
                 QStringLiteral("2025-03-04T15:07:00Z")}},
               false});
    auto* thread = SmsThreadScreen::page(services(), peer, std::nullopt, {});
    show(new MiniAppPageStack(thread, QStringLiteral("SMS")));
    PaintedListView* list = thread->list();
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == 1; }, 20000));
    const QModelIndex index = list->model()->index(0, 0);
    const QRect row = list->visualRect(0);
    const std::vector<QRect> links = SmsRow::linkRects(QRect(QPoint(), row.size()), index);
    ASSERT_EQ(links.size(), 2u);

    const QImage seen = list->viewport()->grab().toImage();
    const QColor bubble = Palette::canvas().current();
    const QColor fill = Palette::elevatedSurface().current();
    ASSERT_NE(bubble, fill);
    for (const QRect& inRow : links) {
        const QRect link = inRow.translated(row.topLeft());
        // Its own fill at its end, past its text, and a frame around it.
        EXPECT_EQ(seen.pixelColor(link.right() - 4, link.center().y()).name(), fill.name());
        int framed = 0;
        for (int x = link.left() + link.height(); x < link.right() - link.height(); ++x)
            framed += seen.pixelColor(x, link.top()) != bubble && seen.pixelColor(x, link.top()) != fill;
        EXPECT_GT(framed, (link.width() - 2 * link.height()) / 2) << "no frame along its top";
        // Beside it the bubble's own fill goes on.
        EXPECT_EQ(seen.pixelColor(link.right() + 8, link.center().y()).name(), bubble.name());
    }

    const auto pointerAt = [&](QPoint inRow) {
        QMouseEvent move(QEvent::MouseMove, inRow + row.topLeft(), list->viewport()->mapToGlobal(inRow + row.topLeft()),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        return list->viewport()->cursor().shape();
    };
    EXPECT_EQ(pointerAt(links[1].center()), Qt::PointingHandCursor);
    EXPECT_EQ(pointerAt(QPoint(links[1].right() + 8, links[1].center().y())), Qt::ArrowCursor);
    EXPECT_EQ(pointerAt(links[0].center()), Qt::PointingHandCursor);
}

// In a wide window a conversation's bubbles keep to the reading column the page's other parts stand in,
// inside its insets: no bubble reaches past the ask bar under them, with a scroll bar beside the rows or
// none, and with none each stands at the column's inset on its own side.
TEST_F(SmsScreens, ABubbleStaysInsideThePagesColumnInAWideWindow)
{
    const QString peer = QStringLiteral("+14155550134");
    const QString longText =
        QStringLiteral("A text long enough to fill its bubble from one side to the other and go on "
                       "to a second line and a third, whatever the width of the window is.");
    module().putThread(user, {peer,
                              {{QStringLiteral("b-1"),
                                QStringLiteral("inbound"),
                                longText,
                                {},
                                QStringLiteral("received"),
                                QStringLiteral("2025-03-04T15:07:00Z")},
                               {QStringLiteral("b-2"),
                                QStringLiteral("outbound"),
                                longText,
                                {},
                                QStringLiteral("delivered"),
                                QStringLiteral("2025-03-04T15:08:00Z")}},
                              false});
    window->resize(1280, 900);
    auto* thread = SmsThreadScreen::page(services(), peer, std::nullopt, {});
    show(new MiniAppPageStack(thread, QStringLiteral("SMS")));
    PaintedListView* list = thread->list();
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == 2; }, 20000));
    QAbstractButton* ask = nullptr;
    for (auto* button : thread->findChildren<QAbstractButton*>())
        if (button->objectName() == u"sms.ask")
            ask = button;
    ASSERT_TRUE(ask);
    const auto inWindow = [&](const QWidget* part, const QRect& r) {
        return r.translated(part->mapTo(window.get(), QPoint()));
    };
    const QRect bar = inWindow(ask, ask->rect());
    // The reading column the ask bar stands in.
    const QRect column = inWindow(ask->parentWidget(), ask->parentWidget()->rect());
    // As laid out, and with the scroll bar a long thread shows (or a list still measuring its rows).
    for (const Qt::ScrollBarPolicy bars : {Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn}) {
        list->setVerticalScrollBarPolicy(bars);
        ASSERT_TRUE(
            waitUntil([&] { return bars == Qt::ScrollBarAsNeeded || list->verticalScrollBar()->isVisible(); }, 20000));
        const QImage seen = list->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(testing::Message()
                         << "row " << row << ", scroll bar " << list->verticalScrollBar()->isVisible());
            const QColor fill = (row == 0 ? Palette::canvas() : Palette::accentSoft()).current();
            const int y = list->visualRect(row).center().y();
            int left = -1;
            int right = -1;
            for (int x = 0; x < seen.width(); ++x)
                if (seen.pixelColor(x, y) == fill) {
                    left = left < 0 ? x : left;
                    right = x;
                }
            ASSERT_GE(left, 0) << "no bubble seen";
            const QRect bubble = inWindow(list->viewport(), QRect(left, y, right - left + 1, 1));
            EXPECT_GE(bubble.left(), bar.left())
                << bubble.left() << ".." << bubble.right() << " over " << bar.left() << ".." << bar.right();
            EXPECT_LE(bubble.right(), bar.right());
            // A received bubble starts at the column's inset and a sent one ends at it, where no bar takes
            // the view's edge.
            if (list->verticalScrollBar()->isVisible()) {
                continue;
            }
            if (row == 0) {
                EXPECT_NEAR(bubble.left(), column.left() + smsRowInset, 1) << "in the column " << column.left();
            } else {
                EXPECT_NEAR(bubble.right(), column.right() - smsRowInset, 1) << "in the column " << column.right();
            }
        }
    }
}

TEST_F(SmsScreens, InboxFailureRetryAndTheEmptyCard)
{
    // No number, no conversations: the card leads to setting SMS up.
    auto* inbox = SmsInboxScreen::page(services());
    auto* stack = new MiniAppPageStack(inbox, QStringLiteral("SMS"));
    show(stack);
    ASSERT_TRUE(waitUntil([&] { return inbox->model().showsEmptyCard(); }, 20000));
    EXPECT_EQ(inbox->model().emptyTitle(), QStringLiteral("A number for your assistant"));
    ASSERT_TRUE(click(inbox, QStringLiteral("Set up SMS")));
    EXPECT_TRUE(qobject_cast<NativeSMSConnectionView*>(stack->top()));
    stack->pop();

    // A failing list shows its notice; "Try again" loads the first page again.
    module().seedThreads(user);
    module().failNext("GET", 500, QStringLiteral("/api/v1/sms/threads"));
    inbox->screen().retry();
    ASSERT_TRUE(waitUntil([&] { return inbox->model().error().has_value(); }, 20000));
    ASSERT_TRUE(click(inbox, QStringLiteral("Try again")));
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->rowCount() > 0 && !inbox->model().loading(); }, 20000));
    EXPECT_FALSE(inbox->model().error());

    // A repeated cursor ends the paging.
    module().repeatCursor = true;
    inbox->list()->verticalScrollBar()->setValue(inbox->list()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return !inbox->model().cursor() && !inbox->model().loading(); }, 20000));
    EXPECT_EQ(inbox->list()->rowCount(), 30);
}

// Without a number the inbox shows the intro every part of the assistant not set up shows; with rows,
// the rows stand in the page's column under the search, their insets inside it.
TEST_F(SmsScreens, TheIntroAndTheRowsStandInThePageColumn)
{
    window->resize(1280, 900);
    auto* inbox = SmsInboxScreen::page(services());
    auto* stack = new MiniAppPageStack(inbox, QStringLiteral("SMS"));
    show(stack);
    ASSERT_TRUE(waitUntil([&] { return inbox->model().showsEmptyCard(); }, 20000));
    QCoreApplication::processEvents();
    expectOneIntro(*inbox, QStringLiteral("A number for your assistant"), QStringLiteral("Set up SMS"),
                   QStringLiteral("You approve every text Quibb sends."));

    module().seedThreads(user);
    inbox->screen().retry();
    ASSERT_TRUE(waitUntil([&] { return inbox->list()->rowCount() > 0 && !inbox->model().loading(); }, 20000));
    QCoreApplication::processEvents();
    const QRect rows(inbox->list()->mapTo(inbox, QPoint()), inbox->list()->size());
    EXPECT_EQ(rows.width(), maximumWidth(MiniDesignPageLayout::list));
    EXPECT_EQ(rows.left(), (inbox->width() - rows.width()) / 2);
    const auto* search = inbox->findChild<QWidget*>(QStringLiteral("sms.search-bar"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->mapTo(inbox, QPoint()).x(), rows.left() + smsRowInset) << "the search over the rows' text";
}

TEST_F(SmsScreens, ConnectionPageGetsANumberPollsUntilReadyAndCopiesIt)
{
    auto* page = SmsConnectionScreen::page(services());
    auto* stack = new MiniAppPageStack(page, QStringLiteral("SMS"));
    show(stack);
    ASSERT_TRUE(click(page, QStringLiteral("Get a number")));
    ASSERT_TRUE(waitUntil(
        [&] { return store->summary() && store->summary()->smsReadiness == QStringLiteral("activating"); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }, 5000));
    EXPECT_EQ(requestsTo("POST", "/api/v1/sms/number/enable").size(), 1);
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* status = page->findChild<QLabel*>(QStringLiteral("sms.status"));
            return status && status->isVisible() && status->text().contains(QStringLiteral("Activating texting"));
        },
        5000));
    // The page reads the number again every ten seconds while the window is active.
    const auto reads = [&] { return requestsTo("GET", "/api/v1/sms/number").size(); };
    const qsizetype before = reads();
    const auto enabled = [&] { return store->summary()->smsReadiness == QStringLiteral("enabled"); };
    for (int i = 0; i < 4; ++i) {
        // Time moves only once the poll waits again: an advance while it reads would be lost.
        ASSERT_TRUE(waitUntil([&] { return clock.pendingSleepers() > 0 || enabled(); }, 10000));
        if (enabled())
            break;
        clock.advance(10s);
        ASSERT_TRUE(waitUntil([&] { return reads() > before + i; }, 10000));
    }
    EXPECT_EQ(store->summary()->smsReadiness, QStringLiteral("enabled"));
    EXPECT_EQ(clock.pendingSleepers(), 0);
    ASSERT_TRUE(click(page, QStringLiteral("Copy number")));
    ASSERT_EQ(pasteboard.copied.size(), 1u);
    EXPECT_EQ(pasteboard.copied[0], QStringLiteral("+15550142000"));
    ASSERT_TRUE(waitUntil([&] { return button(page, QStringLiteral("Number copied")) != nullptr; }, 5000));
}

TEST_F(SmsScreens, SettingsSectionConfirmsEachChange)
{
    auto* section = PhoneSettingsScreen::section(services());
    // What the model holds is on screen as it announces the change, not a pass of the event loop later:
    // a look (or a click) right after the change finds it.
    QStringList shownWithChange;
    QObject::connect(&section->model(), &ChangeNotifier::changed, section, [&] {
        for (const QString& name : {QStringLiteral("Set up SMS"), QStringLiteral("Disable number")})
            if (button(section, name))
                shownWithChange << name;
    });
    show(section);
    ASSERT_TRUE(waitUntil([&] { return section->model().summary().has_value(); }, 20000));
    // No number yet: "Set up SMS". With one: disable and release behind their confirmations.
    EXPECT_TRUE(shownWithChange.contains(QStringLiteral("Set up SMS")));
    ASSERT_TRUE(button(section, QStringLiteral("Set up SMS")));
    runTask(numbers->enableNumber(token));
    runTask(section->model().load());
    EXPECT_TRUE(shownWithChange.contains(QStringLiteral("Disable number")));
    ASSERT_TRUE(click(section, QStringLiteral("Disable number")));
    ASSERT_TRUE(waitUntil([&] { return section->confirmation() != nullptr; }, 5000));
    EXPECT_EQ(section->confirmation()->text(), QStringLiteral("Disable your number?"));
    ASSERT_TRUE(click(section->confirmation(), QStringLiteral("Disable")));
    ASSERT_TRUE(waitUntil(
        [&] { return !requestsTo("POST", "/api/v1/sms/number/disable").isEmpty() && !section->model().busy(); },
        20000));
    EXPECT_EQ(section->model().summary()->status, QStringLiteral("disabled"));
    // The shared store was read again too.
    EXPECT_TRUE(store->summary());

    ASSERT_TRUE(click(section, QStringLiteral("Release number")));
    ASSERT_TRUE(waitUntil([&] { return section->confirmation() != nullptr; }, 5000));
    EXPECT_TRUE(section->confirmation()->informativeText().contains(QStringLiteral("(555) 014-2000")));
    ASSERT_TRUE(click(section->confirmation(), QStringLiteral("Release permanently")));
    ASSERT_TRUE(waitUntil(
        [&] { return !requestsTo("POST", "/api/v1/sms/number/release").isEmpty() && !section->model().busy(); },
        20000));
    const auto release = requestsTo("POST", "/api/v1/sms/number/release");
    EXPECT_EQ(QJsonDocument::fromJson(release[0].body).object().value(u"number").toString(),
              QStringLiteral("+15550142000"));
    EXPECT_FALSE(section->model().hasNumber());
    EXPECT_FALSE(section->model().error());
}
