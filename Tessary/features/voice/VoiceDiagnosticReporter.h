#pragma once

#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/net/LiveVoiceClient.h"
#include "TessaryCore/voice/VoiceDiagnosticEvent.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <vector>

namespace tessary {

class PendingVoiceDiagnostics;

// What a reporter works with besides its call: the saved-report file, the clock of its elapsed
// times and retries, and where lifecycle events go: the application's analytics unless replaced.
struct VoiceDiagnosticsEnvironment {
    PendingVoiceDiagnostics* saved = nullptr;
    Clock* clock = &Clock::system();
    std::function<void(const AnalyticsEvent& event)> capture = [](const AnalyticsEvent& event) {
        Analytics::capture(event);
    };
};

// One call's black box: numbers and times each step, logs it, sends lifecycle steps to
// analytics, keeps the last few and, once the backend knows the call, posts them in batches.
// What cannot be posted is saved and sent again by a later call of the same voice session.
class VoiceDiagnosticReporter : public QObject {
    Q_OBJECT
public:
    static constexpr size_t maxPending = 12;

    VoiceDiagnosticReporter(LiveVoiceClient& client, QString token, QString sessionID,
                            VoiceDiagnosticsEnvironment environment, QObject* parent = nullptr);

    const QUuid& id() const { return m_id; }
    VoiceDiagnosticEvent::Stage stage() const { return m_stage; }
    void setStage(VoiceDiagnosticEvent::Stage stage) { m_stage = stage; }

    // Stamps, logs, queues and schedules an upload.
    void record(VoiceDiagnosticEvent event);
    // From now on queued events are posted.
    void enableUpload();

    const std::vector<VoiceDiagnosticEvent>& pending() const { return m_pending; }
    bool isUploading() const { return m_working; }

private:
    struct SavedReport;

    void scheduleUpload();
    static QCoro::Task<> drain(QPointer<VoiceDiagnosticReporter> self);
    static QCoro::Task<> resend(LiveVoiceClient& client, PendingVoiceDiagnostics* saved, QUuid id,
                                std::vector<VoiceDiagnosticEvent> events, QByteArray data, QString token);
    void giveUp(std::vector<VoiceDiagnosticEvent> batch);

    LiveVoiceClient& m_client;
    QString m_token;
    QString m_sessionID;
    VoiceDiagnosticsEnvironment m_environment;
    QUuid m_id = QUuid::createUuid();
    VoiceDiagnosticEvent::Stage m_stage = VoiceDiagnosticEvent::Stage::permission;
    std::chrono::milliseconds m_began;
    qint64 m_sequence = 0;
    std::vector<VoiceDiagnosticEvent> m_pending;
    bool m_working = false;
    bool m_uploadEnabled = false;
};

} // namespace tessary
