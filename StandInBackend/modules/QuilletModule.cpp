/*
 * Keeps two kinds of dictation jobs in memory, one for the Quillet routes and one for the
 * composer, and answers uploads and reads from them. An upload passes its checks, gets room
 * through keepRoom, is stored under the id the client chose and only then takes a script from the
 * front of a queue. A Quillet job carries its script for life and state works out each answer from
 * its poll count, while a composer script is spent on a single request. Both kinds share one
 * counter for their age and the same per-account room.
 */
#include "StandInBackend/modules/QuilletModule.h"

#include "StandInBackend/AccountRoom.h"

#include "TessaryCore/base/UuidText.h"

#include <QJsonObject>

namespace tessary::standin {

void QuilletModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("POST", QStringLiteral("/api/v1/quillet/dictations"), [this](const Request& r) { return upload(r); },
                 {"multipart/form-data"});
    server.route("GET", QStringLiteral("/api/v1/quillet/dictations/{id}"),
                 [this](const Request& r) { return poll(r); });
    server.route("POST", QStringLiteral("/api/v1/quillet/styles/preview"),
                 [this](const Request& r) { return preview(r); });
    server.route("POST", QStringLiteral("/api/v1/conversations/dictations"),
                 [this](const Request& r) { return composerUpload(r); }, {"multipart/form-data"});
    server.route("GET", QStringLiteral("/api/v1/conversations/dictations/{id}"),
                 [this](const Request& r) { return composerRead(r); });
}

void QuilletModule::scriptComposer(ComposerAnswer answer, int times)
{
    composerScripts_.emplace_back(std::move(answer), times);
}

std::optional<QuilletModule::ComposerJob> QuilletModule::composerJob(const QUuid& id) const
{
    const auto it = composerJobs_.constFind(id);
    return it == composerJobs_.cend() ? std::nullopt : std::optional<ComposerJob>(*it);
}

// Hands out the front script and uses up one of its turns. With `times` 2 the first call leaves 1
// and the second reaches 0 and drops the entry. With -1 the count is never touched, so the entry
// stays in front and scripts queued behind it wait until the queue is cleared.
std::optional<QuilletModule::ComposerAnswer> QuilletModule::takeComposerScript()
{
    if (composerScripts_.empty())
        return std::nullopt;
    auto& [answer, times] = composerScripts_.front();
    // Copied first, because `answer` refers into the entry that pop_front destroys.
    const ComposerAnswer taken = answer;
    if (times > 0 && --times == 0)
        composerScripts_.pop_front();
    return taken;
}

// Turns a scripted or default answer into a response. A missing text is replaced by one naming the
// job's byte count, so tests can see which upload was heard. Speechless audio is reported as a
// failed job with an extra error field, not as a status of its own.
Response QuilletModule::composerAnswer(const ComposerJob& job, const ComposerAnswer& answer)
{
    using Kind = ComposerAnswer::Kind;
    QJsonObject body{{"id", uuidUpper(job.id)}};
    switch (answer.kind) {
    case Kind::notFound: return Response::error(404, QStringLiteral("No such dictation"));
    case Kind::processing:
        body.insert("status", "processing");
        if (answer.retryAfterSeconds)
            body.insert("retry_after_seconds", *answer.retryAfterSeconds);
        break;
    case Kind::completed:
        body.insert("status", "completed");
        body.insert("text", answer.text.value_or(QStringLiteral("Heard %1 bytes of audio.").arg(job.audioBytes)));
        break;
    case Kind::failed: body.insert("status", "failed"); break;
    case Kind::noSpeech:
        body.insert("status", "failed");
        body.insert("error", "no_speech");
        break;
    }
    return Response::json(body);
}

// Checks run from cheap to costly, and the counters and the script queue are touched only once the
// upload is accepted. A refused upload thus leaves the next scripted answer in place for the one
// after it.
Response QuilletModule::composerUpload(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    // The form around the audio is small; anything past this cannot hold an acceptable recording.
    if (request.body.size() > maxUploadBytes + 64 * 1024)
        return Response::error(413, QStringLiteral("The upload is too large"));
    // The form must hold exactly two parts in this order, the id and then the audio, and the audio
    // must come with a filename.
    const auto parts = parseMultipart(request.header("Content-Type"), request.body);
    if (!parts || parts->size() != 2 || parts->at(0).name != "dictation_id" || parts->at(1).name != "audio"
        || !parts->at(1).filename)
        return Response::error(422, QStringLiteral("dictation_id and audio are required"));
    const auto id = parseUuid(QString::fromUtf8(parts->at(0).data));
    if (!id)
        return Response::error(422, QStringLiteral("dictation_id must be a UUID"));
    // The first size check allowed 64 KiB for the form around the audio; this one holds the audio
    // itself to the limit.
    const QByteArray& audio = parts->at(1).data;
    if (audio.size() > maxUploadBytes)
        return Response::error(413, QStringLiteral("The recording is too large"));
    if (audio.isEmpty())
        return Response::error(422, QStringLiteral("The recording is empty"));
    const auto existing = composerJobs_.constFind(*id);
    if (existing != composerJobs_.cend() && existing->user != *user)
        return Response::error(409, QStringLiteral("The dictation belongs to someone else"));
    // Only a new id takes up room. A repeated upload of the same id keeps its first order and held
    // bytes, so it doesn't become newer when keepRoom looks for the oldest job.
    if (existing == composerJobs_.cend()) {
        if (auto refused = keepRoom(composerJobs_, *user, AccountRoom::itemBytes))
            return *refused;
        composerJobs_.insert(*id, ComposerJob{*user, *id, 0, 0, 0, ++made_, AccountRoom::itemBytes});
    }
    ++composerUploads_;
    ComposerJob& job = composerJobs_[*id];
    job.user = *user;
    job.id = *id;
    job.audioBytes = audio.size();
    ++job.uploads;
    return composerAnswer(job, takeComposerScript().value_or(ComposerAnswer{ComposerAnswer::Kind::processing}));
}

// Reads one job back. The read is counted once the id parses, even if no such job exists, whereas
// the job's own count rises only for its owner.
Response QuilletModule::composerRead(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    if (!id)
        return Response::error(404, QStringLiteral("No such dictation"));
    ++composerReads_;
    const auto it = composerJobs_.find(*id);
    // Stands in for a job that is missing or belongs to another user, so that a scripted answer
    // still has an id to name. A scripted completion without text then says "Heard 0 bytes of
    // audio.".
    ComposerJob unknown{*user, *id};
    ComposerJob& job = it != composerJobs_.end() && it->user == *user ? *it : unknown;
    if (&job != &unknown)
        ++job.reads;
    if (auto scripted = takeComposerScript())
        return composerAnswer(job, *scripted);
    // Reached only without a script: an unknown id and someone else's id give the same 404, which
    // doesn't reveal that the job exists.
    if (&job == &unknown)
        return Response::error(404, QStringLiteral("No such dictation"));
    // A default ComposerAnswer is a completed one, so an unscripted read finishes the job straight
    // away.
    return composerAnswer(job, ComposerAnswer{});
}

// Finds the user's oldest job in one pass, then settles whether the new one fits. A refusal comes
// before anything is changed. Callers must not hold iterators or references into `jobs` across
// this call, since it may erase an entry.
template <typename T>
std::optional<Response> QuilletModule::keepRoom(QHash<QUuid, T>& jobs, const QUuid& user, qsizetype bytes)
{
    auto oldest = jobs.end();
    int kept = 0;
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (it->user != user)
            continue;
        ++kept;
        if (oldest == jobs.end() || it->order < oldest->order)
            oldest = it;
    }
    // At the limit, the oldest job's bytes count as already free: a new job of 700 bytes that
    // pushes out one of 500 needs only 200 more. Below the limit `oldest` isn't read, as it may be
    // the end iterator.
    const bool forget = kept >= maxJobs;
    if (!server_->room().canHold(user, bytes - (forget ? oldest->bytes : 0)))
        return Response::error(413, QStringLiteral("There is no room for more dictations."));
    if (forget) {
        // The bytes are given back before the erase, which ends the life of the entry they are
        // read from.
        server_->room().release(user, oldest->bytes);
        jobs.erase(oldest);
    }
    server_->room().addHeld(user, bytes);
    return std::nullopt;
}

// Returns a copy, so a test sees the job as it was at the call and later polls don't change it.
std::optional<QuilletModule::Job> QuilletModule::job(const QUuid& id) const
{
    const auto it = jobs_.constFind(id);
    return it == jobs_.cend() ? std::nullopt : std::optional<Job>(*it);
}

// Walks the body from one delimiter to the next and returns the parts in the order sent. The
// parser is strict: text before the first delimiter, an unnamed part, a missing closing delimiter
// or bytes after it make the whole body invalid, and no partial list is returned.
std::optional<std::vector<QuilletModule::Part>> QuilletModule::parseMultipart(const QByteArray& contentType,
                                                                              const QByteArray& body)
{
    const QByteArray prefix = "multipart/form-data; boundary=";
    if (!contentType.startsWith(prefix))
        return std::nullopt;
    const QByteArray boundary = contentType.mid(prefix.size());
    // 70 characters is the longest boundary the MIME standard allows.
    if (boundary.isEmpty() || boundary.size() > 70)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    if (!body.startsWith(delimiter + "\r\n"))
        return std::nullopt;
    std::vector<Part> parts;
    // `at` points just past a delimiter and its line break, where a part's headers begin. For the
    // boundary "ab" the delimiter "--ab" has 4 bytes, so the first part starts at 6.
    qsizetype at = delimiter.size() + 2;
    // The line break before a delimiter belongs to the delimiter, so it is searched for together
    // with it and stays out of the part's data.
    const QByteArray next = "\r\n" + delimiter;
    while (true) {
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        Part part;
        // Splitting on the line feed leaves a carriage return at the end of each line, which
        // trimmed removes.
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition: form-data;")) {
                for (const QByteArray& param : header.mid(header.indexOf(';') + 1).split(';')) {
                    const QByteArray p = param.trimmed();
                    const auto value = [&](const QByteArray& key) -> std::optional<QByteArray> {
                        if (!p.startsWith(key + "=\"") || !p.endsWith('"'))
                            return std::nullopt;
                        // Cuts off the key, the equals sign and both quotes. For name="audio", 12
                        // bytes long with a key of 4, this takes 5 bytes from position 6.
                        return p.mid(key.size() + 2, p.size() - key.size() - 3);
                    };
                    if (auto name = value("name"))
                        part.name = *name;
                    else if (auto file = value("filename"))
                        part.filename = *file;
                }
            } else if (header.toLower().startsWith("content-type:")) {
                part.contentType = header.mid(13).trimmed();
            }
        }
        const qsizetype dataStart = headEnd + 4;
        const qsizetype end = body.indexOf(next, dataStart);
        if (end < 0 || part.name.isEmpty())
            return std::nullopt;
        part.data = body.mid(dataStart, end - dataStart);
        parts.push_back(std::move(part));
        at = end + next.size();
        // After a delimiter, two dashes and a final line break end the form, and a bare line break
        // starts another part. Anything else is malformed.
        if (body.mid(at) == "--\r\n")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
    }
}

// Accepts the fields in any order, skips names it doesn't know and lets a later field of the same
// name win. Unlike the composer's upload, the size limit here covers the whole body.
Response QuilletModule::upload(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    if (request.body.size() > maxUploadBytes)
        return Response::error(413, QStringLiteral("The upload is too large"));
    const auto parts = parseMultipart(request.header("Content-Type"), request.body);
    if (!parts)
        return Response::error(422, QStringLiteral("A multipart form is required"));
    Job job;
    job.user = *user;
    // Points into `parts`, which stays unchanged until the method returns.
    const Part* audio = nullptr;
    QByteArray mode;
    // One UTF-16 unit takes at most three bytes in UTF-8, so a style of more than 3 * 64 = 192
    // bytes can't fit and is refused before it is decoded. The fitsBound checks below then judge
    // the decoded text.
    for (const Part& part : *parts) {
        if (part.name == "dictation_id")
            job.id = parseUuid(QString::fromUtf8(part.data)).value_or(QUuid());
        else if (part.name == "mode")
            mode = part.data;
        else if (part.name == "style" && part.data.size() <= 3 * maxStyleCharacters)
            job.style = QString::fromUtf8(part.data);
        else if (part.name == "style_instructions" && part.data.size() <= 3 * maxInstructionUnits)
            job.styleInstructions = QString::fromUtf8(part.data);
        else if (part.name == "style" || part.name == "style_instructions")
            return Response::error(422, QStringLiteral("The style is too long."));
        else if (part.name == "audio" && part.filename)
            audio = &part;
    }
    // A missing field, an unreadable id and the null UUID all end up here as a null id.
    if (job.id.isNull())
        return Response::error(422, QStringLiteral("dictation_id must be a UUID"));
    if (mode != "system_dictation" || !audio || audio->data.isEmpty())
        return Response::error(422, QStringLiteral("mode and audio are required"));
    if (!fitsBound(job.style, maxStyleCharacters) || !fitsBound(job.styleInstructions, maxInstructionUnits))
        return Response::error(422, QStringLiteral("The style is too long."));
    if (const auto existing = jobs_.constFind(job.id); existing != jobs_.cend() && existing->user != *user)
        return Response::error(409, QStringLiteral("The dictation belongs to someone else"));
    job.audioBytes = audio->data.size();
    job.bytes = AccountRoom::itemBytes + storedBytes(job.style) + storedBytes(job.styleInstructions);
    job.order = ++made_;
    // Uploading an id again starts a fresh job with no polls. The old one goes first, so that
    // neither its bytes nor its place among the `maxJobs` counts against its replacement.
    if (const auto replaced = jobs_.find(job.id); replaced != jobs_.end()) {
        server_->room().release(replaced->user, replaced->bytes);
        jobs_.erase(replaced);
    }
    if (auto refused = keepRoom(jobs_, *user, job.bytes))
        return *refused;
    if (!scripts_.empty()) {
        job.script = scripts_.front();
        scripts_.pop_front();
    }
    // The upload's own answer isn't counted as a poll.
    Job& stored = jobs_.insert(job.id, job).value();
    return Response::json(state(stored, false));
}

Response QuilletModule::poll(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    // An unreadable id is treated like an unknown one, and another user's job gets the same 404.
    const auto it = id ? jobs_.find(*id) : jobs_.end();
    if (it == jobs_.end() || it->user != *user)
        return Response::error(404, QStringLiteral("No such dictation"));
    return Response::json(state(*it, true));
}

// Counts the poll first and then compares. With pollsBeforeDone at 1 the upload answers
// "processing" (0 < 1) and the first poll gives the outcome; with 3, two polls answer "processing"
// and the third gives the outcome. At 0 the upload itself answers with the outcome.
QJsonObject QuilletModule::state(Job& job, bool polled)
{
    if (polled)
        ++job.polls;
    QJsonObject answer{{"id", uuidUpper(job.id)}};
    if (job.script.outcome == JobScript::Outcome::stuck || job.polls < job.script.pollsBeforeDone) {
        answer.insert("status", "processing");
        if (job.script.retryAfterSeconds)
            answer.insert("retry_after_seconds", *job.script.retryAfterSeconds);
        return answer;
    }
    switch (job.script.outcome) {
    case JobScript::Outcome::completed:
        answer.insert("status", "completed");
        answer.insert("text", job.script.text.value_or(QStringLiteral("Heard %1 bytes of audio.").arg(job.audioBytes)));
        break;
    case JobScript::Outcome::failed: answer.insert("status", "failed"); break;
    case JobScript::Outcome::noSpeech:
        answer.insert("status", "failed");
        answer.insert("error", "no_speech");
        break;
    // Already answered as "processing" above; the case keeps the switch complete over the enum.
    case JobScript::Outcome::stuck: break;
    }
    return answer;
}

Response QuilletModule::preview(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::error(401, QStringLiteral("Not authenticated"));
    const auto body = request.jsonObject();
    if (!body || !body->value("text").isString() || !body->value("style").isString())
        return Response::error(422, QStringLiteral("text and style are required"));
    const QString style = body->value("style").toString();
    if (style == u"custom" && !body->value("style_instructions").isString())
        return Response::error(422, QStringLiteral("style_instructions are required"));
    // The style is put in front of the unchanged text, so "custom" with "Hi" gives "[custom] Hi".
    // Passing both to one arg call keeps a "%1" inside the text from being replaced.
    return Response::json(QJsonObject{{"text", QStringLiteral("[%1] %2").arg(style, body->value("text").toString())}});
}

} // namespace tessary::standin
