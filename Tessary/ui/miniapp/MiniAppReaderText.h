#pragma once

#include <QHash>
#include <QTextBrowser>
#include <QTextDocument>

#include <functional>

class QAbstractTextDocumentLayout;

namespace tessary {

class MiniAppImageLoader;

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

    // Shows a decoded picture wherever the document names `url`, and lays the document out again.
    void setImage(const QUrl& url, const QImage& image);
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

// The read-only, selectable text view under the readers: its height follows the document within
// [minimum, maximum], ignoring changes of a point or less so layout cannot oscillate; past the
// maximum height, or past its width, the content scrolls inside it. Links are never followed here:
// an activated link goes to `linkActivated`, resolved against the base address.
class MiniAppReaderText : public QTextBrowser {
    Q_OBJECT
public:
    MiniAppReaderText(int initialHeight, int minimumHeight, int maximumHeight, QWidget* parent = nullptr);

    MiniAppReaderDocument* readerDocument() const { return document_; }
    int displayHeight() const { return height_; }
    bool scrollsInside() const { return scrollsVertically_ || scrollsHorizontally_; }
    // Lays the content out against the current width at once and applies the height (tests, and
    // callers that need the size now rather than after the next turn of the event loop).
    void settle();

    // The measurement rule: the height shown for a content height and the width offered.
    struct Fit {
        int height;
        bool scrollVertically;
        bool scrollHorizontally;
    };
    static Fit fit(double contentHeight, double contentWidth, double viewWidth, int minimum, int maximum);

signals:
    void linkActivated(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

    void setBaseURL(const QUrl& base) { base_ = base; }

private:
    void measure();
    void apply(const Fit& fit);

    MiniAppReaderDocument* document_;
    QUrl base_;
    int height_;
    int minimum_;
    int maximum_;
    bool scrollsVertically_ = false;
    bool scrollsHorizontally_ = false;
    bool pending_ = false;
};

} // namespace tessary
