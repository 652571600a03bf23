// A keystroke in the composer while a dictated take is held: the take file follows every edit.
#include "TessaryCore/dictation/ConversationDictationModel.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

namespace {

using namespace tessary;

class IdleRecorder : public DictationRecorder {
public:
    QCoro::Task<bool> requestPermission() override { co_return false; }
    QCoro::Task<> start(QString) override { co_return; }
    void stop() override { }
    Meter meter() override { return {}; }
    QCoro::Task<> settled() override { co_return; }
};

class IdleClient : public DictationClient {
public:
    QCoro::Task<DictationResult> upload(QString, QUuid, QByteArray) override { co_return DictationResult{}; }
    QCoro::Task<DictationResult> transcription(QString, QUuid) override { co_return DictationResult{}; }
};

const QUuid account = QUuid::createUuid();

// A chat whose take holds a 4,000-character draft and, with `pictures`, a submission of that
// many pictures at the composer's 3 MiB limit.
struct HeldTake {
    explicit HeldTake(int pictures)
    {
        ConversationDictationTake take;
        take.scope = account.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(":conv-1");
        take.id = QUuid::createUuid();
        take.turnID = QUuid::createUuid();
        take.draft = take.originalDraft = QString(4000, u'w');
        if (pictures > 0) {
            ConversationDictationSubmission submission{QStringLiteral("Look at these"), {}, std::nullopt};
            for (int i = 0; i < pictures; ++i) {
                QByteArray bytes(3 * 1024 * 1024, Qt::Uninitialized);
                QRandomGenerator(i).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
                submission.attachments.push_back({QUuid::createUuid(), bytes, QStringLiteral("image/jpeg"),
                                                  QStringLiteral("p%1.jpg").arg(i), 4000, 3000});
            }
            take.submission = submission;
        }
        {
            TakeFileWriter writer(folder());
            std::shared_ptr<TakeFileWriter::EncodedSubmission> encoded;
            if (take.submission)
                encoded = std::make_shared<TakeFileWriter::EncodedSubmission>(*take.submission);
            writer.write(take, encoded);
        }
        model = std::make_unique<ConversationDictationModel>(std::make_shared<IdleRecorder>(),
                                                             std::make_shared<IdleClient>(), folder());
        model->restoreTake(account, QStringLiteral("conv-1"), QStringLiteral("token"));
        draft = model->draft();
    }
    ~HeldTake() { model->waitForFiles(); }
    QString folder() const { return dir.path() + QStringLiteral("/Dictation"); }

    // One keystroke: the last character changes.
    void type()
    {
        draft[draft.size() - 1] = draft.back() == u'a' ? u'b' : u'a';
        model->setDraft(draft);
    }

    QTemporaryDir dir;
    std::unique_ptr<ConversationDictationModel> model;
    QString draft;
};

// The main thread's cost of a keystroke, four pictures held over text alone: the pictures are
// encoded once and written off the main thread, so the ratio stays near 1 and the cost far under a
// frame (16 ms).
void BM_ComposerDictationKeystrokeWithPictures(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 0, 4, [](int pictures) { return std::make_unique<HeldTake>(pictures); },
        [](std::unique_ptr<HeldTake>& held) { held->type(); });
}
BENCHMARK(BM_ComposerDictationKeystrokeWithPictures)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
