#pragma once

#include "TessaryCore/dictation/ConversationDictation.h"
#include "Tessary/ui/kit/NativeChatLinkPreview.h"
#include "TessaryCore/base/CancellationToken.h"

#include "TessaryCore/analytics/AnalyticsModels.h"
#include "TessaryCore/calls/ConversationCallDestination.h"
#include "TessaryCore/conversation/ConversationMessage.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/ConversationVoiceTranscript.h"
#include "TessaryCore/conversation/QuibbActivityState.h"
#include "TessaryCore/conversation/QuibbComposerContext.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"
#include "TessaryCore/voice/LiveVoiceState.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// What a chat page reads of and asks of its conversation store. Announces the store's field
// changes as the store does, and for messages first the rows an edit touched when it knows them.
class ConversationScreenStore : public QObject {
    Q_OBJECT
public:
    using Field = ConversationStore::Field;

    using QObject::QObject;

    virtual const std::vector<ConversationMessage>& messages() const = 0;
    virtual const std::vector<ConversationVoiceTranscript>& voiceCalls() const = 0;
    virtual const std::vector<ConversationBrowser>& browsers() const = 0;
    virtual const std::vector<QString>& itemOrder() const = 0;
    virtual const QSet<QString>& finishedBrowserTurns() const = 0;
    virtual const std::vector<ConversationFile>& uploads() const = 0;
    virtual const std::vector<ConversationFile>& earlierDownloads() const = 0;
    virtual bool hasMoreBefore() const = 0;
    virtual bool isLoadingOlder() const = 0;
    virtual bool showsTyping() const = 0;
    virtual std::optional<QString> sessionID() const = 0;
    virtual std::optional<QString> sessionStatus() const = 0;
    virtual bool isLoadingInitial() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool isSending() const = 0;
    virtual bool isCancelling() const = 0;
    virtual bool isResetting() const = 0;
    virtual bool isWorking() const = 0;
    virtual bool canEdit() const = 0;
    virtual bool canSend() const = 0;
    virtual bool isCheckingDelivery() const = 0;
    virtual std::optional<QString> errorMessage() const = 0;
    virtual std::optional<QString> notice() const = 0;
    virtual std::optional<QString> voiceSessionID() const = 0;
    virtual bool canStartVoice(const std::optional<QString>& token) const = 0;
    virtual QuibbActivityState activityState() const = 0;

    virtual QCoro::Task<> start(QString token) = 0;
    virtual void stop() = 0;
    virtual void stopForBackground() = 0;
    virtual void resumeFromBackground() = 0;
    virtual QCoro::Task<> refresh(bool reset) = 0;
    virtual QCoro::Task<> loadOlder() = 0;
    virtual QCoro::Task<> recover() = 0;
    virtual QCoro::Task<> startNewChat() = 0;
    virtual QCoro::Task<bool> send(QString text, std::vector<ConversationPreparedImage> attachments, QUuid clientTurnID,
                                   std::optional<QuibbHandoff> context) = 0;
    virtual QCoro::Task<bool> retry(QUuid clientTurnID) = 0;
    virtual QCoro::Task<> cancel() = 0;
    virtual void restorePending(const QString& text, const std::vector<ConversationPreparedImage>& attachments,
                                const QUuid& clientTurnID, const std::optional<QuibbHandoff>& context) = 0;
    // Called when a reply with content arrives; an empty function clears it.
    virtual void setReplyHandler(std::function<void()> handler) = 0;

signals:
    void changed(ConversationStore::Field field);
    // Which rows of messages or itemOrder an edit touched; `changed` for the field follows.
    void rowsChanged(ConversationStore::Field field, tessary::RowChange change);
};

// The shared live-voice controller as a chat page uses it.
class ConversationScreenVoice : public QObject {
    Q_OBJECT
public:
    using State = LiveVoice::State;
    enum class StartSource { phone, carPlay };

    using QObject::QObject;

    virtual State state() const = 0;
    virtual bool minimized() const = 0;
    virtual void setMinimized(bool minimized) = 0;
    virtual std::optional<QString> notice() const = 0;
    virtual void clearNotice() = 0;
    virtual qint64 finalizedCallVersion() const = 0;
    // Starts a call for this page's chat.
    virtual QCoro::Task<> start(QString token, QString sessionID, StartSource source) = 0;
    virtual QCoro::Task<> end(bool flag) = 0;

signals:
    void stateChanged(LiveVoice::State from, LiveVoice::State to);
    void minimizedChanged();
    void noticeChanged();
    void finalizedCallVersionChanged();
};

// The in-app dictation model as a chat page uses it: the composer's draft, the dictated take and
// its pending submission.
class ConversationScreenDictation : public QObject {
    Q_OBJECT
public:
    using State = ConversationDictation::State;
    struct Submission {
        QString text;
        std::vector<ConversationPreparedImage> attachments;
        std::optional<QuibbHandoff> context;
        bool operator==(const Submission&) const = default;
    };

    using QObject::QObject;

    virtual State state() const = 0;
    virtual QString draft() const = 0;
    virtual void setDraft(const QString& draft) = 0;
    virtual bool sendWhenReady() const = 0;
    virtual QUuid turnID() const = 0;
    // The take's stored submission; none without a take or without a submission.
    virtual std::optional<Submission> pendingSubmission() const = 0;

    virtual void interrupt() = 0;
    virtual void reset(bool scope) = 0;
    virtual void restoreTake(const std::optional<QUuid>& userID, const std::optional<QString>& sessionID,
                             const std::optional<QString>& token, bool flag) = 0;
    virtual std::optional<Submission> sendWhenReady(const QString& draft,
                                                    const std::vector<ConversationPreparedImage>& images,
                                                    const QuibbComposerContext& context) = 0;
    virtual void confirmDelivery(const QUuid& turnID, bool accepted) = 0;
    virtual void unblock() = 0;

signals:
    void stateChanged(tessary::ConversationDictation::State from, tessary::ConversationDictation::State to);
    void draftChanged();
};

// The desktop companion as a chat page uses it.
class ConversationScreenCompanion : public QObject {
    Q_OBJECT
public:
    // Files and links dropped on the companion, with the folder the files were copied into.
    struct Drop {
        QList<QUrl> urls;
        QString directory;
    };

    using QObject::QObject;

    virtual bool enabled() const = 0;
    virtual std::optional<QString> notice() const = 0;
    virtual qint64 dropVersion() const = 0;
    virtual void connect(const std::optional<QUuid>& chatID) = 0;
    virtual std::optional<Drop> takePendingDrop(const std::optional<QString>& token,
                                                const std::optional<QUuid>& chatID) = 0;

signals:
    void changed();
};

// What a chat page does outside itself; each may be left empty.
struct ConversationScreenEffects {
    std::function<void(const QUrl&)> openExternally; // the desktop opens a link or a local file
    std::function<void(const NativeConnectorDestination&)> openMiniApp;
    std::function<void()> openChats; // the chat list; absent: no navigation button
    std::function<void()> playReplySound;
    std::function<void()> softHaptic; // no haptics on the desktop
    std::function<void(const QString&)> announce; // accessibility announcement
    std::function<void()> resignFirstResponder; // the keyboard focus leaves every field
    std::function<void(const QImage&)> copyImage; // onto the clipboard
    std::function<void(bool)> setLaunchpadOpen;
    std::function<void()> refreshAssistantPreferences;
    std::function<void(AnalyticsEventName, const std::map<AnalyticsPropertyKey, AnalyticsValue>&)> capture;
};

// Network work of a chat page.
struct ConversationScreenNetwork {
    // The backend's own file, with the session token; throws on any failure.
    std::function<QCoro::Task<QByteArray>(QUrl url, QString token, QUuid requestID)> downloadFile;
    // A short call link followed to its call; none when it names none. May throw.
    std::function<QCoro::Task<std::optional<ConversationCallDestination>>(QUrl url)> resolveShortCallLink;
    // The preview of a vault request or set-up link card; none when it cannot be had. Without one
    // the chat shows no link cards.
    std::function<QCoro::Task<std::optional<NativeChatLinkPreview>>(QUrl link, CancellationToken cancel)> linkPreview;
};

} // namespace tessary
