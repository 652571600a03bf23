/*
 * Paints one preview tile from the state its store holds and keeps only the wrapped text of the
 * miniature page for itself. A change in the store lays that text out again and asks for a
 * repaint, which picks the picture, the page or the symbol, in that order. A tile of natural size
 * follows the picture's aspect ratio, while other tiles have one fixed size.
 */
#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>

#include <cmath>

namespace tessary {

namespace {

using Thumbnail = ConversationLibraryThumbnail;

// The miniature page: 44 × 40 points about the tile's centre, its text 2 points inside.
QRectF miniaturePage(const QRectF& tile)
{
    return QRectF(tile.center().x() - 22, tile.center().y() - 20, 44, 40);
}
constexpr double pageMargin = 2;

} // namespace

ConversationLibraryThumbnailView::ConversationLibraryThumbnailView(ConversationLibraryThumbnailStore* store,
                                                                   std::function<void()> onImageReady, QWidget* parent)
    : QWidget(parent), store_(store), onImageReady_(std::move(onImageReady))
{
    // As a child of the tile the store is destroyed with it, so the raw pointer stays valid in the
    // tile's methods.
    store_->setParent(this);
    // Decoration only: the tile is left out of the accessibility tree.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TranslucentBackground);
    connect(store_, &ConversationLibraryThumbnailStore::changed, this, [this] {
        // Only a natural tile's size hint depends on the picture, so a fixed one spares its parent
        // a new layout.
        if (natural())
            updateGeometry();
        layOutPage();
        update();
    });
    connect(store_, &ConversationLibraryThumbnailStore::imageReady, this, [this] {
        if (onImageReady_)
            onImageReady_();
    });
    if (!natural())
        setFixedSize(Thumbnail::fixedSize.toSize());
    layOutPage();
}

void ConversationLibraryThumbnailView::layOutPage()
{
    // Without text page_ is emptied, which is how paintEvent knows to fall back to the symbol.
    const auto text = shownPageText();
    if (!text) {
        page_.clear();
        return;
    }
    // A 3.5-point monospaced font.
    QFont font(QStringLiteral("monospace"));
    font.setPointSizeF(3.5);
    // Only the size is used here: 44 × 40 less 2 on each side leaves 40 × 36, whatever the tile
    // measures. paintEvent adds the position.
    const QRectF page = miniaturePage(QRectF(0, 0, 44, 40)).adjusted(pageMargin, pageMargin, -pageMargin, -pageMargin);
    page_.set(*text, font, page.size(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

bool ConversationLibraryThumbnailView::showsImage() const
{
    // A picture the store still holds while it is not current is not shown.
    return store_->current() && !store_->image().isNull();
}

std::optional<QString> ConversationLibraryThumbnailView::shownPageText() const
{
    // A picture wins over a snippet, so the tile never has both to show.
    if (!store_->current() || showsImage() || !store_->snippet())
        return std::nullopt;
    return Thumbnail::pageText(*store_->snippet());
}

double ConversationLibraryThumbnailView::aspectRatio() const
{
    // With no picture on show an invalid size is passed, so a size left in the store cannot shape
    // the tile.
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
    // At a ratio of 1.5 a width of 150 gives a height of 100.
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
        // The whole picture fits in the box: 400 × 200 in a box of 100 × 100 becomes 100 × 50,
        // centred with 25 free above and below.
        const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
    } else if (!page_.isEmpty()) {
        // Laid out when the text came, never here.
        const QRectF page = miniaturePage(tile);
        KitPainting::fill(p, page, 2, Palette::background().current());
        p.setPen(Palette::secondaryText().current());
        page_.draw(p, page.topLeft() + QPointF(pageMargin, pageMargin));
    } else {
        SystemSymbol::paint(p, tile, placeholderSymbol(), Palette::secondaryText().current(), 20);
    }
    // Lifts the clip first, or the outer half of the outline would be cut away.
    p.restore();
    p.setPen(QPen(Palette::separator().current(), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace tessary
