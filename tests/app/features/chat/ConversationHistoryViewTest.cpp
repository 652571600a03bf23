/*
 * Drives a real ConversationHistoryView over a fake store and a row model, and checks what it lays
 * out, paints, scrolls, opens and tells assistive technologies. Most tests edit the store,
 * announce the edit through the store or straight to the model, then settle so that queued events
 * run and the rows in view are laid out before anything is read. Row rectangles are in viewport
 * coordinates and part rectangles are relative to their row, so a click adds the two. The layout
 * and paint counters are running totals, so most checks compare differences. The link card tests
 * build the view with a preview service that answers on a manual clock.
 */
#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "tests/support/FakeConversationScreenStore.h"
#include "TessaryCore/base/ManualClock.h"

#include "tests/app/ui/kit/KitTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollBar>
#include <QCoreApplication>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

using Part = ConversationRowLayout::Part;

// The index goes into the id, the text and the link, so a test can tell from a callback which
// message was hit: message(3) has the id msg_3 and a link whose path is /3.
ConversationMessage message(int i, const QString& role = QStringLiteral("assistant"))
{
    ConversationMessage m;
    m.id = QStringLiteral("msg_%1").arg(i);
    m.role = role;
    m.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
    m.content.push_back({QStringLiteral("output_text"),
                         QStringLiteral("Message %1 with enough words to wrap once or twice in the column, and a "
                                        "link https://example.com/%1 to follow.")
                             .arg(i)});
    m.revision = ConversationRevision::next(); // as a store's messages have
    return m;
}

// The model refers to the store and the view points at the model, so the members are declared in
// that order: destruction runs backwards and takes the view down first. The callbacks capture the
// fixture and only record what they are given.
class HistoryView : public ::testing::Test {
protected:
    // Fills the store before the model is built, so the first rows need no change notice. A count
    // of 0 gives an empty view for tests that add their own messages. The services are left empty,
    // so no link previews are fetched here.
    void make(int count)
    {
        for (int i = 0; i < count; ++i)
            store.messageList.push_back(message(i));
        model = std::make_unique<ConversationTimelineRows>(store);
        ConversationHistoryView::Callbacks callbacks;
        callbacks.openURL = [this](const QUrl& url) { opened << url; };
        callbacks.retry = [this](const ConversationMessage& m) { retried << m.id; };
        view = std::make_unique<ConversationHistoryView>(model.get(), ConversationHistoryView::Services{}, callbacks);
        view->resize(900, 700);
        view->setContentWidth(820);
        // Motion starts off, so the working dots stay still unless a test allows them to move.
        view->setReduceMotion(true);
        view->show();
        QCoreApplication::processEvents();
        view->layOutVisibleRows();
    }
    // Handling one event may post another, so several passes run before the layout is forced.
    // Without this, a test could read rows from before its change.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        view->layOutVisibleRows();
    }
    // Gives -1 while the model has no rows.
    int lastRow() const { return model->rowCount() - 1; }

    FakeConversationScreenStore store;
    std::unique_ptr<ConversationTimelineRows> model;
    std::unique_ptr<ConversationHistoryView> view;
    QList<QUrl> opened;
    QStringList retried;
};

TEST_F(HistoryView, ALongConversationShowsFromItsEndLayingOutOnlyTheRowsInView)
{
    make(10000);
    EXPECT_DOUBLE_EQ(view->offset(), view->maxOffset());
    // The counter has run since the view was built, so the limit of 40 covers construction,
    // showing and the jump to the end, not just the final state.
    EXPECT_LT(view->rowLayouts(), 40u) << "rows out of view are never laid out";
    EXPECT_TRUE(view->visibleLayout(lastRow()));
    EXPECT_FALSE(view->visibleLayout(0));
    const QRectF last = view->rowRect(lastRow());
    EXPECT_LE(last.bottom(), view->viewport()->height());
    // Together with the check above, this puts the bottom edge in the last 40 pixels: in a
    // viewport 700 high, above 660 and at most 700.
    EXPECT_GT(last.bottom(), view->viewport()->height() - 40) << "the newest message sits at the bottom";
    EXPECT_FALSE(view->anchoring().showsScrollToBottom());
}

TEST_F(HistoryView, AStreamedDeltaLaysOutTheChangedRowAloneAndRepaintsMeasureNothing)
{
    make(200);
    // Both totals are taken once the first layout is done, so later growth comes from this test's
    // own steps.
    const quint64 rows = view->rowLayouts();
    const quint64 texts = view->texts().layouts();
    view->viewport()->repaint();
    view->viewport()->repaint();
    EXPECT_EQ(view->rowLayouts(), rows) << "painting again lays out nothing";
    EXPECT_EQ(view->texts().layouts(), texts);

    store.messageList.back().content[0].text += QStringLiteral(" And more words stream in.");
    // The change names only positions, so the text must be edited first. Row 199 is the last of
    // the 200, counted from 0, and 1 is the number of rows changed.
    model->apply({{RowChange::Kind::changed, 199, 1}});
    settle();
    EXPECT_EQ(view->rowLayouts(), rows + 1);
    // One text layout for one row layout: the other visible rows keep the text they had measured.
    EXPECT_EQ(view->texts().layouts(), texts + 1);
    EXPECT_DOUBLE_EQ(view->offset(), view->maxOffset()) << "the reply is followed near the end";
}

TEST_F(HistoryView, AReaderWhoScrolledUpIsNotMovedAndTheButtonBringsTheEnd)
{
    make(200);
    // Moving 200 pixels up from the end is far enough for the view to stop following new text and
    // to offer the button.
    view->verticalScrollBar()->setValue(int(view->maxOffset()) - 200);
    settle();
    EXPECT_TRUE(view->anchoring().showsScrollToBottom());
    EXPECT_TRUE(view->scrollToLatestButton()->isVisible());
    // Read after settling, so it is the reader's resting position, and the streamed text must
    // leave exactly this value.
    const double offset = view->offset();
    store.messageList.back().content[0].text += QStringLiteral(" streaming");
    model->apply({{RowChange::Kind::changed, 199, 1}});
    settle();
    EXPECT_DOUBLE_EQ(view->offset(), offset);

    view->scrollToLatestButton()->click();
    settle();
    EXPECT_DOUBLE_EQ(view->offset(), view->maxOffset());
    EXPECT_FALSE(view->scrollToLatestButton()->isVisible());
    EXPECT_EQ(view->scrollToLatestButton()->accessibleName(), QStringLiteral("Scroll to latest messages"));

    // The reader's own message brings the end back wherever they were.
    view->verticalScrollBar()->setValue(0);
    // The view has to take in the scroll to the top first, or the jump back to the end would prove
    // nothing.
    settle();
    // The user role, a turn id and the sending state make this a message the reader has just sent,
    // unlike the assistant text above, which must not move the view.
    ConversationMessage draft = message(999, QStringLiteral("user"));
    draft.clientTurnID = QUuid::createUuid();
    draft.delivery = ConversationDeliveryState::sending;
    store.messageList.push_back(draft);
    store.emitChanged(ConversationStore::Field::messages);
    settle();
    EXPECT_DOUBLE_EQ(view->offset(), view->maxOffset());
}

TEST_F(HistoryView, ClickingALinkOpensItAndTheRetryLineRetries)
{
    make(3);
    ConversationMessage uncertain = message(3, QStringLiteral("user"));
    uncertain.clientTurnID = QUuid::createUuid();
    uncertain.delivery = ConversationDeliveryState::uncertain;
    store.messageList.push_back(uncertain);
    store.emitChanged(ConversationStore::Field::messages);
    settle();

    const int row = lastRow();
    // The layout belongs to the view. The part pointers taken from it below are used only until
    // the next change to the view.
    const ConversationRowLayout* layout = view->visibleLayout(row);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->outgoing);
    const QRectF rowRect = view->rowRect(row);
    const Part* text = nullptr;
    const Part* retry = nullptr;
    for (const Part& part : layout->parts) {
        if (part.kind == Part::Kind::text)
            text = &part;
        if (part.kind == Part::Kind::retry)
            retry = &part;
    }
    // Both parts are dereferenced below, so the test stops here if either was not found.
    ASSERT_TRUE(text && retry);
    EXPECT_EQ(retry->title, QStringLiteral("Delivery unconfirmed · Retry"));
    const auto& link = text->block->links.at(0);
    // Aims one character into the link, then one pixel further right and at half the line's
    // height, so that the point falls inside a glyph and not on the link's edge.
    const QTextLine line = text->block->layout.lineForTextPosition(int(link.start) + 1);
    const QPointF inText(line.cursorToX(int(link.start) + 1) + 1, line.y() + line.height() / 2);
    // Adds up three origins: the row in the viewport, the text part in the row, and the point in
    // the text layout.
    test::click(view->viewport(), (rowRect.topLeft() + text->rect.topLeft() + inText).toPoint());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.com/3")));

    test::click(view->viewport(), (rowRect.topLeft() + retry->rect.center()).toPoint());
    EXPECT_EQ(retried, QStringList{QStringLiteral("msg_3")});

    view->setCheckingDelivery(true);
    settle();
    // Fetched again because the new delivery state changes the row's parts; the earlier pointer
    // may no longer describe it.
    const ConversationRowLayout* checking = view->visibleLayout(row);
    const bool showsChecking = std::any_of(checking->parts.begin(), checking->parts.end(),
                                           [](const Part& p) { return p.kind == Part::Kind::checkingDelivery; });
    EXPECT_TRUE(showsChecking);
}

TEST_F(HistoryView, TheWorkingDotsAnimateOnlyWhileShownAndMotionIsAllowed)
{
    make(2);
    EXPECT_FALSE(view->animating());
    store.typing = true;
    store.emitChanged(ConversationStore::Field::waitingForReply);
    view->setReduceMotion(false);
    // A direct repaint paints before it returns, so the animation state can be read at once
    // without running the event loop.
    view->viewport()->repaint();
    EXPECT_TRUE(view->animating());
    view->setReduceMotion(true);
    view->viewport()->repaint();
    EXPECT_FALSE(view->animating()) << "static dots under reduced motion";
    // Motion is allowed again first, so that hiding the view is the only thing left that can stop
    // the animation.
    view->setReduceMotion(false);
    view->viewport()->repaint();
    view->hide();
    EXPECT_FALSE(view->animating());
}

TEST_F(HistoryView, AnOutgoingBubbleHugsTheRightEdgeAndAReplyTheLeft)
{
    make(1);
    store.messageList.push_back(message(1, QStringLiteral("user")));
    store.emitChanged(ConversationStore::Field::messages);
    settle();
    const ConversationRowLayout* reply = view->visibleLayout(0);
    const ConversationRowLayout* mine = view->visibleLayout(1);
    ASSERT_TRUE(reply && mine);
    // The column is 820 - 32 = 788 wide. A reply may take 0.94 of it, about 741, and an outgoing
    // bubble 0.86, about 678; the extra 1 allows for rounding. The outer edges must match exactly.
    const double column = 820 - 32;
    EXPECT_EQ(reply->bubble.left(), 0);
    EXPECT_LE(reply->bubble.width(), column * 0.94 + 1);
    EXPECT_EQ(mine->bubble.right(), column);
    EXPECT_LE(mine->bubble.width(), column * 0.86 + 1);
    EXPECT_FALSE(mine->copyableText.isEmpty());
}

TEST_F(HistoryView, LineBreaksAndBlankLinesShowInBothBubbles)
{
    // Mixes a blank line, a plain line feed and a carriage return with line feed. All must break
    // the line, giving four lines with the second one empty.
    const QString text = QStringLiteral("with.\n\n- update review will\r\n- the client you");
    const QStringList lines{QStringLiteral("with."), QString(), QStringLiteral("- update review will"),
                            QStringLiteral("- the client you")};
    make(0);
    for (const QString& role : {QStringLiteral("user"), QStringLiteral("assistant")}) {
        // The store's size serves as the index, so the two messages get the different ids msg_0
        // and msg_1.
        ConversationMessage m = message(int(store.messageList.size()), role);
        m.content[0].text = text;
        store.messageList.push_back(m);
    }
    store.emitChanged(ConversationStore::Field::messages);
    settle();
    for (int row = 0; row < 2; ++row) {
        const ConversationRowLayout* layout = view->visibleLayout(row);
        ASSERT_TRUE(layout);
        const auto part = std::find_if(layout->parts.begin(), layout->parts.end(),
                                       [](const Part& p) { return p.kind == Part::Kind::text; });
        ASSERT_NE(part, layout->parts.end());
        const QTextLayout& laid = part->block->layout;
        QStringList shown;
        for (int i = 0; i < laid.lineCount(); ++i) {
            const QTextLine line = laid.lineAt(i);
            QString piece = laid.text().mid(line.textStart(), line.textLength());
            // Separators and zero-width spaces in the laid out text are invisible, so they are
            // dropped before comparing with the plain expected lines.
            piece.remove(QChar::LineSeparator).remove(QChar(0x200B));
            shown << piece;
        }
        EXPECT_EQ(shown, lines) << "row " << row;
        EXPECT_EQ(layout->copyableText, text) << "what is copied keeps the original breaks";
        // Four full line heights, less a pixel for rounding: the blank line must take up room and
        // not collapse.
        EXPECT_GE(part->block->size.height(), 4 * QFontMetricsF(laid.font()).height() - 1);
    }
}

TEST_F(HistoryView, APaintDrawsOnlyTheRowsInItsRegion)
{
    make(200);
    view->viewport()->repaint();
    // Measured after a first full repaint. If the total is 12 here and a whole paint adds 9, the
    // small paint below must bring it to 22, since 22 - 12 - 9 = 1.
    const quint64 before = view->rowPaints();
    view->viewport()->repaint();
    const quint64 whole = view->rowPaints() - before;
    ASSERT_GT(whole, 3u);

    // A small square over the last row, as an avatar's frame asks for.
    const QRect last = view->rowRect(lastRow()).toAlignedRect();
    view->viewport()->repaint(QRect(last.left(), last.bottom() - 30, 48, 20));
    EXPECT_EQ(view->rowPaints() - before - whole, 1u);
}

TEST_F(HistoryView, AStreamedWordRepaintsItsOwnRowUntilTheRowGrows)
{
    make(200);
    settle();
    // This reference points into the message list, so it holds only while no message is added or
    // removed.
    QString& text = store.messageList.back().content.front().text;
    // Appends the text, announces the last row as changed and returns how many rows were painted
    // as a result.
    const auto streamed = [&](const QString& more) {
        text += more;
        const quint64 before = view->rowPaints();
        store.emitRows({{RowChange::Kind::changed, qsizetype(store.messageList.size()) - 1, 1}});
        settle();
        return view->rowPaints() - before;
    };
    EXPECT_EQ(streamed(QStringLiteral(" a")), 1u) << "the rows above stay as they are";
    // 600 letters without a space cannot fit on one line, so the row must grow. The view stays at
    // its end, which pushes the rows above upwards and makes them paint again.
    EXPECT_GT(streamed(QString(600, u'w')), 3u) << "a taller row moves every row above it";
    EXPECT_DOUBLE_EQ(view->offset(), view->maxOffset()) << "and the grown reply still ends the view";
}

TEST_F(HistoryView, AssistiveTechnologiesReadEveryRowTheWorkingDotsByName)
{
    make(2);
    store.typing = true;
    store.emitChanged(ConversationStore::Field::waitingForReply);
    view->setAssistantName(QStringLiteral("Quibb"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    // Two messages and the row of working dots, which counts as a child like the others.
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_TRUE(list->child(0)->text(QAccessible::Name).startsWith(QStringLiteral("Quibb: Message 0")));
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("Quibb is working"));
    EXPECT_EQ(list->indexOfChild(list->child(1)), 1);
    view->setAssistantName(QString());
    // The same interface gives the new name straight away. With an empty assistant name the
    // leading space stays.
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral(" is working"));
}

} // namespace

namespace {

// A card preview that arrives when the test's clock says.
class LinkCards : public HistoryView {
protected:
    // Like make, but with a single message and a preview service, which must be in place when the
    // view is built. Set answer before the clock moves.
    void makeWithLink(const QString& text)
    {
        ConversationMessage m = message(0);
        m.content[0].text = text;
        store.messageList.push_back(m);
        model = std::make_unique<ConversationTimelineRows>(store);
        ConversationHistoryView::Callbacks callbacks;
        callbacks.openURL = [this](const QUrl& url) { opened << url; };
        ConversationHistoryView::Services services;
        services.linkPreview = [this](QUrl link,
                                      CancellationToken) -> QCoro::Task<std::optional<NativeChatLinkPreview>> {
            // Recorded before the coroutine suspends, so a test can count requests while the reply
            // is still pending.
            asked << link;
            // Resumes only when the test advances the clock by 10 ms. The answer is read after
            // that, and an unset one stands for a failed preview.
            co_await clock.sleep(std::chrono::milliseconds(10));
            // A copy: the compiler may move from a member named in co_return.
            std::optional<NativeChatLinkPreview> reply = answer;
            co_return reply;
        };
        view = std::make_unique<ConversationHistoryView>(model.get(), services, callbacks);
        view->resize(900, 700);
        view->setContentWidth(820);
        view->setReduceMotion(true);
        view->show();
        QCoreApplication::processEvents();
        view->layOutVisibleRows();
    }
    // Returns copies, so the cards can still be read after the row is laid out again. The result
    // is also empty if the last row is not in view.
    std::vector<Part> cards()
    {
        std::vector<Part> out;
        if (const ConversationRowLayout* layout = view->visibleLayout(lastRow()))
            for (const Part& part : layout->parts)
                if (part.kind == Part::Kind::vaultCard || part.kind == Part::Kind::setupCard)
                    out.push_back(part);
        return out;
    }

    ManualClock clock;
    std::optional<NativeChatLinkPreview> answer;
    QList<QUrl> asked;
};

// Ends in a fragment of 43 characters, which has to survive unchanged when the card opens the
// link.
const QString vaultLink =
    QStringLiteral("https://app.tessary.app/vault/fill/1b4e28ba-2fa1-11d2-883f-0016d3cca427#") + QString(43, u't');

} // namespace

TEST_F(LinkCards, ACardShowsOnceItsPreviewIsInAndOpensItsLink)
{
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    answer = NativeChatLinkPreview{QStringLiteral("Save your Acme login"), picture};
    makeWithLink(QStringLiteral("Please fill in this form: ") + vaultLink);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(cards().empty()) << "nothing takes room while the preview loads";
    // The row's height without a card, measured while the preview is pending, as the base for the
    // growth checked below.
    const double before = view->rowRect(lastRow()).height();
    clock.advance(std::chrono::milliseconds(10));
    settle();
    const auto shown = cards();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Save your Acme login"));
    // The card must have the height the preview itself works out for the card's width, to within
    // half a pixel.
    EXPECT_NEAR(shown[0].rect.height(), answer->height(shown[0].rect.width()), 0.5);
    EXPECT_GT(view->rowRect(lastRow()).height(), before + shown[0].rect.height() - 1);

    // Assistive technologies find it as a button named by its title; pressing it opens the request.
    QAccessibleInterface* history = QAccessible::queryAccessibleInterface(view.get());
    QAccessibleInterface* row = history->child(lastRow());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->childCount(), 1);
    QAccessibleInterface* card = row->child(0);
    EXPECT_EQ(card->role(), QAccessible::Button);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Save your Acme login"));
    EXPECT_FALSE(card->rect().isEmpty());
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), vaultLink);
    // A click on an empty corner of the card opens it too.
    const QPointF corner = view->rowRect(lastRow()).topLeft() + shown[0].rect.bottomRight() - QPointF(3, 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, corner.toPoint());
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(LinkCards, APreviewThatFailsShowsNoCard)
{
    makeWithLink(QStringLiteral("Connect here: https://app.tessary.app/setup/monday"));
    // Shows that a preview was asked for, so the missing card comes from the empty answer and not
    // from a link that went unnoticed.
    ASSERT_EQ(asked.size(), 1);
    clock.advance(std::chrono::milliseconds(10));
    settle();
    EXPECT_TRUE(cards().empty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.get())->child(lastRow())->childCount(), 0);
}
