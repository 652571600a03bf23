#pragma once

#include "Tessary/features/chat/composer/ComposerState.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>
#include <variant>

namespace tessary {

// How the composer turns chosen files, photos, camera shots and dropped files into the
// attachments of the next message, within the limits, and the one error line it shows.
// Main thread; the file reads and image work run on worker threads.
class ComposerAttachments : public QObject {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    // A file selection, or the error the chooser reported.
    using Selection = std::variant<QList<QUrl>, QString>;

    ComposerAttachments(ComposerState* state, TokenSource token, QObject* parent = nullptr);

    bool preparing() const { return preparing_; }
    const std::optional<QString>& error() const { return error_; }
    void clearError();

    // Chosen or dropped files, all or nothing. `token` is the session the files belong to; none
    // means the current one.
    QCoro::Task<> importFiles(Selection selection, std::optional<QString> token);
    // Photos picked from the pictures folder, each shown as soon as it is ready.
    QCoro::Task<> addPickedPhotos(QList<QUrl> photos);
    // The camera's JPEG, or nothing when the user cancelled.
    QCoro::Task<> addCapturedPhoto(std::optional<QByteArray> photo);
    void removeImage(const QUuid& id);
    // Runs when the page hands over dropped files: imports them under their own token, then
    // empties the list in every case.
    QCoro::Task<> takeDroppedFiles();

signals:
    void changed();

private:
    // Adds `images` after the composer's attachments, while the composer is there.
    void attach(const std::vector<ConversationPreparedImage>& images);
    void setPreparing(bool preparing);
    void setError(std::optional<QString> error);

    QPointer<ComposerState> state_;
    TokenSource token_;
    bool preparing_ = false;
    std::optional<QString> error_;
};

} // namespace tessary
