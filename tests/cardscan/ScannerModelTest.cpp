// The scanner model and the camera service with a scripted camera and recogniser on a manual clock.
#include "CardScanKit/CameraService/CameraService.h"
#include "CardScanKit/ScannerModel.h"

#include "tests/cardscan/CardScanFixtures.h"
#include "tests/cardscan/ScriptedCamera.h"
#include "tests/support/RunTask.h"

#include "TessaryCore/base/ManualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tessary;
using namespace std::chrono_literals;
using tessary::test::grouped;
using tessary::test::line;
using tessary::test::visa;

namespace {

// Wires a model to a manual clock, a scripted camera, a scripted recogniser and a fixed month, and
// collects what the host would be told. The model holds the clock's address and its callbacks
// capture the fixture, so a model must be destroyed before the fixture; the tests keep it in a
// local variable for that.
class ScannerModelFixture : public ::testing::Test {
protected:
    std::unique_ptr<ScannerModel> make(CardScannerConfiguration configuration = {})
    {
        ScannerModel::Services services;
        services.clock = &clock;
        // Each camera object is new, but all of them share one state, so the test can inspect or
        // script the camera whichever model made it.
        services.makeSource = [this] { return std::make_unique<test::ScriptedCamera>(camera); };
        services.makeRecognizer = [this] { return std::make_unique<test::ScriptedRecognizer>(recognition); };
        services.today = [] { return YearMonth{2025, 6}; };
        // The empty validator means that no host check stands between a confirmed result and its
        // outcome.
        auto model = std::make_unique<ScannerModel>(
            configuration, ScanEngine::Validator{}, [this](const ScannerProgress& p) { progress.push_back(p); },
            [this](const ScanOutcome& o) { outcomes.push_back(o); }, services);
        // Frames are dropped until the preview has a size. Filling 390 × 844 with a 1280 × 720
        // picture makes it about 1500 wide, so roughly 390/1500, or 0.26, of its width stays
        // visible.
        model->setPreviewSize({390, 844});
        return model;
    }
    // Lines inside the guide of a 390 × 844 preview over a 1280 × 720 picture.
    static std::vector<OCRLine> card(bool withExpiry = true)
    {
        // The preview crops the picture's sides: the middle quarter of its width is inside the guide.
        std::vector<OCRLine> lines{line(grouped(visa), 0.35, 0.25)};
        if (withExpiry)
            lines.push_back(line(QStringLiteral("GOOD THRU 12/27"), 0.45, 0.25));
        return lines;
    }
    // Moves the clock in steps of 50 ms instead of one jump, so that the model's timer gets its
    // turns in between. A time that is no multiple of 50 is rounded up: 120 ms would move the
    // clock by 150.
    void advance(std::chrono::milliseconds by)
    {
        for (auto step = 0ms; step < by; step += 50ms)
            clock.advance(50ms);
    }

    ManualClock clock;
    // Shared with the scripted objects, so counts and flags stay readable after the model has
    // stopped or destroyed its camera.
    std::shared_ptr<test::ScriptedCameraState> camera = std::make_shared<test::ScriptedCameraState>();
    std::shared_ptr<test::ScriptedRecognition> recognition = std::make_shared<test::ScriptedRecognition>();
    std::vector<ScannerProgress> progress;
    std::vector<ScanOutcome> outcomes;
};

} // namespace

TEST_F(ScannerModelFixture, AScanRunsToOneOutcome)
{
    auto model = make();
    test::runTask(model->start());
    EXPECT_TRUE(model->active());
    EXPECT_TRUE(model->timerRunning());
    EXPECT_EQ(camera->started, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().message, ScannerMessage::ready);

    // The frames fall at 0.25, 0.5, 0.75 and 1.0 s. The third completes the scan, and the fourth
    // reaches a model that has already delivered and must not add a second outcome.
    for (int frame = 0; frame < 4; ++frame) {
        advance(250ms);
        model->receiveFrame(card(), 1280, 720);
    }
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], ScanOutcome::completed({CardValidationStatus::valid, visa, QStringLiteral("12/27")}));
    EXPECT_TRUE(model->delivered());
    EXPECT_FALSE(model->active());
    EXPECT_FALSE(camera->running);
    EXPECT_NEAR(model->elapsed(), 0.75, 1e-9); // the third read confirms both

    // Progress follows the message, not the warning flag; each message once in a row.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_NE(progress[i].message, progress[i - 1].message);

    // After delivery nothing reaches the host again.
    advance(500ms);
    model->receiveFrame(card(), 1280, 720);
    model->handle(ScannerAction::close);
    test::runTask(model->start());
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(ScannerModelFixture, LinesOutsideTheGuideAreNoText)
{
    auto model = make();
    test::runTask(model->start());
    // Both texts would be readable, but 0.9 and 0.02 put them outside the guide. The model filters
    // lines before the engine sees them, so the engine gets an empty frame and reports noText, not
    // noNumber.
    model->receiveFrame({line(grouped(visa), 0.9), line(QStringLiteral("12/27"), 0.02)}, 1280, 720);
    EXPECT_EQ(model->state().message, ScannerMessage::noText);
    // Frames before the preview has a size, or of no width, are dropped silently.
    model->setPreviewSize({0, 0});
    model->receiveFrame(card(), 1280, 720);
    model->setPreviewSize({390, 844});
    model->receiveFrame(card(), 0, 720);
    // No read in total covers all three frames: the one outside the guide, the one without a
    // preview size and the one of no width.
    EXPECT_EQ(model->engine()->numberReads(), 0);
}

TEST_F(ScannerModelFixture, InvalidConfigurationFailsOnceWithoutACamera)
{
    // The engine's constructor throws for this ratio. The model survives that without an engine
    // and falls back to a configuration whose ratio is 1.5, so there is still something valid to
    // draw with.
    CardScannerConfiguration bad;
    bad.appearance.guideAspectRatio = 3;
    auto model = make(bad);
    EXPECT_FALSE(model->hasEngine());
    EXPECT_EQ(model->configuration().appearance.guideAspectRatio, 1.5);
    test::runTask(model->start());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], ScanOutcome::failed(ScannerFailure::invalidConfiguration));
    // Neither a second start nor a user action may report again, because the host is promised a
    // single outcome. The camera is not even created, let alone configured.
    test::runTask(model->start());
    model->handle(ScannerAction::manualEntry);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(model->existingCamera(), nullptr);
    EXPECT_EQ(camera->configured, 0);
}

TEST_F(ScannerModelFixture, CameraUnavailableRetryConfirmAndPause)
{
    camera->configures = false;
    auto unavailable = make();
    test::runTask(unavailable->start());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], ScanOutcome::failed(ScannerFailure::cameraUnavailable));
    // Both models append to the same list, so the first one's failure has to be removed before the
    // second is checked.
    outcomes.clear();

    camera->configures = true;
    CardScannerConfiguration confirming;
    confirming.completionMode = CompletionMode::userConfirmation;
    auto model = make(confirming);
    test::runTask(model->start());
    // The scan is complete after these frames, but with user confirmation it shows as ready to
    // confirm and the host hears nothing yet.
    for (int frame = 0; frame < 4; ++frame) {
        advance(250ms);
        model->receiveFrame(card(), 1280, 720);
    }
    EXPECT_TRUE(model->state().readyToConfirm);
    EXPECT_TRUE(outcomes.empty());
    // Scan again: the session clock restarts and the screen is back to `ready`.
    model->handle(ScannerAction::retry);
    EXPECT_EQ(model->elapsed(), 0);
    EXPECT_EQ(model->state().message, ScannerMessage::ready);
    EXPECT_FALSE(model->state().readyToConfirm);
    // Retry dropped the earlier reads, so the card has to be read and confirmed from the
    // beginning.
    for (int frame = 0; frame < 4; ++frame) {
        advance(250ms);
        model->receiveFrame(card(), 1280, 720);
    }
    ASSERT_TRUE(model->state().readyToConfirm);

    // A pause keeps the scan and stops the clock.
    const double before = model->elapsed();
    model->stop();
    advance(2000ms);
    EXPECT_EQ(model->elapsed(), before);
    EXPECT_FALSE(camera->running);
    test::runTask(model->start());
    EXPECT_TRUE(model->state().readyToConfirm);
    EXPECT_EQ(camera->configured, 2); // the first model's camera, and this one's: once each

    // The result survived the pause, so confirming delivers it without another frame.
    model->handle(ScannerAction::confirm);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].result());
}

TEST_F(ScannerModelFixture, FocusMarkerTorchAndZoom)
{
    auto model = make();
    test::runTask(model->start());
    // Taps at 0 and 0.5 s. At 0.95 the first marker's time is up, and its expiry must not remove
    // the second marker, which is 0.45 s old. At 1.45 the second has had 0.95 s and is gone.
    model->focus({10, 10});
    advance(500ms);
    model->focus({20, 20});
    advance(450ms); // the first tap's time is over, the second's is not
    EXPECT_EQ(model->state().focusPoint, QPointF(20, 20));
    advance(500ms);
    EXPECT_FALSE(model->state().focusPoint);

    CardScannerConfiguration noTaps;
    noTaps.controls.tapToFocusEnabled = false;
    auto untouched = make(noTaps);
    untouched->focus({5, 5});
    EXPECT_FALSE(untouched->state().focusPoint);

    EXPECT_TRUE(model->state().torchAvailable);
    model->handle(ScannerAction::toggleTorch);
    EXPECT_TRUE(model->state().torchEnabled);
    model->handle(ScannerAction::toggleTorch);
    EXPECT_FALSE(model->state().torchEnabled);
    // Switched on a third time so that stop has something to turn off. Both the camera and the
    // state on screen must say off afterwards.
    model->handle(ScannerAction::toggleTorch);
    model->stop();
    EXPECT_FALSE(camera->torch);
    EXPECT_FALSE(model->state().torchEnabled);

    test::runTask(model->start());
    // Ten steps run into the scripted maximum of 4. Steps beyond it are not saved up, so a single
    // step out moves at once, by 0.5.
    for (int i = 0; i < 10; ++i)
        model->handle(ScannerAction::zoomIn);
    EXPECT_EQ(camera->zoom, 4);
    model->handle(ScannerAction::zoomOut);
    EXPECT_EQ(camera->zoom, 3.5);
}

namespace {

// Runs a CameraService without a model and records what it reports. The callbacks capture this, so
// an instance must stay where it was built.
struct ServiceRun {
    std::shared_ptr<test::ScriptedCameraState> camera = std::make_shared<test::ScriptedCameraState>();
    std::shared_ptr<test::ScriptedRecognition> recognition = std::make_shared<test::ScriptedRecognition>();
    std::vector<std::pair<ScannerMessage, bool>> statuses;
    std::vector<std::vector<OCRLine>> frames;
    std::vector<bool> torches;
    double now = 0;
    // Declared last and therefore destroyed first, while the lists its callbacks write to still
    // exist.
    std::unique_ptr<CameraService> service;

    explicit ServiceRun(CardScannerConfiguration configuration = {})
    {
        CameraService::Callbacks callbacks;
        callbacks.torch = [this](bool on) { torches.push_back(on); };
        callbacks.frame = [this](const std::vector<OCRLine>& lines, int, int) { frames.push_back(lines); };
        callbacks.status = [this](ScannerMessage m, bool warning) { statuses.emplace_back(m, warning); };
        service = std::make_unique<CameraService>(
            configuration, callbacks, [this] { return std::make_unique<test::ScriptedCamera>(camera); },
            std::make_unique<test::ScriptedRecognizer>(recognition));
        // The service reads its time from the field above, so throttling depends on the times the
        // test gives and not on real time.
        service->setClock([this] { return now; });
    }
    // Sends one frame at a given time. The time is set first because the service consults its
    // clock when the frame arrives. The fill replaces uninitialised pixels, and any content passed
    // in, so just the size and format of the image matter. Processing events lets queued
    // deliveries run before the test looks.
    void frameAt(double t, QImage image = QImage(64, 48, QImage::Format_RGB32))
    {
        now = t;
        image.fill(Qt::gray);
        camera->events.frame(image, 0);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(CameraService, ThrottlesDropsFramesInWorkAndIgnoresStaleAnswers)
{
    ServiceRun run;
    test::runTask(run.service->start());
    ASSERT_EQ(run.statuses.size(), 1u);
    EXPECT_EQ(run.statuses[0], std::pair(ScannerMessage::ready, false));

    run.frameAt(10.0);
    ASSERT_EQ(run.recognition->requests.size(), 1u);
    run.frameAt(10.5); // the first is still in work
    EXPECT_EQ(run.recognition->requests.size(), 1u);
    run.recognition->answer(std::vector<OCRLine>{line(QStringLiteral("hello"))});
    ASSERT_EQ(run.frames.size(), 1u);
    // The answer has freed the recogniser, and 0.6 s have passed since the last analysed frame, so
    // this one is taken.
    run.frameAt(10.6);
    EXPECT_EQ(run.recognition->requests.size(), 2u);
    // No value stands for a failed analysis, which is reported as a plain status without the
    // warning flag. An empty list would be an ordinary frame without text.
    run.recognition->answer(std::nullopt);
    EXPECT_EQ(run.statuses.back(), std::pair(ScannerMessage::analysisFailed, false));
    run.frameAt(10.8); // within the interval of the last analysed frame
    EXPECT_EQ(run.recognition->requests.size(), 2u);
    // The pause counts from the frame analysed at 10.6: after 0.2 s a frame is still skipped,
    // after 0.25 s it is accepted.
    run.frameAt(10.85);
    ASSERT_EQ(run.recognition->requests.size(), 3u);
    // A stop while the frame is in work: its answer is dropped.
    run.service->stop();
    run.recognition->answer(std::vector<OCRLine>{line(QStringLiteral("late"))});
    EXPECT_EQ(run.frames.size(), 1u);
    run.frameAt(20);
    EXPECT_EQ(run.recognition->requests.size(), 3u);
    // A start after a stop does not configure the camera again.
    test::runTask(run.service->start());
    EXPECT_EQ(run.camera->configured, 1);
    EXPECT_EQ(run.camera->started, 2);
    // Requests stay in the list after they are answered, so the front is still the very first one.
    EXPECT_EQ(run.recognition->requests.front().languages, QStringLiteral("eng"));
}

TEST(CameraService, OversizedFramesAreShrunkBeforeRecognition)
{
    QImage huge(8000, 8000, QImage::Format_Grayscale8);
    huge.fill(200);
    // The accurate level limits the longer side to 2048. The fast level brings 1280 × 720 down to
    // 640 × 360, keeping the proportions.
    const QImage accurate = CameraService::prepared(huge, RecognitionLevel::accurate);
    EXPECT_EQ(accurate.size(), QSize(2048, 2048));
    EXPECT_EQ(accurate.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(CameraService::prepared(QImage(1280, 720, QImage::Format_RGB32), RecognitionLevel::fast).size(),
              QSize(640, 360));

    ServiceRun run;
    test::runTask(run.service->start());
    // The same limit has to hold on the way through the service, and the picture kept for the
    // preview has a bound of its own.
    run.frameAt(1, huge);
    ASSERT_EQ(run.recognition->requests.size(), 1u);
    EXPECT_LE(std::max(run.recognition->requests[0].grey.width(), run.recognition->requests[0].grey.height()), 2048);
    EXPECT_LE(std::max(run.service->picture().width(), run.service->picture().height()),
              CameraService::maximumPreviewSide);
}

TEST(CameraService, TorchStatusesZoomAndFocus)
{
    CardScannerConfiguration zoomed;
    zoomed.controls.initialZoom = 9;
    ServiceRun run(zoomed);
    // Before the start there is no torch to switch, so the service answers with a status instead.
    run.service->toggleTorch();
    EXPECT_EQ(run.statuses.back(), std::pair(ScannerMessage::cameraStarting, false));
    test::runTask(run.service->start());
    EXPECT_EQ(run.camera->zoom, 4); // clamped to the camera's range
    run.service->toggleTorch();
    run.service->toggleTorch();
    // The host hears of each switch in order. After the third one, stop turns the torch off and
    // reports that too.
    EXPECT_EQ(run.torches, (std::vector<bool>{true, false}));
    run.service->toggleTorch();
    run.service->stop();
    EXPECT_FALSE(run.camera->torch);
    EXPECT_EQ(run.torches.back(), false);

    run.camera->hasTorch = false;
    test::runTask(run.service->start());
    run.service->toggleTorch();
    EXPECT_EQ(run.statuses.back(), std::pair(ScannerMessage::torchUnavailable, false));

    run.camera->focusWorks = false;
    // Gives the service a picture that is twice as wide as high. Filling a 200 × 200 view doubles
    // it to 400 × 200 and hides 100 at each side, so the centre maps to 0.5 and the left edge to
    // 100/400, or 0.25.
    run.frameAt(1, QImage(200, 100, QImage::Format_RGB32));
    run.service->focus({100, 100}, {200, 200});
    EXPECT_EQ(run.statuses.back(), std::pair(ScannerMessage::focusFailed, false));
    // The scripted camera notes the point before it reports failure, so the conversion can be
    // checked although focusing failed.
    ASSERT_EQ(run.camera->focused.size(), 1u);
    EXPECT_DOUBLE_EQ(run.camera->focused[0].x(), 0.5);
    EXPECT_EQ(CameraService::pictureFraction({0, 0}, {200, 200}, {200, 100}), QPointF(0.25, 0));

    ServiceRun failing;
    failing.camera->configures = false;
    test::runTask(failing.service->start());
    // A camera that cannot be configured raises the warning flag, unlike a missing torch or a
    // failed focus.
    EXPECT_EQ(failing.statuses.back(), std::pair(ScannerMessage::cameraUnavailable, true));
}
