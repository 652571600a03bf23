/*
 * Checks the take.json file that holds one dictation take, and two rules of
 * ConversationDictationModel that need no file. Files::read gets bytes placed by hand and has to
 * give either a whole take or none. TakeFileWriter gets takes to write, and its work is looked at
 * only after wait(), mostly by reading the file back through Files::read. The last two tests call
 * recoveredState and levelFor on tables of inputs and expected results.
 */
#include "TessaryCore/dictation/ConversationDictationModel.h"
#include "TessaryCore/dictation/ConversationDictationTake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace tessary::test {
namespace {

using Take = ConversationDictationTake;
using Recovery = ConversationDictationRecovery;
using State = ConversationDictation::State;
namespace Files = ConversationDictationFiles;

// The valid starting point for the strict reading test: most refused inputs there are this text
// with one key removed or replaced, so the one change is the reason for the refusal.
const QByteArray fullTake = R"({"scope":"6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7:conv-1",
  "id":"0F8FAD5B-D9CB-469F-A165-70867728950E","turnID":"A1B2C3D4-E5F6-4789-8ABC-DEF012345678",
  "originalDraft":"Hello","draft":"Hello there","finished":true,
  "submission":{"text":"Hello there","attachments":[{"id":"11111111-2222-4333-8444-555555555555",
    "data":"AAEC","mimeType":"image/jpeg","filename":"a.jpg","pixelWidth":4,"pixelHeight":3}]},
  "recoveryReason":"savedRecording"})";

class TakeFileTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString folder = temp.path() + QStringLiteral("/Data/Dictation");

    // Opening with WriteOnly empties an existing file, so a test can call this repeatedly and each
    // call replaces the bytes before.
    void place(const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/take.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static Take sample()
    {
        Take take;
        take.scope = QStringLiteral("6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7:conv-1");
        take.id = QUuid::createUuid();
        take.turnID = QUuid::createUuid();
        take.originalDraft = QStringLiteral("Hello");
        take.draft = QStringLiteral("Hello");
        return take;
    }
};

// Gives the permission bits alone, without the file type, or -1 if the path can't be examined,
// which matches no expected mode.
int modeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// With inside given, the key is removed from that nested object instead of the root. toObject
// returns a copy, so the changed object has to be inserted again to take effect.
QByteArray without(const QByteArray& json, const char* key, const char* inside = nullptr)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    if (inside) {
        QJsonObject inner = object.value(QLatin1String(inside)).toObject();
        inner.remove(QLatin1String(key));
        object.insert(QLatin1String(inside), inner);
    } else {
        object.remove(QLatin1String(key));
    }
    return QJsonDocument(object).toJson();
}

QByteArray with(const QByteArray& json, const char* key, const QJsonValue& value)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    object.insert(QLatin1String(key), value);
    return QJsonDocument(object).toJson();
}

TEST_F(TakeFileTest, ReadsStrictly)
{
    place(fullTake);
    const auto take = Files::read(folder);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->id, QUuid(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_TRUE(take->finished);
    ASSERT_TRUE(take->submission);
    ASSERT_EQ(take->submission->attachments.size(), 1u);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(take->submission->attachments[0].data, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(take->recoveryReason, Recovery::savedRecording);
    EXPECT_EQ(take->recordingName(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.m4a"));

    // Neither a submission nor a reason is needed.
    place(without(without(fullTake, "submission"), "recoveryReason"));
    const auto bare = Files::read(folder);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->submission);
    EXPECT_FALSE(bare->recoveryReason);

    // Three kinds of defect are covered: a required key that is absent, a value of the wrong type
    // or outside the known ones, and bytes that are no JSON object. Each has to give no take at
    // all, never one with defaults filled in.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"no scope", without(fullTake, "scope")},
        {"no id", without(fullTake, "id")},
        {"no turn", without(fullTake, "turnID")},
        {"no original draft", without(fullTake, "originalDraft")},
        {"no draft", without(fullTake, "draft")},
        {"no finished", without(fullTake, "finished")},
        {"submission without text", without(fullTake, "text", "submission")},
        {"submission without attachments", without(fullTake, "attachments", "submission")},
        {"finished as text", with(fullTake, "finished", QStringLiteral("true"))},
        {"id not a UUID", with(fullTake, "id", QStringLiteral("recording"))},
        {"unknown reason", with(fullTake, "recoveryReason", QStringLiteral("lostRecording"))},
        {"not JSON", QByteArray("{\"scope\":")},
        {"an array", QByteArray("[]")},
        {"empty", QByteArray()},
    };
    for (const auto& c : refused) {
        place(c.bytes);
        EXPECT_FALSE(Files::read(folder)) << c.name;
    }
    // A missing folder is reported in the same way as an unreadable file, so a caller of read gets
    // no take in both cases.
    QDir(folder).removeRecursively();
    EXPECT_FALSE(Files::read(folder)) << "missing";
}

TEST_F(TakeFileTest, AHugeFileIsRefusedWithoutDecoding)
{
    // Valid JSON, only too long: a draft that pads the file one byte past the limit.
    const QByteArray head = json::encodeBytes(sample());
    QByteArray padded = head;
    // Drops the closing brace so that one more key can be added; the brace comes back at the end.
    padded.chop(1);
    padded += ",\"padding\":\"";
    // The 2 leaves room for the closing quote and brace. With a limit of 100 and 40 bytes so far,
    // 58 letters are added, and the last two characters make exactly 100.
    padded += QByteArray(Files::maxTakeFileBytes - padded.size() - 2, 'x');
    padded += "\"}";
    ASSERT_EQ(padded.size(), Files::maxTakeFileBytes);
    place(padded);
    EXPECT_TRUE(Files::read(folder)) << "exactly at the limit";
    // Goes in just before the closing quote, so the text remains valid JSON and only its length,
    // now one byte over the limit, can cause the refusal.
    padded.insert(padded.size() - 2, 'x');
    place(padded);
    EXPECT_FALSE(Files::read(folder));
}

TEST_F(TakeFileTest, WriterKeepsTheLatestStatePrivateAndRemovesWholeFolders)
{
    TakeFileWriter writer(folder);
    Take take = sample();
    for (int i = 0; i < 50; ++i) {
        take.draft = QStringLiteral("draft %1").arg(i);
        // The writes follow each other without a wait. Only the last state has to be in the file
        // afterwards, so the test doesn't ask whether each draft reached the disk. The null
        // pointer stands for a take without a submission.
        writer.write(take, nullptr);
    }
    writer.wait();
    auto read = Files::read(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->draft, QStringLiteral("draft 49"));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/take.json")), 0600);

    // A removal drops a recording left behind; the next write makes a folder with only the file.
    QFile recording(folder + u'/' + take.recordingName());
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.close();
    writer.remove();
    // The new identifier gives the next take another recording name. The old recording would thus
    // show up in the listing below if the removal had left it, or if the write had overtaken the
    // removal.
    take.id = QUuid::createUuid();
    writer.write(take, nullptr);
    writer.wait();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("take.json")});
    writer.remove();
    writer.wait();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(TakeFileTest, SubmissionIsEncodedBesideTheTakeAndReadsBack)
{
    Take take = sample();
    ConversationDictationSubmission submission{
        QStringLiteral("Look"),
        {{QUuid::createUuid(), QByteArray(5000, '\xff'), QStringLiteral("image/png"), QStringLiteral("p.png"), 10, 20}},
        std::nullopt};
    // The submission is encoded once and handed over beside the take, whose own submission field
    // stays empty during the write.
    const auto encoded = std::make_shared<TakeFileWriter::EncodedSubmission>(submission);
    TakeFileWriter writer(folder);
    take.recoveryReason = Recovery::noSpeech;
    writer.write(take, encoded);
    writer.wait();
    const auto read = Files::read(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->submission, submission);
    EXPECT_EQ(read->recoveryReason, Recovery::noSpeech);
    // The take read back does contain the submission, so it is set here too before the two are
    // compared as a whole.
    take.submission = submission;
    EXPECT_EQ(*read, take);
    const QJsonObject object = QJsonDocument::fromJson(TakeFileWriter::encode(take, encoded.get())).object();
    EXPECT_FALSE(object.contains(QStringLiteral("context")));
    EXPECT_TRUE(object.value(QStringLiteral("submission")).isObject());
}

TEST(ConversationDictationRecoveryTest, StateFollowsTheFirstFittingRule)
{
    Take base;
    const auto make = [&](bool submission, bool finished, std::optional<Recovery> reason) {
        Take t = base;
        if (submission)
            t.submission = ConversationDictationSubmission{QStringLiteral("x"), {}, std::nullopt};
        t.finished = finished;
        t.recoveryReason = reason;
        return t;
    };
    // The rows show which rule wins. A submission comes before everything else, so the first row
    // is deliveryUncertain although it is finished and has a reason. Next comes finished, which
    // gives review in spite of a failure reason. After that the reason decides, but
    // savedRecording, like no reason, gives saved only if the recording exists and failed
    // otherwise.
    const struct {
        Take take;
        bool recording;
        State state;
    } cases[] = {
        {make(true, true, Recovery::noSpeech), false, State::deliveryUncertain},
        {make(false, true, Recovery::transcriptionFailure), false, State::review},
        {make(false, false, Recovery::transcriptionFailure), true, State::failed},
        {make(false, false, Recovery::noSpeech), true, State::empty},
        {make(false, false, Recovery::savedRecording), true, State::saved},
        {make(false, false, Recovery::savedRecording), false, State::failed},
        {make(false, false, std::nullopt), true, State::saved},
        {make(false, false, std::nullopt), false, State::failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConversationDictationModel::recoveredState(c.take, c.recording), c.state);
}

TEST(ConversationDictationMeterTest, LevelsFollowThePower)
{
    // The level rises evenly from -60 to 0: for -30 it is (-30 + 60) / 60 = 0.5. Values outside
    // are held at 0 or 1, so 3 gives 1 and -160 gives 0. NaN and minus infinity have to give 0 as
    // well, so the level is always a usable number.
    const struct {
        float power;
        float level;
    } cases[] = {{-160, 0}, {-60, 0}, {-30, 0.5f}, {0, 1}, {3, 1}, {std::nanf(""), 0}, {-INFINITY, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ConversationDictationModel::levelFor(c.power), c.level) << c.power;
}

} // namespace
} // namespace tessary::test
