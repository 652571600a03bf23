#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tessary {

namespace {

using Thumbnail = ConversationLibraryThumbnail;

} // namespace

ConversationLibraryThumbnailView::ConversationLibraryThumbnailView(ConversationLibraryThumbnailStore* store,
                                                                   std::function<void()> onImageReady, QWidget* parent)
    : QWidget(parent), store_(store), onImageReady_(std::move(onImageReady))
{
    store_->setParent(this);
    // Decoration only: the tile is left out of the accessibility tree.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TranslucentBackground);
    connect(store_, &ConversationLibraryThumbnailStore::changed, this, [this] {
        if (natural())
            updateGeometry();
        update();
    });
    connect(store_, &ConversationLibraryThumbnailStore::imageReady, this, [this] {
        if (onImageReady_)
            onImageReady_();
    });
    if (!natural())
        setFixedSize(Thumbnail::fixedSize.toSize());
}

bool ConversationLibraryThumbnailView::showsImage() const
{
    return store_->current() && !store_->image().isNull();
}

std::optional<QString> ConversationLibraryThumbnailView::shownPageText() const
{
    if (!store_->current() || showsImage() || !store_->snippet())
        return std::nullopt;
    return Thumbnail::pageText(*store_->snippet());
}

double ConversationLibraryThumbnailView::aspectRatio() const
{
    return Thumbnail::aspectRatio(showsImage() ? store_->pictureSize() : QSize());
}

QSize ConversationLibraryThumbnailView::sizeHint() const
{
    if (!natural())
        return Thumbnail::fixedSize.toSize();
    return QSize(Thumbnail::naturalWidth, int(std::round(Thumbnail::naturalWidth / aspectRatio())));
}

bool ConversationLibraryThumbnailView::hasHeightForWidth() const
{
    return natural();
}

int ConversationLibraryThumbnailView::heightForWidth(int width) const
{
    return hasHeightForWidth() ? int(std::round(width / aspectRatio())) : Thumbnail::fixedSize.toSize().height();
}

void ConversationLibraryThumbnailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    store_->shown();
}

void ConversationLibraryThumbnailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    store_->hidden();
}

void ConversationLibraryThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = rect();
    const double radius = Thumbnail::cornerRadius(store_->naturalRatio(), kind());
    const QPainterPath shape = KitPainting::continuousRect(tile, radius);
    p.save();
    p.setClipPath(shape);
    p.fillRect(tile, Palette::canvas().current());
    if (showsImage()) {
        const double inset = Thumbnail::inset(store_->naturalRatio(), kind());
        const QRectF box = tile.adjusted(inset, inset, -inset, -inset);
        const QImage& image = store_->image();
        const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
    } else if (const auto text = shownPageText()) {
        // A miniature page: 40 × 36 points of the text in a 3.5-point monospaced font.
        const QRectF page(tile.center().x() - 22, tile.center().y() - 20, 44, 40);
        KitPainting::fill(p, page, 2, Palette::background().current());
        QFont font(QStringLiteral("monospace"));
        font.setPointSizeF(3.5);
        p.setFont(font);
        p.setPen(Palette::secondaryText().current());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.setClipRect(page.adjusted(2, 2, -2, -2));
        p.drawText(page.adjusted(2, 2, -2, -2), *text, option);
    } else {
        SystemSymbol::paint(p, tile, placeholderSymbol(), Palette::secondaryText().current(), 20);
    }
    p.restore();
    p.setPen(QPen(Palette::separator().current(), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace tessary
