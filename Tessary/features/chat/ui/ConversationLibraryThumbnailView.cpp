#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QPointer>
#include <QTextOption>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

using Thumbnail = ConversationLibraryThumbnail;

} // namespace

ConversationLibraryThumbnailView::ConversationLibraryThumbnailView(ConversationLibraryItem item, bool naturalRatio,
                                                                   std::function<void()> onImageReady,
                                                                   AppState* appState, Fetch fetch, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), naturalRatio_(naturalRatio), onImageReady_(std::move(onImageReady)),
      appState_(appState), fetch_(std::move(fetch)), kind_(Thumbnail::kindOf(item_.file.filename))
{
    // Decoration only: the tile is left out of the accessibility tree.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TranslucentBackground);
    if (appState_) {
        connect(appState_, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::token && isVisible())
                load();
            update();
        });
    }
    if (!Thumbnail::natural(naturalRatio_, kind_))
        setFixedSize(Thumbnail::fixedSize.toSize());
}

bool ConversationLibraryThumbnailView::current() const
{
    return loadedToken_ == (appState_ ? appState_->token() : std::nullopt);
}

bool ConversationLibraryThumbnailView::showsImage() const
{
    return current() && !image_.isNull();
}

std::optional<QString> ConversationLibraryThumbnailView::shownPageText() const
{
    if (!current() || showsImage() || !snippet_)
        return std::nullopt;
    return Thumbnail::pageText(*snippet_);
}

double ConversationLibraryThumbnailView::aspectRatio() const
{
    return Thumbnail::aspectRatio(showsImage() ? pictureSize_ : QSize());
}

QSize ConversationLibraryThumbnailView::sizeHint() const
{
    if (!Thumbnail::natural(naturalRatio_, kind_))
        return Thumbnail::fixedSize.toSize();
    return QSize(Thumbnail::naturalWidth, int(std::round(Thumbnail::naturalWidth / aspectRatio())));
}

bool ConversationLibraryThumbnailView::hasHeightForWidth() const
{
    return Thumbnail::natural(naturalRatio_, kind_);
}

int ConversationLibraryThumbnailView::heightForWidth(int width) const
{
    return hasHeightForWidth() ? int(std::round(width / aspectRatio())) : Thumbnail::fixedSize.toSize().height();
}

void ConversationLibraryThumbnailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void ConversationLibraryThumbnailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A load that was running is dropped when it lands.
    ++generation_;
}

void ConversationLibraryThumbnailView::load()
{
    const quint64 generation = ++generation_;
    image_ = QImage();
    pictureSize_ = QSize();
    snippet_.reset();
    loadedToken_.reset();
    update();
    if (kind_ == Thumbnail::Kind::other)
        return;
    const auto token = appState_ ? appState_->token() : std::nullopt;
    if (!token)
        return;
    if (!QUrl(item_.file.url, QUrl::StrictMode).isValid() || item_.file.url.isEmpty())
        return;
    run(*token, generation);
}

QCoro::Task<> ConversationLibraryThumbnailView::run(QString token, quint64 generation)
{
    QPointer<ConversationLibraryThumbnailView> self(this);
    QByteArray bytes;
    try {
        if (Thumbnail::natural(naturalRatio_, kind_) && fetch_.loadFileData) {
            auto loading = fetch_.loadFileData(item_.file, token);
            bytes = co_await std::move(loading);
        } else {
            if (!fetch_.downloadFile)
                co_return;
            auto loading = fetch_.downloadFile(QUrl(item_.file.url, QUrl::StrictMode), token, QUuid::createUuid());
            bytes = co_await std::move(loading);
        }
    } catch (...) {
        co_return;
    }
    // A load replaced by a newer one, or finished under another session, changes nothing.
    if (!self || generation != generation_)
        co_return;
    if (!appState_ || appState_->token() != std::optional<QString>(token))
        co_return;
    auto decoding = DecodingService::shared().run(
        [kind = kind_, bytes, fit = Thumbnail::decodedSize(naturalRatio_, kind_)] {
            return Thumbnail::preview(kind, bytes, fit);
        },
        this);
    const Thumbnail::Preview preview = co_await std::move(decoding);
    if (!self || generation != generation_ || appState_->token() != std::optional<QString>(token))
        co_return;
    image_ = preview.image;
    pictureSize_ = preview.pictureSize;
    snippet_ = preview.snippet;
    const bool changed = loadedToken_ != std::optional<QString>(token);
    loadedToken_ = token;
    if (Thumbnail::natural(naturalRatio_, kind_))
        updateGeometry();
    update();
    if (changed && !image_.isNull() && onImageReady_)
        onImageReady_();
}

void ConversationLibraryThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = rect();
    const double radius = Thumbnail::cornerRadius(naturalRatio_, kind_);
    const QPainterPath shape = KitPainting::continuousRect(tile, radius);
    p.save();
    p.setClipPath(shape);
    p.fillRect(tile, Palette::canvas().current());
    if (showsImage()) {
        const double inset = Thumbnail::inset(naturalRatio_, kind_);
        const QRectF box = tile.adjusted(inset, inset, -inset, -inset);
        const QSizeF size = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), image_);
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
