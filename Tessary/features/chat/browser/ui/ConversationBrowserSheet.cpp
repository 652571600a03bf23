/*
 * Covers a window with a sheet that mirrors the state of a browser hand-off. The hand-off's
 * changed signal runs sync(), which picks one of three stacked pages, while the page buttons call
 * back into its retry(). Closing comes from "Done", from the hand-off or from an outside caller,
 * and these meet in dismiss(). The sheet owns the hand-off and tells it to disappear both on
 * dismissal and on destruction, so its window does not outlive the sheet.
 */
#include "Tessary/features/chat/browser/ui/ConversationBrowserSheet.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A symbol drawn at a fixed size, for the unavailable view.
class SymbolView : public QWidget {
public:
    SymbolView(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        SystemSymbol::paint(p, rect(), symbol_, Palette::secondaryText().current(), 40);
    }

private:
    QString symbol_;
};

// Builds a page that takes over `items`, which may arrive without a parent. The equal stretches
// above and below keep the column in the vertical middle whatever the page's height.
QWidget* centred(QWidget* parent, std::initializer_list<QWidget*> items)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    for (QWidget* item : items) {
        item->setParent(page);
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

} // namespace

// Without an anchor the sheet becomes a window of its own and follows no other. The returned
// pointer is not the caller's to delete: the sheet destroys itself on closing, so keep it in a
// QPointer.
ConversationBrowserSheet* ConversationBrowserSheet::present(QWidget* anchor, ConversationBrowserHandoff* handoff)
{
    QWidget* window = anchor ? anchor->window() : nullptr;
    auto* sheet = new ConversationBrowserSheet(handoff, window);
    if (window) {
        // The sheet is a child of the window, so it takes the window's rect() in local
        // coordinates. It is in no layout, hence the event filter that repeats this on every
        // resize.
        sheet->setGeometry(window->rect());
        window->installEventFilter(sheet);
    }
    sheet->show();
    sheet->raise();
    return sheet;
}

// `handoff` must not be null: it is used at once and for the whole life of the sheet.
ConversationBrowserSheet::ConversationBrowserSheet(ConversationBrowserHandoff* handoff, QWidget* parent)
    : QWidget(parent), handoff_(handoff)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("live-browser-sheet"));
    // As a child, the hand-off is deleted in the base class destructor, after this class's
    // destructor body has run, so that body can still call it.
    handoff_->setParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    // The kit's sheet bar: the title, "Done" at its leading edge.
    auto* bar = new KitSheetBar(this);
    bar->titleView()->setText(QStringLiteral("Browser"));
    done_ = bar->wayOut();
    done_->setText(QStringLiteral("Done"));
    done_->setAccessibleName(QStringLiteral("Done"));
    column->addWidget(bar);

    message_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText());
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaximumWidth(420);
    tryAgain_ =
        new KitTextButton(QStringLiteral("Try again"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44);
    unavailable_ = centred(
        this, {new SymbolView(QStringLiteral("globe"), nullptr),
               new MiniDesignLabel(QStringLiteral("Browser unavailable"),
                                   MiniDesignText::font(TextStyle::title2, QFont::DemiBold), Palette::primaryText()),
               message_, tryAgain_});
    open_ = new KitTextButton(QStringLiteral("Open live browser"),
                              MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44);
    openView_ =
        centred(this, {new MiniDesignLabel(QStringLiteral("Your live browser opens in a separate Desktop window."),
                                           MiniDesignText::font(TextStyle::body), Palette::primaryText()),
                       open_});
    waiting_ = centred(this, {new ProgressSpinner(28, Palette::secondaryText()),
                              new MiniDesignLabel(QStringLiteral("Opening browser\u2026"),
                                                  MiniDesignText::font(TextStyle::body), Palette::secondaryText())});
    auto* content = new QWidget(this);
    stack_ = new QStackedLayout(content);
    stack_->addWidget(unavailable_);
    stack_->addWidget(openView_);
    stack_->addWidget(waiting_);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(20, 0, 20, 0);
    inset->addWidget(content);
    column->addLayout(inset, 1);

    connect(done_, &QAbstractButton::clicked, this, &ConversationBrowserSheet::dismiss);
    // "Try again" and "Open live browser" sit on different pages but make the same request.
    connect(tryAgain_, &QAbstractButton::clicked, handoff_, &ConversationBrowserHandoff::retry);
    connect(open_, &QAbstractButton::clicked, handoff_, &ConversationBrowserHandoff::retry);
    connect(handoff_, &ConversationBrowserHandoff::changed, this, &ConversationBrowserSheet::sync);
    connect(handoff_, &ConversationBrowserHandoff::dismissRequested, this, &ConversationBrowserSheet::dismiss);
    // This comes after the pages and connections exist, because a change reported during update()
    // runs sync(), which needs stack_. The direct sync() afterwards sets the first page even when
    // update() reports no change.
    handoff_->update();
    sync();
}

ConversationBrowserSheet::~ConversationBrowserSheet()
{
    // The window belongs to this sheet and closes with it, however the sheet ends.
    handoff_->disappear();
}

QWidget* ConversationBrowserSheet::currentContent() const
{
    return stack_->currentWidget();
}

void ConversationBrowserSheet::sync()
{
    // The message is refreshed just for the unavailable page, the one that holds its label.
    switch (handoff_->content()) {
    case ConversationBrowserHandoff::Content::unavailable:
        message_->setText(handoff_->unavailableMessage());
        stack_->setCurrentWidget(unavailable_);
        break;
    case ConversationBrowserHandoff::Content::open: stack_->setCurrentWidget(openView_); break;
    case ConversationBrowserHandoff::Content::waiting: stack_->setCurrentWidget(waiting_); break;
    }
}

void ConversationBrowserSheet::dismiss()
{
    // The flag is set before anything else runs, so a dismissRequested raised while the hand-off
    // disappears comes back here and returns at once. dismissed() is therefore emitted at most
    // once.
    if (dismissed_)
        return;
    dismissed_ = true;
    handoff_->disappear();
    emit dismissed();
    // With WA_DeleteOnClose set, closing also destroys the sheet, so the signal goes out first,
    // while listeners can still use it.
    close();
}

bool ConversationBrowserSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the event goes on to the window as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ConversationBrowserSheet::paintEvent(QPaintEvent*)
{
    // The opaque fill hides the window's content beneath the sheet.
    QPainter p(this);
    p.fillRect(rect(), Palette::background().current());
}

} // namespace tessary
