#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QUuid>

#include <deque>
#include <optional>

namespace tessary::standin {

// The dictation service: multipart uploads start a job that polls its way to a transcript (or a
// scripted failure), style previews, and the live stream.
class QuilletModule : public StandInModule {
public:
    static constexpr qsizetype maxUploadBytes = 20 * 1024 * 1024;

    // How the next uploaded job ends.
    struct JobScript {
        enum class Outcome { completed, failed, noSpeech, stuck } outcome = Outcome::completed;
        int pollsBeforeDone = 1;                    // polls answered "processing" first
        std::optional<qint64> retryAfterSeconds{};  // sent with "processing"
        std::optional<QString> text{};              // else one naming the audio's size
    };

    struct Job {
        QUuid user;
        QUuid id;
        JobScript script;
        int polls = 0;
        qsizetype audioBytes = 0;
        QString style;
        QString styleInstructions;
    };

    void install(StandInServer& server) override;

    void scriptNextJob(JobScript script) { m_scripts.push_back(std::move(script)); }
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

    StandInServer* m_server = nullptr;
    QHash<QUuid, Job> m_jobs;
    std::deque<JobScript> m_scripts;
};

} // namespace tessary::standin
