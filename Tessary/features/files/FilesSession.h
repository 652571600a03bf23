#pragma once

#include "TessaryCore/files/NativeRetainedFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

class FileDetailStore;
class FileThumbnailStore;
class FilesClient;

// What the files widgets read of the application's session, the changes to it they follow, and the
// stores of the files they show, made here over the session's client; their screen makes it over the
// application's state (FilesScreen::session).
class FilesSession : public QObject {
    Q_OBJECT
public:
    FilesSession(FilesClient& client, std::function<std::optional<QString>()> token,
                 std::function<QString()> assistantName, QObject* parent = nullptr);

    std::optional<QString> token() const { return token_ ? token_() : std::nullopt; }
    // The session's token as its stores read it; none once the session is gone.
    std::function<std::optional<QString>()> tokens() const;
    // The assistant's name as the origins name it.
    QString assistantName() const;

    // The picture and the detail of `file`, owned by `parent`.
    FileThumbnailStore* thumbnail(const NativeRetainedFile& file, QObject* parent) const;
    FileDetailStore* detail(const NativeRetainedFile& file, QObject* parent) const;

signals:
    // Another account signed in (or none).
    void accountChanged();
    void assistantRenamed();

private:
    FilesClient& client_;
    std::function<std::optional<QString>()> token_;
    std::function<QString()> assistantName_;
};

} // namespace tessary
