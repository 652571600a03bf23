#pragma once

#include "Tessary/platform/media/DecodingService.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <functional>

namespace tessary {

// A PDF shown page under page, laid out lazily: every page takes the first page's proportions, so
// opening costs the same for ten pages or a hundred thousand; only pages in view are rendered,
// off the window's thread, and a page over the rendering budget shows a note instead.
class ConversationPdfPagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // `failed` runs when the file turns out not to be a PDF that opens.
    ConversationPdfPagesView(QString path, std::function<void()> failed, QWidget* parent = nullptr);
    ~ConversationPdfPagesView() override;

    // 0 until the document has opened.
    int pageCount() const { return pageCount_; }
    bool isPageShown(int page) const { return pages_.contains(page); }
    bool isPageCutOff(int page) const { return cutOff_.contains(page); }
    int pendingPages() const { return int(pending_.size()); }
    // Pages from `first` to `last` in view.
    std::pair<int, int> pagesInView() const;

    static constexpr int margin = 16;
    static constexpr int gap = 12;
    // Rendered pages kept around the ones in view.
    static constexpr int keptPages = 12;

signals:
    void opened();
    void pageArrived(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void open(const PdfPage& first);
    double pageWidth() const;
    double slot() const;
    void syncScrollBar();
    void request(int page);
    void forgetOutside(int first, int last);

    QString path_;
    std::function<void()> failed_;
    int pageCount_ = 0;
    double ratio_ = 1.414; // height over width
    QHash<int, QImage> pages_;
    QSet<int> cutOff_;
    QHash<int, QFuture<PdfPage>> pending_;
    quint64 generation_ = 0; // a new width renders afresh
};

} // namespace tessary
