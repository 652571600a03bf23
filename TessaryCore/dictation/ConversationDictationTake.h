#pragma once

#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessary {

// The message a dictated take turns into; kept so that a retry sends exactly the same message.
struct ConversationDictationSubmission {
    QString text;
    std::vector<ConversationPreparedImage> attachments;
    std::optional<QuibbHandoff> context{};

    bool operator==(const ConversationDictationSubmission&) const = default;

    TESSARY_JSON_FIELDS(ConversationDictationSubmission, text, attachments, context)
};

// Why a take was kept on disk.
enum class ConversationDictationRecovery { savedRecording, transcriptionFailure, noSpeech };

template <>
struct json::EnumStrings<ConversationDictationRecovery> {
    static constexpr std::array values{
        std::pair{ConversationDictationRecovery::savedRecording, "savedRecording"},
        std::pair{ConversationDictationRecovery::transcriptionFailure, "transcriptionFailure"},
        std::pair{ConversationDictationRecovery::noSpeech, "noSpeech"}};
};

// One dictation in the composer, mirrored in "take.json" beside its recording.
struct ConversationDictationTake {
    QString scope; // "<ACCOUNT UUID>:<conversation id>"
    QUuid id; // names the recording and the server's job
    QUuid turnID;
    QString originalDraft;
    QString draft;
    bool finished = false;
    std::optional<ConversationDictationSubmission> submission{};
    std::optional<ConversationDictationRecovery> recoveryReason{};

    bool operator==(const ConversationDictationTake&) const = default;

    // The recording's file name: the id in upper case and ".m4a".
    QString recordingName() const;

    TESSARY_JSON_FIELDS(ConversationDictationTake, scope, id, turnID, originalDraft, draft, finished, submission,
                        recoveryReason)
};

// The take's folder: "take.json" and the recording, nothing else. Reading is on the calling
// thread; writing and removing go through a TakeFileWriter.
namespace ConversationDictationFiles {

inline constexpr const char* takeFileName = "take.json";
// Four pictures at the composer's limit in Base64 and a full draft fit well within it.
inline constexpr qint64 maxTakeFileBytes = 24 * 1024 * 1024;

// The take in `directory`; none when the file is missing, unreadable, larger than the limit or
// does not decode.
std::optional<ConversationDictationTake> read(const QString& directory);

} // namespace ConversationDictationFiles

// Writes "take.json" off the calling thread. The latest state wins: a state handed over while
// another is being written replaces any state still waiting. A removal of the folder runs after
// the write in progress and drops the waiting one; a later write makes the folder again. The
// submission, whose pictures are the bulk of the file, is encoded once, by the writer.
class TakeFileWriter {
public:
    // The submission of a take in a form shared between the states of one take.
    class EncodedSubmission {
    public:
        explicit EncodedSubmission(ConversationDictationSubmission submission) : submission_(std::move(submission)) { }
        const ConversationDictationSubmission& submission() const { return submission_; }
        // The compact JSON object; encoded on first use, on whichever thread asks first.
        const QByteArray& bytes() const;

    private:
        ConversationDictationSubmission submission_;
        mutable std::once_flag once_;
        mutable QByteArray bytes_;
    };

    explicit TakeFileWriter(QString directory);
    // Waits for the work handed over, so that a take saved before a quit is on disk.
    ~TakeFileWriter();
    TakeFileWriter(const TakeFileWriter&) = delete;
    TakeFileWriter& operator=(const TakeFileWriter&) = delete;

    const QString& directory() const { return directory_; }

    // `take` without its submission, which `submission` carries (or none).
    void write(ConversationDictationTake take, std::shared_ptr<const EncodedSubmission> submission);
    void remove();
    // Blocks until everything handed over is done.
    void wait();
    // The file's bytes for a state (the writer's own encoding; here for tests and benchmarks).
    static QByteArray encode(const ConversationDictationTake& take, const EncodedSubmission* submission);

private:
    struct Shared;
    // Changes what waits under the lock and starts the worker unless it runs.
    void hand(const std::function<void(Shared&)>& change);
    static void run(const std::shared_ptr<Shared>& shared);

    QString directory_;
    std::shared_ptr<Shared> shared_;
};

} // namespace tessary
