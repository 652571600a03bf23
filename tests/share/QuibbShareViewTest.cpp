/*
 * These tests work the share sheet through its widgets and check the model, the view and the
 * outcome that result. Most go through a ShareViewController built on the fixture's services, with
 * server answers scripted per path; one builds the view on a bare model. Loading and sending
 * finish through the event loop, so a test waits for a state with qWaitFor before checking it, and
 * the 10 seconds are a limit and not a delay.
 */
#include "TessaryShare/sheet/QuibbShareView.h"
#include "TessaryShare/sheet/ShareChatPicker.h"
#include "TessaryShare/sheet/ShareViewController.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "tests/share/ShareFixture.h"

#include <QCloseEvent>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

using namespace tessary;
using Destination = ShareModel::Destination;

namespace {

struct SheetFixture : test::ShareFixture {
    // Held by pointer so that a test can replace it with a fresh sheet, as the closing test does.
    std::unique_ptr<ShareViewController> controller;
    void SetUp() override
    {
        ShareFixture::SetUp();
        controller = std::make_unique<ShareViewController>(services());
    }
    void start(std::vector<ShareAttachment> attachments)
    {
        controller->start(std::move(attachments));
        // Ready means that the content or an error is there and the chats have loaded. Without the
        // last part the picker could still lack rows. A failure here leaves start() but not the
        // calling test.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (model().content() || model().error()) && !model().loadingChats(); }, 10000));
    }
    ShareModel& model() { return controller->model(); }
    QuibbShareView& view() { return *controller->view(); }
    // Worked out anew from the model on every call, so it reflects the latest change.
    QuibbSharePresentation shown() { return QuibbSharePresentation::of(model()); }
};

// The default bytes decode as no image whatever the type says, which is what the undecodable
// picture case needs.
ConversationPreparedImage file(const QString& mime, const QString& name, QByteArray data = "not a picture")
{
    return ConversationPreparedImage{QUuid::createUuid(), std::move(data), mime, name, 0, 0};
}

} // namespace

TEST_F(SheetFixture, ShowsWhatIsSharedWithTheRightCards)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QTemporaryDir dir;
    const QString photo = dir.filePath("p.png");
    image.save(photo);
    start({ShareAttachment::ofFile(photo), ShareAttachment::ofURL("HTTPS://Example.com/story")});
    // The scheme and host come out in lower case and the path is kept. The card holds two texts,
    // the host and the whole address.
    EXPECT_EQ(view().textPreview(), (QStringList{"example.com", "https://example.com/story"}))
        << "one link: the link card";
    // The preview is waited for separately, as start() does not wait for pictures to be decoded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().previews() == QStringList{"photo"}; }, 10000));
    EXPECT_EQ(view().destinationButton()->text(), QStringLiteral("Main chat"));
    EXPECT_EQ(view().sendButton()->text(), QStringLiteral("Send"));
    EXPECT_TRUE(view().sendButton()->isEnabled());

    // A link card needs text that is one web link with a host: words after the link, another
    // scheme or a missing host each give none.
    EXPECT_EQ(QuibbSharePresentation::linkHost("https://example.com/ and more"), std::nullopt);
    EXPECT_EQ(QuibbSharePresentation::linkHost("mailto:a@example.com"), std::nullopt);
    EXPECT_EQ(QuibbSharePresentation::linkHost("https:///nohost"), std::nullopt);
}

TEST(QuibbShareView, APictureThatDoesNotDecodeIsShownAsItsFile)
{
    ShareContent content;
    // The first file claims to be a JPEG but is not, so it appears under its file name instead of
    // as "photo"; the PDF is listed by name as well.
    content.files = {file("image/jpeg", "image-1.jpg"), file("application/pdf", "Plan.pdf", "%PDF-1.4")};
    ShareModel model({}, content);
    QuibbShareView view(&model, {}, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.previews() == QStringList{"image-1.jpg", "Plan.pdf"}; }, 10000));
    EXPECT_TRUE(view.textPreview().isEmpty()) << "files without text: no text card";
}

TEST_F(SheetFixture, TheLengthWarningAndTheSendButtonFollowTheMessage)
{
    start({ShareAttachment::ofText(QString(3990, 'a'))});
    view().messageField()->setPlainText(QString(8, 'b')); // 3990 + 2 + 8 = 4,000
    EXPECT_FALSE(shown().lengthWarning);
    EXPECT_TRUE(view().sendButton()->isEnabled());
    // One more letter makes 3990 + 2 + 9 = 4,001, the first length over the limit, so the warning
    // appears and sending is blocked.
    view().messageField()->setPlainText(QString(9, 'b'));
    EXPECT_TRUE(shown().lengthWarning);
    EXPECT_TRUE(view().lengthWarning()->isVisibleTo(&view()));
    EXPECT_EQ(view().lengthWarning()->text(), QStringLiteral("Keep the message under 4,000 characters."));
    EXPECT_FALSE(view().sendButton()->isEnabled());
}

TEST_F(SheetFixture, ThePickerChoosesTheDestinationAndClosesItself)
{
    ShareClient setup(*published, origin(), loader());
    // The chat has to exist before start(), which is when the sheet loads its chats.
    const ConversationChat trip = test::runTask(setup.createChat());
    start({ShareAttachment::ofText("x")});
    ShareChatPicker* picker = view().picker();
    // Row 0 is the main chat, row 1 a new chat, and existing chats follow from row 2. The main
    // chat is selected at first.
    ASSERT_EQ(picker->rows()->rowCount(), 3);
    EXPECT_EQ(picker->rows()->data(picker->rows()->index(2), Qt::DisplayRole).toString(), trip.title);
    EXPECT_TRUE(picker->rows()->data(picker->rows()->index(0), ShareChatRows::SelectedRole).toBool());

    QTest::mouseClick(view().destinationButton(), Qt::LeftButton);
    EXPECT_TRUE(view().showsChats());
    // Choosing a row does three things at once: it closes the list, sets the destination and moves
    // the selected mark off row 0.
    picker->choose(2);
    EXPECT_FALSE(view().showsChats());
    EXPECT_EQ(model().destination(), Destination::existing(trip.id, trip.title));
    EXPECT_EQ(view().destinationButton()->text(), trip.title);
    EXPECT_TRUE(picker->rows()->data(picker->rows()->index(2), ShareChatRows::SelectedRole).toBool());
    EXPECT_FALSE(picker->rows()->data(picker->rows()->index(0), ShareChatRows::SelectedRole).toBool());
}

TEST_F(SheetFixture, ARefusedNewChatLocksItsRowAndTheSendButton)
{
    start({ShareAttachment::ofText("x")});
    view().picker()->choose(1);
    // The failed request is the one that creates the chat. The sheet cannot know whether the chat
    // was made, so it locks the new chat row instead of risking a second one.
    server->script("POST", "/api/v1/conversations/chats", {.status = 500});
    view().sendTapped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().newChatUnconfirmed() && !model().busy(); }, 10000));
    const QModelIndex row = view().picker()->rows()->index(1);
    EXPECT_FALSE(view().picker()->rows()->flags(row) & Qt::ItemIsEnabled);
    EXPECT_FALSE(view().sendButton()->isEnabled());
    EXPECT_EQ(view().errorLine()->text(), ShareError::text(ShareError::Kind::newChatUnconfirmed));
    view().picker()->choose(1);
    EXPECT_EQ(model().destination().kind, Destination::Kind::newChat) << "the row takes no taps";
    // The lock belongs to the new chat and not to the sheet: with another destination, sending
    // works again.
    view().picker()->choose(0);
    EXPECT_TRUE(view().sendButton()->isEnabled());
}

TEST_F(SheetFixture, AFailedTurnFreezesTheSheetForARetryAndABusyOneCannotBeClosed)
{
    start({ShareAttachment::ofText("x")});
    server->script("POST", "/api/v1/conversations/turns", {.status = 500});
    view().sendTapped();
    // A submission that remains after the sending has ended is what marks the sheet as waiting for
    // a retry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().submission() && !model().busy(); }, 10000));
    EXPECT_EQ(view().sendButton()->text(), QStringLiteral("Retry"));
    EXPECT_TRUE(view().sendButton()->isEnabled());
    // Message and destination are frozen so that the retry sends the same submission again.
    EXPECT_FALSE(view().messageField()->isEnabled());
    EXPECT_FALSE(view().destinationButton()->isEnabled());
    EXPECT_EQ(view().errorLine()->text(), QStringLiteral("Couldn\u2019t send. Try again."));

    // The delay keeps the request open long enough to check the busy sheet, which cannot be
    // cancelled or closed.
    server->script("POST", "/api/v1/conversations/turns", {.delayMs = 300});
    view().sendTapped();
    // Checked without a wait: the label changes within sendTapped itself.
    EXPECT_EQ(view().sendButton()->text(), QStringLiteral("Sending\u2026"));
    EXPECT_FALSE(view().cancelButton()->isEnabled());
    EXPECT_FALSE(controller->window()->close()) << "not while it sends";
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->outcome().has_value(); }, 10000));
    EXPECT_EQ(controller->outcome(), std::optional(ShareViewController::Outcome::sent)) << "completed at once";
}

TEST_F(SheetFixture, CancelOrClosingEndsTheShareAsCancelled)
{
    start({ShareAttachment::ofText("x")});
    QTest::mouseClick(view().cancelButton(), Qt::LeftButton);
    EXPECT_EQ(controller->outcome(), std::optional(ShareViewController::Outcome::cancelled));
    EXPECT_FALSE(controller->window()->isVisible());

    // The first sheet already has its outcome, so closing the window is tried on a new one.
    controller = std::make_unique<ShareViewController>(services());
    start({ShareAttachment::ofText("x")});
    controller->window()->close();
    EXPECT_EQ(controller->outcome(), std::optional(ShareViewController::Outcome::cancelled));
}
