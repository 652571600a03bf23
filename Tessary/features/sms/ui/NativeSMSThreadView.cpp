/*
 * Wires the widgets of one SMS conversation to a screen object and its thread store. What the
 * reader does goes to the screen, and each change the store signals comes back through render,
 * which shows or hides the list and rebuilds the status block under it. The bubbles reach the list
 * through the row model, not through render. Loading older messages shares loadingOlder_ and
 * beforePrepend_ across steps: loadOlderAtTop raises the flag and asks the screen, the scroll
 * value is saved just before rows go in, and prepended shifts the view afterwards.
 */
#include "Tessary/features/sms/ui/NativeSMSThreadView.h"

#include "Tessary/features/sms/ui/SmsRows.h"
#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

// The screen, its services and its store are held by reference, so the screen must outlive this
// page.
NativeSMSThreadView::NativeSMSThreadView(SmsThreadScreen& screen, std::optional<QString> displayName, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), services_(screen.services()), displayName_(std::move(displayName)),
      model_(screen.model())
{
    setObjectName(QStringLiteral("sms.thread"));
    QVBoxLayout* outer = flatColumn(this, 0);
    // With a display name the title shows the name, so the number gets its own selectable line
    // here. Without one the title is already the number and no caption is made.
    if (displayName_) {
        auto* caption = new MiniDesignLabel(formatUSPhone(model_.peer()), MiniDesignText::font(TextStyle::caption),
                                            Palette::secondaryText(), this);
        caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setContentsMargins(20, 8, 20, 4);
        outer->addWidget(readableWidth(caption, MiniDesignPageLayout::reader));
    }
    list_ = new PaintedListView(this);
    list_->setObjectName(QStringLiteral("sms.messages"));
    list_->setAccessibleName(QStringLiteral("Messages"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    list_->setHeightsFollowWidth(true);
    // The rows stand in the reading column and the scroll bar beside it, so the bar a long thread shows
    // moves no bubble past the ask bar under them.
    list_->setReadableColumn(MiniDesignPageLayout::reader);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setItemDelegate(smsMessagePainter(list_));
    rows_ = new SmsMessageRows(
        model_, [this] { return services_.assistantName(); }, services_.device, this);
    // The model is set before the connections below on purpose. Qt calls slots in the order they
    // were connected, so prepended runs after whatever the list connected to rowsInserted in
    // setModel.
    list_->setModel(rows_);
    // The reading position is kept across rows put in front: remember where the list stood, and move
    // it once the list has measured the new rows.
    connect(rows_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this] { beforePrepend_ = list_->verticalScrollBar()->value(); });
    // last + 1 is the number of new rows only when they went in at the front: rows 0 to 9 give 10.
    // For rows added elsewhere the sum is larger than the count, and prepended sorts out those at
    // the end.
    connect(rows_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int, int last) { prepended(last + 1); });
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    connect(list_, &PaintedListView::clicked, this,
            [this](const QModelIndex& index, QPoint inRow) { openLinkAt(index.row(), inRow); });
    // Activation carries no point in the row, so it opens the first attachment. A click has a
    // point and opens just the link under it.
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) {
        const auto links = rows_->attachments(index.row());
        if (!links.empty())
            screen_.open(links.front().url);
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeSMSThreadView::loadOlderAtTop);
    // Queued, so the jump runs once control is back in the event loop, and maximum() is read at
    // that time rather than while the store is still signalling.
    connect(&model_, &SmsThreadStore::scrollToLatest, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum()); },
            Qt::QueuedConnection);
    });
    outer->addWidget(list_, 1);

    auto* statusHolder = new QWidget(this);
    QVBoxLayout* statusColumn = flatColumn(statusHolder, 12);
    statusColumn->setContentsMargins(20, 0, 20, 8);
    status_ = std::make_unique<SmsStatusBlock>(statusColumn);
    outer->addWidget(readableWidth(statusHolder, MiniDesignPageLayout::reader));

    auto* askBar = new QWidget(this);
    QVBoxLayout* askColumn = flatColumn(askBar, 6);
    askColumn->setContentsMargins(16, 10, 16, 12);
    auto* ask = new AskQuibbButton(services_.assistantName(), std::nullopt, [this] { screen_.ask(); });
    ask->setObjectName(QStringLiteral("sms.ask"));
    askColumn->addWidget(ask);
    auto* note = new MiniAppFootnote(QStringLiteral("You approve every text before it’s sent."));
    note->setAlignment(Qt::AlignHCenter);
    askColumn->addWidget(note);
    outer->addWidget(readableWidth(askBar, MiniDesignPageLayout::reader));

    phase_ = new ScenePhaseWatcher(this);
    connect(phase_, &ScenePhaseWatcher::phaseChanged, this, [this](ScenePhase phase) { screen_.setPhase(phase); });
    // phaseChanged tells only of later changes, so the phase at construction is handed over by
    // hand.
    screen_.setPhase(phase_->phase());
    connect(&screen_, &SmsThreadScreen::nameChanged, ask,
            [this, ask] { ask->setAssistantName(services_.assistantName()); });
    connect(&model_, &ChangeNotifier::changed, this, &NativeSMSThreadView::render);
    // The Refresh key stands in for pulling the list down: the newest page again, no mark-read.
    onRefreshKey(this, [this] { screen_.readAgain(); });
    render();
}

// Without these calls the connections would last until the QObject base is destroyed, which is
// after status_ is gone, and a late change would run render on a dead block.
NativeSMSThreadView::~NativeSMSThreadView()
{
    // The screen goes with the widgets: nothing it says reaches a page half gone.
    model_.disconnect(this);
    screen_.disconnect(this);
}

QString NativeSMSThreadView::title() const
{
    return displayName_ ? *displayName_ : formatUSPhone(model_.peer());
}

void NativeSMSThreadView::prepended(int count)
{
    // Acts only on a page this view asked for. A count that reaches rowCount() means a first fill
    // or rows added at the end: one row put after 30 gives last 30, count 31 and 31 rows, so
    // nothing moves. Ten rows put before 20 give 10 of 30 and pass.
    if (!loadingOlder_ || count <= 0 || count >= rows_->rowCount())
        return;
    // What was first now sits under the new rows: the view moves down by their height.
    const int added = list_->visualRect(count).top() - list_->visualRect(0).top();
    list_->verticalScrollBar()->setValue(beforePrepend_ + added);
}

void NativeSMSThreadView::loadOlderAtTop()
{
    // A list that has not been scrolled yet stands at 0, which looks like its top, so nothing is
    // asked for until initialScroll() is true. The flag keeps further scroll steps from starting a
    // second request.
    if (loadingOlder_ || !model_.showsOlderLoader() || !model_.initialScroll() || model_.loading())
        return;
    if (list_->verticalScrollBar()->value() > 4)
        return;
    // Raised before the request starts, because prepended ignores rows that arrive while it is
    // false.
    loadingOlder_ = true;
    QPointer<NativeSMSThreadView> self(this);
    // The lambda object dies at the end of this statement while the coroutine may still be
    // waiting, so the pointer is passed as a parameter, which lives in the coroutine frame, and
    // not as a capture. QPointer turns null if the page is deleted during the wait, hence the test
    // before the flag is cleared.
    [](QPointer<NativeSMSThreadView> self) -> QCoro::Task<> {
        auto older = self->screen_.older();
        co_await std::move(older);
        if (self)
            self->loadingOlder_ = false;
    }(self);
}

std::optional<SmsThreadStore::Attachment> NativeSMSThreadView::linkAt(int row, QPoint inRow) const
{
    if (row < 0 || row >= rows_->rowCount())
        return std::nullopt;
    const QRect rect = list_->visualRect(row);
    // The row is laid out at origin 0,0 with its real size, so the rectangles are in the same
    // coordinates as inRow. Rectangles and attachments are paired by index, and the loop ends with
    // the shorter of the two.
    const std::vector<QRect> links = SmsRow::linkRects(QRect(0, 0, rect.width(), rect.height()), rows_->index(row));
    const auto attachments = rows_->attachments(row);
    for (size_t i = 0; i < links.size() && i < attachments.size(); ++i)
        if (links[i].contains(inRow))
            return attachments[i];
    return std::nullopt;
}

bool NativeSMSThreadView::openLinkAt(int row, QPoint inRow)
{
    const auto link = linkAt(row, inRow);
    if (link)
        screen_.open(link->url);
    return link.has_value();
}

bool NativeSMSThreadView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = list_->rowAt(at.y());
        // The event position is in the viewport, and linkAt wants a point in the row: y 130 over a
        // row whose top is at 100 becomes 30. Testing the row first keeps a negative one away from
        // visualRect.
        const bool overLink = row >= 0 && linkAt(row, at - list_->visualRect(row).topLeft());
        if (overLink)
            list_->viewport()->setCursor(Qt::PointingHandCursor);
        else
            list_->viewport()->unsetCursor();
    }
    return MiniAppPage::eventFilter(watched, event);
}

void NativeSMSThreadView::render()
{
    const bool hasMessages = !model_.messages().empty();
    // Holds each state value the block below is built from. Anything new that is shown there must
    // join the key, or a change to it alone will not be drawn.
    const QStringList key{QString::number(hasMessages), QString::number(model_.loading()),
                          model_.error().value_or(QString()), QString::number(model_.readFailed()),
                          QString::number(model_.showsEmpty())};
    list_->setVisible(hasMessages);
    QVBoxLayout* lines = status_->rebuild(key);
    if (!lines)
        return;
    addReadStatus(lines,
                  {QStringLiteral("Refreshing messages…"), QStringLiteral("Loading messages"),
                   QStringLiteral("Messages couldn’t load")},
                  model_.loading(), hasMessages, model_.error(), [this] { screen_.readAgain(); });
    // A failed mark-read has its own retry, apart from the one for loading, because it repeats
    // only markRead and does not read the messages again.
    if (model_.readFailed()) {
        auto* retry = new KitTextButton(QStringLiteral("Could not mark as read. Try again"),
                                        MiniDesignText::font(TextStyle::caption), 44);
        retry->setAccessibleName(retry->text());
        connect(retry, &QAbstractButton::clicked, this, [this] { screen_.markRead(); });
        lines->addWidget(retry, 0, Qt::AlignHCenter);
    }
    if (model_.showsEmpty())
        lines->addWidget(new MiniDesignEmpty(QStringLiteral("message"), QStringLiteral("No messages"),
                                             QStringLiteral("Messages in this conversation will appear here."),
                                             std::nullopt,
                                             MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold)));
    status_->place();
}

} // namespace tessary
