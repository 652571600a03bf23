/*
 * Shows Gmail as an inbox list with search and filters, and as a conversation page stacked over
 * that list. Both widgets work in one loop: a user action changes or loads the model, the model
 * signals a change, and render() sets the widgets from the model's state. The inbox sends new
 * searches and filters through runKeyed(), which loads when the model's key has moved, while
 * loadMoreAtEnd() fetches further pages as the end of the list comes into view. Opening a row
 * builds a new conversation page that runs its own model, and going back discards it.
 */
#include "Tessary/features/google/ui/NativeGmailView.h"

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/features/google/ui/NativeGmailRows.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Scales the size Qt gives a font built from a family alone, so a default of 10 points becomes 13.
QFont emptyTitleFont()
{
    QFont font(QStringLiteral("serif"));
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// The setting is read on every call, so a changed address counts from the next render or click.
// The default applies when the key is absent.
QUrl NativeGmailThreadView::webHost()
{
    return QUrl(QSettings().value(QStringLiteral("GmailWebAddress"), QStringLiteral("https://mail.google.com")).toString());
}

NativeGmailThreadView::NativeGmailThreadView(GoogleCommunicationClient& client, QString id, QString token,
                                             QString account, NativeGmailThreadModel::TokenSource tokens,
                                             AppState* appState, AskAction onAsk, QWidget* parent)
    : QWidget(parent), model_(client, std::move(id), std::move(token), std::move(account), std::move(tokens)),
      appState_(appState), onAsk_(std::move(onAsk))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area; otherwise it would keep its own size and
    // the wrapped title would not adapt to the window.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    title_ = new QLabel(body);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title_->setFont(titleFont);
    count_ = new QLabel(body);
    // Older messages load on request at the top of the conversation.
    older_ = new QPushButton(QStringLiteral("Load earlier messages"), body);
    // Passing true asks for a further page, here the older messages; the first load and "Try
    // again" pass false.
    connect(older_, &QPushButton::clicked, this, [this] { model_.load(true); });
    messages_ = new QWidget(body);
    messagesLayout_ = new QVBoxLayout(messages_);
    messagesLayout_->setContentsMargins(0, 0, 0, 0);
    messagesLayout_->setSpacing(16);
    loading_ = new MiniDesignLoading(QStringLiteral("Loading conversation"), 4, body);
    refreshing_ = new QLabel(QStringLiteral("Refreshing…"), body);
    notice_ = new MiniDesignNotice(QStringLiteral("Conversation couldn’t load"), QString(),
                                   QStringLiteral("envelope.badge"), body);
    retry_ = new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                  std::nullopt, std::nullopt, [this] { model_.load(false); }, body);
    footer_ = new QWidget(body);
    auto* footerLayout = new QVBoxLayout(footer_);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    // An empty onAsk_ would throw when called, hence the test. The handoff is made at the click,
    // so it reflects the conversation as loaded by then.
    auto* ask = new AskQuibbButton(assistantName(appState), std::nullopt, [this] {
        if (onAsk_)
            onAsk_(model_.handoff());
    }, footer_);
    followAssistantName(appState, ask, [ask](const QString& name) { ask->setAssistantName(name); });
    footerLayout->addWidget(ask);
    openWeb_ = new MiniDesignAction(QStringLiteral("Open in Gmail"), QStringLiteral("arrow.up.right"),
                                    MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt, [this] {
                                        // The address is worked out again at the click, because
                                        // the setting behind webHost() may have changed since
                                        // render() decided to show this button.
                                        if (const auto url = model_.webURL(webHost()))
                                            URLOpener::open(*url);
                                    }, footer_);
    footerLayout->addWidget(openWeb_);

    // This order is the order on screen: the button for older messages sits above the messages,
    // the loading and error states below the footer. The casts are needed because a braced list in
    // a range-for must have one element type.
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(count_), static_cast<QWidget*>(older_),
                       messages_, footer_, static_cast<QWidget*>(loading_), static_cast<QWidget*>(refreshing_),
                       static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_)})
        layout->addWidget(w);
    layout->addStretch();

    // Connected before load(), so that a change signalled during that call is not missed. The
    // render() in between puts the widgets into a defined state first.
    connect(&model_, &ChangeNotifier::changed, this, &NativeGmailThreadView::render);
    render();
    model_.load(false);
}

// Redraws the whole page from the model. Loading without a thread shows the skeleton; loading with
// one keeps the messages and adds "Refreshing…". An error likewise shows its notice without hiding
// a thread that is already there.
void NativeGmailThreadView::render()
{
    const auto& thread = model_.thread();
    title_->setVisible(thread.has_value());
    count_->setVisible(thread.has_value());
    footer_->setVisible(thread.has_value());
    older_->setVisible(model_.showsSentinel());
    // Stays visible but disabled during a load, so a second click cannot ask for another page
    // meanwhile.
    older_->setEnabled(!model_.loading());
    loading_->setVisible(!thread && model_.loading());
    refreshing_->setVisible(thread && model_.loading());
    notice_->setVisible(model_.error().has_value());
    retry_->setVisible(model_.error().has_value());
    if (model_.error())
        notice_->messageView()->setText(*model_.error());
    openWeb_->setVisible(model_.webURL(webHost()).has_value());

    // Blocks go later: the button that asked for this redraw may be one of them.
    while (QLayoutItem* item = messagesLayout_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // The old block has left the layout but is still a child of messages_; without hide()
            // it would stay on screen beside the new blocks until the event loop deletes it.
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting the item does not delete its
        // widget, so both need their own release.
        delete item;
    }
    // Comes after the clearing, so a thread that is gone leaves no blocks behind.
    if (!thread)
        return;
    title_->setText(model_.title());
    count_->setText(model_.countText());
    for (const auto& message : thread->messages) {
        // The model chooses which copy of the message to display. Sender, body, remaining offset
        // and attachments must all come from that copy, or the button below could continue a
        // different text.
        const NativeGmailMessage& shown = model_.shown(message);
        auto* block = new QWidget(messages_);
        block->setObjectName(message.id);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(12);
        auto* sender = new QLabel(NativeGmailThreadModel::senderName(shown), block);
        QFont senderFont = sender->font();
        senderFont.setWeight(QFont::DemiBold);
        sender->setFont(senderFont);
        sender->setTextInteractionFlags(Qt::TextSelectableByMouse);
        blockLayout->addWidget(sender);
        QStringList lines;
        // Lines keep the order from, to, cc, and an absent one is skipped without a gap: a message
        // with no "to" line gives two lines, not three.
        for (const char* key : {"from", "to", "cc"})
            if (const auto line = NativeGmailThreadModel::addressLine(shown, QString::fromLatin1(key)))
                lines << *line;
        auto* details = new QLabel(lines.join(u'\n'), block);
        // Keeps angle brackets in an address line literal; in its automatic mode a QLabel may take
        // them for markup.
        details->setTextFormat(Qt::PlainText);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        blockLayout->addWidget(details);
        auto* reader = new MiniAppEmailReader(shown.body.value_or(QString()), shown.body_format, block);
        reader->setOpenURL([](const QUrl& url) { URLOpener::open(url); });
        blockLayout->addWidget(reader);
        // A set next_offset means the body shown so far is incomplete.
        if (shown.next_offset) {
            // The waiting text appears just on the message being read, whereas canReadRest() takes
            // no message and so enables or disables these buttons together.
            const bool busyHere = model_.busy() == shown.id;
            auto* rest = new QPushButton(busyHere ? QStringLiteral("Loading message…")
                                                  : QStringLiteral("Read rest of message"),
                                         block);
            rest->setObjectName(QStringLiteral("readRest"));
            rest->setEnabled(model_.canReadRest());
            // Captures the message by value although shown is a reference, so the click still has
            // a valid message after the model has replaced its thread.
            connect(rest, &QPushButton::clicked, this, [this, shown] { model_.loadRest(shown); });
            blockLayout->addWidget(rest);
        }
        // Attachments are plain text with no link of their own. They are listed under the same
        // condition that shows "Open in Gmail" in the footer.
        if (shown.attachments && model_.webURL(webHost())) {
            for (const auto& attachment : *shown.attachments) {
                auto* entry = new QLabel(attachment.filename + u'\n' + attachment.metadata(), block);
                entry->setTextFormat(Qt::PlainText);
                blockLayout->addWidget(entry);
            }
        }
        messagesLayout_->addWidget(block);
    }
}

// The token source is copied into tokens_ for later conversation pages and then moved into the
// model, which also reads token_ because the parameter is already moved from. Members are
// initialised in the order of their declaration, so token_ and tokens_ must be declared before
// model_.
NativeGmailInboxView::NativeGmailInboxView(GoogleCommunicationClient& client, QString token, QString account,
                                           NativeGmailInboxModel::TokenSource tokens, AppState* appState,
                                           AskAction onAsk, QWidget* parent)
    : QWidget(parent), client_(client), token_(std::move(token)), account_(std::move(account)), tokens_(tokens),
      appState_(appState), onAsk_(std::move(onAsk)), model_(client, token_, std::move(tokens))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);
    inbox_ = new QWidget(pages_);
    pages_->addWidget(inbox_);
    auto* layout = new QVBoxLayout(inbox_);

    search_ = new QLineEdit(inbox_);
    search_->setPlaceholderText(QStringLiteral("Search in mail"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        model_.submitSearch();
        runKeyed();
    });
    // Runs on every keystroke; runKeyed() decides whether the new input calls for a load.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.setInput(text);
        runKeyed();
    });
    layout->addWidget(search_);

    auto* filterRow = new QHBoxLayout;
    // A button group is exclusive by default, so checking one filter releases the one before.
    filters_ = new QButtonGroup(this);
    const std::pair<const char*, QString> choices[] = {{"Inbox", NativeGmailInboxModel::inboxFilter},
                                                       {"Unread", NativeGmailInboxModel::unreadFilter},
                                                       {"Attachments", NativeGmailInboxModel::attachmentsFilter}};
    for (const auto& [label, query] : choices) {
        auto* button = new QPushButton(QString::fromLatin1(label), inbox_);
        button->setCheckable(true);
        button->setChecked(query == model_.filter());
        filters_->addButton(button);
        filterRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, query] {
            model_.setFilter(query);
            // With signals on, clear() would go through the textChanged handler and call
            // setInput() and runKeyed() in the middle of the filter change. Blocked, the click
            // leads to one runKeyed(), after the field is empty.
            search_->blockSignals(true);
            search_->clear();
            search_->blockSignals(false);
            runKeyed();
        });
    }
    layout->addLayout(filterRow);
    if (!account_.isEmpty()) {
        auto* accountLabel = new QLabel(account_, inbox_);
        accountLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(accountLabel);
    }

    loading_ = new MiniDesignLoading(QStringLiteral("Loading Gmail"), 4, inbox_);
    notice_ = new MiniDesignNotice(QString(), QString(), QStringLiteral("envelope.badge"), inbox_);
    retry_ = new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                  std::nullopt, std::nullopt, [this] { model_.load(false); }, inbox_);
    // These texts are read once, here; the failure notice starts empty and gets its texts in
    // render().
    partial_ = new MiniDesignNotice(model_.noticeTitle(NativeGmailInboxModel::Notice::partial),
                                    model_.noticeMessage(NativeGmailInboxModel::Notice::partial),
                                    QStringLiteral("envelope.badge"), inbox_);
    empty_ = new MiniDesignEmpty(QStringLiteral("envelope"), QString(), QStringLiteral("Try a different mailbox or search."),
                                 std::nullopt, emptyTitleFont(), inbox_);
    rows_ = new NativeGmailListModel(this);
    // A page appended measures its own rows only; a change redraws its own row.
    list_ = new PaintedListView(inbox_);
    list_->setModel(rows_);
    list_->setItemDelegate(new NativeGmailMessageRow);
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    // The next page loads when the end of the list comes into view.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeGmailInboxView::loadMoreAtEnd);
    // Appended rows or a resized window change the range without moving the scroll position, so
    // valueChanged alone would miss them.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NativeGmailInboxView::loadMoreAtEnd);
    for (QWidget* w : {static_cast<QWidget*>(loading_), static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_),
                       static_cast<QWidget*>(partial_), static_cast<QWidget*>(empty_)})
        layout->addWidget(w);
    layout->addWidget(list_, 1);

    connect(&model_, &ChangeNotifier::changed, this, &NativeGmailInboxView::render);
    render();
    runKeyed();
}

// Loads when moveTo() reports a new key and otherwise does nothing, so handlers may call it
// freely. The token is read after the move and thus goes with the current key.
void NativeGmailInboxView::runKeyed()
{
    if (task_.moveTo(model_.key()))
        model_.loadIfNeeded(task_.token());
}

void NativeGmailInboxView::render()
{
    using Notice = NativeGmailInboxModel::Notice;
    loading_->setVisible(model_.showsSkeleton());
    notice_->setVisible(model_.error());
    // One button serves both a failed load and a partial one, and starts again with load(false).
    retry_->setVisible(model_.error() || model_.partial());
    notice_->titleView()->setText(model_.noticeTitle(Notice::failure));
    notice_->messageView()->setText(model_.noticeMessage(Notice::failure));
    partial_->setVisible(model_.partial());
    empty_->setVisible(model_.showsEmpty());
    empty_->titleView()->setText(model_.emptyTitle());

    // A null list stands for no rows under the current key, so conversations of the previous
    // mailbox or search are not shown as results of the new one.
    rows_->sync(model_.loadedForKey() ? &model_.messages() : nullptr, model_.rowsGeneration());
    report_.report(this, model_.outcome());
    // The end of the list on screen asks for the next page, once the list has laid out.
    QMetaObject::invokeMethod(this, &NativeGmailInboxView::loadMoreAtEnd, Qt::QueuedConnection);
}

// Scrolling, a changed range and every render() lead here, often in quick succession, so the model
// has to cope with repeated requests, through sentinelToken() or in load() itself.
void NativeGmailInboxView::loadMoreAtEnd()
{
    // Without a token there is no next page, and a hidden list has no view whose end could be
    // reached.
    if (!model_.sentinelToken() || !list_->isVisible())
        return;
    // The next-page row sits just past the last conversation.
    const int last = rows_->rowCount() - 1;
    // An empty page that still has a token goes straight on to the next. Otherwise the last row
    // must end inside the view: in a viewport 600 high, a bottom edge at 599 loads and one at 640
    // waits for scrolling.
    if (last < 0 || list_->visualRect(last).bottom() < list_->viewport()->height())
        model_.load(true);
}

void NativeGmailInboxView::open(int row)
{
    const NativeGmailMessage* message = rows_->message(row);
    if (!message)
        return;
    // Drops a conversation that is already open, so at most one page lies over the inbox even if
    // one action sends both clicked and activated. It does not touch rows_, so message stays
    // valid.
    back();
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* backButton = new QPushButton(QStringLiteral("Back"), page);
    connect(backButton, &QPushButton::clicked, this, &NativeGmailInboxView::back);
    layout->addWidget(backButton, 0, Qt::AlignLeft);
    // The view is a child of page, so back() removes it together with its model by deleting the
    // page.
    thread_ = new NativeGmailThreadView(client_, *message->thread_id, token_, account_, tokens_,
                                        appState_.data(), onAsk_, page);
    layout->addWidget(thread_, 1);
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

void NativeGmailInboxView::back()
{
    // Must be read before the switch; afterwards the current widget is the inbox and the old page
    // could no longer be found.
    QWidget* page = pages_->currentWidget();
    pages_->setCurrentWidget(inbox_);
    if (page != inbox_) {
        // removeWidget() only takes the page out of the stack. Deletion waits for the event loop,
        // because the click being handled may come from the Back button inside that page.
        pages_->removeWidget(page);
        page->deleteLater();
    }
}

} // namespace tessary
