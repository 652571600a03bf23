/*
 * Lays out one transaction as a reader page: amount, status and notes, then facts, then the two
 * actions. The texts are worked out once, in the constructor, from the view's own copy of the
 * record, so the page does not follow later changes in the store. The owner's token is kept beside
 * the record and compared with the session's when the page is built and again at tokenChanged.
 * That signal hides or shows the content first and then calls the dismiss callback. The session is
 * held by reference and must outlive the view.
 */
#include "Tessary/features/money/ui/NativeNaturalTransactionView.h"

#include "Tessary/features/money/NaturalMoneySheet.h"
#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignMetric.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Plain text format keeps QLabel from reading markup in a note as rich text.
QLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setPaletteColour(label, QPalette::WindowText, Palette::secondaryText());
    return label;
}

// Null entries are skipped, so a caller can write an optional widget into the list as nullptr. The
// order of the list is the order on the page.
QWidget* group(std::initializer_list<QWidget*> widgets, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* column = flatColumn(content, 8);
    for (QWidget* w : widgets)
        if (w)
            column->addWidget(w);
    return new MiniAppSection(std::nullopt, content, parent);
}

} // namespace

NativeNaturalTransactionView::NativeNaturalTransactionView(NativeNaturalTransaction item,
                                                           std::optional<QString> ownerToken, NaturalSession& session,
                                                           std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), ownerToken_(std::move(ownerToken)), session_(session),
      dismiss_(std::move(dismiss))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer->addWidget(page);
    content_ = new QWidget(page);
    auto* column = flatColumn(content_, 16);
    const NaturalTransactionDetailText text = NaturalTransactionDetailText::of(item_);
    column->addWidget(group({new MiniDesignMetric(text.title, text.amount, text.direction, false, content_),
                             new MiniAppFact(QStringLiteral("Status"), text.status, content_),
                             text.pendingNote ? noteLabel(*text.pendingNote, content_) : nullptr,
                             text.returnedNote ? noteLabel(*text.returnedNote, content_) : nullptr},
                            content_));
    column->addWidget(group({new MiniAppFact(QStringLiteral("Created"), text.created, content_),
                             new MiniAppFact(QStringLiteral("Currency"), text.currency, content_),
                             new MiniAppFact(QStringLiteral("Type"), text.type, content_)},
                            content_));
    const auto handoff = item_.handoff();
    ask_ = new AskQuibbButton(
        session.assistantName(), std::nullopt,
        [this] {
            // The handoff is taken again from item_ at the click, and the test keeps an empty one
            // from being dereferenced.
            if (const auto h = item_.handoff())
                session_.ask(*h);
        },
        content_);
    ask_->setEnabled(handoff.has_value());
    copy_ = new MiniDesignAction(
        QStringLiteral("Copy reference"), QStringLiteral("doc.on.doc"), MiniDesignActionKind::secondary, false,
        std::nullopt, std::nullopt, [this] { copyReference(); }, content_);
    column->addWidget(group({ask_, copy_}, content_));
    page->column()->addWidget(content_);
    page->column()->addStretch(1);
    content_->setVisible(showsContent());
    connect(&session, &NaturalSession::tokenChanged, this, &NativeNaturalTransactionView::sessionChanged);
}

bool NativeNaturalTransactionView::showsContent() const
{
    // An absent owner token matches only an absent session token, never some account's token.
    return ownerToken_ == session_.token();
}

void NativeNaturalTransactionView::copyReference()
{
    Pasteboard& pasteboard = session_.services().pasteboard ? *session_.services().pasteboard : Pasteboard::system();
    pasteboard.setText(item_.transactionId, false);
    // Each call copies the reference, but std::exchange returns false only the first time, so the
    // title, symbol and haptic change once.
    if (std::exchange(copied_, true))
        return;
    copy_->setTitle(QStringLiteral("Reference copied"));
    copy_->setSymbol(QStringLiteral("checkmark"));
    copy_->setAccessibleName(QStringLiteral("Reference copied"));
    HapticFeedback& haptics = session_.services().haptics ? *session_.services().haptics : HapticFeedback::system();
    haptics.success();
}

void NativeNaturalTransactionView::sessionChanged()
{
    // The callback comes last because it may take this page off the stack; no member is touched
    // after it.
    content_->setVisible(showsContent());
    if (dismiss_)
        dismiss_();
}

} // namespace tessary
