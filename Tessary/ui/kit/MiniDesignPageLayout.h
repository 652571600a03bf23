#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

namespace tessary {

// The kind of a feature page; each kind has one readable content width.
enum class MiniDesignPageLayout { reader, list, form, collection };

// The widest the content of a page kind may be, in points.
int maximumWidth(MiniDesignPageLayout layout);

// Where content of a page kind sits in the space it is offered: at most the kind's width (and at most its own
// width when it does not grow), centred horizontally; heights are untouched.
QRect readableContentRect(const QRect& available, MiniDesignPageLayout layout,
                          std::optional<int> naturalWidth = std::nullopt);

// A page's content limited to its kind's width and centred in whatever width the window gives.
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

} // namespace tessary
