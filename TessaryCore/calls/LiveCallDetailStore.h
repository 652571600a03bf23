#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/calls/NativeVoiceSummary.h"
#include "TessaryCore/conversation/ConversationLiveResults.h"
#include "TessaryCore/net/CallHistoryClient.h"

#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessary {

// One saved live voice conversation: loaded while its screen is shown, reloaded every 10
// seconds while it is still in progress, with the files shared during it opened through a
// private staging folder of this screen (0700, files 0600) that is removed as soon as nothing
// shows a staged file any more. Main thread only; `changed` follows every change of state.
class LiveCallDetailStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds refreshInterval{10000};
    static constexpr qsizetype maxTextBytes = 1024 * 1024;
    static constexpr const char* loadFailure = "Could not refresh this conversation.";
    static constexpr const char* openFailure = "Could not open this shared file.";

    // The staging folder is `stagingRoot`/saved-live-<uuid>; it is made only when a file is opened.
    LiveCallDetailStore(QString id, std::shared_ptr<CallHistoryClient> client, Clock& clock = Clock::system(),
                        const QString& stagingRoot = {}, QObject* parent = nullptr);
    ~LiveCallDetailStore() override;

    // ---- what the screen hands in ----
    void setID(QString id);
    void setToken(std::optional<QString> token);
    void setScenePhase(ScenePhase phase);
    // Loading runs only while the screen is shown; going away removes staged files no longer shown.
    void setShown(bool shown);
    // Whether a staged file can be shown in the preview; the others go to the save sheet.
    void setPreviewable(std::function<bool(const QString& path)> previewable) { previewable_ = std::move(previewable); }
    // Whether sheets may open: false while the screen's mini app is put away.
    void setPresentable(std::function<bool()> presentable) { presentable_ = std::move(presentable); }

    // ---- the user's actions ----
    void retry();
    QCoro::Task<> load(CancellationToken cancel = {});
    void open(const ConversationFile& file);
    void closePreview();
    void closeUnsupported();

    // ---- state ----
    const QString& id() const { return id_; }
    const std::optional<NativeVoiceDetail>& detail() const { return detail_; }
    const ConversationLiveResults& results() const { return results_; }
    const std::optional<QString>& error() const { return read_.error(); }
    int revision() const { return revision_; }
    bool opening() const { return opening_; }
    const std::optional<QString>& previewPath() const { return previewPath_; }
    std::optional<QString> unsupportedPath() const { return presentable() ? unsupportedPath_ : std::nullopt; }
    const QString& directory() const { return directory_; }

    // ---- derived ----
    QString loadKey() const;
    // "In progress", the length as minutes and seconds, or "Duration unavailable".
    QString durationText() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    static bool defaultPreviewable(const QString& path);
    // The name a shared file is staged under: safe, and ending in ".txt" for text the preview
    // should show as plain text.
    static QString stagedName(const QString& filename);

private:
    QCoro::Task<> runTask(CancellationToken cancel);
    QCoro::Task<> runOpen(ConversationFile file, CancellationToken cancel);
    // The download's bytes, or CancellationError as soon as `cancel` fires, whatever the download does.
    static QCoro::Task<QByteArray> untilCancelled(QCoro::Task<QByteArray> download, CancellationToken cancel);
    // Writes the bytes into a new private subfolder; the path, or none when anything fails.
    std::optional<QString> stage(const QString& filename, const QByteArray& bytes) const;
    void updateTask();
    void clearForNewSubject();
    void removeStagedFiles();
    bool presentable() const { return !presentable_ || presentable_(); }

    QString id_;
    std::shared_ptr<CallHistoryClient> client_;
    Clock& clock_;
    std::function<bool(const QString&)> previewable_ = defaultPreviewable;
    std::function<bool()> presentable_;

    std::optional<QString> token_;
    ScenePhase phase_ = ScenePhase::active;
    bool shown_ = false;

    std::optional<NativeVoiceDetail> detail_;
    ConversationLiveResults results_{false};
    int revision_ = 0;
    std::optional<QString> unsupportedPath_;
    std::optional<QString> previewPath_;
    bool opening_ = false;
    CancellationToken fileCancel_;
    QString directory_;

    KeyedTask task_;
    StoreRead read_{this};
};

} // namespace tessary
