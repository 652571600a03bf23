// The camera part itself, loaded as the application loads it, fed GStreamer descriptions as
// TESSARY_CAMERA does on a computer without a camera: the colours it hands on, the pictures it
// refuses before converting them, and a picture that never decodes.
#include "CardScanKit/CameraService/CardScanParts.h"

#include "tests/support/Wait.h"

#include <QFile>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

using namespace tessary;

namespace {

// What a source reported, from whichever thread it reported on.
struct Seen {
    QMutex lock;
    QImage frame;
    int frames = 0;
    std::atomic<bool> failed{false};
};

// Starts the part on the description and waits until it hands a frame or reports a failure.
std::unique_ptr<CameraSource> run(const QString& description, Seen& seen)
{
    qputenv(CardScanParts::cameraVariable, description.toUtf8());
    std::unique_ptr<CameraSource> source = CardScanParts::makeCameraSource();
    qunsetenv(CardScanParts::cameraVariable);
    if (!source)
        return nullptr;
    source->setEvents({.frame =
                           [&seen](const QImage& frame, qint64) {
                               QMutexLocker lock(&seen.lock);
                               seen.frame = frame;
                               ++seen.frames;
                           },
                       .failed = [&seen] { seen.failed = true; }});
    if (!source->configure({}) || !source->start()) {
        seen.failed = true;
        return source;
    }
    test::waitUntil(
        [&] {
            QMutexLocker lock(&seen.lock);
            return seen.frames > 0 || seen.failed;
        },
        20000);
    return source;
}

QString saved(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

QImage filled(QSize size, QImage::Format format, QColor colour)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

} // namespace

TEST(CameraPart, APictureReachesTheScannerInItsOwnColours)
{
    QTemporaryDir dir;
    const QColor blue(0x10, 0x30, 0xE0);
    const QColor red(0xE0, 0x20, 0x10);
    struct Case {
        const char* name;
        QString camera; // a picture file or a GStreamer description
        QColor colour;
        int tolerance; // what a lossy format may move a channel by
    };
    const QSize card(64, 40);
    const Case cases[] = {
        {"8-bit PNG", saved(dir, "blue8.png", filled(card, QImage::Format_RGB32, blue)), blue, 0},
        // Sixteen bits a channel: a decoder that reads the channels in the wrong order shows a blue card red.
        {"16-bit PNG", saved(dir, "blue16.png", filled(card, QImage::Format_RGBX64, blue)), blue, 0},
        {"16-bit PNG, red", saved(dir, "red16.png", filled(card, QImage::Format_RGBA64, red)), red, 0},
        {"palette PNG",
         saved(dir, "pal.png", filled(card, QImage::Format_RGB32, blue).convertToFormat(QImage::Format_Indexed8)), blue,
         0},
        {"JPEG", saved(dir, "blue.jpg", filled(card, QImage::Format_RGB32, blue)), blue, 4},
        {"a description", QStringLiteral("videotestsrc pattern=blue"), QColor(0, 0, 0xFF), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.camera.isEmpty());
        Seen seen;
        auto source = run(c.camera, seen);
        ASSERT_TRUE(source);
        QMutexLocker lock(&seen.lock);
        ASSERT_GT(seen.frames, 0) << "failed: " << seen.failed;
        const QColor shown = seen.frame.pixelColor(seen.frame.width() / 2, seen.frame.height() / 2);
        EXPECT_LE(std::abs(shown.red() - c.colour.red()), c.tolerance) << shown.name().toStdString();
        EXPECT_LE(std::abs(shown.green() - c.colour.green()), c.tolerance) << shown.name().toStdString();
        EXPECT_LE(std::abs(shown.blue() - c.colour.blue()), c.tolerance) << shown.name().toStdString();
        lock.unlock();
        source->stop();
    }
}

TEST(CameraPart, ASourcePastItsBudgetIsRefusedBeforeItIsConverted)
{
    QTemporaryDir dir;
    // 30 megapixels: past the budget. 12 megapixels: within it, and handed on scaled.
    const QString large = saved(dir, "large.png", filled({6000, 5000}, QImage::Format_Grayscale8, Qt::gray));
    const QString fair = saved(dir, "fair.png", filled({4000, 3000}, QImage::Format_Grayscale8, Qt::gray));
    ASSERT_FALSE(large.isEmpty());
    ASSERT_FALSE(fair.isEmpty());
    // A small picture that decodes whole, in a file grown past the 128 MiB a picture file may hold
    // (a sparse tail, which the decoder would never read).
    const QString padded = saved(dir, "padded.png", filled({64, 40}, QImage::Format_RGB32, Qt::gray));
    ASSERT_FALSE(padded.isEmpty());
    ASSERT_TRUE(QFile::resize(padded, 128LL * 1024 * 1024 + 1));
    struct Case {
        const char* name;
        QString camera;
        bool refused;
    };
    const Case cases[] = {
        {"a large picture file", large, true},
        {"a picture file past 128 MiB", padded, true},
        {"a large picture decoded by GStreamer",
         QStringLiteral("filesrc location=%1 ! pngdec ! imagefreeze").arg(large), true},
        {"a large generated picture", QStringLiteral("videotestsrc ! video/x-raw,width=6000,height=5000"), true},
        {"a fair picture file", fair, false},
        {"a fair generated picture", QStringLiteral("videotestsrc ! video/x-raw,width=4000,height=3000"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        auto source = run(c.camera, seen);
        ASSERT_TRUE(source);
        QMutexLocker lock(&seen.lock);
        if (c.refused) {
            EXPECT_TRUE(seen.failed);
            EXPECT_EQ(seen.frames, 0);
        } else {
            EXPECT_FALSE(seen.failed);
            ASSERT_GT(seen.frames, 0);
            EXPECT_LE(std::max(seen.frame.width(), seen.frame.height()), 1920);
        }
        lock.unlock();
        source->stop();
    }
}

TEST(CameraPart, ACutPictureIsACameraThatFailed)
{
    QTemporaryDir dir;
    QFile whole(saved(dir, "card.png", filled({320, 200}, QImage::Format_RGB32, Qt::darkBlue)));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(bytes.left(bytes.size() / 2));
    half.close();
    for (const QString& camera : {cut, QStringLiteral("filesrc location=%1 ! pngdec ! imagefreeze").arg(cut)}) {
        SCOPED_TRACE(camera.toStdString());
        Seen seen;
        auto source = run(camera, seen);
        ASSERT_TRUE(source);
        EXPECT_TRUE(seen.failed);
        QMutexLocker lock(&seen.lock);
        EXPECT_EQ(seen.frames, 0);
        lock.unlock();
        source->stop();
    }
}
