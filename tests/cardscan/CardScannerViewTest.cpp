// The scanner screen offscreen: with a scripted camera, and once end to end with the camera plug-in
// playing a still picture of a card through GStreamer and the Tesseract helper reading it.
#include "CardScanKit/CameraService/CardScanParts.h"
#include "CardScanKit/CardScanCore/ScannerGeometry.h"
#include "CardScanKit/CardScannerView/CardScannerView.h"
#include "CardScanKit/CardScannerView/ScannerButton.h"

#include "tests/cardscan/CardScanFixtures.h"
#include "tests/cardscan/ScriptedCamera.h"
#include "tests/support/Wait.h"

#include "TessaryCore/base/ManualClock.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;
using namespace std::chrono_literals;
using tessary::test::grouped;
using tessary::test::line;
using tessary::test::visa;

namespace {

// Lists the accessible names in the order in which findChildren() meets the buttons, which the
// tests compare as well. Pending work is done first, so the list shows the view after its last
// change.
QStringList buttonNames(QWidget& view)
{
    QCoreApplication::processEvents();
    // processEvents() by itself may leave objects given to deleteLater() alive. Without this line
    // a button that had been replaced could still be found as a child of the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    for (ScannerButton* button : view.findChildren<ScannerButton*>())
        if (button->isVisibleTo(&view))
            names.append(button->accessibleName());
    return names;
}

// Gives nullptr when no visible button has the name. The pointer is good only until the view
// changes its controls, so look a button up again after a click or a change of state.
ScannerButton* buttonNamed(QWidget& view, const QString& name)
{
    // Called for its handling of pending events and deletions; the names aren't needed.
    buttonNames(view);
    for (ScannerButton* button : view.findChildren<ScannerButton*>())
        if (button->isVisibleTo(&view) && button->accessibleName() == name)
            return button;
    return nullptr;
}

// Holds a view together with everything it's wired to. The view is declared last, so it's
// destroyed first, while the clock, the scripted parts and the outcomes that its callbacks reach
// are still there. The callbacks hold the address of this object, so it has to stay where it was
// built.
struct ScriptedView {
    ManualClock clock;
    std::shared_ptr<test::ScriptedCameraState> camera = std::make_shared<test::ScriptedCameraState>();
    std::shared_ptr<test::ScriptedRecognition> recognition = std::make_shared<test::ScriptedRecognition>();
    std::vector<ScanOutcome> outcomes;
    std::unique_ptr<CardScannerView> view;

    explicit ScriptedView(CardScannerConfiguration configuration = {}, ScannerSlots sections = {}, bool torch = true)
    {
        // Set before the view exists, so the camera reports the right equipment from its first
        // use.
        camera->hasTorch = torch;
        ScannerModel::Services services;
        services.clock = &clock;
        // A new camera object may be made at each call, but they all share one state, so a test
        // sees and steers the same camera however often the model asks for one. The recogniser
        // works the same way.
        services.makeSource = [this] { return std::make_unique<test::ScriptedCamera>(camera); };
        services.makeRecognizer = [this] { return std::make_unique<test::ScriptedRecognizer>(recognition); };
        // With the month fixed at June 2025, the 09/27 of the tests never turns into an expired
        // date.
        services.today = [] { return YearMonth{2025, 6}; };
        view = std::make_unique<CardScannerView>(
            configuration, std::move(sections), ScanEngine::Validator{}, [](const ScannerProgress&) {},
            [this](const ScanOutcome& o) { outcomes.push_back(o); }, services);
        view->resize(800, 600);
        view->show();
        QApplication::setActiveWindow(view.get());
        // Activation arrives through the event loop, so it's waited for before the scene phase is
        // set. The scan then starts from a settled window.
        test::waitUntil([&] { return qGuiApp->applicationState() == Qt::ApplicationActive; }, 5000);
        view->setScenePhase(ScenePhase::active);
    }
    // A frame of the card in the middle of an 800 × 600 preview.
    void frame(std::vector<OCRLine> lines)
    {
        // Time moves by hand, a quarter of a second for each frame, so successive frames never
        // share a time and the tests don't sleep.
        clock.advance(250ms);
        // The lines go straight to the model, past the camera and the recogniser. The size has to
        // match that of the view for the boxes to fall inside the guide.
        view->model().receiveFrame(lines, 800, 600);
    }
};

} // namespace

TEST(ScannerGeometry, GuideChipsAndCorners)
{
    const ScannerAppearance defaults;
    // With 390 × 844 the width is 0.88 × 390 = 343.2, centred at 23.4; the height is 343.2 / 1.5 =
    // 228.8 and the top 0.25 × 844 = 211. QRectF compares approximately, so the fractions need no
    // tolerance here.
    EXPECT_EQ(scannerGuideRect({390, 844}, defaults), QRectF(23.4, 211, 343.2, 228.8));
    ScannerAppearance vault;
    vault.guideAspectRatio = 1.586;
    vault.guideVerticalPosition = 0.32;
    const QRectF card = scannerGuideRect({390, 844}, vault);
    EXPECT_DOUBLE_EQ(card.width(), 343.2);
    // 343.2 / 1.586 is about 216.39, and the top below is 0.32 × 844 = 270.08. The width doesn't
    // change with the aspect ratio as long as the height has room.
    EXPECT_NEAR(card.height(), 216.39, 0.01);
    EXPECT_NEAR(card.top(), 270.08, 1e-9);
    // On a wide, low view the height decides: 0.4 × 300 = 120, which gives a width of 120 × 1.5 =
    // 180. Taken from the width, the guide would be about 600 high, twice the view.
    EXPECT_EQ(scannerGuideRect({1024, 300}, defaults), QRectF(422, 75, 180, 120));
    EXPECT_EQ(scannerGuideRect({0, 0}, defaults), QRectF(0, 0, 0, 0));
    // The arm is a quarter of the shorter side: 60 / 4 = 15, and 112 / 4 = 28 below.
    EXPECT_EQ(scannerCornerArm(QRectF(0, 0, 100, 60)), 15);
    EXPECT_EQ(scannerCornerArm(QRectF(0, 0, 112, 112)), 28);
    // The guide grown by 24 on each side. It isn't cut to the view, so the left edge lies at 23.4
    // - 24 = -0.6; code that uses the rectangle has to expect that.
    EXPECT_EQ(scannerAnalysisRect({390, 844}, defaults), QRectF(-0.6, 187, 391.2, 276.8));
}

TEST(CardScannerView, ShowsStatusChipsAndControls)
{
    ScriptedView run;
    EXPECT_EQ(run.view->statusText(), QStringLiteral("Hold steady and avoid reflections."));
    EXPECT_EQ(buttonNames(*run.view), (QStringList{"Close scanner", "Turn torch on", "Enter details manually"}));
    run.frame({line(grouped(visa), 0.45, 0.25), line(QStringLiteral("VALID THRU 09/27"), 0.55, 0.25)});
    EXPECT_EQ(run.view->numberChip(), QStringLiteral("4242 4242 4242 4242"));
    EXPECT_EQ(run.view->expiryChip(), QStringLiteral("EXP 09/27"));
    // One read shows both chips but confirms nothing, so the status asks for patience and no
    // outcome has been reported.
    EXPECT_EQ(run.view->statusText(), QStringLiteral("Card number found. Hold steady to confirm."));

    ScannerButton* torch = buttonNamed(*run.view, QStringLiteral("Turn torch on"));
    ASSERT_TRUE(torch);
    torch->click();
    // The name tells what the next click will do, so it changes with the torch, and the button has
    // to be looked up again under its new name.
    ScannerButton* lit = buttonNamed(*run.view, QStringLiteral("Turn torch off"));
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->iconName(), QStringLiteral("flashlight.on.fill"));

    // The window leaves use: the scan pauses under the cover; back in use it resumes where it was.
    run.view->setScenePhase(ScenePhase::inactive);
    EXPECT_TRUE(run.view->covered());
    EXPECT_FALSE(run.view->model().active());
    // The pixel is taken from the middle of the view, where the picture would otherwise show, so a
    // cover that left the card visible would fail.
    EXPECT_EQ(run.view->grab().toImage().pixelColor(400, 300), QColor(Qt::black));
    run.view->setScenePhase(ScenePhase::active);
    EXPECT_TRUE(run.view->model().active());
    // The read from before the pause still counts: a short loss of focus doesn't make the user
    // start again.
    EXPECT_EQ(run.view->model().engine()->numberReads(), 1);

    ScannerButton* manual = buttonNamed(*run.view, QStringLiteral("Enter details manually"));
    ASSERT_TRUE(manual);
    manual->click();
    ASSERT_EQ(run.outcomes.size(), 1u);
    EXPECT_EQ(run.outcomes[0], ScanOutcome::manualEntryRequested());
}

// However short the screen, what the scanner says stays in view: not under its controls, and not over
// the foot of the guide, where what was read shows.
TEST(CardScannerView, TheStatusLineStaysClearOfTheControlsOnAShortScreen)
{
    // Roomy, and the guide low: the vault's look.
    CardScannerConfiguration roomy;
    roomy.appearance.spacing = 24;
    roomy.appearance.guideAspectRatio = 1.586;
    roomy.appearance.guideVerticalPosition = 0.32;
    ScriptedView run(roomy);
    // Finds a visible widget by its accessible name and gives its place in the view's coordinates,
    // so widgets with different parents can be compared. An empty rectangle means that there is
    // none.
    const auto place = [&](const QString& text) {
        for (const QWidget* w : run.view->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName() == text)
                return QRect(w->mapTo(run.view.get(), QPoint(0, 0)), w->size());
        return QRect();
    };
    const auto chip = [&](const QString& text) {
        for (const QLabel* label : run.view->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return QRect(label->mapTo(run.view.get(), QPoint(0, 0)), label->size());
        return QRect();
    };
    // Both chips are brought up once, before the sizes change, so every size is checked with the
    // lower part of the guide in use.
    run.frame({line(grouped(visa), 0.45, 0.25), line(QStringLiteral("VALID THRU 09/27"), 0.55, 0.25)});
    ASSERT_EQ(run.view->expiryChip(), QStringLiteral("EXP 09/27"));
    for (const QSize size : {QSize(800, 600), QSize(800, 520), QSize(560, 480), QSize(560, 420)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        run.view->resize(size);
        // Lets the layout follow the new size; without it the positions could still be those of
        // the size before.
        QCoreApplication::processEvents();
        const QRect status = place(run.view->statusText());
        const QRect manual = place(QStringLiteral("Enter details manually"));
        // An empty rectangle intersects nothing, so a widget that wasn't found would pass the
        // checks below. The same holds for the chips further down.
        ASSERT_FALSE(status.isEmpty());
        ASSERT_FALSE(manual.isEmpty());
        EXPECT_FALSE(status.intersects(manual)) << "the status line at " << status.top() << " to " << status.bottom()
                                                << ", the controls from " << manual.top();
        EXPECT_LE(status.bottom(), size.height());
        EXPECT_FALSE(status.intersects(place(QStringLiteral("Close scanner")))) << "clear of the top's controls";
        for (const QString& read : {run.view->numberChip(), run.view->expiryChip()}) {
            const QRect shown = chip(read);
            ASSERT_FALSE(shown.isEmpty()) << read.toStdString();
            EXPECT_FALSE(status.intersects(shown))
                << read.toStdString() << " at " << shown.top() << " to " << shown.bottom() << ", the status line at "
                << status.top() << " to " << status.bottom();
        }
    }
}

// A chip of what was read lies over the camera picture in its own colour, alpha and all: the card
// stays visible through a translucent chip.
TEST(CardScannerView, AChipOnATranslucentColourShowsThePictureThroughIt)
{
    // The colour is alpha, red, green, blue, and over white each channel becomes colour × alpha +
    // 255 × (1 - alpha). Black at 0xDD (221) leaves 255 - 221 = 34 in each; red at 0x80 (128)
    // keeps red at 255 and leaves 127 in the others.
    struct Case {
        const char* name;
        std::uint32_t previewColor;
        QColor overWhite; // the chip's fill as it shows over a white picture
    };
    const Case cases[] = {
        {"the default", 0xDD000000, QColor(34, 34, 34)},
        {"half red", 0x80FF0000, QColor(255, 127, 127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardScannerConfiguration configuration;
        configuration.appearance.previewColor = c.previewColor;
        ScriptedView run(configuration);
        // The camera's callback has to be connected by now; calling an empty std::function would
        // throw instead of failing with a clear message.
        ASSERT_TRUE(run.camera->events.frame);
        QImage white(1280, 720, QImage::Format_RGB32);
        white.fill(Qt::white);
        run.camera->events.frame(white, 0);
        run.frame({line(grouped(visa), 0.45, 0.25)});
        ASSERT_EQ(run.view->numberChip(), QStringLiteral("4242 4242 4242 4242"));
        QLabel* chip = nullptr;
        for (QLabel* label : run.view->findChildren<QLabel*>())
            if (label->isVisibleTo(run.view.get()) && label->text() == run.view->numberChip())
                chip = label;
        ASSERT_TRUE(chip);
        const QImage shown = run.view->grab().toImage();
        const QRectF guide = run.view->guideRect();
        // A point inside the guide's lower left corner, away from the chip. It has to be pure
        // white, which proves that the picture is drawn and that the guide's inside isn't tinted;
        // otherwise the colours below would mean nothing.
        EXPECT_EQ(shown.pixelColor(int(guide.left()) + 4, int(guide.bottom()) - 4), QColor(Qt::white));
        // Above the chip's text, inside its rounded fill.
        const QPoint fill = chip->mapTo(run.view.get(), QPoint(chip->width() / 2, 2));
        const QColor seen = shown.pixelColor(fill);
        // Blending rounds each channel, so a difference of up to 3 is accepted. That is far less
        // than what an opaque chip would show: 0 in place of 34, or 0 in place of 127.
        EXPECT_NEAR(seen.red(), c.overWhite.red(), 3) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), c.overWhite.green(), 3) << seen.name().toStdString();
        EXPECT_NEAR(seen.blue(), c.overWhite.blue(), 3) << seen.name().toStdString();
    }
}

TEST(CardScannerView, SlotsPlacementAndHiddenParts)
{
    CardScannerConfiguration top;
    top.controls.placement = ControlPlacement::top;
    top.controls.zoomVisible = true;
    top.controls.retryVisible = true;
    top.appearance.expiryPreviewVisible = false;
    int headers = 0;
    ScannerSlots sections;
    sections.header = [&](const ScannerState&, ScannerSlots::SendAction) {
        ++headers;
        return new QLabel(QStringLiteral("Host header"));
    };
    ScriptedView run(top, sections);
    EXPECT_GT(headers, 0);
    const QStringList names = buttonNames(*run.view);
    // The host's header takes the place of the built-in one, and the close button goes with it. A
    // host that fills this slot has to offer its own way out.
    EXPECT_FALSE(names.contains(QStringLiteral("Close scanner")));
    EXPECT_EQ(names, (QStringList{"Turn torch on", "Scan again", "Zoom out", "Zoom in", "Enter details manually"}));
    run.frame({line(grouped(visa), 0.45, 0.25), line(QStringLiteral("VALID THRU 09/27"), 0.55, 0.25)});
    // The frame holds a good labelled date, so the chip is empty because of the setting and not
    // for want of something to show.
    EXPECT_EQ(run.view->expiryChip(), QString());

    CardScannerConfiguration bare;
    bare.controls.torchVisible = false;
    bare.controls.manualEntryVisible = false;
    bare.controls.closeVisible = false;
    ScriptedView empty(bare);
    EXPECT_TRUE(buttonNames(*empty.view).isEmpty());

    CardScannerConfiguration hide;
    hide.controls.hideTorchWhenUnavailable = true;
    // Three combinations: hiding asked for with a torch there, hiding asked for without one, and
    // no torch with the default settings, where the button stays. Each temporary view lives until
    // the end of its statement, long enough for its buttons to be listed.
    EXPECT_TRUE(buttonNames(*ScriptedView(hide).view).contains(QStringLiteral("Turn torch on")));
    EXPECT_FALSE(buttonNames(*ScriptedView(hide, {}, false).view).contains(QStringLiteral("Turn torch on")));
    EXPECT_TRUE(buttonNames(*ScriptedView({}, {}, false).view).contains(QStringLiteral("Turn torch on")));
}

TEST(CardScannerView, AnInvalidConfigurationDrawsTheDefaultsAndFailsOnce)
{
    CardScannerConfiguration bad;
    bad.appearance.guideAspectRatio = 3;
    bad.appearance.guideStyle = GuideStyle::outline;
    ScriptedView run(bad);
    // The broken appearance is replaced as a whole by the defaults, so the view can still be drawn
    // and closed.
    EXPECT_EQ(run.view->guideRect(), scannerGuideRect({800, 600}, ScannerAppearance()));
    ASSERT_EQ(run.outcomes.size(), 1u);
    EXPECT_EQ(run.outcomes[0], ScanOutcome::failed(ScannerFailure::invalidConfiguration));
    run.view->setScenePhase(ScenePhase::background);
    run.view->setScenePhase(ScenePhase::active);
    // The scan has already ended with its failure. Neither coming back from the background nor the
    // close button may report a second outcome, so a host can act on the first one without
    // guarding against more.
    buttonNamed(*run.view, QStringLiteral("Close scanner"))->click();
    EXPECT_EQ(run.outcomes.size(), 1u);
    EXPECT_EQ(run.view->statusText(), QStringLiteral("Hold steady and avoid reflections."));
    // The configuration is checked before the camera is touched, so a scan that can't run never
    // sets it up.
    EXPECT_EQ(run.camera->configured, 0);
}

TEST(CardScannerView, ScansAStillPictureThroughTheCameraPartAndTesseract)
{
    // The card held inside the guide of an 800 × 600 view over a 1280 × 720 picture, and the card
    // held close, filling the picture, its number wider than the guide, then nearly as wide as the
    // picture.
    struct Case {
        const char* name;
        QRect card;
        int numberPixels;
        QPoint number;
        QPoint expiry;
    };
    // The first card is the guide itself in picture pixels. In an 800 × 600 view the guide is 360
    // × 240 at (220, 150). The picture fills the view at 720 / 600 = 1.2 pixels per point, with
    // 160 cut off at each side, which gives 432 × 288 at (424, 180). A change to the guide's
    // defaults has to be carried over here.
    const Case cases[] = {
        {"inside the guide", QRect(424, 180, 432, 288), 26, QPoint(448, 320), QPoint(520, 380)},
        {"filling the picture", QRect(0, 0, 1280, 720), 64, QPoint(90, 370), QPoint(420, 450)},
        {"held closer, its number across the picture", QRect(0, 0, 1280, 720), 96, QPoint(20, 370), QPoint(300, 470)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the view and so removed after it: the picture stays on disk as long as
        // the camera may be reading it.
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("card.png"));
        {
            QImage image(1280, 720, QImage::Format_RGB32);
            image.fill(QColor(0x20, 0x24, 0x2c));
            QPainter painter(&image);
            painter.fillRect(c.card, QColor(0x2a, 0x3b, 0x5c));
            QFont mono(QStringLiteral("DejaVu Sans Mono"));
            mono.setPixelSize(c.numberPixels);
            painter.setFont(mono);
            painter.setPen(QColor(0xe8, 0xe8, 0xe8));
            painter.drawText(c.number, QStringLiteral("4242 4242 4242 4242"));
            // The expiry is printed at 18/26 of the number's size: 18, 44 and 66 pixels for 26, 64
            // and 96. The multiplication has to come first, since 18 / 26 in whole numbers is 0.
            mono.setPixelSize(c.numberPixels * 18 / 26);
            painter.setFont(mono);
            painter.drawText(c.expiry, QStringLiteral("VALID THRU 12/27"));
            painter.end();
            ASSERT_TRUE(image.save(picture));
        }
        // Has to be set before the view starts its camera, which then plays this file instead of a
        // device.
        qputenv(CardScanParts::cameraVariable, picture.toUtf8());
        std::optional<ScanOutcome> outcome;
        // Only the date is replaced. The clock, the camera and the recogniser are left to their
        // defaults, so this scan runs in real time through the real parts.
        ScannerModel::Services services;
        services.today = [] { return YearMonth{2025, 6}; };
        CardScannerView view(
            CardScannerConfiguration(), ScannerSlots{}, {}, [](const ScannerProgress&) {},
            [&](const ScanOutcome& o) { outcome = o; }, services);
        view.resize(800, 600);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setScenePhase(ScenePhase::active);
        // The wait ends with the first outcome of whatever kind; the checks below tell a completed
        // scan from a failed one. On a timeout the status line is printed, as it shows how far the
        // scan got.
        EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 60000)) << view.statusText().toStdString();
        // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
        // variable would otherwise stay set for the tests that follow.
        qunsetenv(CardScanParts::cameraVariable);
        ASSERT_TRUE(outcome);
        ASSERT_TRUE(outcome->result()) << "not completed";
        EXPECT_EQ(outcome->result()->cardNumber, visa);
        EXPECT_EQ(outcome->result()->expiry, QStringLiteral("12/27"));
    }
}
