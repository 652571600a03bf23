#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

#include "TessaryCore/base/ListRows.h"
#include "TessaryCore/conversation/ConversationBrowser.h"

#include <QDateTime>
#include <QPointer>

#include <map>
#include <vector>

namespace tessary {

// The chat timeline as rows: the load control, the earlier downloads and the cards that come
// before the first loaded message; one row per message, carrying its day header and the cards
// anchored to it; the working indicator. A message's row number is its position plus the rows
// above, so a change of one message is a change of one row.
class ConversationTimelineRows : public ListRows {
    Q_OBJECT
public:
    enum class Kind { loadControl, earlierDownload, browser, call, message, working };

    // One row as the view draws it; references stay valid until the next change of the model.
    struct Row {
        Kind kind = Kind::message;
        const ConversationMessage* message = nullptr;
        const ConversationFile* file = nullptr; // an earlier download
        const ConversationBrowser* browser = nullptr; // a leading browser card
        const ConversationVoiceTranscript* call = nullptr; // a leading call card
        std::vector<const ConversationVoiceTranscript*> calls; // under a message
        std::vector<const ConversationBrowser*> browsers; // under a message, after its calls
    };

    explicit ConversationTimelineRows(ConversationScreenStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Row row(int row) const;
    Kind kind(int row) const;
    int firstMessageRow() const { return headCount_; }
    // The message rows the model has announced (the store may be a step ahead within a change).
    int messageCount() const { return followedCount(); }
    // Bumped each time the row's content changed, so cached layouts of it are dropped.
    quint64 revision(int row) const;
    // The day header above a message row: "Today", "Yesterday" or the date; none when the
    // message has no time or shares its day with the message before it.
    std::optional<QString> dayHeader(int row, const QDateTime& now) const;
    bool hasDayHeader(int row) const;
    bool browserFinished(const ConversationBrowser& browser) const;

    // The one update of the message rows. Applies the changes of one edit of the store's
    // messages in order; each numbers rows as they stand once those before it are applied.
    void apply(const std::vector<RowChange>& changes);

    // The display id of the last message, and the last message itself, for scroll anchoring.
    std::optional<QString> lastDisplayID() const;
    const ConversationMessage* lastMessage() const;

signals:
    // The last message changed, in any way; old and new value for the anchoring rules.
    void lastMessageChanged(std::optional<tessary::ConversationMessage> before,
                            std::optional<tessary::ConversationMessage> after);

private:
    void storeChanged(ConversationStore::Field field);
    void rowsChanged(ConversationStore::Field field, RowChange change);
    // Applies the rows the store named; for a store that named none each message's revision is
    // compared with the one shown, two numbers a row.
    void messagesChanged();
    // The changed rows of an unnamed edit that moved no row; false when rows came or went.
    bool changedInPlace(std::vector<RowChange>& changes) const;
    // Finds the cards of each message again; the rows whose cards changed are marked.
    void rebuildAnchors();
    // Announces the head's rows again, then the message rows marked since.
    void rebuildHead();
    void updateWorking();
    int headRows() const;
    void touchRows(int first, int last);
    void followRowChange(const RowChange& change) override;
    void announceChanged(int first, int last) override;

    // What the model last announced of a message: the store's revision of it and which row it is.
    struct ShownMessage {
        quint64 revision = 0;
        size_t identity = 0; // a digest of the display id

        static ShownMessage of(const ConversationMessage& message);
        // Rows keep their place by display id: a draft and the backend's copy of it are one row.
        bool sameRow(const ConversationMessage& message) const;
        // A message without a revision is never taken as unchanged.
        bool shows(const ConversationMessage& message) const
        {
            return message.revision.value != 0 && revision == message.revision.value;
        }
    };

    ConversationScreenStore& store_;
    std::vector<ShownMessage> shown_;
    std::vector<RowChange> announced_; // named by the store since its last change of messages
    std::map<QString, std::vector<ConversationVoiceTranscript>> callAnchors_;
    std::map<QString, std::vector<ConversationBrowser>> browserAnchors_;
    std::vector<quint64> revisions_; // per message
    std::vector<size_t> ids_; // per message, a digest of its id: whether a change gave it another
    std::optional<ConversationMessage> lastShown_;
    qsizetype markedFirst_ = -1; // message rows whose cards changed, announced with the head
    qsizetype markedLast_ = -1;
    quint64 nextRevision_ = 1;
    quint64 headRevision_ = 0;
    int headCount_ = 0;
    bool working_ = false;
};

} // namespace tessary
