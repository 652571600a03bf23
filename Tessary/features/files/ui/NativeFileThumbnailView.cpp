#include "Tessary/features/files/ui/NativeFileThumbnailView.h"

#include "Tessary/features/files/FilesStyle.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QTextLayout>

namespace tessary {

NativeFileThumbnailView::NativeFileThumbnailView(FileThumbnailStore* store, QWidget* parent)
    : QWidget(parent), model_(store)
{
    model_->setParent(this);
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(model_, &FileThumbnailStore::changed, this, qOverload<>(&QWidget::update));
}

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
    const QSizeF card = QSizeF(FilesStyle::cardAspect, 1.0).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card);
}

void NativeFileThumbnailView::refreshKey()
{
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
    p.setClipPath(shape);
    if (const auto& image = model_->image()) {
        const QRectF area = card.adjusted(FilesStyle::imagePadding, FilesStyle::imagePadding, -FilesStyle::imagePadding,
                                          -FilesStyle::imagePadding);
        const QSizeF fitted = QSizeF(image->size()).scaled(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *image);
    } else if (const auto& text = model_->text()) {
        const QRectF page =
            card.adjusted(FilesStyle::textInset, FilesStyle::textInset, -FilesStyle::textInset, -FilesStyle::textInset);
        KitPainting::fill(p, page, FilesStyle::textRadius, Palette::background().current());
        p.setPen(QPen(KitPainting::faded(Palette::separator().current(), 0.4), 1));
        p.drawPath(KitPainting::continuousRect(page, FilesStyle::textRadius));
        p.setPen(Palette::primaryText().current());
        p.setFont(MiniDesignText::font(TextStyle::caption));
        p.drawText(page.adjusted(FilesStyle::textPadding, FilesStyle::textPadding, -FilesStyle::textPadding,
                                 -FilesStyle::textPadding),
                   Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, *text);
    } else {
        SystemSymbol::paint(p, card, model_->symbol(), Palette::secondaryText().current(), 30);
    }
    p.restore();
    p.setPen(QPen(KitPainting::faded(Palette::primaryText().current(), 0.18), 0.5));
    p.drawPath(shape);
}

} // namespace tessary
