/*
 * Builds the Gmail inbox, the conversation page opened from it, and the block that shows one
 * message. Both pages create their widgets once in the constructor and then follow a store: its
 * changed signal runs render, which copies the store's state into those widgets. Clicks and typing
 * go the other way, to the store or to the screen that owns the reading. Opening a row asks the
 * inbox's screen for a thread screen, wraps it in a thread view and pushes that on the page stack.
 * The thread view keeps its blocks by message id and calls display on them at each render.
 */
#include "Tessary/features/google/ui/GmailViews.h"

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/features/google/ui/GmailRows.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The size is scaled from the one the font is created with, so a 10-point default gives a 13-point
// title.
QFont emptyTitleFont()
{
    QFont font(QStringLiteral("serif"));
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// Builds the parts empty; display fills them and may be called again at any time. What display
// replaces (initials, address lines, reader, attachment entries) sits in holders made here, so a
// refill never disturbs the order of the column.
GmailMessageBlock::GmailMessageBlock(std::function<void(const NativeGmailMessage&)> readRest, QWidget* parent)
    : QWidget(parent), readRest_(std::move(readRest))
{
    auto* column = flatColumn(this, 12);

    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    // The fixed square matches the 32 passed to MiniDesignPerson in display, so the name does not
    // shift while the initials are swapped.
    initialsHolder_ = new QWidget(this);
    initialsHolder_->setFixedSize(32, 32);
    new QVBoxLayout(initialsHolder_);
    initialsHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    line->addWidget(initialsHolder_, 0, Qt::AlignTop);
    sender_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                  Palette::primaryText(), this);
    sender_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(sender_, 1, Qt::AlignTop);
    line->addSpacing(4);
    date_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this);
    line->addWidget(date_, 0, Qt::AlignTop);
    column->addLayout(line);

    detailsToggle_ = new QToolButton(this);
    detailsToggle_->setText(QStringLiteral("Message details"));
    detailsToggle_->setAccessibleName(QStringLiteral("Message details"));
    detailsToggle_->setCheckable(true);
    detailsToggle_->setArrowType(Qt::RightArrow);
    detailsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    detailsToggle_->setAutoRaise(true);
    detailsToggle_->setFont(MiniDesignText::font(TextStyle::caption));
    detailsToggle_->setMinimumHeight(44);
    setPaletteColour(detailsToggle_, QPalette::ButtonText, Palette::secondaryText());
    column->addWidget(detailsToggle_, 0, Qt::AlignLeft);
    details_ = new QWidget(this);
    detailLines_ = flatColumn(details_, 6);
    details_->hide();
    column->addWidget(details_);
    // The toggle button alone holds the open state. display refills the lines but touches neither
    // the button nor details_, so details a reader has opened stay open through a redraw.
    connect(detailsToggle_, &QToolButton::toggled, this, [this](bool open) {
        details_->setVisible(open);
        detailsToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });

    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bodyHolder_);
    rest_ = new QPushButton(this);
    rest_->setObjectName(QStringLiteral("readRest"));
    connect(rest_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the test. shown_ is the copy taken by the
        // last display, so the request names the message as it now stands, including how far it
        // has been read.
        if (readRest_)
            readRest_(shown_);
    });
    column->addWidget(rest_, 0, Qt::AlignLeft);
    attachments_ = new QWidget(this);
    new QVBoxLayout(attachments_);
    attachments_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(attachments_);
}

// Runs on each render of the conversation, mostly with nothing new. The cheap parts are refilled
// each time; the initials and the body are compared first and rebuilt only when they differ,
// because a new reader has to lay the message out again.
void GmailMessageBlock::display(const NativeGmailMessage& shown, bool busy, bool canReadRest,
                                const std::optional<QUrl>& attachments)
{
    shown_ = shown;
    const QString name = GmailThreadStore::senderName(shown);
    const QString initials = GoogleCommunicationPresentation::initials(name);
    // The initials last drawn are kept as a property on the widget itself, so no extra field has
    // to be held in step with it. The old widget is deleted before the new one joins the same
    // holder, which leaves one at a time.
    if (!initials_ || initials_->property("initials").toString() != initials) {
        delete initials_;
        initials_ = new MiniDesignPerson(initials, 32, std::nullopt, initialsHolder_);
        initials_->setProperty("initials", initials);
        initialsHolder_->layout()->addWidget(initials_);
    }
    sender_->setText(name);
    // A date that yields no value empties and hides the label, so a reused block cannot go on
    // showing an earlier date.
    const auto when = GmailThreadStore::messageDate(shown.date);
    const DeviceCalendar device;
    date_->setText(when ? formatMediumDate(*when, device.zone, device.locale) : QString());
    date_->setVisible(when.has_value());

    // takeAt hands over the layout item but not the widget it refers to, so both are deleted. The
    // loop ends when takeAt(0) returns null on an empty layout.
    while (QLayoutItem* item = detailLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The order of the keys is the order on screen. A key without an address line adds nothing: a
    // message with only from and to gets two lines.
    for (const char* key : {"from", "to", "cc"})
        if (const auto text = GmailThreadStore::addressLine(shown, QString::fromLatin1(key))) {
            auto* entry = new MiniDesignLabel(*text, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(),
                                              details_);
            entry->setWordWrap(true);
            entry->setTextInteractionFlags(Qt::TextSelectableByMouse);
            detailLines_->addWidget(entry);
        }

    // A body that changed is laid out anew; until it is on screen the block keeps its height.
    const std::pair<QString, std::optional<QString>> body{shown.body.value_or(QString()), shown.body_format};
    // body_ starts without a value, which differs from any pair, so the first display creates a
    // reader even for a message with no body. After that, the same text and format skip this
    // branch and keep the reader with its place. The format is part of the comparison, as the same
    // text in another format reads differently.
    if (body_ != body) {
        body_ = body;
        if (reader_) {
            // The present height becomes the minimum before the old reader is hidden; hiding it
            // first would let the block shrink. The new reader's ready signal sets the minimum
            // back to 0. Without that, a block that was 900 pixels tall could not shrink to a new
            // body that needs 300.
            setMinimumHeight(height());
            reader_->hide();
            reader_->deleteLater();
        }
        reader_ = new MiniAppEmailReader(body.first, body.second, this);
        reader_->setOpenURL([](const QUrl& url) { URLOpener::open(url); });
        connect(reader_, &MiniAppEmailReader::ready, this, [this] { setMinimumHeight(0); });
        bodyHolder_->addWidget(reader_);
    }

    // A next offset means that part of the body is still to be read. The button stays visible
    // while that part loads and only changes its text; whether it can be pressed is decided
    // separately by canReadRest.
    rest_->setVisible(shown.next_offset.has_value());
    rest_->setText(busy ? QStringLiteral("Loading message…") : QStringLiteral("Read rest of message"));
    rest_->setEnabled(canReadRest);

    QLayout* entries = attachments_->layout();
    while (QLayoutItem* item = entries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Entries need both a list of attachments and an address to open. If either is absent the
    // holder stays empty, and the count below hides it so that it takes no space in the column.
    if (shown.attachments && attachments) {
        // Each opens the conversation on the web, where its attachments are.
        for (const auto& attachment : *shown.attachments) {
            auto* entry = new QWidget(attachments_);
            auto* lines = flatColumn(entry, 4);
            auto* name =
                new KitTextButton(attachment.filename, MiniDesignText::font(TextStyle::subheadline), 28, 0, entry);
            name->setInk(Palette::accent());
            name->setAccessibleName(attachment.filename);
            // The address is copied into the handler because the parameter is a reference that
            // need not outlive this call, while a click comes later. The button is also the
            // connection's context, so the handler goes with it at the next refill.
            const QUrl link = *attachments;
            connect(name, &QAbstractButton::clicked, name, [link] { URLOpener::open(link); });
            lines->addWidget(name, 0, Qt::AlignLeft);
            lines->addWidget(new MiniDesignLabel(attachment.metadata(), MiniDesignText::font(TextStyle::caption),
                                                 Palette::secondaryText(), entry));
            entries->addWidget(entry);
        }
    }
    attachments_->setVisible(entries->count() > 0);
}

// Read from the settings at each call, so a changed address applies from the next render or click
// without rebuilding the view.
QUrl NativeGmailThreadView::webHost()
{
    return QUrl(
        QSettings().value(QStringLiteral("GmailWebAddress"), QStringLiteral("https://mail.google.com")).toString());
}

// The widgets must all exist before render runs, as it sets them without null checks. The signal
// reports only later changes, so the constructor ends with a render of its own to show what the
// store already holds.
NativeGmailThreadView::NativeGmailThreadView(GmailThreadScreen* screen, MiniAppSession& session, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, screen, parent), screen_(*screen), model_(screen->store()),
      session_(session)
{
    screen->attach(this);
    setWindowTitle(QStringLiteral("Conversation"));
    auto* body = new QWidget;
    auto* layout = flatColumn(body, 16);

    title_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::title2, QFont::DemiBold),
                                 Palette::primaryText(), body);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title_->setWordWrap(true);
    count_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), body);
    // Older messages load on request at the top of the conversation.
    older_ = new QPushButton(QStringLiteral("Load earlier messages"), body);
    connect(older_, &QPushButton::clicked, this, [this] { screen_.readOlder(); });
    messages_ = new QWidget(body);
    messagesLayout_ = flatColumn(messages_, 16);
    loading_ = new MiniDesignLoading(QStringLiteral("Loading conversation"), 4, body);
    refreshing_ = new MiniDesignLabel(QStringLiteral("Refreshing…"), MiniDesignText::font(TextStyle::footnote),
                                      Palette::secondaryText(), body);
    notice_ = new MiniDesignNotice(QStringLiteral("Conversation couldn’t load"), QString(),
                                   QStringLiteral("envelope.badge"), body);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { screen_.readAgain(); }, body);
    footer_ = new QWidget(body);
    auto* footerLayout = new QVBoxLayout(footer_);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    auto* ask = new AskQuibbButton(
        session_.assistantName(), std::nullopt, [this] { session_.ask(model_.handoff()); }, footer_);
    connect(&session_, &MiniAppSession::assistantNameChanged, ask,
            [this, ask] { ask->setAssistantName(session_.assistantName()); });
    footerLayout->addWidget(ask);
    openWeb_ = new MiniDesignAction(
        QStringLiteral("Open in Gmail"), QStringLiteral("arrow.up.right"), MiniDesignActionKind::secondary, false,
        std::nullopt, std::nullopt,
        [this] {
            // The address is worked out again at the click instead of being kept from the last
            // render, so the page opened matches the store at that moment.
            if (const auto url = model_.webURL(webHost()))
                URLOpener::open(*url);
        },
        footer_);
    footerLayout->addWidget(openWeb_);

    // The order here is the order on the page. The casts give the list one element type, which a
    // braced list in a range-for needs; messages_ and footer_ are already plain QWidget pointers.
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(count_), static_cast<QWidget*>(older_),
                       messages_, footer_, static_cast<QWidget*>(loading_), static_cast<QWidget*>(refreshing_),
                       static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_)})
        layout->addWidget(w);
    layout->addStretch();
    // The conversation reads in the page's column, on the page's own background.
    column()->addWidget(body);

    connect(&model_, &ChangeNotifier::changed, this, &NativeGmailThreadView::render);
    render();
}

void NativeGmailThreadView::render()
{
    const auto& thread = model_.thread();
    title_->setVisible(thread.has_value());
    count_->setVisible(thread.has_value());
    footer_->setVisible(thread.has_value());
    older_->setVisible(model_.showsSentinel());
    older_->setEnabled(!model_.loading());
    // The two loading signs exclude each other: with no thread yet the skeleton stands in for it,
    // and with a thread on screen only the small refreshing label appears. An error does not
    // depend on the thread, so the notice and retry can stand beside messages already loaded.
    loading_->setVisible(!thread && model_.loading());
    refreshing_->setVisible(thread && model_.loading());
    notice_->setVisible(model_.error().has_value());
    retry_->setVisible(model_.error().has_value());
    if (model_.error())
        notice_->messageView()->setText(*model_.error());
    openWeb_->setVisible(model_.webURL(webHost()).has_value());

    // A message's block stays while the message is shown, so the place read in it stays too;
    // blocks go later, as the button that asked for this redraw may be in one of them.
    QHash<QString, GmailMessageBlock*> kept;
    if (thread) {
        title_->setText(model_.title());
        count_->setText(model_.countText());
        const std::optional<QUrl> attachments = model_.webURL(webHost());
        int at = 0;
        for (const auto& message : thread->messages) {
            // A repeated id is shown once, at its first place. A second pass would find its block
            // already gone from blocks_ and build another under the same id.
            if (kept.contains(message.id))
                continue;
            // Taking the block out of blocks_ marks it as still wanted. What remains there after
            // the loop belongs to messages no longer in the thread.
            GmailMessageBlock* block = blocks_.take(message.id);
            if (!block) {
                block = new GmailMessageBlock([this](const NativeGmailMessage& shown) { screen_.readRest(shown); },
                                              messages_);
                block->setObjectName(message.id);
            }
            const NativeGmailMessage& shown = model_.shown(message);
            block->display(shown, model_.busy() == shown.id, model_.canReadRest(), attachments);
            // Blocks move only when their place is wrong. With a and b on screen and an earlier z
            // loaded, z has index -1, is inserted at 0 and pushes the others along; a is then
            // found at 1 and b at 2, as expected, so neither is touched. For a new block,
            // removeWidget has nothing to remove.
            if (messagesLayout_->indexOf(block) != at) {
                messagesLayout_->removeWidget(block);
                messagesLayout_->insertWidget(at, block);
            }
            ++at;
            kept.insert(message.id, block);
        }
    }
    for (GmailMessageBlock* old : std::as_const(blocks_)) {
        messagesLayout_->removeWidget(old);
        // Deletion waits for the event loop, so the block is hidden now to leave the screen at
        // once.
        old->hide();
        old->deleteLater();
    }
    blocks_ = std::move(kept);
}

// Builds the controls above the list, then the states that can take the place of rows, then the
// list, which gets the stretch and so the remaining height.
GmailInboxView::GmailInboxView(GmailInboxScreen* screen, MiniAppSession& session, QWidget* parent)
    : MiniAppPage(screen, parent), screen_(*screen), session_(session), model_(screen->store())
{
    screen->attach(this);
    // The inbox reads in the list's column on the page's own background.
    QVBoxLayout* layout = listColumnLayout(this);
    layout->setSpacing(12);
    QWidget* inbox = layout->parentWidget();

    search_ = new QLineEdit(inbox);
    search_->setPlaceholderText(QStringLiteral("Search in mail"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        model_.submitSearch();
        runKeyed();
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.setInput(text);
        runKeyed();
    });
    layout->addWidget(search_);

    auto* filterRow = new QHBoxLayout;
    filters_ = new QButtonGroup(this);
    const std::pair<const char*, QString> choices[] = {{"Inbox", GmailInboxStore::inboxFilter},
                                                       {"Unread", GmailInboxStore::unreadFilter},
                                                       {"Attachments", GmailInboxStore::attachmentsFilter}};
    for (const auto& [label, query] : choices) {
        auto* button = new QPushButton(QString::fromLatin1(label), inbox);
        button->setCheckable(true);
        // The checked button comes from the store, so the row agrees with a filter that was set
        // before this view was made. The button group is exclusive by default, so checking one
        // unchecks the other.
        button->setChecked(query == model_.filter());
        filters_->addButton(button);
        filterRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, query] {
            model_.setFilter(query);
            // The field hears its own clearing (its clear button goes); the search is already gone.
            search_->clear();
            runKeyed();
        });
    }
    layout->addLayout(filterRow);
    if (!screen_.account().isEmpty()) {
        auto* accountLabel = new MiniDesignLabel(screen_.account(), MiniDesignText::font(TextStyle::caption),
                                                 Palette::secondaryText(), inbox);
        accountLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(accountLabel);
    }

    loading_ = new MiniDesignLoading(QStringLiteral("Loading Gmail"), 4, inbox);
    notice_ = new MiniDesignNotice(QString(), QString(), QStringLiteral("envelope.badge"), inbox);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { refresh(); }, inbox);
    // This wording is read once, here. The failure notice and the empty state start without titles
    // and get theirs at each render.
    partial_ = new MiniDesignNotice(model_.noticeTitle(GmailInboxStore::Notice::partial),
                                    model_.noticeMessage(GmailInboxStore::Notice::partial),
                                    QStringLiteral("envelope.badge"), inbox);
    empty_ =
        new MiniDesignEmpty(QStringLiteral("envelope"), QString(), QStringLiteral("Try a different mailbox or search."),
                            std::nullopt, emptyTitleFont(), inbox);
    rows_ = new GmailRows(model_, this);
    // A page appended measures its own rows only; a change redraws its own row.
    list_ = new PaintedListView(inbox);
    onPage(list_);
    list_->setModel(rows_);
    list_->setItemDelegate(gmailMessagePainter());
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    // The next page loads when the end of the list comes into view.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &GmailInboxView::loadMoreAtEnd);
    // Added rows or a resize can bring the end into view without any scrolling, which valueChanged
    // would miss.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &GmailInboxView::loadMoreAtEnd);
    for (QWidget* w : {static_cast<QWidget*>(loading_), static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_),
                       static_cast<QWidget*>(partial_), static_cast<QWidget*>(empty_)})
        layout->addWidget(w);
    layout->addWidget(list_, 1);

    connect(&model_, &ChangeNotifier::changed, this, &GmailInboxView::render);
    render();
}

// Retry serves two cases: a failed read, beside the failure notice, and a partial one, beside the
// partial notice. The list itself is not hidden here, so rows already read stay in view next to a
// notice.
void GmailInboxView::render()
{
    using Notice = GmailInboxStore::Notice;
    loading_->setVisible(model_.showsSkeleton());
    notice_->setVisible(model_.error());
    retry_->setVisible(model_.error() || model_.partial());
    notice_->titleView()->setText(model_.noticeTitle(Notice::failure));
    notice_->messageView()->setText(model_.noticeMessage(Notice::failure));
    partial_->setVisible(model_.partial());
    empty_->setVisible(model_.showsEmpty());
    empty_->titleView()->setText(model_.emptyTitle());

    report_.report(this, model_.outcome());
    // The end of the list on screen asks for the next page, once the list has laid out.
    QMetaObject::invokeMethod(this, &GmailInboxView::loadMoreAtEnd, Qt::QueuedConnection);
}

// Runs after scrolling, a range change and each render. It does nothing without a sentinel token,
// or while the list is not visible, so a covered inbox does not go on loading pages.
void GmailInboxView::loadMoreAtEnd()
{
    if (!model_.sentinelToken() || !list_->isVisible())
        return;
    // The next-page row sits just past the last conversation.
    const int last = rows_->rowCount() - 1;
    // bottom() is the row's last pixel, counted from the top of the viewport. In a viewport 600
    // high, a last row ending at 599 is fully in view and asks for more, while one ending at 640
    // waits. With no rows at all, last is -1 and the next page is requested straight away.
    if (last < 0 || list_->visualRect(last).bottom() < list_->viewport()->height())
        screen_.more();
}

void GmailInboxView::open(int row)
{
    const NativeGmailMessage* message = rows_->message(row);
    if (!message)
        return;
    MiniAppPageStack* pages = MiniAppPageStack::of(this);
    if (!pages)
        return;
    // Whatever lies over the inbox is removed first, so a newly opened conversation replaces the
    // earlier one instead of piling up on it. thread_ is a QPointer and turns null once its view
    // is destroyed.
    pages->popTo(this);
    thread_ = new NativeGmailThreadView(screen_.openThread(*message->thread_id), session_);
    pages->push(thread_);
}

} // namespace tessary
