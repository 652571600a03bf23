#pragma once

#include "Tessary/features/chat/ConversationFileDrag.h"
#include "Tessary/features/chat/ConversationLibraryThumbnail.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class AppState;

// The small preview tile of a conversation file: the picture, the first page of a PDF, a miniature
// page of a text file, or a neutral symbol. It fetches the bytes itself with the session token and
// shows only what was fetched under the session of the moment.
class ConversationLibraryThumbnailView : public QWidget {
    Q_OBJECT
public:
    struct Fetch {
        // The backend's own files (and library files).
        ConversationFileDrag::Download downloadFile;
        // Pictures anywhere, for the natural-ratio mode; the backend's download when absent.
        std::function<QCoro::Task<QByteArray>(ConversationFile file, QString token)> loadFileData;
    };

    ConversationLibraryThumbnailView(ConversationLibraryItem item, bool naturalRatio,
                                     std::function<void()> onImageReady, AppState* appState, Fetch fetch,
                                     QWidget* parent = nullptr);

    ConversationLibraryThumbnail::Kind kind() const { return kind_; }
    // What the tile shows now: a picture, a miniature page, or the placeholder's symbol.
    bool showsImage() const;
    std::optional<QString> shownPageText() const;
    QString placeholderSymbol() const { return ConversationLibraryThumbnail::placeholderSymbol(kind_); }
    double aspectRatio() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    QCoro::Task<> run(QString token, quint64 generation);
    bool current() const;

    ConversationLibraryItem item_;
    bool naturalRatio_;
    std::function<void()> onImageReady_;
    AppState* appState_;
    Fetch fetch_;
    ConversationLibraryThumbnail::Kind kind_;
    QImage image_;
    QSize pictureSize_;
    std::optional<QString> snippet_;
    std::optional<QString> loadedToken_;
    quint64 generation_ = 0;
};

} // namespace tessary
