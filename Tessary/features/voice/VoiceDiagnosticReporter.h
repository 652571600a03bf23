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

    const QUuid& id() const { return id_; }
    VoiceDiagnosticEvent::Stage stage() const { return stage_; }
    void setStage(VoiceDiagnosticEvent::Stage stage) { stage_ = stage; }

    // Stamps, logs, queues and schedules an upload.
    void record(VoiceDiagnosticEvent event);
    // From now on queued events are posted.
    void enableUpload();

    const std::vector<VoiceDiagnosticEvent>& pending() const { return pending_; }
    bool isUploading() const { return working_; }

private:
    struct SavedReport;

    void scheduleUpload();
    static QCoro::Task<> drain(QPointer<VoiceDiagnosticReporter> self);
    static QCoro::Task<> resend(LiveVoiceClient& client, PendingVoiceDiagnostics* saved, QUuid id,
                                std::vector<VoiceDiagnosticEvent> events, QByteArray data, QString token);
    void giveUp(std::vector<VoiceDiagnosticEvent> batch);

    LiveVoiceClient& client_;
    QString token_;
    QString sessionID_;
    VoiceDiagnosticsEnvironment environment_;
    QUuid id_ = QUuid::createUuid();
    VoiceDiagnosticEvent::Stage stage_ = VoiceDiagnosticEvent::Stage::permission;
    std::chrono::milliseconds began_;
    qint64 sequence_ = 0;
    std::vector<VoiceDiagnosticEvent> pending_;
    bool working_ = false;
    bool uploadEnabled_ = false;
};

} // namespace tessary
