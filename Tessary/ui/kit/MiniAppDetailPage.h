#pragma once

#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <QAbstractButton>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tessary {

class WatercolorCanvas;

// A feature page: a column of content inside a vertical scroll view, limited to the readable width
// of its kind and centred, over the quiet watercolour background.
class MiniAppDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit MiniAppDetailPage(MiniDesignPageLayout layout, QWidget* parent = nullptr);

    // Where the page's content goes, top to bottom.
    QVBoxLayout* column() const { return column_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // A bar pinned under the scrolling content (none until set).
    void setBottomBar(QWidget* bar);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WatercolorCanvas* canvas_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QVBoxLayout* outer_;
};

// A whole-width plain button around a row (a MiniDesignRow, say): the row reads as a list row that
// reacts anywhere, with a soft highlight while hovered or pressed.
class KitRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitRowButton(QWidget* row, QWidget* parent = nullptr);

    QWidget* row() const { return row_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* row_;
};

// A one-point hairline in the separator colour.
QWidget* kitDivider(QWidget* parent = nullptr);

} // namespace tessary
