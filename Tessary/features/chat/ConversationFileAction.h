#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

// What can be done with a file of the conversation.
enum class ConversationFileAction { preview, share, saveFile, copyImage, saveImage };

// A downloaded copy waiting to be shared or saved.
struct ConversationFileActionPresentation {
    QUuid id;
    QString path; // the local copy
    ConversationFileAction action = ConversationFileAction::share;

    bool operator==(const ConversationFileActionPresentation&) const = default;
};

// The file the chat is opening and the one request that may still change the screen.
struct ConversationFileOpening {
    std::optional<QString> url;
    std::optional<QUuid> requestID;

    bool operator==(const ConversationFileOpening&) const = default;

    bool isCurrent(const QUuid& id) const { return requestID == id; }
    // Ends the request when it is still the current one.
    bool finish(const QUuid& id)
    {
        if (!isCurrent(id))
            return false;
        url.reset();
        requestID.reset();
        return true;
    }
};

} // namespace tessary
