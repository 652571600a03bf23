/*
 * Shows a PDF as one scrolling column and renders pages as they come into view. The constructor
 * asks the decoding service for the first page, and `open` takes the page count and proportions
 * from it. From then on painting drives the loading: `paintEvent` draws the pages it has and
 * requests the others, and each arrival triggers another paint. `pending_`, `pages_` and `cutOff_`
 * hold the pages under way, ready and impossible to show; `generation_` marks results made for an
 * earlier size.
 */
#include "Tessary/ui/miniapp/ConversationPdfPagesView.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace tessary {

ConversationPdfPagesView::ConversationPdfPagesView(QString path, std::function<void()> failed, QWidget* parent)
    : QAbstractScrollArea(parent), path_(std::move(path)), failed_(std::move(failed))
{
    setObjectName(QStringLiteral("pdf-pages"));
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(40);
    // An empty size goes with this request, as it is needed for the page count and point size; the
    // picture of the first page is requested later, by painting.
    DecodingService::deliver(DecodingService::shared().renderPdfFile(path_, 0, {}, this), this,
                             [this](const PdfPage& first) { open(first); });
}

ConversationPdfPagesView::~ConversationPdfPagesView()
{
    for (QFuture<PdfPage>& future : pending_)
        future.cancel();
}

void ConversationPdfPagesView::open(const PdfPage& first)
{
    if (!first.opens() || first.pointSize.isEmpty()) {
        // Taken out of the member before the call, so the callback runs at most once.
        if (auto failed = std::exchange(failed_, {}))
            failed();
        return;
    }
    pageCount_ = first.pageCount;
    // The first page's proportions serve for the whole document: a page of 600 by 900 points gives
    // 1.5, and each slot is then 1.5 times as high as it is wide, plus the gap.
    ratio_ = first.pointSize.height() / first.pointSize.width();
    syncScrollBar();
    viewport()->update();
    emit opened();
}

double ConversationPdfPagesView::pageWidth() const
{
    // At least 1, so a viewport narrower than its margins does not give a zero or negative page
    // width.
    return std::max(1, viewport()->width() - 2 * margin);
}

double ConversationPdfPagesView::slot() const
{
    return std::ceil(pageWidth() * ratio_) + gap;
}

void ConversationPdfPagesView::syncScrollBar()
{
    const double total = margin * 2 + slot() * pageCount_;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Clamped as a double before the cast: a document shorter than the viewport gets an empty
    // range, and a huge one cannot overflow `int`.
    bar->setRange(0, int(std::clamp(total - viewport()->height(), 0.0, double(std::numeric_limits<int>::max()))));
}

std::pair<int, int> ConversationPdfPagesView::pagesInView() const
{
    // Last before first means no pages, so a loop from first to last does not run.
    if (pageCount_ == 0)
        return {0, -1};
    const double top = verticalScrollBar()->value() - margin;
    // In the top margin `top` is negative and the floor gives -1, which the clamp turns into page
    // 0. The gap below a page counts as part of that page.
    const int first = std::clamp(int(std::floor(top / slot())), 0, pageCount_ - 1);
    const int last = std::clamp(int(std::floor((top + viewport()->height()) / slot())), first, pageCount_ - 1);
    return {first, last};
}

void ConversationPdfPagesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Another width: every page is rendered again at the new size.
    ++generation_;
    for (QFuture<PdfPage>& future : pending_)
        future.cancel();
    pending_.clear();
    pages_.clear();
    syncScrollBar();
}

void ConversationPdfPagesView::scrollContentsBy(int, int)
{
    // The page boxes are placed from the scroll bar's value while painting, so a repaint is all
    // that scrolling takes.
    viewport()->update();
}

void ConversationPdfPagesView::forgetOutside(int first, int last)
{
    // Renders for pages that have left the view are cancelled at once; finished images are kept
    // for `keptPages / 2` pages on either side, so scrolling back a little needs no new render.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it.key() < first || it.key() > last) {
            it->cancel();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    const int keepFirst = first - keptPages / 2;
    const int keepLast = last + keptPages / 2;
    for (auto it = pages_.begin(); it != pages_.end();)
        it = it.key() < keepFirst || it.key() > keepLast ? pages_.erase(it) : std::next(it);
}

void ConversationPdfPagesView::request(int page)
{
    // Called from each paint that lacks the page, so a page that is ready, under way or known to
    // fail must not be requested again.
    if (pages_.contains(page) || pending_.contains(page) || cutOff_.contains(page))
        return;
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(pageWidth() * ratio), int(std::ceil(pageWidth() * ratio_) * ratio));
    QFuture<PdfPage> future = DecodingService::shared().renderPdfFile(path_, page, pixels, this);
    // Entered before the delivery is set up, because the handler ignores a page that is not in
    // `pending_`.
    pending_.insert(page, future);
    DecodingService::deliver(future, this, [this, page, generation = generation_](const PdfPage& result) {
        // The generation catches a resize since the request, and the lookup catches a page that
        // was scrolled away.
        if (generation != generation_ || !pending_.contains(page))
            return;
        pending_.remove(page);
        if (result.image.isNull()) {
            cutOff_.insert(page);
        } else {
            QImage image = result.image;
            // Lets `paintEvent` turn the pixel size back into a logical one: 1200 pixels at ratio
            // 2 are 600 units.
            image.setDevicePixelRatio(devicePixelRatioF());
            pages_.insert(page, image);
        }
        viewport()->update();
        emit pageArrived(page);
    });
}

void ConversationPdfPagesView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Palette::canvas().current());
    if (pageCount_ == 0)
        return;
    const auto [first, last] = pagesInView();
    // Runs before the loop, so renders no longer wanted are cancelled before new ones are
    // requested.
    forgetOutside(first, last);
    const double width = pageWidth();
    const double height = std::ceil(width * ratio_);
    for (int page = first; page <= last; ++page) {
        const QRectF box(margin, margin + page * slot() - verticalScrollBar()->value(), width, height);
        p.fillRect(box, Qt::white);
        if (const auto it = pages_.constFind(page); it != pages_.cend()) {
            // A page with other proportions than the first is fitted into the box and centred; the
            // white fill shows at its sides.
            const QSizeF shown = (QSizeF(it->size()) / it->devicePixelRatio()).scaled(box.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), *it);
        } else if (cutOff_.contains(page)) {
            p.setPen(Palette::secondaryText().current());
            p.setFont(MiniDesignText::font(TextStyle::body));
            p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, tr("This page can't be shown."));
        } else {
            request(page);
        }
    }
}

} // namespace tessary
