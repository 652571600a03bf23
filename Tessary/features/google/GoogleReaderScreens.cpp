/*
 * Builds the reader screens for Drive files, documents, workbooks and presentations, and the parts
 * that load on their own: a sheet's grid and a slide's picture. makeGoogleFileReader() picks the
 * screen and view for a kind, and the base templates tie each screen to its store. Sheet and slide
 * readers create their parts with a copy of their own context, so a part reads with the same
 * client and token. A slide's picture takes two steps: the store's read, then fetch() with an
 * address.
 */
#include "Tessary/features/google/GoogleReaderScreens.h"

#include "Tessary/features/google/ui/files/GoogleEditorReaders.h"
#include "Tessary/features/google/ui/files/GoogleFileReaders.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/ui/miniapp/MiniAppImageLoader.h"

namespace tessary {

GoogleReaderScreen::GoogleReaderScreen(GoogleFilesContext context, QObject* parent)
    : MiniAppScreen(parent), context_(std::move(context))
{
}

QString GoogleReaderScreen::assistantName() const
{
    // The qualified name selects the free function; unqualified, the call would find this member
    // instead.
    return tessary::assistantName(context_.appState);
}

void GoogleReaderScreen::followAssistantName(QObject* receiver, std::function<void(const QString&)> apply) const
{
    tessary::followAssistantName(context_.appState, receiver, std::move(apply));
}

DriveFileReaderScreen::DriveFileReaderScreen(GoogleFilesContext context, QString id, QObject* parent)
    : GoogleStoreReaderScreen(std::move(context), std::move(id), parent)
{
}

GoogleDocumentReaderScreen::GoogleDocumentReaderScreen(GoogleFilesContext context, QString id, QObject* parent)
    : GoogleStoreReaderScreen(std::move(context), std::move(id), parent)
{
}

// The access callback moves ahead of the ids here, because the base takes the trailing arguments
// as a pack and hands them to the store in this order: file, tab, cells.
GoogleSheetGridScreen::GoogleSheetGridScreen(GoogleFilesContext context, QString id, QString tab, QString cells,
                                             std::function<void()> onAccessLost, QObject* parent)
    : GoogleReaderPartScreen(std::move(context), std::move(onAccessLost), parent, std::move(id), std::move(tab),
                             std::move(cells))
{
}

GoogleSheetReaderScreen::GoogleSheetReaderScreen(GoogleFilesContext context, QString id, QObject* parent)
    : GoogleStoreReaderScreen(std::move(context), std::move(id), parent)
{
}

GoogleSheetGridScreen* GoogleSheetReaderScreen::openGrid(QString spreadsheet, QString tab, QString cells,
                                                         std::function<void()> onAccessLost) const
{
    // Created without a parent, so the caller has to take ownership.
    return new GoogleSheetGridScreen(context_, std::move(spreadsheet), std::move(tab), std::move(cells),
                                     std::move(onAccessLost));
}

GoogleSlideThumbnailScreen::GoogleSlideThumbnailScreen(GoogleFilesContext context, QString id, QString pageID,
                                                       std::function<void()> onAccessLost, QObject* parent)
    : GoogleReaderPartScreen(std::move(context), std::move(onAccessLost), parent, std::move(id), std::move(pageID))
{
}

// shown() loads only when the task moves to the session token, so the task is stopped here and not
// just left to finish.
void GoogleSlideThumbnailScreen::hidden()
{
    // The next appearance asks for a fresh address; nothing is cached.
    task_.stop();
}

// Deleting the old loader also drops its connections, so a late result for an earlier address
// can't reach the view. On the first call `loader_` is null, and deleting null does nothing.
void GoogleSlideThumbnailScreen::fetch(const QUrl& url)
{
    // A loader per address: no cookie, cache, session or redirect, 8 MiB within 30 s, decoded
    // off the window's thread within the picture budget.
    delete loader_;
    loader_ = new MiniAppImageLoader(MiniAppImageLoader::Limits{8LL * 1024 * 1024, std::chrono::seconds(30), 0}, this);
    // Both signals are connected before load() starts, so even an immediate result would be
    // delivered.
    connect(loader_, &MiniAppImageLoader::loaded, this, &GoogleSlideThumbnailScreen::pictureLoaded);
    connect(loader_, &MiniAppImageLoader::failed, this, &GoogleSlideThumbnailScreen::pictureFailed);
    loader_->load(url);
}

GoogleSlidesReaderScreen::GoogleSlidesReaderScreen(GoogleFilesContext context, QString id, QObject* parent)
    : GoogleStoreReaderScreen(std::move(context), std::move(id), parent)
{
}

GoogleSlideThumbnailScreen* GoogleSlidesReaderScreen::openThumbnail(QString presentation, QString pageID,
                                                                    std::function<void()> onAccessLost) const
{
    return new GoogleSlideThumbnailScreen(context_, std::move(presentation), std::move(pageID),
                                          std::move(onAccessLost));
}

QWidget* makeGoogleFileReader(const GoogleFilesContext& context, NativeGoogleFileKind kind, const QString& id,
                              QWidget* parent)
{
    // The kind alone decides: a document's id opened from the drive library gets the Drive reader,
    // not the document reader.
    switch (kind) {
    case NativeGoogleFileKind::docs:
        return new GoogleDocumentReaderView(new GoogleDocumentReaderScreen(context, id), parent);
    case NativeGoogleFileKind::sheets:
        return new GoogleSheetReaderView(new GoogleSheetReaderScreen(context, id), parent);
    case NativeGoogleFileKind::slides:
        return new GoogleSlidesReaderView(new GoogleSlidesReaderScreen(context, id), parent);
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the listed kinds.
    case NativeGoogleFileKind::drive: break;
    }
    return new DriveFileReaderView(new DriveFileReaderScreen(context, id), parent);
}

} // namespace tessary
