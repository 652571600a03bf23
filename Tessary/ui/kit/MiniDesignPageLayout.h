#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tessary {

// The kind of a feature page. Readers, lists and forms share the one page column; a collection (a grid of
// tiles) takes the wider grid.
enum class MiniDesignPageLayout { reader, list, form, collection };

// The widest the content of a page kind may be, in points.
int maximumWidth(MiniDesignPageLayout layout);

// Where content of a page kind sits in the space it is offered: at most the kind's width, widened by the
// content's own inset on each side (its padding, which stays outside the column), and at most its own width
// when it does not grow, centred horizontally; heights are untouched.
QRect readableContentRect(const QRect& available, MiniDesignPageLayout layout,
                          std::optional<int> naturalWidth = std::nullopt, int inset = 0);

// A page's content limited to its kind's width and centred in whatever width the window gives. What the
// content keeps inside its edges (its layout's and its own margins, or the inset given) widens it, so that
// what stands inside lines up with the column of every other page.
class MiniDesignReadableWidth : public QWidget {
    Q_OBJECT
public:
    MiniDesignReadableWidth(QWidget* content, MiniDesignPageLayout layout, QWidget* parent = nullptr);

    MiniDesignPageLayout layoutKind() const { return layout_; }
    void setLayoutKind(MiniDesignPageLayout layout);
    QWidget* content() const { return content_; }
    // The content's own inset on each side, for content whose padding is no margin (a list's row insets).
    void setInset(int inset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<int> naturalWidth() const;
    int inset() const;
    int widest() const;
    void followHeightForWidth();
    void place();

    QWidget* content_;
    MiniDesignPageLayout layout_;
    std::optional<int> inset_;
};

// Wraps a page's content in its kind's readable width.
MiniDesignReadableWidth* readableWidth(QWidget* content, MiniDesignPageLayout layout);

// Lays a whole page out in its kind's column, centred in the page's width: what the page adds goes to the
// layout returned. `inset` is the padding the page keeps at the sides of its rows and fields.
QVBoxLayout* pageColumn(QWidget* page, MiniDesignPageLayout layout, int inset);

} // namespace tessary
