#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QUuid>

#include <deque>
#include <optional>

namespace tessary::standin {

// The dictation service: multipart uploads start a job that polls its way to a transcript (or a
// scripted failure), style previews, and the live stream. Also the composer's dictation jobs,
// uploaded under the take's own id and read back by it, whose answers tests script in order.
class QuilletModule : public StandInModule {
public:
    static constexpr qsizetype maxUploadBytes = 20 * 1024 * 1024;
    // A job's style as the application names it, and a custom style's instructions of at most 2,000
    // characters (two units each at most); past them, 422. An account keeps its newest jobs of each kind,
    // each held in its room.
    static constexpr qsizetype maxStyleCharacters = 64;
    static constexpr qsizetype maxInstructionUnits = 2 * 2000;
    static constexpr int maxJobs = 50;

    // How the next uploaded job ends.
    struct JobScript {
        enum class Outcome { completed, failed, noSpeech, stuck } outcome = Outcome::completed;
        int pollsBeforeDone = 1; // polls answered "processing" first
        std::optional<qint64> retryAfterSeconds{}; // sent with "processing"
        std::optional<QString> text{}; // else one naming the audio's size
    };

    struct Job {
        QUuid user;
        QUuid id;
        JobScript script;
        int polls = 0;
        qsizetype audioBytes = 0;
        QString style;
        QString styleInstructions;
        qint64 order = 0; // when it was made, among the module's jobs
        qsizetype bytes = 0; // what it is held for
    };

    // One scripted answer to a composer dictation request (an upload or a read).
    struct ComposerAnswer {
        enum class Kind { notFound, processing, completed, failed, noSpeech } kind = Kind::completed;
        std::optional<QString> text{}; // with completed; else one naming the audio's size
        std::optional<qint64> retryAfterSeconds{}; // with processing
    };

    // A composer dictation job: what was uploaded under the id and how often it was asked for.
    struct ComposerJob {
        QUuid user;
        QUuid id;
        qsizetype audioBytes = 0;
        int uploads = 0;
        int reads = 0;
        qint64 order = 0;
        qsizetype bytes = 0;
    };

    void install(StandInServer& server) override;

    // The next composer requests, in order, get these answers; `times` -1 answers every later one.
    // Unscripted, an upload answers "processing" and a read "completed" (404 before any upload).
    void scriptComposer(ComposerAnswer answer, int times = 1);
    void clearComposerScripts() { composerScripts_.clear(); }
    std::optional<ComposerJob> composerJob(const QUuid& id) const;
    int composerUploads() const { return composerUploads_; }
    int composerReads() const { return composerReads_; }

    void scriptNextJob(JobScript script) { scripts_.push_back(std::move(script)); }
    std::optional<Job> job(const QUuid& id) const;

    // A form field of a multipart/form-data body, by name.
    struct Part {
        QByteArray name;
        std::optional<QByteArray> filename;
        QByteArray contentType;
        QByteArray data;
    };
    // The parts of a multipart/form-data body; none when it is not one.
    static std::optional<std::vector<Part>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

private:
    Response upload(const Request& request);
    Response poll(const Request& request);
    Response preview(const Request& request);
    QJsonObject state(Job& job, bool polled);
    Response composerUpload(const Request& request);
    Response composerRead(const Request& request);
    std::optional<ComposerAnswer> takeComposerScript();
    // Makes room for one more of the user's jobs, `bytes` held: past `maxJobs` the oldest is forgotten.
    template <typename T>
    std::optional<Response> keepRoom(QHash<QUuid, T>& jobs, const QUuid& user, qsizetype bytes);
    static Response composerAnswer(const ComposerJob& job, const ComposerAnswer& answer);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Job> jobs_;
    std::deque<JobScript> scripts_;
    QHash<QUuid, ComposerJob> composerJobs_;
    std::deque<std::pair<ComposerAnswer, int>> composerScripts_;
    int composerUploads_ = 0;
    int composerReads_ = 0;
    qint64 made_ = 0;
};

} // namespace tessary::standin
