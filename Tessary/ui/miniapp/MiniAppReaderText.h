#pragma once

#include "Tessary/platform/media/ReaderService.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace tessary {

// A document of outside content. It loads nothing by itself: no local file, no network address and
// no data: address is ever read for it; the only pictures it shows are the ones handed to it.
class MiniAppReaderDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit MiniAppReaderDocument(QObject* parent = nullptr);

    // Draws pictures from the document's own resources only. Qt's stock picture handler falls back
    // to reading the picture's name as a local file path; this one never does.
    static void drawPicturesFromResourcesOnly(QTextDocument& document);
    // Takes out every picture whose address `keep` refuses; returns the addresses left, in order.
    static QList<QUrl> removePictures(QTextDocument& document, const std::function<bool(const QUrl&)>& keep);

    // The addresses of every picture the document names, in order.
    QList<QUrl> imageURLs() const;
    // How many times the document asked for a resource it was not handed.
    int refusedLoads() const { return refusedLoads_; }
    // Told of every resource the layout asks for and was not handed (it may hand it over later).
    void setMissingResource(std::function<void(int type, const QUrl& name)> hook) { missing_ = std::move(hook); }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int refusedLoads_ = 0;
    std::function<void(int, const QUrl&)> missing_;
};

// The read-only, selectable view of reader content. The document is built and laid out by the
// reader service at this view's width, off the window's thread; the view only paints it, so
// however large or strange the content, showing it costs the window nothing but its paint. Until
// the first layout arrives the view reads "Loading…"; a change of width or a new picture has the
// document built again, and the old one stays on screen until then.
// Its height follows the document within [minimum, maximum], ignoring changes of a point or less
// so layout cannot oscillate; past the maximum height, or past its width, the content scrolls
// inside it. Links are never followed here: an activated link goes to `linkActivated`, resolved
// against the base address.
class MiniAppReaderText : public QAbstractScrollArea {
    Q_OBJECT
public:
    MiniAppReaderText(int initialHeight, int minimumHeight, int maximumHeight, QWidget* parent = nullptr);
    ~MiniAppReaderText() override;

    // What to show: how to make the document and fill it, both run on a building thread; they
    // must only read what they captured. `images` are pictures it names, already decoded. `make`
    // makes a MiniAppReaderDocument unless given.
    void setContent(ReaderService::Builder build, QHash<QUrl, QImage> images = {},
                    ReaderService::DocumentMaker make = {});
    // A picture the document names, kept for every later layout; the document is laid out again.
    void setImage(const QUrl& url, const QImage& image);

    // The document on screen: an empty one until the first layout arrives.
    MiniAppReaderDocument* readerDocument() const;
    bool isReady() const { return shown_ != nullptr; }
    // What the builder said of the document on screen.
    const ReaderBuild& lastBuild() const { return lastBuild_; }
    QString toPlainText() const { return readerDocument()->toPlainText(); }
    QString toHtml() const { return readerDocument()->toHtml(); }
    QString selectedText() const;
    // What assistive technologies read: the text on screen as it would be copied, or "Loading…".
    QString accessibleText() const { return shown_ ? accessibleText_ : loadingText(); }

    int displayHeight() const { return height_; }
    bool scrollsInside() const { return scrollsVertically_ || scrollsHorizontally_; }
    // Has the content laid out against the current width and waits until it is on screen (tests,
    // and callers that need the size now rather than when the layout arrives).
    void settle();

    // The measurement rule: the height shown for a content height and the width offered.
    struct Fit {
        int height;
        bool scrollVertically;
        bool scrollHorizontally;
    };
    static Fit fit(double contentHeight, double contentWidth, double viewWidth, int minimum, int maximum);

    static QString loadingText() { return QStringLiteral("Loading…"); }

signals:
    // A link was clicked, as the document names it.
    void anchorClicked(const QUrl& url);
    // The same link resolved against the base address.
    void linkActivated(const QUrl& url);
    // A layout for the current content arrived and is on screen.
    void contentReady();

protected:
    void setBaseURL(const QUrl& base) { base_ = base; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int layoutWidth() const;
    void requestLayout();
    void arrived(quint64 generation, ReaderLayout layout);
    void apply(const Fit& fit);
    QPointF documentPoint(const QPoint& viewportPoint) const;
    QString anchorAt(const QPoint& viewportPoint) const;
    void copy() const;
    void selectAll();

    ReaderService::Builder build_;
    ReaderService::DocumentMaker make_;
    QHash<QUrl, QImage> images_;
    // The document on screen, and an empty one for before.
    std::shared_ptr<QTextDocument> shown_;
    MiniAppReaderDocument* empty_;
    qreal shownWidth_ = -1;
    QSizeF shownSize_;
    ReaderBuild lastBuild_;
    // Layouts are numbered: one that arrives after the content changed is dropped.
    quint64 generation_ = 0;
    quint64 contentGeneration_ = 0;
    bool inFlight_ = false;
    bool again_ = false;

    QUrl base_;
    int height_;
    int minimum_;
    int maximum_;
    bool scrollsVertically_ = false;
    bool scrollsHorizontally_ = false;

    QString accessibleText_;
    QTextCursor selection_;
    bool selecting_ = false;
    QString pressedAnchor_;
};

} // namespace tessary
