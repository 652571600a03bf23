/*
 * Draws one library file as a rounded card: the store's picture if there is one, else the start of
 * its text on a small page, else a symbol. Painting drives the loading: each paint reports drawn()
 * to the store, hiding reports hidden(), and the store's changed signal brings a new text layout
 * and a repaint. Text is laid out ahead of painting, so this has to be redone whenever the text or
 * the widget's size changes.
 */
#include "Tessary/features/files/ui/NativeFileThumbnailView.h"

#include "Tessary/features/files/FilesStyle.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>

namespace tessary {

NativeFileThumbnailView::NativeFileThumbnailView(FileThumbnailStore* store, QWidget* parent)
    : QWidget(parent), model_(store)
{
    model_->setParent(this);
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(model_, &FileThumbnailStore::changed, this, [this] {
        layOutText();
        update();
    });
}

// The store goes with the card's children and calls its load off as it goes: the card, its own part
// already gone by then, must not hear of it.
NativeFileThumbnailView::~NativeFileThumbnailView()
{
    disconnect(model_, nullptr, this, nullptr);
}

// The fraction is cut off: at the ratio of 0.85 to 1, a width of 100 gives 117, not 117.6.
int NativeFileThumbnailView::heightForWidth(int width) const
{
    return int(width / FilesStyle::cardAspect);
}

QSize NativeFileThumbnailView::sizeHint() const
{
    return QSize(FilesStyle::tileMinimum, heightForWidth(FilesStyle::tileMinimum));
}

QRectF NativeFileThumbnailView::cardRect() const
{
    // The unit card grows until one side meets the widget, and the spare space is split evenly: in
    // 200 by 200 the card is 170 by 200 and starts at x 15.
    const QSizeF card = QSizeF(FilesStyle::cardAspect, 1.0).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card);
}

QRectF NativeFileThumbnailView::textPage() const
{
    return cardRect().adjusted(FilesStyle::textInset, FilesStyle::textInset, -FilesStyle::textInset,
                               -FilesStyle::textInset);
}

void NativeFileThumbnailView::layOutText()
{
    const auto& text = model_->text();
    // A picture wins over text in paintEvent(), so no layout is kept for text that won't be shown.
    if (!text || model_->image()) {
        text_.clear();
        return;
    }
    // paintEvent() adds the same padding to the page's corner; the two must change together or the
    // text shifts off its page.
    const QRectF page = textPage().adjusted(FilesStyle::textPadding, FilesStyle::textPadding, -FilesStyle::textPadding,
                                            -FilesStyle::textPadding);
    text_.set(*text, MiniDesignText::font(TextStyle::caption), page.size(), QTextOption::WordWrap);
}

void NativeFileThumbnailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutText();
}

void NativeFileThumbnailView::refreshKey()
{
    // A hidden card asks nothing here; its next paint reports drawn() anyway.
    if (isVisible())
        model_->keyMayHaveMoved();
}

void NativeFileThumbnailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->hidden();
}

void NativeFileThumbnailView::paintEvent(QPaintEvent*)
{
    // Drawn means on screen: only now is the thumbnail worth fetching.
    model_->drawn();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    const QPainterPath shape = KitPainting::continuousRect(card, FilesStyle::cardRadius);
    p.fillPath(shape, Palette::canvas().current());
    p.save();
    // The clip keeps pictures and text inside the rounded corners. restore() drops it before the
    // outline, whose outer half would otherwise be cut away.
    p.setClipPath(shape);
    if (const auto& image = model_->image()) {
        const QRectF area = card.adjusted(FilesStyle::imagePadding, FilesStyle::imagePadding, -FilesStyle::imagePadding,
                                          -FilesStyle::imagePadding);
        // A 400 by 200 picture in an area of 100 by 120 becomes 100 by 50, centred.
        const QSizeF fitted = QSizeF(image->size()).scaled(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *image);
    } else if (model_->text()) {
        const QRectF page = textPage();
        KitPainting::fill(p, page, FilesStyle::textRadius, Palette::background().current());
        p.setPen(QPen(KitPainting::faded(Palette::separator().current(), 0.4), 1));
        p.drawPath(KitPainting::continuousRect(page, FilesStyle::textRadius));
        p.setPen(Palette::primaryText().current());
        // Laid out when the text or the card's size came, never here.
        text_.draw(p, page.topLeft() + QPointF(FilesStyle::textPadding, FilesStyle::textPadding));
    } else {
        SystemSymbol::paint(p, card, model_->symbol(), Palette::secondaryText().current(), 30);
    }
    p.restore();
    p.setPen(QPen(KitPainting::faded(Palette::primaryText().current(), 0.18), 0.5));
    p.drawPath(shape);
}

} // namespace tessary
