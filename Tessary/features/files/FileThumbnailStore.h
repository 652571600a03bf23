#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/files/NativeRetainedFile.h"
#include "TessaryCore/net/FilesClient.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// The picture of one library file: a small image, the first page of a PDF or the beginning of a
// text file, fetched each time the card comes into view. Nothing is cached, and a load that
// outlives its view or its account changes nothing.
class FileThumbnailStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr int maximumPixels = 160;

    FileThumbnailStore(NativeRetainedFile file, FilesClient& client, TokenSource token, QObject* parent = nullptr);
    ~FileThumbnailStore() override;

    const NativeRetainedFile& file() const { return file_; }
    const std::optional<QImage>& image() const { return image_; }
    const std::optional<QString>& text() const { return text_; }
    // The symbol shown while there is no picture.
    QString symbol() const;
    // Token, session and id: a change restarts the load.
    QString key() const;

    // The card came into view (or its key changed): loads afresh.
    QCoro::Task<> load();
    // The card left the view.
    void cancel();

    // What the card tells of itself. Drawn means on screen: the first draw since it showed loads.
    void drawn();
    // The card, shown, may stand for another key now (the session changed): loads again if it does.
    void keyMayHaveMoved();
    // Hidden: the load stops, and the next draw loads afresh.
    void hidden();

    // A picture scaled while decoding to at most 160 pixels on its longer side, orientation applied.
    static std::optional<QImage> thumbnailImage(const QByteArray& bytes);
    // The first page of a PDF, fitted into 112 by 144 points.
    static std::optional<QImage> pdfThumbnail(const QByteArray& bytes);

private:
    NativeRetainedFile file_;
    FilesClient& client_;
    TokenSource token_;
    std::optional<QImage> image_;
    std::optional<QString> text_;
    CancellationToken cancel_;
    QString loadedKey_;
    bool drawn_ = false;
    // Newest wins, for the account it was asked under; `cancel_` ends it.
    StoreRead read_{this};
};

} // namespace tessary
