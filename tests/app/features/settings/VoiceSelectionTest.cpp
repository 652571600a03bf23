#include "Tessary/features/settings/AssistantVoiceSelectionStore.h"
#include "Tessary/features/settings/ui/AssistantVoiceSelectionView.h"
#include "Tessary/features/calls/QtCallRecordingMedia.h"
#include "StandInBackend/modules/AssistantModule.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TestCertificate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QJsonArray>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Page = AssistantVoiceSelectionStore::Destination;

// The optional arguments run live twin, accent, gender, sample. One left out stays nullopt rather
// than becoming an empty string, which is how the row text and filter tests tell a missing value
// from a blank one.
AssistantVoice voice(const char* id, const char* name, std::optional<QString> live = std::nullopt,
                     std::optional<QString> accent = std::nullopt, std::optional<QString> gender = std::nullopt,
                     std::optional<QString> sample = std::nullopt)
{
    return {.id = QString::fromLatin1(id),
            .name = QString::fromLatin1(name),
            .accent = std::move(accent),
            .gender = std::move(gender),
            .preview_audio_url = std::move(sample),
            .recommended = false,
            .live_voice_id = std::move(live)};
}

// The order and spelling here are part of the tests. Two call voices link to cedar, one to ash,
// none to marin, and Lily links to nothing; Lily must stay at index 3, and "british" beside
// "British" gives two spellings of one accent.
AssistantVoiceSelectionStore::Inputs lists()
{
    return {
        .live = {voice("cedar", "Cedar"), voice("marin", "Marin"), voice("ash", "Ash")},
        .calls = {voice("openai-Cedar", "Cedar", QStringLiteral("cedar"), QStringLiteral("American"),
                        QStringLiteral("male")),
                  voice("11labs-aria", "Aria", QStringLiteral("cedar"), QStringLiteral("british"),
                        QStringLiteral("female")),
                  voice("openai-Ash", "Ash", QStringLiteral("ash"), QStringLiteral("British"), QStringLiteral("male")),
                  voice("11labs-lily", "Lily", std::nullopt, QStringLiteral("British"), QStringLiteral("non binary"))},
        .liveError = std::nullopt,
        .callError = std::nullopt};
}

// A sample that reports what the picker asked of it.
class FakeSample : public CallRecordingMedia {
public:
    // The log is borrowed and is written to even from the destructor, so it must outlive the
    // sample.
    explicit FakeSample(QStringList* log) : log_(log) { }
    ~FakeSample() override { *log_ << QStringLiteral("gone"); }
    Status status() const override { return status_; }
    void play(float) override { *log_ << QStringLiteral("play"); }
    void pause() override { *log_ << QStringLiteral("pause"); }
    void setRate(float) override { }
    void seek(double) override { }
    std::optional<double> duration() const override { return 1.0; }
    void become(Status status)
    {
        // The status is stored before the signal goes out, so a slot that calls status() sees the
        // new value.
        status_ = status;
        emit statusChanged();
    }

private:
    QStringList* log_;
    Status status_ = Status::unknown;
};

TEST(VoiceSelection, PagesListsAndChoicesFollowThePairRule)
{
    AssistantPreferences shared;
    AssistantVoiceSelectionStore model(shared, lists(), {});
    EXPECT_EQ(model.root(), Page::common);
    EXPECT_EQ(model.title(Page::common), QStringLiteral("Quibb’s voice"));
    EXPECT_TRUE(model.showsCancel());
    // Marin is missing because no call voice names it as its live twin: three live voices give two
    // rows, Cedar and Ash. Default preferences count as Cedar being chosen.
    const auto common = model.rows(Page::common);
    ASSERT_EQ(common.size(), 2u);
    EXPECT_EQ(common[0].id, QStringLiteral("cedar"));
    EXPECT_EQ(common[1].id, QStringLiteral("ash"));
    EXPECT_TRUE(model.isChosen(common[0], Page::common));

    // One choice on the common page also sets the call voice, found through its live link: live
    // "ash" leads to call voice "openai-Ash".
    model.select(common[1], Page::common);
    EXPECT_EQ(model.pending().voice_id, QStringLiteral("openai-Ash"));
    // Cedar has two candidates, openai-Cedar and 11labs-aria. The earlier one in the call list is
    // taken, so reordering lists() would change this result.
    model.select(common[0], Page::common);
    EXPECT_EQ(model.pending().voice_id, QStringLiteral("openai-Cedar")) << "the first call voice linked wins";

    // On the call page a voice without a live twin can be chosen; nothing is handed back until "Done".
    model.push(Page::more);
    // The call page is opened from the "more" page, so the stack is common, more, call. The two
    // calls to done() below depend on that depth.
    model.push(Page::call);
    model.select(model.rows(Page::call)[3], Page::call);
    EXPECT_EQ(model.pending().voice_id, QStringLiteral("11labs-lily"));
    EXPECT_FALSE(model.done()) << "\"Done\" on a pushed call page only goes back";
    EXPECT_EQ(model.currentPage(), Page::more);
    EXPECT_EQ(model.moreCallName(), QStringLiteral("Lily"));
    // The same call on the "more" page returns true, which is the caller's sign that the pending
    // choice can be handed back.
    EXPECT_TRUE(model.done());

    AssistantPreferences custom;
    // Aria is linked to cedar but is not the first such voice, so the common page could not have
    // produced this pairing. The picker therefore opens on the page where the two voices are
    // chosen apart.
    custom.voice_id = QStringLiteral("11labs-aria");
    EXPECT_EQ(AssistantVoiceSelectionStore(custom, lists(), {}).root(), Page::more);
}

TEST(VoiceSelection, FiltersOptionsAndRowTexts)
{
    AssistantVoiceSelectionStore model(AssistantPreferences{}, lists(), {});
    model.push(Page::call);
    // Matches Aria ("british"), Ash and Lily ("British"), and leaves out the American Cedar.
    model.setSearch(QStringLiteral("brit"));
    EXPECT_EQ(model.rows(Page::call).size(), 3u) << "the accent is searched, in any case";
    // Three of the four voices have "male" somewhere in their gender, but none has it in an id,
    // name or accent, so any hit would come from the gender.
    model.setSearch(QStringLiteral("male"));
    EXPECT_TRUE(model.rows(Page::call).empty()) << "gender is not searched";
    // The search has to be cleared first, or its empty result would hide what the two filters do.
    // British then rules out Cedar, and male rules out Aria and Lily, which leaves Ash.
    model.setSearch({});
    model.setAccent(QStringLiteral("British"));
    model.setGender(QStringLiteral("male"));
    ASSERT_EQ(model.rows(Page::call).size(), 1u);
    // Leaving the page drops the search text and both filters, so the next visit starts with the
    // full list.
    model.pop();
    EXPECT_TRUE(model.search().isEmpty() && model.accent().isEmpty() && model.gender().isEmpty());

    using O = AssistantVoiceSelectionStore::Option;
    // Each option pairs a label with the value it filters by, and the empty value stands for no
    // filter. Accents are kept exactly as spelled, so the two spellings of British remain separate
    // entries.
    EXPECT_EQ(model.accentOptions(),
              (std::vector<O>{
                  {"All accents", ""}, {"American", "American"}, {"British", "British"}, {"british", "british"}}));
    // Genders get a capitalised label while the value stays raw: "non binary" is shown as "Non
    // Binary". The two male voices share one entry.
    EXPECT_EQ(
        model.genderOptions(),
        (std::vector<O>{{"All genders", ""}, {"Female", "female"}, {"Male", "male"}, {"Non Binary", "non binary"}}));

    // The suffix hangs on the exact id, including case. The next check has the same name with a
    // lower-case id and gets no suffix.
    EXPECT_EQ(AssistantVoiceSelectionStore::rowTitle(voice("openai-Cedar", "Cedar")),
              QStringLiteral("Cedar · Default"));
    EXPECT_EQ(AssistantVoiceSelectionStore::rowTitle(voice("openai-cedar", "Cedar")), QStringLiteral("Cedar"));
    // An accent of blanks counts as absent, so it leaves no stray separator before the gender.
    // With neither part there is no detail text at all, rather than an empty one.
    EXPECT_EQ(AssistantVoiceSelectionStore::rowDetails(
                  voice("x", "X", std::nullopt, QStringLiteral("  "), QStringLiteral("female"))),
              QStringLiteral("female"));
    EXPECT_FALSE(AssistantVoiceSelectionStore::rowDetails(voice("x", "X")));

    const std::pair<const char*, bool> samples[] = {
        {"https://cdn.example.com/a.wav", true},
        {"http://cdn.example.com/a.wav", false},
        {"https://user:pw@cdn.example.com/a.wav", false},
        {"https://@cdn.example.com/a.wav", false},
        {"HTTPS://cdn.example.com/a.wav", false},
        {"https:///a.wav", false},
        {"not a url", false},
    };
    for (const auto& [address, usable] : samples)
        EXPECT_EQ(AssistantVoiceSelectionStore::previewURL(
                      voice("x", "X", std::nullopt, std::nullopt, std::nullopt, QString::fromLatin1(address)))
                      .has_value(),
                  usable)
            << address;
}

TEST(VoiceSelection, OneSampleAtATimeStoppedByItsEventsAndHeldWhileLiveVoiceRuns)
{
    // Locals are destroyed in reverse order, and this test relies on it: the model goes first and
    // releases its sample, then the guard runs the deferred deletes, and the log they write to
    // goes last.
    QStringList log;
    // Samples the model let go are deleted later; they must go while `log` still exists.
    const auto flush = qScopeGuard([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    // These pointers own nothing. Older entries may already be deleted, so the test touches just
    // made.back(), and does so right after a toggle that created it.
    std::vector<FakeSample*> made;
    bool liveIdle = true;
    int callStops = 0;
    AssistantVoiceSelectionStore::Audio audio{
        .media =
            [&](const QUrl&) {
                // The bare pointer is noted before ownership passes to the caller with the return.
                auto sample = std::make_unique<FakeSample>(&log);
                made.push_back(sample.get());
                return sample;
            },
        .stopCallPlayback = [&] { ++callStops; },
        .liveVoiceIdle = [&] { return liveIdle; },
        .watchLiveVoice = {},
    };
    AssistantVoiceSelectionStore model(AssistantPreferences{}, lists(), audio);
    const QUrl url(QStringLiteral("https://cdn.example.com/a.wav"));
    const auto cedar = voice("cedar", "Cedar"), ash = voice("ash", "Ash");

    model.togglePreview(cedar, url);
    EXPECT_EQ(callStops, 1) << "a sample stops a playing call recording";
    // Playback waits for the media to report ready. The log holds a single "play" afterwards, so
    // the toggle itself did not start it.
    made.back()->become(CallRecordingMedia::Status::ready);
    EXPECT_EQ(log, QStringList{QStringLiteral("play")});
    // Toggling another voice moves the preview over to it, while toggling the voice already
    // playing stops it.
    model.togglePreview(ash, url);
    EXPECT_EQ(model.playing(), QStringLiteral("ash"));
    model.togglePreview(ash, url);
    EXPECT_FALSE(model.playing());

    model.togglePreview(cedar, url);
    // The fake has no playback of its own, so the test sends the end signal by hand.
    emit made.back()->ended();
    EXPECT_FALSE(model.playing()) << "the end of the sample";
    model.togglePreview(cedar, url);
    model.push(Page::more);
    EXPECT_FALSE(model.playing()) << "a change of page";
    model.togglePreview(cedar, url);
    model.sceneBecameInactive();
    EXPECT_FALSE(model.playing());

    model.togglePreview(cedar, url);
    // A failure both clears the playing voice and leaves a text to show, unlike the ordinary stops
    // above.
    made.back()->become(CallRecordingMedia::Status::failed);
    EXPECT_FALSE(model.playing());
    EXPECT_EQ(model.audioError(), QString::fromLatin1(AssistantVoiceSelectionStore::sampleFailedText));

    // The hook captured this flag by reference, so the store sees the change the next time it
    // asks. Counting the media made proves that the request was turned down before anything was
    // loaded, not stopped afterwards.
    liveIdle = false;
    const size_t before = made.size();
    model.togglePreview(cedar, url);
    EXPECT_EQ(made.size(), before) << "no sample while live voice is not idle";
    EXPECT_FALSE(model.previewsEnabled());
}

TEST(VoiceSelection, ThousandsOfVoicesStayAList)
{
    AssistantVoiceSelectionStore::Inputs big;
    // Every live voice gets its own call voice, so all 5000 pass the pair rule and appear as rows.
    // Accents repeat through i % 7, giving A0 to A6, which with the "all" entry makes the eight
    // options expected below.
    for (int i = 0; i < 5000; ++i) {
        const QString id = QStringLiteral("v%1").arg(i);
        big.live.push_back({.id = id, .name = id, .recommended = false});
        big.calls.push_back({.id = QStringLiteral("c%1").arg(i),
                             .name = id,
                             .accent = QStringLiteral("A%1").arg(i % 7),
                             .recommended = false,
                             .live_voice_id = id});
    }
    auto* model = new AssistantVoiceSelectionStore(AssistantPreferences{}, big, {});
    AssistantVoiceSelectionView view(model, {}, {});
    EXPECT_EQ(view.list()->model()->rowCount(), 5000);
    EXPECT_EQ(model->accentOptions().size(), 8u);
    int applied = 0;
    AssistantPreferences handed;
    auto* second = new AssistantVoiceSelectionStore(AssistantPreferences{}, lists(), {});
    AssistantVoiceSelectionView picker(second, {}, [&](const AssistantPreferences& p) {
        ++applied;
        handed = p;
    });
    // Row 1 of the common page is Ash, as Marin is not listed. "Done" on the root page hands the
    // preferences over exactly once.
    picker.clickRow(1);
    picker.doneButton()->click();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(handed.live_voice_id, QStringLiteral("ash"));
}

// A real sample from the stand-in's TLS route, fetched and played by the application's media.
class VoiceSamples : public StandInFixture { };

TEST_F(VoiceSamples, SamplesComeOverTLSWithoutCredentials)
{
    const auto certificate = TestCertificate::make();
    if (!certificate)
        GTEST_SKIP() << "openssl is not available";
    auto& assistant = server->module<standin::AssistantModule>();
    // Serving starts before the voice list is read, because the address of the first voice's
    // sample is taken from that list.
    ASSERT_FALSE(assistant.serveSamples(certificate->server()).isEmpty());
    const QJsonArray live = assistant.liveVoices();
    const auto cedar = json::decode<AssistantVoice>(live.first());
    const auto url = AssistantVoiceSelectionStore::previewURL(cedar);
    ASSERT_TRUE(url);
    QtCallRecordingMedia::Options options;
    options.tls = certificate->client();
    // The lists and the other hooks may be left empty: a preview needs just the voice, its address
    // and a media factory.
    AssistantVoiceSelectionStore model(AssistantPreferences{}, {},
                                       {.media = QtCallRecordingMedia::factory(options),
                                        .stopCallPlayback = {},
                                        .liveVoiceIdle = {},
                                        .watchLiveVoice = {}});
    model.togglePreview(cedar, *url);
    // The fetch advances through the event loop, so the test has to keep it turning. The
    // ten-second limit makes a request that does not arrive fail at the assertion below instead of
    // hanging the run.
    QDeadlineTimer deadline(10000);
    while (assistant.samples().requests().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // An assertion rather than an expectation, because first() below needs an element.
    ASSERT_EQ(assistant.samples().requests().size(), 1);
    EXPECT_TRUE(assistant.samples().requests().first().header("Authorization").isEmpty());
    EXPECT_TRUE(assistant.samples().requests().first().header("Cookie").isEmpty());
    model.stopPreview();
}

} // namespace
} // namespace tessary::test
