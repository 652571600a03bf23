/*
 * Turns a drag into a file on disk: checks the session and address, downloads, checks again that
 * the drag still stands, then writes into a fresh folder. Being a coroutine, it hands its
 * exceptions to whoever awaits the task.
 */
#include "Tessary/features/chat/ConversationFileDrag.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"

#include <QDir>
#include <QUrl>
#include <QUuid>

namespace tessary {

QCoro::Task<QString> ConversationFileDrag::exportFile(Download download, std::function<bool()> cancelled) const
{
    // Copies: the export may outlive the view that started it.
    const ConversationFile file = this->file;
    const std::shared_ptr<ConversationDragScope> scope = this->scope;
    const std::optional<QString> token = this->token;
    if (!token || !scope || !scope->isActive())
        throw Cancelled();
    // Strict parsing refuses a malformed address instead of repairing it; an empty one is tested
    // apart.
    const QUrl url(file.url, QUrl::StrictMode);
    if (!url.isValid() || file.url.isEmpty() || !download)
        throw Cancelled();
    auto downloading = download(url, *token, QUuid::createUuid());
    const QByteArray bytes = co_await std::move(downloading);
    // Withdrawn while downloading: the bytes are dropped, nothing is written.
    if ((cancelled && cancelled()) || !scope->isActive())
        throw Cancelled();
    const QString folder = PrivateFiles::newTemporaryFolder(QLatin1String(folderPrefix));
    if (folder.isEmpty())
        throw WriteFailed("the drag folder could not be made");
    const QString target = QDir(folder).filePath(safeFileName(file.filename));
    if (!PrivateFiles::write(target, bytes)) {
        // A failed write takes its folder along. After a success the folder stays, since the
        // receiver still has to read the returned file.
        PrivateFiles::removeFolder(folder);
        throw WriteFailed("the dragged file could not be written");
    }
    co_return target;
}

} // namespace tessary
