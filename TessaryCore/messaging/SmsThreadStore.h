#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/base/PhaseTurns.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/messaging/SmsRecords.h"

#include <QCoroTask>
#include <QSet>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tessary {

class SMSClient;

// One SMS conversation: the newest page on every read of its key (token, peer and phase), older
// pages put in front as the reader scrolls up (each message once, an older page's copy kept), and
// the conversation marked read after each such read. Answers for another account or an older
// request are dropped. Main thread only.
class SmsThreadStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr const char* failureText = "Could not load this conversation.";

    struct Attachment {
        int number = 0; // the entry's position, counted from 1
        QUrl url;
    };

    SmsThreadStore(SMSClient& client, QString peer, TokenSource tokens, std::function<void()> onRead = {},
                   QObject* parent = nullptr);
    ~SmsThreadStore() override;

    const QString& peer() const { return peer_; }
    const std::deque<AssistantSMSMessage>& messages() const { return messages_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    bool readFailed() const { return readFailed_; }
    bool initialScroll() const { return initialScroll_; }
    ScenePhase phase() const { return phase_.phase(); }
    QString taskKey() const;
    // Whether a read of `key` ran to its end: showing the page again with it reads nothing.
    bool hasRead(const QString& key) const { return readKey_ == key; }
    bool showsOlderLoader() const { return cursor_ && !read_.error(); }
    bool showsEmpty() const { return !read_.busy() && messages_.empty() && !read_.error(); }

    // Inputs of the screen; a change of the key is read by the page that shows the conversation.
    void setPhase(ScenePhase phase);
    void tokenChanged();

    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    // The older-messages loader came into view: nothing before the first page was shown. Answers
    // the message that was first before the load, which the screen keeps in place.
    QCoro::Task<std::optional<QString>> loadOlder();
    QCoro::Task<> markRead(CancellationToken cancel = {});
    // The read of the key: the newest page, then the mark-read.
    QCoro::Task<> refreshTask(CancellationToken cancel);
    void resetThread();
    QuibbHandoff askAboutThread() const;

    // The links of a message: an entry that is no safe link shows none but keeps its number.
    static std::vector<Attachment> attachments(const AssistantSMSMessage& message);

signals:
    // The first page since creation or the last reset arrived: the list goes to its end.
    void scrollToLatest();

private:
    SMSClient& client_;
    QString peer_;
    TokenSource tokens_;
    std::function<void()> onRead_;
    std::deque<AssistantSMSMessage> messages_;
    QSet<QString> ids_;
    std::optional<QString> cursor_;
    StoreRead read_{this};
    bool readFailed_ = false;
    bool initialScroll_ = false;
    PhaseTurns phase_;
    std::optional<QString> token_;
    std::optional<QString> readKey_;
};

} // namespace tessary
