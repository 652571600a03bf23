#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tessary {

// The kind of a feature page: each has a readable width of its own.
enum class MiniDesignPageLayout { reader, list, form, collection };

// The widest the content of a page kind may be, in points: reader 760, list 820, form 640, collection 1120.
int maximumWidth(MiniDesignPageLayout layout);

// Where content of a page kind sits in the space it is offered: at most the kind's width, and at most its
// own width when it does not grow, centred horizontally; heights are untouched.
QRect readableContentRect(const QRect& available, MiniDesignPageLayout layout,
                          std::optional<int> naturalWidth = std::nullopt);

// A page's content limited to its kind's width and centred in whatever width the window gives. The
// content's own margins and padding stand inside that width, so nothing of the page reaches past it.
class MiniDesignReadableWidth : public QWidget {
    Q_OBJECT
public:
    MiniDesignReadableWidth(QWidget* content, MiniDesignPageLayout layout, QWidget* parent = nullptr);

    MiniDesignPageLayout layoutKind() const { return layout_; }
    void setLayoutKind(MiniDesignPageLayout layout);
    QWidget* content() const { return content_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<int> naturalWidth() const;
    void followHeightForWidth();
    void place();

    QWidget* content_;
    MiniDesignPageLayout layout_;
};

// Wraps a page's content in its kind's readable width.
MiniDesignReadableWidth* readableWidth(QWidget* content, MiniDesignPageLayout layout);

// Lays a whole page out in its kind's column, centred in the page's width: what the page adds goes to the
// layout returned, whose margins stand inside the column.
QVBoxLayout* pageColumn(QWidget* page, MiniDesignPageLayout layout);

} // namespace tessary
