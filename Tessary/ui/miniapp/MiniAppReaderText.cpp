/*
 * Shows read-only rich text laid out through ReaderService, with a height that follows the content
 * between a minimum and a maximum. setContent and setImage store the inputs, and requestLayout
 * sends them off one job at a time; arrived then swaps in the finished document, resets the
 * selection, resizes the view and announces it. Painting, hit testing, selecting and copying work
 * on that shown document, shifted by the scroll bars. Pictures are drawn by a custom object
 * handler from the document's resources, and the reader's own document class refuses to load
 * missing ones. Assistive technologies read a plain-text copy taken on arrival.
 */
#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include "Tessary/platform/media/DecodingService.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextObjectInterface>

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

    // Only a resource stored as a QImage counts. Anything else, such as raw bytes, gives a null
    // image and is treated as not there yet.
    static QImage image(QTextDocument* document, const QTextFormat& format)
    {
        const QVariant data = document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        return data.userType() == QMetaType::QImage ? data.value<QImage>() : QImage();
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        const QTextImageFormat picture = format.toImageFormat();
        const QImage shown = image(document, format);
        // Without an image or a stated size the placeholder is 44 by 44. A stated width and height
        // win, even before the image is there; a width alone scales the height, so 200 for an 800
        // by 400 image gives 200 by 100.
        QSizeF size = shown.isNull() ? QSizeF(44, 44) : QSizeF(shown.size());
        if (picture.width() > 0 && picture.height() > 0)
            size = QSizeF(picture.width(), picture.height());
        else if (picture.width() > 0 && !shown.isNull())
            size = QSizeF(picture.width(), picture.width() * size.height() / std::max(1.0, size.width()));
        // The text width is not positive until one is set, and then nothing is limited. At a text
        // width of 320 with margins of 4 the limit is 312, so a 624 by 300 picture becomes 312 by
        // 150.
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

// Text as the user copies it: without the break opportunities the readers add to long words.
QString copied(QString text)
{
    // QTextCursor::selectedText() marks paragraphs and line breaks with Unicode separators, which
    // are turned into plain newlines for use outside the document.
    text.remove(QChar(0x200B));
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The view as assistive technologies read it: read-only text, all of what is shown.
class ReaderAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReaderAccessible(MiniAppReaderText* view) : QAccessibleWidget(view, QAccessible::EditableText) { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        // The role given to the base is editable text, so the state has to say that this text
        // cannot be edited.
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.editable = false;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? shown() : QAccessibleWidget::text(t);
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override
    {
        const QString all = shown();
        // start is clamped first because it is the lower bound for end. A negative end means the
        // end of the text: of 10 characters, (4, -1) gives the last 6 and (8, 3) gives an empty
        // string.
        start = std::clamp(start, 0, int(all.size()));
        end = std::clamp(end < 0 ? int(all.size()) : end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    QString shown() const { return static_cast<MiniAppReaderText*>(widget())->accessibleText(); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // Qt asks the installed factories about other classes too; nullptr leaves those to the next
    // factory. The widget check comes before the cast.
    if (className == QLatin1String("tessary::MiniAppReaderText") && object && object->isWidgetType())
        return new ReaderAccessible(static_cast<MiniAppReaderText*>(object));
    return nullptr;
}

} // namespace

MiniAppReaderDocument::MiniAppReaderDocument(QObject* parent) : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    drawPicturesFromResourcesOnly(*this);
}

void MiniAppReaderDocument::drawPicturesFromResourcesOnly(QTextDocument& document)
{
    // The layout does not own its handlers, so this one is a child of the document and goes with
    // it. Handlers belong to the current layout: a document given another layout needs this call
    // again.
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, new ResourcePicture(&document));
}

QList<QUrl> MiniAppReaderDocument::removePictures(QTextDocument& document, const std::function<bool(const QUrl&)>& keep)
{
    // Positions are gathered before anything is removed, since editing would upset the walk over
    // blocks and fragments. Equal pictures side by side share one fragment with one character
    // each, hence the inner loop.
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
    // Back to front, so a removal does not shift positions still to be visited. With pictures at
    // 5, 9 and 14, removing 14 leaves 5 and 9 valid, while removing 5 first would move the others
    // to 8 and 13. Prepending puts the kept URLs back in document order.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        cursor.setPosition(*it);
        // charFormat() describes the character before the cursor, so the cursor has to stand just
        // after the picture. The same selection is what gets removed.
        cursor.setPosition(*it + 1, QTextCursor::KeepAnchor);
        const QUrl url(cursor.charFormat().toImageFormat().name());
        if (keep(url))
            kept.prepend(url);
        else
            cursor.removeSelectedText();
    }
    return kept;
}

// Lists URLs in document order, one for each picture fragment; a picture used again elsewhere in
// the text is listed again.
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
    // Never the base class: it would read local files and decode data: addresses where it stands.
    ++refusedLoads_;
    // The caller may note what was asked for, but the answer stays empty, so the picture handler
    // draws its placeholder.
    if (missing_)
        missing_(type, name);
    return {};
}

MiniAppReaderText::MiniAppReaderText(int initialHeight, int minimumHeight, int maximumHeight, QWidget* parent)
    : QAbstractScrollArea(parent), empty_(new MiniAppReaderDocument(this)), height_(initialHeight),
      minimum_(minimumHeight), maximum_(maximumHeight)
{
    // A function-local static installs the accessibility factory once for the process, however
    // many views are made.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height_);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over links.
    viewport()->setMouseTracking(true);
    connect(this, &MiniAppReaderText::anchorClicked, this,
            [this](const QUrl& url) { emit linkActivated(base_.isEmpty() ? url : base_.resolved(url)); });
}

MiniAppReaderText::~MiniAppReaderText() = default;

// Does not return null: before the first layout, or when the maker built another kind of document,
// the empty one stands in.
MiniAppReaderDocument* MiniAppReaderText::readerDocument() const
{
    if (auto* document = qobject_cast<MiniAppReaderDocument*>(shown_.get()))
        return document;
    return empty_;
}

void MiniAppReaderText::setContent(ReaderService::Builder build, QHash<QUrl, QImage> images,
                                   ReaderService::DocumentMaker make)
{
    build_ = std::move(build);
    make_ = make ? std::move(make) : ReaderService::DocumentMaker([] { return new MiniAppReaderDocument; });
    // Marks a layout still running for the earlier content as stale. The old document stays on
    // show until the new one arrives.
    ++contentGeneration_;
    images_ = std::move(images);
    // A view neither visible nor filled before waits; showEvent asks for its first layout.
    if (isVisible() || shown_)
        requestLayout();
}

void MiniAppReaderText::setImage(const QUrl& url, const QImage& image)
{
    // Kept for later layouts too, as each one is given the whole set of images.
    images_.insert(url, image);
    if (shown_) {
        // Drawn in its place at once; its own size comes with the next layout.
        shown_->addResource(QTextDocument::ImageResource, url, image);
        viewport()->update();
        requestLayout();
    }
}

int MiniAppReaderText::layoutWidth() const
{
    // At least 1, so a view without a size yet does not ask for a layout of zero width.
    return std::max(1, viewport()->width());
}

void MiniAppReaderText::requestLayout()
{
    if (!build_)
        return;
    // One layout runs at a time and requests made meanwhile fold into one flag. Five images
    // arriving during a layout cause one more layout, which has all five.
    if (inFlight_) {
        again_ = true;
        return;
    }
    inFlight_ = true;
    again_ = false;
    const quint64 generation = ++generation_;
    const quint64 content = contentGeneration_;
    auto future = ReaderService::shared().layOut(make_, build_, layoutWidth(), images_, this);
    DecodingService::deliver(future, this, [this, generation, content](const ReaderLayout& layout) {
        // Cleared first, or the requestLayout below would only set again_ and nothing would start.
        inFlight_ = false;
        if (content == contentGeneration_)
            arrived(generation, layout);
        // Another round is needed if one was asked for meanwhile, if the content changed, or if
        // the view was resized: a layout made for 400 does not fit a view now 380 wide.
        if (again_ || (shown_ && int(shownWidth_) != layoutWidth()) || content != contentGeneration_)
            requestLayout();
    });
}

void MiniAppReaderText::arrived(quint64, ReaderLayout layout)
{
    // A layout without a document leaves the present one on show.
    if (!layout.document)
        return;
    shown_ = std::move(layout.document);
    shownWidth_ = layout.width;
    shownSize_ = layout.size;
    lastBuild_ = std::move(layout.build);
    // The selection and the pressed link belonged to the document just replaced. Clearing them
    // also means that a press begun on the old text opens no link on release.
    selection_ = QTextCursor();
    pressedAnchor_.clear();
    // Goes before the ranges, which read the viewport size that a new height or scroll bar can
    // change. Content 900.2 high in a viewport of 600 then scrolls from 0 to 301.
    apply(fit(shownSize_.height(), shownSize_.width(), viewport()->width(), minimum_, maximum_));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(shownSize_.height())) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(shownSize_.width())) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
    accessibleText_ = copied(shown_->toPlainText());
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
    emit contentReady();
}

void MiniAppReaderText::settle()
{
    if (!build_)
        return;
    // Waits for a layout at the current width by running the event loop, so other handlers can run
    // during the call. Applying a layout may change the width and call for another, and the rounds
    // put a bound on that.
    for (int round = 0; round < 4; ++round) {
        if (!inFlight_ && (!shown_ || int(shownWidth_) != layoutWidth() || again_))
            requestLayout();
        if (!inFlight_)
            return;
        while (inFlight_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

MiniAppReaderText::Fit MiniAppReaderText::fit(double contentHeight, double contentWidth, double viewWidth, int minimum,
                                              int maximum)
{
    // With limits of 100 and 600, content 812.3 high gives a height of 600 and vertical scrolling,
    // while 240.2 gives 241 and none. The extra point of width lets content of 400.6 fit a view of
    // 400 without a horizontal bar.
    const int height = int(std::ceil(std::clamp(contentHeight, double(minimum), double(maximum))));
    return {height, contentHeight > maximum, viewWidth + 1 < contentWidth};
}

void MiniAppReaderText::apply(const Fit& fit)
{
    // Policies are set only when they change, since setting one lays out the scroll area again.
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

void MiniAppReaderText::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (shown_) {
        // The ranges follow the new viewport at once, with the size of the document on show. Only
        // a change of width calls for a new layout.
        verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(shownSize_.height())) - viewport()->height()));
        horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(shownSize_.width())) - viewport()->width()));
    }
    if (build_ && isVisible() && int(shownWidth_) != layoutWidth())
        requestLayout();
}

void MiniAppReaderText::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (build_ && !shown_ && !inFlight_)
        requestLayout();
}

void MiniAppReaderText::scrollContentsBy(int, int)
{
    viewport()->update();
}

QPointF MiniAppReaderText::documentPoint(const QPoint& viewportPoint) const
{
    // Turns a viewport point into document coordinates: with the text scrolled down by 120, y = 30
    // in the view is y = 150 in the document.
    return QPointF(viewportPoint) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QString MiniAppReaderText::anchorAt(const QPoint& viewportPoint) const
{
    return shown_ ? shown_->documentLayout()->anchorAt(documentPoint(viewportPoint)) : QString();
}

void MiniAppReaderText::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!shown_) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.setFont(font());
        painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         loadingText());
        return;
    }
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // From here on the painter works in document coordinates, so the exposed rectangle is shifted
    // by the same offset before it serves as the clip.
    painter.translate(-offset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(event->rect()).translated(offset);
    if (selection_.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selected;
        selected.cursor = selection_;
        selected.format.setBackground(palette().brush(QPalette::Highlight));
        selected.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selected);
    }
    painter.setClipRect(context.clip);
    shown_->documentLayout()->draw(&painter, context);
}

void MiniAppReaderText::mousePressEvent(QMouseEvent* event)
{
    if (!shown_ || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A fuzzy hit takes the nearest position when the press is beside the text. That position
    // becomes the fixed end of the selection, which dragging extends.
    const int at = shown_->documentLayout()->hitTest(documentPoint(event->position().toPoint()), Qt::FuzzyHit);
    pressedAnchor_ = anchorAt(event->position().toPoint());
    selection_ = QTextCursor(shown_.get());
    selection_.setPosition(std::max(0, at));
    selecting_ = true;
    viewport()->update();
}

void MiniAppReaderText::mouseMoveEvent(QMouseEvent* event)
{
    if (!shown_)
        return;
    const QPoint point = event->position().toPoint();
    if (selecting_) {
        const int at = shown_->documentLayout()->hitTest(documentPoint(point), Qt::FuzzyHit);
        if (at >= 0) {
            selection_.setPosition(at, QTextCursor::KeepAnchor);
            viewport()->update();
        }
        return;
    }
    viewport()->setCursor(anchorAt(point).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void MiniAppReaderText::mouseReleaseEvent(QMouseEvent* event)
{
    if (!selecting_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    selecting_ = false;
    const QString anchor = anchorAt(event->position().toPoint());
    // A link opens only when press and release fall on the same one and nothing was selected
    // between them, so dragging across a link selects its text instead.
    if (!selection_.hasSelection() && !pressedAnchor_.isEmpty() && anchor == pressedAnchor_)
        emit anchorClicked(QUrl(anchor));
    pressedAnchor_.clear();
}

void MiniAppReaderText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!shown_ || event->button() != Qt::LeftButton)
        return;
    const int at = shown_->documentLayout()->hitTest(documentPoint(event->position().toPoint()), Qt::FuzzyHit);
    // selecting_ stays false here, so the release after a double click goes to the base class: the
    // word stays selected and no link opens.
    selection_ = QTextCursor(shown_.get());
    selection_.setPosition(std::max(0, at));
    selection_.select(QTextCursor::WordUnderCursor);
    viewport()->update();
}

QString MiniAppReaderText::selectedText() const
{
    return selection_.hasSelection() ? copied(selection_.selectedText()) : QString();
}

void MiniAppReaderText::copy() const
{
    // With nothing selected the clipboard keeps what it had.
    if (selection_.hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void MiniAppReaderText::selectAll()
{
    if (!shown_)
        return;
    selection_ = QTextCursor(shown_.get());
    selection_.select(QTextCursor::Document);
    viewport()->update();
}

void MiniAppReaderText::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // Other keys go to the base class, which handles the scrolling keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void MiniAppReaderText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Copy"), this, &MiniAppReaderText::copy);
    copyAction->setEnabled(selection_.hasSelection());
    menu.addAction(QStringLiteral("Select All"), this, &MiniAppReaderText::selectAll)->setEnabled(shown_ != nullptr);
    // exec runs its own event loop, so a new layout may replace the document while the menu is
    // open. copy() and selectAll() therefore check again for themselves what the entries' enabled
    // state was based on.
    menu.exec(event->globalPos());
}

} // namespace tessary

#include "MiniAppReaderText.moc"
