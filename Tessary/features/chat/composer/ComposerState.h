#pragma once

#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace tessary {

// The chat's state as the composer needs it: whether a message can go now and what runs.
struct ComposerFlags {
    bool enabled = false; // the chat can take a message
    bool voiceEnabled = false; // live voice may start from the menu command
    bool working = false; // the assistant works on a turn
    bool sending = false; // a send is in flight
    bool cancelling = false; // a stop request is in flight
    bool requiresDictationReview = false; // a dictated text is reviewed before it goes
    bool desktopCommandsEnabled = false; // the composer's menu commands are published

    bool operator==(const ComposerFlags&) const = default;
};

// What the chat page owns of its composer: the draft, the attachments of the next message, the
// files waiting to become attachments, the focus, the context and the chat's flags. The page
// keeps one per chat; the composer reads and writes it and redraws on `changed`.
class ComposerState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& draft() const { return draft_; }
    void setDraft(const QString& draft);
    const std::vector<ConversationPreparedImage>& attachments() const { return attachments_; }
    void setAttachments(std::vector<ConversationPreparedImage> attachments);
    // Files handed over by a drop, with the session token they were accepted under.
    const QList<QUrl>& droppedFiles() const { return droppedFiles_; }
    const std::optional<QString>& droppedFilesToken() const { return droppedFilesToken_; }
    void setDroppedFiles(QList<QUrl> files, std::optional<QString> token);
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    const std::optional<QuibbHandoff>& selectedContext() const { return selectedContext_; }
    void setSelectedContext(std::optional<QuibbHandoff> context);
    const ComposerFlags& flags() const { return flags_; }
    void setFlags(const ComposerFlags& flags);

signals:
    void draftChanged();
    void attachmentsChanged();
    // The dropped files changed; the page deletes a staged batch when they become empty.
    void droppedFilesChanged();
    void focusedChanged();
    void selectedContextChanged();
    void flagsChanged();

private:
    QString draft_;
    std::vector<ConversationPreparedImage> attachments_;
    QList<QUrl> droppedFiles_;
    std::optional<QString> droppedFilesToken_;
    bool focused_ = false;
    std::optional<QuibbHandoff> selectedContext_;
    ComposerFlags flags_;
};

} // namespace tessary
