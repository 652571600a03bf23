#pragma once

#include "TessaryCore/conversation/ConversationFile.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tessary {

// Lets a file view withdraw the drags it started: once inactive, their exports stop. Shared with
// exports that may run on another thread, so `active` is read and written under the lock.
class ConversationDragScope {
public:
    bool isActive() const
    {
        std::lock_guard lock(mutex_);
        return active_;
    }
    void deactivate()
    {
        std::lock_guard lock(mutex_);
        active_ = false;
    }

private:
    mutable std::mutex mutex_;
    bool active_ = true;
};

// A conversation file dragged out of the chat: the receiver gets a copy, downloaded when it
// accepts the drop with the token of the moment the drag began.
struct ConversationFileDrag {
    using Download = std::function<QCoro::Task<QByteArray>(QUrl url, QString token, QUuid requestID)>;

    // The drop was withdrawn, signed out or cancelled; the receiver gets nothing.
    struct Cancelled : std::runtime_error {
        Cancelled() : std::runtime_error("cancelled") { }
    };
    struct WriteFailed : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    static constexpr const char* folderPrefix = "quibb-drag-";

    ConversationFile file;
    std::shared_ptr<ConversationDragScope> scope;
    std::optional<QString> token;

    // Downloads the file and writes it into a new private folder; returns the written file.
    // `cancelled` tells whether the drop itself was cancelled meanwhile.
    QCoro::Task<QString> exportFile(Download download, std::function<bool()> cancelled = {}) const;
};

} // namespace tessary
