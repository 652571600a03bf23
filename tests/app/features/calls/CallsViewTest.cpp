/*
 * Drives the calls list from seeded server data to what the user sees. show() builds the page on
 * host with callbacks that count live starts and collect hand-offs, then makes the scene active.
 * Server results arrive through the event loop, so tests wait for rows or an empty block to appear
 * before they compare. Choices and filters go through the page's store, and the detail, the sheet
 * and the keypad are then checked against it.
 */
#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/ui/CallsSheet.h"
#include "TessaryCore/calls/CallsRows.h"
#include "Tessary/features/calls/ui/NativeCallsView.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "Tessary/features/calls/ui/NativePhoneKeypad.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/calls/CallsStore.h"
#include "tests/app/features/calls/CallsScreenFixture.h"

#include <QJsonArray>
#include <QLineEdit>

namespace tessary::test {
namespace {

using Kind = CallsRows::Kind;

// Keeps outcomes in the order they are reported. Tests compare the whole vector, so a second
// report fails them just as a wrong one does.
class Recorder : public MiniAppLoadRecorder {
public:
    explicit Recorder(QWidget* host) { installOn(host); }
    void record(MiniAppLoadVisit::Outcome outcome) override { outcomes.push_back(outcome); }
    std::vector<MiniAppLoadVisit::Outcome> outcomes;
};

class CallsViewTest : public CallsScreenFixture {
protected:
    void SetUp() override
    {
        CallsScreenFixture::SetUp();
        host.resize(800, 900);
        recorder = new Recorder(&host);
    }
    // Makes the scene active before the page is shown, and shows host as well, because a child
    // widget is not visible until its parent is. The page belongs to host, so callers just borrow
    // the pointer.
    NativeCallsView* show()
    {
        auto* view = CallsScreen::page([this] { ++liveStarts; }, [this](const QuibbHandoff& h) { asked.push_back(h); },
                                       services(), &host);
        view->store().setScenePhase(ScenePhase::active);
        view->resize(host.size());
        host.show();
        view->show();
        return view;
    }
    // Day headings are items of the model too, so they are filtered out by kind; what is left is
    // the call titles in display order.
    static QStringList rowHeadings(const NativeCallsView& view)
    {
        QStringList out;
        for (const auto& item : view.model().items())
            if (item.kind == Kind::row)
                out << item.text.heading;
        return out;
    }
    // Gives an empty string both when no block has this key and when the block is of another type.
    // That lets a test wait for a non-empty title instead of checking a pointer first.
    static QString emptyTitle(const NativeCallsView& view, const char* key)
    {
        auto* empty = qobject_cast<MiniDesignEmpty*>(view.block(QString::fromLatin1(key)));
        return empty ? empty->titleView()->text() : QString();
    }

    // Being a member of the derived class, host is destroyed before the base fixture's state,
    // playback and clients, so the widgets under it go while the services they were given still
    // exist.
    QWidget host;
    Recorder* recorder = nullptr;
    int liveStarts = 0;
    std::vector<QuibbHandoff> asked;
};

TEST_F(CallsViewTest, ListsCallsAndConversationsByDayAndOpensWhatIsChosen)
{
    // Both phone calls share this one timestamp, which puts them in the same day group, while the
    // voice conversation has a fixed older date and so comes last.
    const QString now = formatInternetDateTime(QDateTime::currentDateTimeUtc());
    module().addContact(owner, QStringLiteral("+14155550188"), QStringLiteral("Sam Rivera"));
    module().addCall(owner, QJsonObject{{"call_id", "in1"},
                                        {"status", "no_answer"},
                                        {"direction", "inbound"},
                                        {"from_number", "+14155550188"},
                                        {"created_at", now},
                                        {"completed_at", now}});
    module().addCall(owner, QJsonObject{{"call_id", "out1"},
                                        {"status", "completed"},
                                        {"direction", "outbound"},
                                        {"to_number", "+14155550123"},
                                        {"duration_seconds", 65},
                                        {"created_at", now},
                                        {"completed_at", now}});
    module().addVoiceConversation(owner, QJsonObject{{"id", "v1"},
                                                     {"started_at", "2025-06-01T10:00:00Z"},
                                                     {"ended_at", "2025-06-01T10:02:30Z"},
                                                     {"preview", "Weekend plans"},
                                                     {"duration_seconds", 150},
                                                     {"transcript", QJsonArray{}}});
    NativeCallsView* view = show();
    ASSERT_TRUE(waitFor([&] { return rowHeadings(*view).size() == 3; }));
    // The row count and the contact's name are waited for separately. Comparing the headings as
    // soon as there are three rows would depend on the name having arrived with them.
    ASSERT_TRUE(waitFor([&] { return rowHeadings(*view).contains(QStringLiteral("Sam Rivera")); }));
    // The inbound call takes its heading from from_number, which matches the contact; the outbound
    // one has no contact for to_number, so +14155550123 is shown as (415) 555-0123. The
    // conversation uses its preview.
    EXPECT_EQ(rowHeadings(*view), (QStringList{"Sam Rivera", "(415) 555-0123", "Weekend plans"}));
    // The first item is the day heading that stands above the rows.
    EXPECT_EQ(view->model().items().front().title, "Today");
    const auto missed = std::find_if(view->model().items().begin(), view->model().items().end(),
                                     [](const auto& item) { return item.key == u"row:in1"; });
    ASSERT_NE(missed, view->model().items().end());
    // Inbound together with no_answer is what makes this call count as missed.
    EXPECT_TRUE(missed->text.missed);
    ASSERT_TRUE(waitFor([&] { return !recorder->outcomes.empty(); }));
    EXPECT_EQ(recorder->outcomes, std::vector{MiniAppLoadVisit::Outcome::ready});

    // A conversation is pushed; going back returns to the list.
    view->store().open(view->store().rows().back());
    ASSERT_NE(view->liveDetail(), nullptr);
    EXPECT_EQ(view->liveDetail()->id(), "v1");
    view->store().closeLive();
    // The detail is checked after a turn of the event loop, which leaves room for its removal to
    // be queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->liveDetail(), nullptr);

    // A phone call opens the call sheet over the screen; closing it clears the choice.
    view->store().open(view->store().rows().front());
    ASSERT_NE(view->callSheet(), nullptr);
    view->callSheet()->button()->click();
    EXPECT_FALSE(view->store().selectedPhone());

    // Filters show one kind.
    view->store().setFilter(QStringLiteral("live"));
    // Applies the new filter at once, so the rows can be compared without waiting.
    view->refreshNow();
    EXPECT_EQ(rowHeadings(*view), QStringList{"Weekend plans"});
    view->store().setFilter(QStringLiteral("phone"));
    view->refreshNow();
    EXPECT_EQ(rowHeadings(*view).size(), 2);
}

TEST_F(CallsViewTest, SaysWhenThereIsNothingAndWhenNothingMatches)
{
    NativeCallsView* view = show();
    ASSERT_TRUE(waitFor([&] { return !emptyTitle(*view, "empty").isEmpty(); }));
    EXPECT_EQ(emptyTitle(*view, "empty"), "Your calls will appear here");
    ASSERT_TRUE(waitFor([&] { return !recorder->outcomes.empty(); }));
    EXPECT_EQ(recorder->outcomes, std::vector{MiniAppLoadVisit::Outcome::empty});
    // With no calls at all, a search still switches to a different block with its own key and
    // title.
    view->searchField()->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(waitFor([&] { return !emptyTitle(*view, "empty-search").isEmpty(); }));
    EXPECT_EQ(emptyTitle(*view, "empty-search"), "No matching calls");
}

TEST_F(CallsViewTest, TheKeypadHandsTheNumberToTheChatAndKeepsItForNextTime)
{
    NativeCallsView* view = show();
    view->pressKeypad();
    ASSERT_NE(view->keypad(), nullptr);
    // Digits go in one at a time, as they would from the keys. The hand-off carries the normalised
    // +14155550123, while the pad keeps the ten digits as typed, which the second opening below
    // relies on.
    for (const QChar digit : QStringLiteral("4155550123"))
        view->keypad()->pressKey(QString(digit));
    view->keypad()->call();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "+14155550123");
    EXPECT_FALSE(view->store().keypad());
    EXPECT_EQ(view->keypadSheet(), nullptr);

    view->pressKeypad();
    ASSERT_NE(view->keypad(), nullptr);
    EXPECT_EQ(view->keypad()->value(), "4155550123");
    view->keypadSheet()->button()->click(); // "Done"
    EXPECT_EQ(view->keypadSheet(), nullptr);

    // Signing out must forget the number. The check follows with no events run in between, so the
    // store has to clear it during the sign-out itself.
    state->signOut();
    EXPECT_TRUE(view->store().recipient().isEmpty());
    view->pressStartLive();
    EXPECT_EQ(liveStarts, 1);
}

} // namespace
} // namespace tessary::test
