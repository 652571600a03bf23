#include "QuibbCharacter/QuibbAvatarView.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace tessary;
using R = QuibbAvatarReaction;

namespace {

// Art that draws nothing and remembers where each picture was asked for.
struct RecordingArt : QuibbAvatarArt {
    std::map<QString, QSizeF> sizes;
    mutable std::vector<std::pair<QString, QRectF>> drawn;
    QSizeF size(const QString& name) const override
    {
        const auto found = sizes.find(name);
        return found == sizes.end() ? QSizeF() : found->second;
    }
    void draw(QPainter& painter, const QString& name, const QRectF& target) const override
    {
        drawn.emplace_back(name, painter.transform().mapRect(target));
    }
};

// The avatar drawn at four times its size on white, with no props.
QImage render(QuibbAvatarPose pose, double t = 0)
{
    QImage image(416, 256, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    RecordingArt none;
    QuibbAvatarView::draw(p, 416, pose, t, none);
    return image;
}

// A design-space point on a canvas `width` points wide.
QPoint onCanvas(QPointF design, double width = 416)
{
    const double s = width / 104;
    return QPointF((26 + 1.08 * design.x()) * s, 1.08 * design.y() * s).toPoint();
}

bool isInk(QRgb pixel)
{
    return qAbs(qRed(pixel) - 0x17) < 40 && qAbs(qGreen(pixel) - 0x3B) < 40 && qAbs(qBlue(pixel) - 0x20) < 40;
}

} // namespace

TEST(QuibbAvatarView, KeyframesEaseBetweenTheirKeys)
{
    const std::pair<double, double> typing[] = {{0, 0}, {0.35, 0}, {0.65, -2}, {1, 0}};
    EXPECT_EQ(QuibbAvatarView::keyframe(0, 1.1, typing), 0);
    EXPECT_NEAR(QuibbAvatarView::keyframe(0.5 * 1.1, 1.1, typing), -1, 1e-9) << "half way between -2 and 0 eases to -1";
    EXPECT_NEAR(QuibbAvatarView::keyframe(0.65 * 1.1, 1.1, typing), -2, 1e-9);
    EXPECT_NEAR(QuibbAvatarView::keyframe(0.55, 1.1, typing), -1, 1e-9) << "the second hand starts half raised";
    EXPECT_NEAR(QuibbAvatarView::keyframe(1.1 + 0.65 * 1.1, 1.1, typing), -2, 1e-9) << "it repeats";
    EXPECT_EQ(QuibbAvatarView::swing(0, 4), 0);
    EXPECT_NEAR(QuibbAvatarView::swing(2, 4), 1, 1e-12);
    EXPECT_EQ(QuibbAvatarView::eyeHalfHeight(0), 3);
    EXPECT_NEAR(QuibbAvatarView::eyeHalfHeight(0.45 * 5.5), 3 * 0.12, 1e-9) << "closed to 12% at its middle";
    EXPECT_EQ(QuibbAvatarView::eyeHalfHeight(2.6), 3);
}

// When a face that does nothing but blink wakes next: once per blink cycle, then frame by frame
// through the 0.22 s blink, with a last frame that opens the eyes again.
TEST(QuibbAvatarView, AStillFaceWakesOnlyForItsBlinks)
{
    const double frame = QuibbAvatarView::frameMs / 1000.0;
    const struct {
        R reaction;
        bool connecting;
        double t;
        double next;
    } cases[] = {
        {R::blink, false, 0, 2.365},    {R::blink, false, 2.0, 0.365},   {R::still, false, 2.4, frame},
        {R::blink, false, 2.57, 0.015}, {R::blink, false, 2.6, 5.265},   {R::blink, false, 5.5 + 1.0, 1.365},
        {R::scan, false, 1.0, frame},   {R::breathe, false, 9.0, frame}, {R::still, true, 1.0, frame},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(QuibbAvatarView::nextChange(c.reaction, c.connecting, c.t), c.next, 0.0015)
            << rawValue(c.reaction).toStdString() << " at " << c.t;
    int wakes = 0;
    for (double t = 0; t < 5.5; ++wakes)
        t += QuibbAvatarView::nextChange(R::blink, false, t);
    EXPECT_LE(wakes, 10);
}

// A moving avatar draws frames only while its pose changes and it is on screen; hiding what holds
// it stops its timer.
TEST(QuibbAvatarView, SchedulesFramesOnlyWhileMovingShownAndExposed)
{
    QWidget cover;
    auto* view = new QuibbAvatarView(R::write, false, true, Qt::green, 1.0, false, &cover);
    EXPECT_EQ(view->size(), QSize(104, 64));
    EXPECT_FALSE(view->scheduled()) << "not shown yet";
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->animating()) << "a pen that writes moves on every frame";
    cover.hide();
    EXPECT_FALSE(view->scheduled());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    view->setReaction(R::blink);
    EXPECT_FALSE(view->animating()) << "a still face draws no frames";
    EXPECT_TRUE(view->scheduled()) << "but waits for its next blink";
    view->setConnecting(true);
    EXPECT_TRUE(view->animating()) << "connecting bobs";
    view->setMoving(false);
    EXPECT_FALSE(view->scheduled());
    EXPECT_EQ(view->time(), 0) << "still means the pose at t = 0";
    view->setScale(2);
    EXPECT_EQ(view->size(), QSize(208, 128));
}

TEST(QuibbAvatarView, EyesMouthAndBlinkAsDrawn)
{
    const QColor body(0x72, 0xEB, 0x64);
    const QPoint leftEye = onCanvas({17, 21});
    const QPoint rightEye = onCanvas({31, 21});
    const QPoint mouth = onCanvas({24, 31});
    const QImage open = render({R::blink, false, body, false});
    EXPECT_TRUE(isInk(open.pixel(leftEye)));
    EXPECT_TRUE(isInk(open.pixel(rightEye)));
    EXPECT_TRUE(isInk(open.pixel(mouth)));
    EXPECT_EQ(QColor(open.pixel(onCanvas({24, 10}))), body);

    // Mid-blink the eye is a sliver: its top has gone back to the body's colour.
    const QImage blinking = render({R::blink, false, body, false}, 0.45 * 5.5);
    EXPECT_FALSE(isInk(blinking.pixel(onCanvas({17, 18.6}))));
    EXPECT_TRUE(isInk(open.pixel(onCanvas({17, 18.6}))));

    // Scanning hides the eyes behind the binoculars but keeps the mouth.
    const QImage scanning = render({R::scan, false, body, false});
    EXPECT_FALSE(isInk(scanning.pixel(leftEye)));
    EXPECT_TRUE(isInk(scanning.pixel(mouth)));
    // Reading looks down toward the book: the eyes move by three units.
    const QImage reading = render({R::read, false, body, false});
    EXPECT_TRUE(isInk(reading.pixel(onCanvas({20, 24}))));
    EXPECT_FALSE(isInk(reading.pixel(onCanvas({17, 19}))));
}

TEST(QuibbAvatarView, PropsAreFittedIntoTheirBoxesWhenTheyHaveASize)
{
    RecordingArt art;
    art.sizes = {{"QuibbLaptop", {84, 28}}, {"QuibbPause", {12, 12}}, {"QuibbPen", {18, 12}}};
    QImage image(104, 64, QImage::Format_ARGB32);
    QPainter p(&image);
    const auto drawnAt = [&](QuibbAvatarPose pose) {
        art.drawn.clear();
        QuibbAvatarView::draw(p, 104, pose, 0, art);
        return art.drawn;
    };
    // Design units map to the canvas as x' = 26 + 1.08 x, y' = 1.08 y at this width.
    const auto canvas = [](QRectF r) {
        return QRectF(26 + 1.08 * r.x(), 1.08 * r.y(), 1.08 * r.width(), 1.08 * r.height());
    };
    const auto near = [](QRectF a, QRectF b) {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6
               && std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
    };

    // At t = 0 breathing has not swelled yet: the laptop (3:1) is fitted by its width into 42 × 28.
    const auto breathing = drawnAt({R::breathe, false, Qt::green, false});
    ASSERT_EQ(breathing.size(), 1u);
    EXPECT_EQ(breathing[0].first, QStringLiteral("QuibbLaptop"));
    EXPECT_TRUE(near(breathing[0].second, canvas({25, 24 + 7, 42, 14})));

    // A picture without a size is drawn straight into its box.
    const auto downloading = drawnAt({R::download, false, Qt::green, false});
    ASSERT_EQ(downloading.size(), 2u);
    EXPECT_TRUE(near(downloading[0].second, canvas({29, 23, 31, 31})));
    EXPECT_EQ(downloading[1].first, QStringLiteral("QuibbDownloadArrow"));
    EXPECT_TRUE(near(downloading[1].second, canvas({40, 24 - 2, 10, 12}))) << "the arrow starts raised by two";

    // The pen is drawn as it is, never fitted.
    const auto writing = drawnAt({R::write, false, Qt::green, false});
    ASSERT_EQ(writing.size(), 2u);
    EXPECT_EQ(writing[0].first, QStringLiteral("QuibbPen"));
    EXPECT_TRUE(near(writing[0].second, canvas({39, 23, 9, 12})));

    // The pause sign shows only for `still` while reconnecting.
    EXPECT_EQ(drawnAt({R::still, true, Qt::green, false}).size(), 1u);
    EXPECT_TRUE(drawnAt({R::still, false, Qt::green, false}).empty());
    EXPECT_TRUE(drawnAt({R::blink, true, Qt::green, false}).empty()) << "reconnecting changes nothing else";
    EXPECT_EQ(drawnAt({R::call, false, Qt::green, true}).size(), 1u);
}

TEST(QuibbAvatarView, EveryPropHasItsArtwork)
{
    const QuibbAvatarArt& art = QuibbAvatarArt::builtIn();
    for (const char* name : {"QuibbLaptop", "QuibbBinoculars", "QuibbBook", "QuibbPen", "QuibbNotepad", "QuibbMouse",
                             "QuibbDownload", "QuibbDownloadArrow", "QuibbPhone", "QuibbPapers", "QuibbPause"}) {
        const QSizeF size = art.size(QString::fromLatin1(name));
        EXPECT_GT(size.width(), 0) << name;
        EXPECT_GT(size.height(), 0) << name;
    }
    EXPECT_TRUE(art.size(QStringLiteral("QuibbNothing")).isEmpty());
}

// A face that only blinks paints its body from a picture kept between frames and its eyes over it:
// what shows is what a whole draw gives, also after the colour, the pose or the size changed.
TEST(QuibbAvatarView, AStillFacePaintsAsAWholeDrawAfterEveryChange)
{
    QuibbAvatarView view(R::blink, false, false, QColor(0x72, 0xEB, 0x64), 1.0, false);
    view.show();
    const auto whole = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate((view.width() - QuibbAvatarView::designWidth * view.scale()) / 2,
                    (view.height() - QuibbAvatarView::designHeight * view.scale()) / 2);
        QuibbAvatarView::draw(p, QuibbAvatarView::designWidth * view.scale(), view.pose(), 0);
        return image;
    };
    const auto differs = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return true;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2
                    || qAbs(qAlpha(p) - qAlpha(q)) > 2)
                    return true;
            }
        return false;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"first paint", [] {}},
        {"another colour", [&] { view.setColor(QColor(0xF0, 0x80, 0x30)); }},
        {"still, reconnecting",
         [&] {
             view.setReaction(R::still);
             view.setReconnecting(true);
         }},
        {"back to blinking", [&] { view.setReaction(R::blink); }},
        {"three times the size", [&] { view.setScale(3); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        ASSERT_TRUE(QuibbAvatarView::onlyEyesMove(view.pose())) << name;
        QImage shown(view.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_FALSE(differs(shown, whole())) << name;
    }
    view.setReaction(R::write);
    EXPECT_FALSE(QuibbAvatarView::onlyEyesMove(view.pose())) << "a pen that writes moves more than its eyes";
}
