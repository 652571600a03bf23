/*
 * Draws the inbox and keeps it in step with its store. The store's changed signal runs render,
 * which sets visibility and texts and rebuilds the block for a missing mailbox and the status
 * block; rowsChanged runs followRows, which appends thread rows or lays them all out again. Paging
 * hangs on the scroll bar and a one-pixel spacer: loadMoreAtEnd asks the screen for more when the
 * end is in view. Threads and settings open as further pages on the surrounding page stack.
 */
#include "Tessary/features/email/ui/AssistantEmailLibraryView.h"

#include "Tessary/features/email/ui/AssistantEmailReaderView.h"
#include "Tessary/features/email/ui/AssistantEmailSettingsView.h"
#include "Tessary/features/email/ui/EmailLayout.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/miniapp/AssistantEmailSetupView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QHideEvent>
#include <QShowEvent>

namespace tessary {

namespace {

// One thread of the inbox: who wrote, when, the subject and the start of the text.
QWidget* threadRow(const QString& sender, const QString& date, const AssistantEmailThread& thread, QWidget* parent)
{
    auto* row = new QWidget(parent);
    QVBoxLayout* lines = flatColumn(row, 6);
    lines->setContentsMargins(0, 18, 0, 18);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* who = new MiniDesignLabel(sender, MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                    Palette::primaryText(), row);
    who->setObjectName(QStringLiteral("thread-sender"));
    top->addWidget(who, 1, Qt::AlignBaseline);
    // A thread without a readable date gets no label, which leaves the whole line to the sender.
    if (!date.isEmpty()) {
        auto* when = new MiniDesignLabel(date, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), row);
        when->setObjectName(QStringLiteral("thread-date"));
        top->addWidget(when, 0, Qt::AlignBaseline);
    }
    lines->addLayout(top);
    lines->addWidget(new MiniDesignLabel(thread.subject.value_or(QStringLiteral("(No subject)")),
                                         MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                         Palette::primaryText(), row));
    auto* preview = emailText(thread.preview.value_or(QString()), MiniDesignText::font(TextStyle::subheadline),
                              Palette::secondaryText(), row);
    // Cuts the preview at two lines: with a line spacing of 18 the limit is 38 pixels.
    preview->setMaximumHeight(2 * QFontMetrics(MiniDesignText::font(TextStyle::subheadline)).lineSpacing() + 2);
    lines->addWidget(preview);
    return row;
}

} // namespace

// The screen is dereferenced in the initializer list, so it must not be null, and its store is
// used for as long as the view exists.
AssistantEmailLibraryView::AssistantEmailLibraryView(EmailInboxScreen* screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::list, screen, parent), screen_(*screen), services_(screen->services()),
      model_(screen->store())
{
    screen->attach(this);
    setObjectName(QStringLiteral("email-inbox"));
    auto* body = new QWidget;
    // column_ holds the inbox's own content inside the page's column(). The stretch after it keeps
    // a short inbox at the top.
    column_ = flatColumn(body, 20);
    column()->addWidget(body);
    column()->addStretch(1);
    // The page's scroll view: its end brings the next page.
    scroll_ = scrollArea()->verticalScrollBar();
    connect(scroll_, &QScrollBar::valueChanged, this, &AssistantEmailLibraryView::loadMoreAtEnd);
    // New rows or a resized window change the range without moving the value, so both signals are
    // needed to notice that the end has come into view.
    connect(scroll_, &QScrollBar::rangeChanged, this, &AssistantEmailLibraryView::loadMoreAtEnd);

    mailbox_ = new QWidget(this);
    QVBoxLayout* box = flatColumn(mailbox_, 20);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(new MiniDesignLabel(QStringLiteral("Inbox"),
                                          MiniDesignText::serifFont(TextStyle::body, QFont::DemiBold),
                                          Palette::primaryText(), mailbox_));
    account_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), mailbox_);
    account_->setObjectName(QStringLiteral("inbox-address"));
    account_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(account_);
    header->addLayout(titles, 1);
    refresh_ = new KitTextButton(QStringLiteral("Refresh"), MiniDesignText::font(TextStyle::caption), 44, 0, mailbox_);
    refresh_->setObjectName(QStringLiteral("inbox-refresh"));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { screen_.readAgain(); });
    header->addWidget(refresh_, 0, Qt::AlignTop);
    box->addLayout(header);
    search_ = new QLineEdit(mailbox_);
    search_->setObjectName(QStringLiteral("inbox-search"));
    search_->setPlaceholderText(QStringLiteral("Search loaded email"));
    search_->setAccessibleName(QStringLiteral("Search loaded email"));
    search_->setClearButtonEnabled(true);
    // The query goes to the store, which filters; render writes it back to the field when the two
    // differ.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setQuery(text); });
    box->addWidget(search_);
    rows_ = new QWidget(mailbox_);
    rows_->setObjectName(QStringLiteral("thread-rows"));
    rowLayout_ = flatColumn(rows_, 0);
    box->addWidget(rows_);
    // The spacer is shown while the store asks for it through showsSpacer, and loadMoreAtEnd takes
    // its visibility as a condition for reading on.
    spacer_ = new QWidget(mailbox_);
    spacer_->setFixedHeight(1);
    box->addWidget(spacer_);
    ready_ = new MiniDesignEmpty(QStringLiteral("envelope"), QStringLiteral("Your inbox is ready"),
                                 QStringLiteral("Forward an email here or CC your assistant into a conversation."),
                                 std::nullopt, std::nullopt, mailbox_);
    box->addWidget(ready_);
    noMatch_ = new MiniDesignLabel(QStringLiteral("No matching email in the loaded messages."),
                                   MiniDesignText::font(TextStyle::body), Palette::secondaryText(), mailbox_);
    box->addWidget(noMatch_);
    box->addWidget(
        emailText(QStringLiteral("Ask your assistant in chat to write, reply, or forward. Every send requires your "
                                 "approval."),
                  MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), mailbox_));
    column_->addWidget(mailbox_);

    connect(&model_, &RowsNotifier::rowsChanged, this, &AssistantEmailLibraryView::followRows);
    connect(&model_, &ChangeNotifier::changed, this, &AssistantEmailLibraryView::render);
    // rowsChanged tells of later changes, so the rows the store holds already are laid out once
    // here. render does the same for the rest of the page.
    layRowsOut();
    onReturnToApplication(this, [this] { screen_.readAgain(); });
    onRefreshKey(this, [this] { screen_.readAgain(); });
    render();
}

void AssistantEmailLibraryView::showEvent(QShowEvent* event)
{
    MiniAppScrollPage::showEvent(event);
    // Queued, because the scroll range is not settled while the show event is still being handled.
    QMetaObject::invokeMethod(this, &AssistantEmailLibraryView::loadMoreAtEnd, Qt::QueuedConnection);
}

// Called on scrolling, on a new range, on showing and after each render, so it must be cheap and
// may run many times for one page. The loading check keeps those calls from asking for another
// page while one is on its way.
void AssistantEmailLibraryView::loadMoreAtEnd()
{
    // isVisible() is also false while a parent is hidden, so an inbox covered by another page does
    // not go on loading.
    if (!spacer_->isVisible() || !model_.showsSpacer() || model_.loading())
        return;
    // A maximum of 0 means everything fits and scrolling can't ask for more, so pages are read
    // until the view is full. Otherwise the last 4 pixels count as the end: with a maximum of
    // 1000, from 996 on.
    if (scroll_->maximum() == 0 || scroll_->value() >= scroll_->maximum() - 4)
        screen_.more();
}

// Does nothing outside a page stack.
void AssistantEmailLibraryView::openThread(const QString& threadID)
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (!stack)
        return;
    const auto& connection = model_.connection();
    auto* reader = new AssistantEmailReaderView(
        new EmailReaderScreen(services_, threadID, connection ? connection->account : std::nullopt));
    QPointer<AssistantEmailReaderView> guard(reader);
    // The stack is the receiver, so the connection does not depend on this view. The reader is
    // popped just while it is the top page; a late request would otherwise close whatever lies
    // over it.
    connect(reader, &AssistantEmailReaderView::dismissRequested, stack, [stack, guard] {
        if (guard && stack->top() == guard)
            stack->pop();
    });
    stack->push(reader);
}

void AssistantEmailLibraryView::openSettings()
{
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this))
        stack->push(new AssistantEmailSettingsView(new EmailSettingsScreen(services_)),
                    QStringLiteral("Email & Calendar"));
}

// Brings all but the thread rows to the store's state. It may run at any change, so it starts from
// whatever the last call left behind.
void AssistantEmailLibraryView::render()
{
    using Content = AssistantEmailInboxStore::Content;
    const Content content = model_.content();
    mailbox_->setVisible(content == Content::mailbox);
    const auto& connection = model_.connection();
    account_->setText(connection && connection->account ? *connection->account : QString());
    account_->setVisible(!account_->text().isEmpty());
    refresh_->setEnabled(!model_.loading());
    search_->setVisible(model_.showsSearch());
    // While the user types, both are equal and the field is left alone. Setting the text each time
    // would throw the cursor to the end in the middle of an edit.
    if (search_->text() != model_.query())
        search_->setText(model_.query());
    spacer_->setVisible(model_.showsSpacer());
    ready_->setVisible(content == Content::mailbox && model_.showsInboxReady());
    noMatch_->setVisible(model_.showsNoMatch());

    if (other_) {
        // deleteLater() waits for the event loop; without hide() the old block would still show
        // beside its replacement until then. Deleting at once is no option, since render can be
        // running from a click inside that block.
        other_->hide();
        other_->deleteLater();
        other_ = nullptr;
    }
    if (content == Content::unavailable) {
        other_ = new MiniDesignEmpty(QStringLiteral("envelope"), QStringLiteral("Email isn’t available yet"),
                                     QStringLiteral("Please check back later."), std::nullopt, std::nullopt, this);
    } else if (content == Content::setup) {
        other_ = new AssistantEmailSetupView(
            services_.assistantName(), connection && connection->account, false, [this] { openSettings(); }, this);
    }
    // At the top of the column, in the place of the mailbox, which is hidden for these contents.
    // With the mailbox showing, other_ stays null.
    if (other_)
        column_->insertWidget(0, other_);

    // Replaced at each call, with the same hide and late deletion: its "Try again" button may be
    // the one whose click led here.
    if (status_) {
        status_->hide();
        status_->deleteLater();
    }
    status_ = new QWidget(this);
    QVBoxLayout* lines = flatColumn(status_, 12);
    if (model_.loading())
        lines->addWidget(new MiniDesignLabel(QStringLiteral("Loading email…"), MiniDesignText::font(TextStyle::body),
                                             Palette::secondaryText(), status_));
    if (const auto& error = model_.error()) {
        auto* text = emailText(*error, MiniDesignText::font(TextStyle::body), Palette::systemRed(), status_);
        text->setObjectName(QStringLiteral("inbox-error"));
        lines->addWidget(text);
        lines->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { screen_.readAgain(); }, status_));
    }
    // Added at the end, which keeps loading and error texts below the threads. With neither, the
    // block is empty.
    column_->addWidget(status_);
    report_.report(this, model_.outcome());
    // Queued so that the new layout is in place first. A first page too short to scroll gets its
    // follow-up this way.
    QMetaObject::invokeMethod(this, &AssistantEmailLibraryView::loadMoreAtEnd, Qt::QueuedConnection);
}

// An insertion right at the end keeps the existing row widgets: with 20 rows laid out, one
// starting at 20 is appended. One at 0, a removal or another kind of change lays out everything
// again.
void AssistantEmailLibraryView::followRows(const std::vector<RowChange>& changes)
{
    for (const RowChange& change : changes) {
        if (change.kind == RowChange::Kind::inserted && size_t(change.first) == laidRows_)
            addRows(laidRows_);
        else
            layRowsOut();
    }
}

void AssistantEmailLibraryView::layRowsOut()
{
    // The count returns to 0 together with the widgets, as followRows compares positions with it.
    emptyLayout(rowLayout_);
    laidRows_ = 0;
    addRows(0);
}

// Adds the rows from the given index to the end of the filtered list, beyond the extent of a
// single change. The rows before it must already be laid out.
void AssistantEmailLibraryView::addRows(size_t from)
{
    const auto shown = model_.filteredThreads();
    // Read once, so all dates of one pass are labelled against the same moment.
    const QDateTime now = services_.now ? services_.now() : QDateTime::currentDateTime();
    for (size_t i = from; i < shown.size(); ++i) {
        const AssistantEmailThread& thread = *shown[i];
        const auto when = AssistantEmailPresentation::date(thread.timestamp);
        const QString date = when ? AssistantEmailInboxStore::dateLabel(*when, now, services_.device) : QString();
        const QString sender = model_.senderLabel(thread);
        auto* button = new KitRowButton(threadRow(sender, date, thread, rows_), rows_);
        // The row is built from several labels; a screen reader gets sender and subject as one
        // name, for instance "Ann, (No subject)".
        button->setAccessibleName(sender + QStringLiteral(", ")
                                  + thread.subject.value_or(QStringLiteral("(No subject)")));
        // The id is copied into the handler, because the list read here is gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, id = thread.thread_id] { openThread(id); });
        rowLayout_->addWidget(button);
        rowLayout_->addWidget(kitDivider(rows_));
    }
    // Counts filtered rows, not all loaded threads, to match what the view shows.
    laidRows_ = shown.size();
}

} // namespace tessary
