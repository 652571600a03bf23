#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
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
    void setPreviewable(std::function<bool(const QString& path)> previewable)
    {
        m_previewable = std::move(previewable);
    }
    // Whether sheets may open: false while the screen's mini app is put away.
    void setPresentable(std::function<bool()> presentable) { m_presentable = std::move(presentable); }

    // ---- the user's actions ----
    void retry();
    QCoro::Task<> load(CancellationToken cancel = {});
    void open(const ConversationFile& file);
    void closePreview();
    void closeUnsupported();

    // ---- state ----
    const QString& id() const { return m_id; }
    const std::optional<NativeVoiceDetail>& detail() const { return m_detail; }
    const ConversationLiveResults& results() const { return m_results; }
    const std::optional<QString>& error() const { return m_error; }
    int revision() const { return m_revision; }
    bool opening() const { return m_opening; }
    const std::optional<QString>& previewPath() const { return m_previewPath; }
    std::optional<QString> unsupportedPath() const { return presentable() ? m_unsupportedPath : std::nullopt; }
    const QString& directory() const { return m_directory; }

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
    // Writes the bytes into a new private subfolder; the path, or none when anything fails.
    std::optional<QString> stage(const QString& filename, const QByteArray& bytes) const;
    void updateTask();
    void clearForNewSubject();
    void removeStagedFiles();
    bool presentable() const { return !m_presentable || m_presentable(); }

    QString m_id;
    std::shared_ptr<CallHistoryClient> m_client;
    Clock& m_clock;
    std::function<bool(const QString&)> m_previewable = defaultPreviewable;
    std::function<bool()> m_presentable;

    std::optional<QString> m_token;
    ScenePhase m_phase = ScenePhase::active;
    bool m_shown = false;

    std::optional<NativeVoiceDetail> m_detail;
    Generation m_detailRequests;
    ConversationLiveResults m_results{false};
    std::optional<QString> m_error;
    int m_revision = 0;
    std::optional<QString> m_unsupportedPath;
    std::optional<QString> m_previewPath;
    bool m_opening = false;
    CancellationToken m_fileCancel;
    QString m_directory;

    KeyedTask m_task;
};

} // namespace tessary
