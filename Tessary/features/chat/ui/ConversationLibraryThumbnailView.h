#pragma once

#include "Tessary/features/chat/ConversationLibraryThumbnailStore.h"
#include "Tessary/ui/kit/PreviewTextLayout.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

// The small preview tile of a conversation file: the picture, the first page of a PDF, a miniature
// page of a text file, or a neutral symbol, as its store fetched them under the session of the
// moment. Its showing and hiding go to the store.
class ConversationLibraryThumbnailView : public QWidget {
    Q_OBJECT
public:
    using Fetch = ConversationLibraryThumbnailStore::Fetch;

    // Takes the store over; `onImageReady` runs when a picture first shows under a session.
    ConversationLibraryThumbnailView(ConversationLibraryThumbnailStore* store, std::function<void()> onImageReady,
                                     QWidget* parent = nullptr);

    ConversationLibraryThumbnail::Kind kind() const { return store_->kind(); }
    // What the tile shows now: a picture, a miniature page, or the placeholder's symbol.
    bool showsImage() const;
    std::optional<QString> shownPageText() const;
    // The miniature page's text as the tile lays it out.
    const PreviewTextLayout& pageLayout() const { return page_; }
    QString placeholderSymbol() const { return ConversationLibraryThumbnail::placeholderSymbol(kind()); }
    double aspectRatio() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool natural() const { return ConversationLibraryThumbnail::natural(store_->naturalRatio(), kind()); }
    void layOutPage();

    ConversationLibraryThumbnailStore* store_;
    std::function<void()> onImageReady_;
    PreviewTextLayout page_;
};

} // namespace tessary
