/*
 * Shows the pending attachments as a row of tiles, each with a remove button. setAttachments
 * rebuilds the row when the ids change; each new tile asks DecodingService for its picture and
 * changes size once the answer arrives. A click on a remove button only reports the attachment's
 * id through the callback. The tile itself stays until the owner calls setAttachments with a list
 * that lacks it.
 */
#include "Tessary/features/chat/composer/ui/ComposerAttachmentStrip.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/chat/composer/ComposerStyle.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace tessary {

namespace {

// The remove button over an attachment's top-trailing corner.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        setAccessibleName(QStringLiteral("Remove image"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(255 * 0.7)));
        // One point of inset leaves a 20-point disc in the 22-point button, so the smoothed edge
        // is not cut off.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        SystemSymbol::paint(p, rect(), QStringLiteral("xmark"), Qt::white, 10, true);
    }
};

// One attachment: the picture filling a rounded square, or the file's name beside a document glyph.
// A picture is decoded off the window's thread; until it arrives its square stays empty.
class AttachmentTile : public QWidget {
public:
    // The MIME type only sets the first look: an image starts as an empty square, anything else as
    // a file label. What the decoder delivers then decides.
    AttachmentTile(const ConversationPreparedImage& attachment, QWidget* parent)
        : QWidget(parent), name_(attachment.filename), waiting_(attachment.mimeType.startsWith(u"image/"))
    {
        setAccessibleName(attachment.filename);
        fitWidth();
        // Twice the drawn size, 144 by 144, so the picture stays sharp on a screen with two pixels
        // per point.
        const QSize fit = QSize(ComposerStyle::thumbnail, ComposerStyle::thumbnail) * 2;
        DecodingService::deliver(DecodingService::shared().decode(attachment.data, PicturePurpose::thumbnail, fit,
                                                                  Qt::KeepAspectRatioByExpanding, this),
                                 this, [this](const Picture& picture) {
                                     // Both fields are set before fitWidth, which reads them. A
                                     // null image ends the waiting too, and the tile becomes a
                                     // file label.
                                     waiting_ = false;
                                     picture_ = picture.image;
                                     fitWidth();
                                     update();
                                 });
    }
    bool isPicture() const { return !picture_.isNull(); }
    void setCorner(QWidget* button)
    {
        corner_ = button;
        placeCorner();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The box starts 5 points down and ends 5 short of the right edge, so the remove button in
        // the corner overhangs it on both sides.
        const QRectF box(0, 5, width() - 5, ComposerStyle::thumbnail);
        if (waiting_) {
            KitPainting::fill(p, box, ComposerStyle::thumbnailRadius, Palette::canvas().current());
            return;
        }
        if (!picture_.isNull()) {
            p.setClipPath(KitPainting::continuousRect(box, ComposerStyle::thumbnailRadius));
            // Fills the box and lets the clip cut the rest: a 288 by 144 picture in the 72-point
            // square is drawn 144 by 72, losing 36 points left and right.
            const QSizeF scaled = QSizeF(picture_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), picture_);
            return;
        }
        KitPainting::fill(p, box, ComposerStyle::thumbnailRadius, Palette::canvas().current());
        SystemSymbol::paint(p, QRectF(box.left() + 6, box.top(), 20, box.height()), QStringLiteral("doc"),
                            Palette::primaryText().current(), 12);
        p.setPen(Palette::primaryText().current());
        p.setFont(MiniDesignText::font(TextStyle::caption));
        const QRectF text = box.adjusted(28, 4, -4, -4);
        // The name wraps, so it is shortened to about three lines' worth of width: in a 100-point
        // box the text is 68 wide and the name is elided to 204.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWrapAnywhere,
                   p.fontMetrics().elidedText(name_, Qt::ElideMiddle, int(text.width() * 3)));
    }

    void resizeEvent(QResizeEvent*) override { placeCorner(); }

private:
    void fitWidth()
    {
        // A waiting picture already takes the square's 77 points, so the row does not shift when
        // it arrives. A file label takes 105.
        const bool square = waiting_ || !picture_.isNull();
        setFixedSize((square ? ComposerStyle::thumbnail : ComposerStyle::fileTileWidth) + 5,
                     ComposerStyle::thumbnail + 5);
    }
    void placeCorner()
    {
        // A resize can come before setCorner has run, hence the null test.
        if (corner_)
            corner_->move(width() - corner_->width(), 0);
    }

    QString name_;
    QImage picture_;
    bool waiting_;
    QPointer<QWidget> corner_;
};

} // namespace

ComposerAttachmentStrip::ComposerAttachmentStrip(std::function<void(const QUuid&)> remove, QWidget* parent)
    : QScrollArea(parent), remove_(std::move(remove))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    // The layout is installed before setWidget, as QScrollArea requires; setWidget then takes
    // ownership of row_.
    layout_ = paddedRow(row_, {2, 0, 2, 0}, 8);
    // The stretch stays last and takes up spare width, which keeps the tiles at the leading edge.
    layout_->addStretch(1);
    setWidget(row_);
    setFixedHeight(ComposerStyle::thumbnail + 5);
}

void ComposerAttachmentStrip::setAttachments(const std::vector<ConversationPreparedImage>& attachments)
{
    std::vector<QUuid> ids;
    for (const auto& attachment : attachments)
        ids.push_back(attachment.id);
    // Ids and their order are what counts: a reordered list rebuilds the row, while changed
    // content under the same ids does not.
    if (ids == ids_)
        return;
    ids_ = ids;
    // Deleting a tile also deletes its remove button and takes it out of the layout. The list must
    // be cleared next, as its pointers now dangle.
    qDeleteAll(items_);
    items_.clear();
    for (const ConversationPreparedImage& attachment : attachments) {
        auto* tile = new AttachmentTile(attachment, row_);
        auto* remove = new RemoveButton(tile);
        tile->setCorner(remove);
        // Copied for the lambda, because the attachment belongs to the caller's vector and may be
        // gone by the time of a click.
        const QUuid id = attachment.id;
        connect(remove, &QAbstractButton::clicked, this, [this, id] {
            if (remove_)
                remove_(id);
        });
        // The index equals the number of tiles so far, which puts each new tile after the others
        // and before the stretch.
        layout_->insertWidget(int(items_.size()), tile);
        items_.append(tile);
    }
}

} // namespace tessary
