/*
 * Builds the QuickBooks page once, as one scrolling column, and afterwards changes just the texts,
 * visibility and enabled state of the widgets it made. The store drives it: each change signal
 * runs render(), which reads the store afresh and rewrites every part that can vary. Input leaves
 * the page by two callbacks, one for the chat question and one for the connection page, and by
 * "Try again", which asks the base page to refresh. The result of that refresh comes back through
 * the store's signal, not as a return value.
 */
#include "Tessary/features/money/ui/NativeQuickBooksView.h"

#include "Tessary/features/money/ui/MoneyText.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

// The store is kept by reference and must outlive the page. The links are moved into the member,
// so the body has to read links_, as the parameter has been emptied by then. The assistant's name
// goes into fixed labels here and is not looked up again.
NativeQuickBooksView::NativeQuickBooksView(QuickBooksStore& store, Links links, MiniAppRead* read, QWidget* parent)
    : MiniAppPage(read, parent), store_(store), links_(std::move(links))
{
    setAccessibleName(QStringLiteral("QuickBooks"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // The page's own background shows behind it, in the reading column of a form page.
    auto* page = new QWidget;
    // The page is made without a parent. Placing it in the scroll area through the width wrapper
    // gives it an owner.
    scroll->setWidget(readableWidth(page, MiniDesignPageLayout::form));
    makeSeeThrough(scroll);
    auto* column = paddedColumn(page, {24, 24, 24, 32}, 28);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new MiniAppIcon(QStringLiteral("quickbooks"), 36, QStringLiteral("quickbooks"), page));
    top->addWidget(moneyText(QStringLiteral("QuickBooks"), MiniDesignText::font(TextStyle::title2, QFont::Bold), page));
    top->addStretch(1);
    // Created empty, like the other labels whose text depends on the connection; the render() call
    // at the end of the constructor fills them.
    badge_ = moneyText(QString(), MiniDesignText::font(TextStyle::caption, QFont::DemiBold), page);
    badge_->setStyleSheet(QStringLiteral("background: rgba(30, 142, 62, 23); border-radius: 12px; padding: 8px 14px;"));
    top->addWidget(badge_);
    column->addLayout(top);
    column->addWidget(moneyText(QStringLiteral("Your books,\nwith ") + links_.assistantName + u'.',
                                MiniDesignText::font(TextStyle::largeTitle, QFont::Bold), page));
    message_ = moneyText(QString(), MiniDesignText::font(TextStyle::subheadline), page, true);
    column->addWidget(message_);

    ask_ = new MiniDesignAction(
        QStringLiteral("Review my accounting"), QStringLiteral("bubble.left"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt,
        [this] {
            // Calling an empty std::function throws, so a page built without this link has a
            // button that does nothing. The handoff is a static call and doesn't depend on what
            // this store holds.
            if (links_.onAsk)
                links_.onAsk(QuickBooksStore::handoff());
        },
        page);
    column->addWidget(ask_);
    askNote_ = moneyText(QStringLiteral("Your question opens in chat, ready to edit."),
                         MiniDesignText::font(TextStyle::footnote), page, true);
    column->addWidget(askNote_);

    // One widget holds both the account name and its caption, so render() can hide the pair with a
    // single call and leave no caption without a name.
    accountBlock_ = new QWidget(page);
    auto* accountColumn = flatColumn(accountBlock_, 4);
    account_ = moneyText(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold), accountBlock_);
    accountColumn->addWidget(account_);
    accountColumn->addWidget(moneyText(QStringLiteral("Connected account"),
                                       MiniDesignText::font(TextStyle::subheadline), accountBlock_, true));
    column->addWidget(accountBlock_);
    // The way to the connection page: the gear, the title over its subtitle, the chevron, all one action.
    auto* rowContent = new QWidget;
    auto* rowLayout = paddedRow(rowContent, {0, 20, 4, 20}, 16);
    auto* gear = new QLabel(rowContent);
    // The picture is sized from the font's line height, so it grows with the text: a height of 30
    // passes 24 for the symbol and 30 for its square.
    const int gearSide = QFontMetrics(MiniDesignText::font(TextStyle::title2)).height();
    setSymbolPicture(gear, QStringLiteral("gearshape"), Palette::primaryText(), gearSide * 0.8, gearSide);
    gear->setFixedWidth(36);
    gear->setAlignment(Qt::AlignCenter);
    rowLayout->addWidget(gear);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    rowTitle_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                    Palette::primaryText(), rowContent);
    rowSubtitle_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                       Palette::secondaryText(), rowContent);
    texts->addWidget(rowTitle_);
    texts->addWidget(rowSubtitle_);
    rowLayout->addLayout(texts, 1);
    rowLayout->addSpacing(8);
    auto* chevron = new QLabel(rowContent);
    const int chevronSide = QFontMetrics(MiniDesignText::font(TextStyle::caption)).height();
    setSymbolPicture(chevron, QStringLiteral("chevron.right"), Palette::tertiaryText(), chevronSide * 0.8, chevronSide);
    rowLayout->addWidget(chevron);
    row_ = new KitRowButton(rowContent, page);
    // The page passes itself as the widget the connection page is to open over. Without the
    // callback the click has no effect.
    connect(row_, &QAbstractButton::clicked, this, [this] {
        if (links_.showConnection)
            links_.showConnection(this);
    });
    column->addWidget(row_);

    // The error text and its button share this block, so they appear and go together.
    errorBlock_ = new QWidget(page);
    auto* errorColumn = new QVBoxLayout(errorBlock_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    error_ = moneyText(QString(), MiniDesignText::font(TextStyle::footnote), errorBlock_, true);
    retry_ = new QPushButton(QStringLiteral("Try again"), errorBlock_);
    retry_->setMinimumHeight(44);
    connect(retry_, &QPushButton::clicked, this, [this] { refresh(); });
    errorColumn->addWidget(error_);
    errorColumn->addWidget(retry_, 0, Qt::AlignLeft);
    column->addWidget(errorBlock_);
    column->addWidget(moneyText(QStringLiteral("QuickBooks currently works through ") + links_.assistantName
                                    + QStringLiteral(" chat."),
                                MiniDesignText::font(TextStyle::footnote), page, true));
    column->addStretch(1);

    // The signal tells of later changes only, so one direct render() shows what the store already
    // holds. It has to come last, because it writes to widgets whose pointers are set above.
    connect(&store_, &ChangeNotifier::changed, this, &NativeQuickBooksView::render);
    render();
}

QString NativeQuickBooksView::title() const
{
    return QStringLiteral("QuickBooks");
}

void NativeQuickBooksView::render()
{
    // Taken as a copy, so the badge, message, account and row in this pass all describe the same
    // connection.
    const auto connection = store_.connection();
    report_.report(this, QuickBooksStore::outcome(store_.loading(), connection, store_.error().has_value()));
    badge_->setText(QuickBooksStore::statusLabel(connection, store_.loading()));
    badge_->setAccessibleName(QStringLiteral("Status, ") + badge_->text());
    // Checking only while nothing is stored yet: a refresh keeps the status it refreshes in view.
    message_->setText(store_.loading() && !connection ? QStringLiteral("Checking QuickBooks…")
                                                      : QuickBooksStore::statusMessage(connection));
    const bool connected = QuickBooksStore::connected(connection);
    ask_->setVisible(connected);
    askNote_->setVisible(connected);
    // Falls back to an empty text both when there is no connection and when the connection names
    // no account. Either case, like an account stored as empty text, hides the whole block.
    const QString account = connection ? connection->account.value_or(QString()) : QString();
    accountBlock_->setVisible(!account.isEmpty());
    account_->setText(account);
    const auto [title, subtitle] = QuickBooksStore::connectionRow(connection);
    rowTitle_->setText(title);
    rowSubtitle_->setText(subtitle);
    row_->setAccessibleName(title);
    row_->setAccessibleDescription(subtitle);
    // Independent of the connection: if a refresh fails while a connection is stored, the badge
    // and message go on showing that connection and the error stands below them.
    errorBlock_->setVisible(store_.error().has_value());
    error_->setText(store_.error().value_or(QString()));
    // Disabled while the store is loading, so repeated clicks can't ask for a second check on top
    // of the running one.
    retry_->setEnabled(!store_.loading());
}

} // namespace tessary
