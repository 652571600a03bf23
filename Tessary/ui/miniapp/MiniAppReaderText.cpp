#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextObjectInterface>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// A picture of reader content: drawn from the document's resources, scaled down to the text width;
// while it is not there (still loading, or failed) a light box holds its place.
class ResourcePicture : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    static QImage image(QTextDocument* document, const QTextFormat& format)
    {
        const QVariant data = document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        return data.userType() == QMetaType::QImage ? data.value<QImage>() : QImage();
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        const QTextImageFormat picture = format.toImageFormat();
        const QImage shown = image(document, format);
        QSizeF size = shown.isNull() ? QSizeF(44, 44) : QSizeF(shown.size());
        if (picture.width() > 0 && picture.height() > 0)
            size = QSizeF(picture.width(), picture.height());
        else if (picture.width() > 0 && !shown.isNull())
            size = QSizeF(picture.width(), picture.width() * size.height() / std::max(1.0, size.width()));
        const double limit = document->textWidth() > 0 ? document->textWidth() - 2 * document->documentMargin() : 0;
        if (limit > 0 && size.width() > limit)
            size = QSizeF(limit, size.height() * limit / size.width());
        return size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override
    {
        const QImage shown = image(document, format);
        if (shown.isNull()) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(128, 128, 128, 30));
            painter->drawRoundedRect(rect, 6, 6);
            painter->restore();
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, shown);
        painter->restore();
    }
};

} // namespace

MiniAppReaderDocument::MiniAppReaderDocument(QObject* parent) : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    drawPicturesFromResourcesOnly(*this);
}

void MiniAppReaderDocument::drawPicturesFromResourcesOnly(QTextDocument& document)
{
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, new ResourcePicture(&document));
}

QList<QUrl> MiniAppReaderDocument::removePictures(QTextDocument& document,
                                                  const std::function<bool(const QUrl&)>& keep)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                for (int i = 0; i < fragment.length(); ++i)
                    positions.append(fragment.position() + i);
        }
    QList<QUrl> kept;
    QTextCursor cursor(&document);
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + 1, QTextCursor::KeepAnchor);
        const QUrl url(cursor.charFormat().toImageFormat().name());
        if (keep(url))
            kept.prepend(url);
        else
            cursor.removeSelectedText();
    }
    return kept;
}

void MiniAppReaderDocument::setImage(const QUrl& url, const QImage& image)
{
    addResource(QTextDocument::ImageResource, url, image);
    markContentsDirty(0, characterCount());
}

QList<QUrl> MiniAppReaderDocument::imageURLs() const
{
    QList<QUrl> urls;
    for (QTextBlock block = begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                urls.append(QUrl(format.toImageFormat().name()));
        }
    return urls;
}

QVariant MiniAppReaderDocument::loadResource(int type, const QUrl& name)
{
    // Never the base class: it would read local files and decode data: addresses on the window's thread.
    ++refusedLoads_;
    if (missing_)
        missing_(type, name);
    return {};
}

MiniAppReaderText::MiniAppReaderText(int initialHeight, int minimumHeight, int maximumHeight, QWidget* parent)
    : QTextBrowser(parent)
    , document_(new MiniAppReaderDocument(this))
    , height_(initialHeight)
    , minimum_(minimumHeight)
    , maximum_(maximumHeight)
{
    setDocument(document_);
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height_);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        emit linkActivated(base_.isEmpty() ? url : base_.resolved(url));
    });
    connect(document_->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        // Measured during a layout pass: applied once the pass is over.
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            pending_ = false;
            measure();
        }, Qt::QueuedConnection);
    });
}

MiniAppReaderText::Fit MiniAppReaderText::fit(double contentHeight, double contentWidth, double viewWidth, int minimum,
                                              int maximum)
{
    const int height = int(std::ceil(std::clamp(contentHeight, double(minimum), double(maximum))));
    return {height, contentHeight > maximum, viewWidth + 1 < contentWidth};
}

void MiniAppReaderText::settle()
{
    document_->setTextWidth(viewport()->width());
    measure();
}

void MiniAppReaderText::measure()
{
    const QSizeF size = document_->documentLayout()->documentSize();
    apply(fit(size.height(), size.width(), viewport()->width(), minimum_, maximum_));
}

void MiniAppReaderText::apply(const Fit& fit)
{
    if (fit.scrollVertically != scrollsVertically_) {
        scrollsVertically_ = fit.scrollVertically;
        setVerticalScrollBarPolicy(scrollsVertically_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    if (fit.scrollHorizontally != scrollsHorizontally_) {
        scrollsHorizontally_ = fit.scrollHorizontally;
        setHorizontalScrollBarPolicy(scrollsHorizontally_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // A point or less is jitter: following it would start the layout again.
    if (std::abs(fit.height - height_) > 1) {
        height_ = fit.height;
        setFixedHeight(height_);
    }
}

QVariant MiniAppReaderText::loadResource(int, const QUrl&)
{
    // Never the base class: it reads files and follows the browser's search paths.
    return {};
}

} // namespace tessary

#include "MiniAppReaderText.moc"
