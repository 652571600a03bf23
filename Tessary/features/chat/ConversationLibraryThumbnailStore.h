#pragma once

#include "Tessary/features/chat/ConversationFileDrag.h"
#include "Tessary/features/chat/ConversationLibraryThumbnail.h"
#include "TessaryCore/base/StoreRead.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;
class ConversationLibraryThumbnailView;

// The preview of one conversation file for its tile: the picture, the first page of a PDF or a text
// snippet, fetched with the session token while the tile shows and decoded off the main thread. Only
// what was fetched under the session of the moment counts as shown.
class ConversationLibraryThumbnailStore : public ChangeNotifier {
    Q_OBJECT
public:
    struct Fetch {
        // The backend's own files (and library files).
        ConversationFileDrag::Download downloadFile;
        // Pictures anywhere, for the natural-ratio mode; the backend's download when absent.
        std::function<QCoro::Task<QByteArray>(ConversationFile file, QString token)> loadFileData;
    };
    using Token = std::function<std::optional<QString>()>;

    ConversationLibraryThumbnailStore(ConversationLibraryItem item, bool naturalRatio, Token token, Fetch fetch,
                                      QObject* parent = nullptr);

    // The tile of `item` over a store of its own, following `appState`'s session.
    static ConversationLibraryThumbnailView* tile(ConversationLibraryItem item, bool naturalRatio,
                                                  std::function<void()> onImageReady, AppState* appState, Fetch fetch,
                                                  QWidget* parent = nullptr);

    ConversationLibraryThumbnail::Kind kind() const { return kind_; }
    bool naturalRatio() const { return naturalRatio_; }
    // What was fetched belongs to the session of the moment.
    bool current() const;
    const QImage& image() const { return image_; }
    QSize pictureSize() const { return pictureSize_; }
    const std::optional<QString>& snippet() const { return snippet_; }

    // The tile shows: fetches afresh.
    void shown();
    // The tile hides: a fetch under way is dropped when it lands.
    void hidden();
    // Another session signed in (or none): fetches again under it while the tile shows.
    void sessionChanged();

signals:
    // A picture arrived under a session that had none yet; a natural tile takes its ratio.
    void imageReady();

private:
    void fetch();
    QCoro::Task<> run(QString token);

    ConversationLibraryItem item_;
    bool naturalRatio_;
    Token token_;
    Fetch fetch_;
    ConversationLibraryThumbnail::Kind kind_;
    QImage image_;
    QSize pictureSize_;
    std::optional<QString> snippet_;
    std::optional<QString> loadedToken_;
    // A fetch replaced by a newer one, dropped by the tile hiding, or finished under another session,
    // changes nothing.
    StoreRead read_{this};
    bool shown_ = false;
};

} // namespace tessary
