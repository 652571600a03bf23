/*
 * Shows the timeline card of one live browser and opens its sheet on request. Both buttons lead to
 * expand(), which calls the injected present function and keeps the returned sheet in a guarded
 * pointer. That pointer is the card's record of whether a sheet is up, so a second click does
 * nothing until the sheet is destroyed. setFinished() takes the sheet down and hides the card, and
 * sizeHint() then reports no size.
 */
#include "Tessary/features/chat/browser/ui/ConversationBrowserCard.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/chat/browser/ui/ConversationBrowserSheet.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr double cardRadius = 18;

// The card's surface and outline.
void paintCardSurface(QPainter& p, const QRect& rect)
{
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget: for a width of 100 the box runs from 0.5 to 99.5, so the stroke covers 0 to 1 and 99
    // to 100.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    KitPainting::fill(p, box, cardRadius, Palette::surface().current());
    p.setPen(QPen(Palette::separator().current(), 1));
    p.drawPath(KitPainting::continuousRect(box, cardRadius));
}

// "Live browser" beside its globe.
class CardTitle : public QWidget {
public:
    explicit CardTitle(QWidget* parent) : QWidget(parent)
    {
        setFont(MiniDesignText::font(TextStyle::subheadline, QFont::Medium));
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The title is painted rather than held in a label, so assistive technology needs the name
        // set here.
        setAccessibleName(QStringLiteral("Live browser"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor ink = Palette::primaryText().current();
        SystemSymbol::paint(p, QRectF(0, 0, 20, height()), QStringLiteral("globe"), ink, 15);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Live browser"));
    }
};

} // namespace

// `present` may be empty; expand() then does nothing.
ConversationBrowserCard::ConversationBrowserCard(ConversationBrowser browser, bool finished, Present present,
                                                 QWidget* parent)
    : QWidget(parent), browser_(std::move(browser)), finished_(finished), present_(std::move(present))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new KitSurface(paintCardSurface, this);
    card_->setMaximumWidth(maximumWidth);
    // The card stops growing at maximumWidth and sits on the left; any further width of the row
    // stays empty.
    outer->addWidget(card_, 1, Qt::AlignLeft);
    outer->addStretch(0);

    auto* column = flatColumn(card_, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 0, 14, 0);
    header->addWidget(new CardTitle(card_), 1);
    expand_ = new KitSymbolButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), TextStyle::body,
                                  Palette::primaryText(), 44, card_);
    expand_->setAccessibleName(QStringLiteral("Expand browser"));
    header->addWidget(expand_);
    column->addLayout(header);
    auto* action = new QHBoxLayout;
    action->setContentsMargins(14, 14, 14, 14);
    open_ = new KitTextButton(QStringLiteral("Open live browser"), MiniDesignText::font(TextStyle::body, QFont::Medium),
                              44, 0, card_);
    setSymbolIcon(open_, QStringLiteral("arrow.up.forward.app"), Palette::primaryText(), 14);
    action->addWidget(open_);
    action->addStretch(1);
    column->addLayout(action);

    connect(expand_, &QAbstractButton::clicked, this, &ConversationBrowserCard::expand);
    connect(open_, &QAbstractButton::clicked, this, &ConversationBrowserCard::expand);
    setVisible(!finished_);
}

QSize ConversationBrowserCard::sizeHint() const
{
    return finished_ ? QSize(0, 0) : QWidget::sizeHint();
}

void ConversationBrowserCard::setFinished(bool finished)
{
    if (finished_ == finished)
        return;
    finished_ = finished;
    // sheet_ turns null by itself when the sheet is destroyed, so a sheet the user already closed
    // is not touched here.
    if (finished_ && sheet_)
        sheet_->dismiss();
    setVisible(!finished_);
    // sizeHint() depends on finished_, so the surrounding layout has to be told to ask again.
    updateGeometry();
}

void ConversationBrowserCard::expand()
{
    // Once a dismissed sheet has been destroyed, sheet_ is null and the browser can be presented
    // again. If present_ returns null, the next click simply tries again.
    if (finished_ || sheet_ || !present_)
        return;
    sheet_ = present_(this, browser_.browserID);
}

// Nothing is painted at this level; the visible surface belongs to card_, which is given
// paintCardSurface.
void ConversationBrowserCard::paintEvent(QPaintEvent*) { }

} // namespace tessary
