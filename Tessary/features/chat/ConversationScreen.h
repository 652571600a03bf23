#pragma once

#include "Tessary/features/chat/ConversationChrome.h"
#include "Tessary/features/chat/ConversationFileAction.h"
#include "Tessary/features/chat/composer/ConversationFileDrop.h"
#include "Tessary/features/chat/ConversationLinkRoute.h"
#include "Tessary/features/chat/ConversationScreenPorts.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace tessary {

class AppState;
class TransientNotice;

// One chat page's state and decisions: when its stream starts and stops, what its chrome shows,
// where a tapped link goes, sending, retry and stop, dropped files and opened files. Reads and
// drives its store, live voice, dictation and the companion through their ports; the page's
// widgets only show what it holds and report what the user did. Main thread only.
class ConversationScreen : public QObject {
    Q_OBJECT
public:
    enum class ScenePhase { active, inactive, background };
    // What the content area shows: nothing while the first page loads, the empty state, or the timeline.
    enum class ContentArea { blank, empty, timeline };

    struct Ports {
        AppState* appState = nullptr;
        ConversationScreenStore* store = nullptr;
        ConversationScreenVoice* voice = nullptr;
        ConversationScreenDictation* dictation = nullptr;
        ConversationScreenCompanion* companion = nullptr; // none: no desktop companion
        Clock* clock = nullptr; // none: the system's
    };

    ConversationScreen(Ports ports, std::optional<QUuid> chatID, ConversationScreenEffects effects,
                       ConversationScreenNetwork network, ConversationLinkParsers parsers = {},
                       QObject* parent = nullptr);
    ~ConversationScreen() override;

    const Ports& ports() const { return ports_; }
    const std::optional<QUuid>& chatID() const { return chatID_; }
    const ConversationScreenEffects& effects() const { return effects_; }

    // ---- what the page's view reports ----
    void appear();
    void disappear();
    void setScenePhase(ScenePhase phase);
    void setLaunchpadOpen(bool open);
    void setChatsPresented(bool presented);
    void setHeaderHeight(double height);
    void setComposerFocused(bool focused);

    // ---- derived ----
    bool isActive() const;
    bool isVoiceBusy() const;
    bool isDictationBusy() const;
    bool conversationVisible() const;
    bool liveVoiceRequestReady() const;
    std::optional<QUuid> pendingFocusRequestID() const;
    QString companionDropKey() const;
    ContentArea contentArea() const;
    bool showsComposerArea() const { return !isVoiceBusy(); }
    ConversationStatusRows statusRows() const;
    ConversationTopBar topBar() const;
    double timelineTopInset() const { return ConversationTopBar::topInset(headerHeight_); }
    // Drops are taken now; the outline may show while a drag that would be taken hovers.
    bool dropEnabled() const;
    bool showsDropOutline() const;
    bool voiceEnabled() const;

    // ---- state ----
    ScenePhase scenePhase() const { return scenePhase_; }
    bool launchpadOpen() const { return launchpadOpen_; }
    bool chatsPresented() const { return chatsPresented_; }
    const QuibbComposerContext& composerContext() const { return composerContext_; }
    const std::vector<ConversationPreparedImage>& preparedImages() const { return preparedImages_; }
    const std::optional<QString>& previewPath() const { return previewPath_; }
    const std::optional<ConversationFileActionPresentation>& fileActionSheet() const { return fileActionSheet_; }
    const std::optional<QString>& fileActionNotice() const { return fileActionNotice_; }
    const std::optional<ConversationBrowserDestination>& browserDestination() const { return browserDestination_; }
    const std::optional<ConversationCallDestination>& callDestination() const { return callDestination_; }
    bool addingVaultItem() const { return addingVaultItem_; }
    bool vaultCardRequested() const { return vaultCardRequested_; }
    const ConversationFileOpening& fileOpening() const { return fileOpening_; }
    const std::optional<QString>& fileError() const { return fileError_; }
    const QString& previewDirectory() const { return previewDirectory_; }
    bool isOnScreen() const { return isOnScreen_; }
    double headerHeight() const { return headerHeight_; }
    bool composerIsFocused() const { return composerIsFocused_; }
    const QList<QUrl>& droppedFiles() const { return droppedFiles_; }
    const std::optional<QString>& droppedFilesToken() const { return droppedFilesToken_; }
    bool isFileDropTarget() const { return isFileDropTarget_; }
    bool isLoadingFileDrop() const { return isLoadingFileDrop_; }
    const std::optional<ConversationFileDrop::Batch>& stagedDrop() const { return stagedDrop_; }
    const std::optional<NativeSetupLink>& setupLink() const { return setupLink_; }

    // Written back by the composer and its context strip.
    void setComposerContext(const QuibbComposerContext& context);
    void setPreparedImages(std::vector<ConversationPreparedImage> images);
    // The composer took the staged files (or refused them): the staging folder goes.
    void setDroppedFiles(QList<QUrl> files);
    void setFileDropTarget(bool targeted);

    // Presentations closing themselves.
    void closePreview();
    void finishFileActionSheet();
    void closeSetupLink();
    void closeVaultFlow();
    void closeBrowser();
    void closeCall();
    void dismissFileError();
    void dismissFileActionNotice();
    void dismissVoiceNotice();

    // ---- what the user does ----
    void openLink(const QUrl& url);
    void send(const std::optional<QString>& text, std::vector<ConversationPreparedImage> images);
    void sendDictation();
    void retry(const ConversationMessage& message);
    void stop();
    void loadOlder();
    bool receiveDrop(const QList<ConversationDropItem>& items);
    void openFile(const ConversationFile& file, ConversationFileAction action);
    void startVoice();
    void removeContext();
    void toggleLaunchpad();
    void openChats();
    // The banner's action: start a new chat, dismiss the file error or reconnect.
    void bannerAction();

    // Equal account guards: both absent, or both present and equal.
    static bool sameAccount(const std::optional<QString>& a, const std::optional<QString>& b) { return a == b; }

signals:
    // Any of the page's own state changed.
    void changed();

private:
    // Life cycle (hooks on the app state, the store, live voice, dictation and the companion).
    void appStateChanged(int field);
    void storeChanged(ConversationStore::Field field);
    void voiceStateChanged(LiveVoice::State from, LiveVoice::State to);
    void dictationStateChanged(tessary::ConversationDictation::State from, tessary::ConversationDictation::State to);
    void companionChanged();
    void activeChanged(bool active);
    void tokenChanged();
    void accountChanged();
    void resetRequested();
    void startStream();
    QCoro::Task<> runStreamStart(QString token, quint64 generation);
    void restoreDictationTake();
    // Whether the dictated turn is in the timeline as accepted or canonical.
    bool delivered(const QUuid& turn) const;
    void updateReplyHandler();
    void replyArrived();
    void updateConversationVisibility();
    void takeHandoff();
    void reevaluate();
    void removePreviewDirectory();
    void endCall();
    void refreshStore();

    // Actions.
    QCoro::Task<> resolveCallLink(QUrl url, std::optional<QString> guard, CancellationToken cancel);
    QCoro::Task<> runSend(std::optional<QString> guard, QString text, std::vector<ConversationPreparedImage> images,
                          std::optional<QuibbHandoff> handoff);
    QCoro::Task<> sendDraft(std::optional<QString> guard, ConversationScreenDictation::Submission submission,
                            QUuid turnID);
    QCoro::Task<> runVoiceEntry();
    void automaticSend();

    // Files.
    QCoro::Task<> loadDrop(QList<ConversationDropItem> items, std::optional<QString> guard,
                           std::optional<QString> sessionID);
    bool dropStillWanted(const std::optional<QString>& guard, const std::optional<QString>& sessionID) const;
    void takeCompanionDrop();
    // Whether the chat can take the companion's drop now: shown, active, not busy with something else.
    bool canTakeCompanionDrop() const;
    QCoro::Task<> runFileOpening(QUrl url, QString token, QUuid requestID, ConversationFileAction action,
                                 ConversationFile file, CancellationToken cancel);
    void cancelFileTask();
    std::optional<QString> writeCopy(const QString& filename, const QByteArray& bytes) const;

    void set();
    // A new removal's Undo shows for a short while; then, or once it is gone, it is forgotten.
    void followRemoval();

    Ports ports_;
    std::optional<QUuid> chatID_;
    ConversationScreenEffects effects_;
    ConversationScreenNetwork network_;
    ConversationLinkParsers parsers_;

    // The view's reports.
    ScenePhase scenePhase_ = ScenePhase::active;
    bool launchpadOpen_ = false;
    bool chatsPresented_ = false;

    // The page's own state.
    QuibbComposerContext composerContext_{std::nullopt, std::nullopt};
    TransientNotice* removalUndo_ = nullptr;
    std::optional<QUuid> undoFor_; // the hand-off whose removal's Undo shows
    std::vector<ConversationPreparedImage> preparedImages_;
    std::optional<QString> previewPath_;
    std::optional<ConversationFileActionPresentation> fileActionSheet_;
    std::optional<QString> fileActionNotice_;
    std::optional<ConversationBrowserDestination> browserDestination_;
    std::optional<ConversationCallDestination> callDestination_;
    bool addingVaultItem_ = false;
    bool vaultCardRequested_ = false;
    std::optional<CancellationToken> callLinkTask_;
    std::optional<CancellationToken> fileTask_;
    ConversationFileOpening fileOpening_;
    std::optional<QString> fileError_;
    QString previewDirectory_;
    bool isOnScreen_ = false;
    double headerHeight_ = 0;
    bool composerIsFocused_ = false;
    QList<QUrl> droppedFiles_;
    std::optional<QString> droppedFilesToken_;
    bool isFileDropTarget_ = false;
    bool isLoadingFileDrop_ = false;
    std::optional<ConversationFileDrop::Batch> stagedDrop_;
    std::optional<NativeSetupLink> setupLink_;

    // What the hooks compare against.
    bool appeared_ = false;
    bool wasActive_ = false;
    std::optional<QString> lastVoiceSessionID_;
    std::optional<QString> lastSessionID_;
    std::optional<QString> lastCompanionNotice_;
    bool lastLiveVoiceReady_ = false;
    std::optional<QUuid> focusKey_;
    quint64 focusGeneration_ = 0;
    std::optional<QString> dropKey_;
    quint64 dropGeneration_ = 0;
    bool dropReady_ = false;
    quint64 streamGeneration_ = 0;
};

} // namespace tessary
