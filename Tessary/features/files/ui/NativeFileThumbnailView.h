#pragma once

#include "Tessary/features/files/FileThumbnailStore.h"
#include "Tessary/ui/kit/PreviewTextLayout.h"

#include <QWidget>

namespace tessary {

// The card that stands for one library file: its picture when the backend has one, else the
// symbol of its kind. Its load starts when it is first drawn on screen, so cards scrolled far
// away fetch nothing, and stops when it is hidden. Decoration only for assistive technologies.
class NativeFileThumbnailView : public QWidget {
    Q_OBJECT
public:
    // Takes the store over.
    NativeFileThumbnailView(FileThumbnailStore* store, QWidget* parent = nullptr);
    ~NativeFileThumbnailView() override;

    FileThumbnailStore& model() const { return *model_; }
    // The card's rectangle inside the widget: 0.85 wide to 1 high, fitted and centred.
    QRectF cardRect() const;
    // The session token may have changed: reloads when the card's key did.
    void refreshKey();

    // The text file's start as the card lays it out.
    const PreviewTextLayout& textLayout() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text's page inside the card.
    QRectF textPage() const;
    void layOutText();

    FileThumbnailStore* model_ = nullptr;
    PreviewTextLayout text_;
};

} // namespace tessary
