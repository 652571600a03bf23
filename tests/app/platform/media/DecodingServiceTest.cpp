/*
 * Exercises picture, PDF and text previews with both ordinary and extreme input. The decodeNow and
 * renderPdfNow calls work directly on the calling thread and check sizes, refusals and peak
 * memory. The service cases submit work to a single worker, hand results back through deliver, and
 * use flags, a semaphore and a pumped event loop to fix the order of events. A helper process is
 * checked for its priority and for stopping early. The text cases undo the inserted breaks and
 * compare the result with the source.
 */
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/platform/media/HelperProcess.h"
#include "Tessary/platform/media/TextPreview.h"
#include "TessaryCore/base/TextCount.h"
#include "tests/support/HostileMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/resource.h>

using namespace tessary;
using namespace tessary::test;

namespace {

using Refusal = Picture::Refusal;

// Runs the event loop until `condition` holds; the limit is only there so a fault fails instead of hanging.
template <typename Condition>
bool eventually(Condition condition)
{
    // The limit is 60 seconds. The condition is tested before the clock, so a result that is
    // already there counts even at the deadline.
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Results are delivered through the event loop, so merely sleeping here would wait in
        // vain. The call returns early when nothing is pending, which makes this a polling loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QByteArray png(int width, int height)
{
    return ImageFixtures::encode(ImageFixtures::solid(width, height), "png");
}

} // namespace

TEST(DecodingService, HostilePicturesAreRefusedFromTheirHeaderWithinTheMemoryBound)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        PicturePurpose purpose;
        Refusal refusal;
    };
    // Both small files are real 64 x 48 JPEGs. Some cases below reuse their bytes with a far
    // larger frame size written in, so the claim is huge while the data stays tiny.
    const QByteArray progressive = HostileMedia::progressiveJPEG(64, 48);
    const QByteArray baseline = ImageFixtures::encode(ImageFixtures::solid(64, 48), "jpeg", 80);
    // A picture that is too big is refused as tooLarge, while one with too many scans counts as
    // unreadable: 101 scans are refused here and 100 still decode in the next test. The cut PNG
    // keeps 40 bytes, which covers the 8-byte signature and the 25-byte header chunk, so its size
    // can be read but its pixels are missing.
    const std::vector<Case> cases{
        {"a PNG claiming 60000 x 60000", ImageFixtures::pngBomb(), PicturePurpose::preview, Refusal::tooLarge},
        {"an 8000 x 8000 PNG for a tile", HostileMedia::png(8000, 8000), PicturePurpose::thumbnail, Refusal::tooLarge},
        {"an 8000 x 8000 PNG in a bubble", HostileMedia::png(8000, 8000), PicturePurpose::bubble, Refusal::tooLarge},
        {"a 30000 x 30000 PNG", HostileMedia::png(30000, 30000, false, 0, 1), PicturePurpose::composer,
         Refusal::tooLarge},
        {"an 8000 x 8000 GIF", HostileMedia::gif(8000, 8000), PicturePurpose::thumbnail, Refusal::tooLarge},
        {"a 32000 x 32000 progressive JPEG", HostileMedia::withFrameSize(progressive, 32000, 32000),
         PicturePurpose::thumbnail, Refusal::tooLarge},
        {"a 5000 x 4000 progressive JPEG", HostileMedia::withFrameSize(progressive, 5000, 4000),
         PicturePurpose::preview, Refusal::tooLarge},
        {"a 60000 x 60000 baseline JPEG", HostileMedia::withFrameSize(baseline, 60000, 60000), PicturePurpose::bubble,
         Refusal::tooLarge},
        {"a JPEG of 2,000 scans", HostileMedia::manyScans(2000, 64, 48), PicturePurpose::thumbnail,
         Refusal::unreadable},
        {"a JPEG of 101 scans", HostileMedia::manyScans(101, 64, 48), PicturePurpose::preview, Refusal::unreadable},
        {"not a picture", "<html></html>", PicturePurpose::bubble, Refusal::unreadable},
        {"a PNG cut after its header", png(40, 30).left(40), PicturePurpose::bubble, Refusal::unreadable},
    };
    // Taken after the cases are built, so the bytes of the fixtures belong to the baseline and not
    // to the growth measured below.
    const std::optional<qint64> before = PeakMemory::residentBytes();
    // Clears the earlier high-water mark; otherwise a peak from a previous test could be charged
    // to this loop.
    PeakMemory::reset();
    for (const Case& c : cases) {
        // The requested size is small for every case, so a refusal comes from what the picture
        // claims about itself and not from the size asked for.
        const Picture picture = DecodingService::decodeNow(c.bytes, c.purpose, QSize(112, 96));
        EXPECT_EQ(picture.refusal, c.refusal) << c.name;
        EXPECT_TRUE(picture.image.isNull()) << c.name;
    }
    const std::optional<qint64> peak = PeakMemory::peakBytes();
    // Where either figure cannot be read, the memory check is left out and the refusals alone
    // decide.
    if (before && peak) {
        // At four bytes a pixel, 8000 x 8000 takes 256,000,000 bytes, so one full decode would
        // already break the limit of 67,108,864.
        EXPECT_LT(*peak - *before, 64LL * 1024 * 1024) << "nothing was decoded in full";
    }
}

TEST(DecodingService, PicturesDecodeAtTheSizeTheyAreShownAndNeverLarger)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        PicturePurpose purpose;
        QSize fit;
        Qt::AspectRatioMode mode;
        QSize expected;
    };
    // The fit gives the scale and the fraction is dropped: 3000 x 2000 in 112 x 96 gives 112 x
    // 74.67, hence 74. Expanding fills the box with the shorter side, so 400 x 300 becomes 133 x
    // 100 and the cropping is left to whoever draws it. A fit above the limit of the purpose is
    // reduced to it first: 4000 becomes 512, with a height of 341. The turned photo is measured
    // after rotation, as 200 x 400, and so ends at 50 x 100.
    const std::vector<Case> cases{
        {"a picture fitted", png(400, 300), PicturePurpose::bubble, {100, 100}, Qt::KeepAspectRatio, {100, 75}},
        {"a small one is not enlarged", png(40, 30), PicturePurpose::bubble, {100, 100}, Qt::KeepAspectRatio, {40, 30}},
        {"a cropped square tile",
         png(400, 300),
         PicturePurpose::thumbnail,
         {100, 100},
         Qt::KeepAspectRatioByExpanding,
         {133, 100}},
        {"a large picture for a tile",
         png(3000, 2000),
         PicturePurpose::thumbnail,
         {112, 96},
         Qt::KeepAspectRatio,
         {112, 74}},
        {"no size given: the purpose's largest",
         png(3000, 2000),
         PicturePurpose::composer,
         {},
         Qt::KeepAspectRatio,
         {1536, 1024}},
        {"a size over the purpose's largest",
         png(3000, 2000),
         PicturePurpose::thumbnail,
         {4000, 4000},
         Qt::KeepAspectRatio,
         {512, 341}},
        {"a turned photo fits as shown",
         ImageFixtures::rotatedJPEG(400, 200),
         PicturePurpose::bubble,
         {100, 100},
         Qt::KeepAspectRatio,
         {50, 100}},
        {"a progressive JPEG",
         HostileMedia::progressiveJPEG(600, 400),
         PicturePurpose::preview,
         {300, 300},
         Qt::KeepAspectRatio,
         {300, 200}},
        {"a JPEG of 100 scans",
         HostileMedia::manyScans(100, 64, 48),
         PicturePurpose::preview,
         {},
         Qt::KeepAspectRatio,
         {64, 48}},
    };
    for (const Case& c : cases) {
        const Picture picture = DecodingService::decodeNow(c.bytes, c.purpose, c.fit, c.mode);
        ASSERT_TRUE(picture.ok()) << c.name;
        EXPECT_EQ(picture.image.size(), c.expected) << c.name;
    }
}

TEST(DecodingService, JPEGMarkersAreReadWithoutDecoding)
{
    // The second argument of the reads below is the number of scans the caller accepts; reading
    // may stop as soon as it is passed.
    const QByteArray baseline = ImageFixtures::encode(ImageFixtures::solid(64, 48), "jpeg", 80);
    const auto plain = JPEGStructure::read(baseline, 100);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->progressive);
    EXPECT_EQ(plain->scans, 1);

    const auto progressive = JPEGStructure::read(HostileMedia::progressiveJPEG(64, 48), 100);
    ASSERT_TRUE(progressive);
    EXPECT_TRUE(progressive->progressive);
    EXPECT_GT(progressive->scans, 1);

    // With a limit of 100, the count ends at 101 out of 500. That is enough to tell that the limit
    // is exceeded, but it is not the true number of scans.
    EXPECT_EQ(JPEGStructure::read(HostileMedia::manyScans(500, 64, 48), 100)->scans, 101) << "counting stops";
    EXPECT_FALSE(JPEGStructure::read("GIF89a", 100));

    // A whole JPEG inside an application segment (an embedded thumbnail) adds no scan.
    const QByteArray inner = HostileMedia::manyScans(300, 16, 16);
    QByteArray app1("\xFF\xE1", 2);
    // The segment length is two bytes, high byte first, and includes those two bytes: 1,000 bytes
    // of content would be written as 1,002, or 03 EA. The content may therefore be at most 65,533
    // bytes long, or the upper bits would be lost.
    app1 += char(((inner.size() + 2) >> 8) & 0xFF);
    app1 += char((inner.size() + 2) & 0xFF);
    // The segment goes right behind the two-byte start marker, and the rest of the outer picture
    // follows unchanged.
    const QByteArray outer = baseline.left(2) + app1 + inner + baseline.mid(2);
    EXPECT_EQ(JPEGStructure::read(outer, 100)->scans, 1);
    EXPECT_TRUE(DecodingService::decodeNow(outer, PicturePurpose::bubble).ok());
}

TEST(DecodingService, WorkRunsOffTheWindowThreadAndAGoneReceiverGetsNothing)
{
    // A single worker makes the order certain: while one job holds it, later jobs can only queue.
    DecodingService service(1);
    // Written on the worker and read here, hence atomic.
    std::atomic<QThread*> worker = nullptr;
    Picture arrived;
    QObject receiver;
    DecodingService::deliver(service.run([&] {
        worker = QThread::currentThread();
        return DecodingService::decodeNow(png(400, 300), PicturePurpose::bubble, QSize(100, 100));
    }),
                             &receiver, [&](const Picture& picture) { arrived = picture; });
    // Besides waiting for the result, this keeps the captured locals alive until the work that
    // refers to them is done.
    ASSERT_TRUE(eventually([&] { return arrived.ok(); }));
    EXPECT_NE(worker.load(), QThread::currentThread());
    EXPECT_EQ(arrived.image.size(), QSize(100, 75));

    // The one worker is held; meanwhile a row asks for a picture and goes.
    QSemaphore hold;
    const QFuture<int> held = service.run([&] {
        hold.acquire();
        return 0;
    });
    std::atomic<int> started = 0;
    int delivered = 0;
    auto* row = new QObject;
    // The row is passed twice for two reasons: run uses it to skip work that has not started, and
    // deliver uses it to drop the callback.
    DecodingService::deliver(service.run(
                                 [&] {
                                     ++started;
                                     return 1;
                                 },
                                 row),
                             row, [&](int) { ++delivered; });
    auto* tile = new QObject;
    DecodingService::deliver(service.decode(png(40, 30), PicturePurpose::thumbnail, {}, Qt::KeepAspectRatio, tile),
                             tile, [&](const Picture&) { ++delivered; });
    // Both receivers must be gone before the semaphore is released. In the other order the worker
    // could start the row's job first, and the count would depend on timing.
    delete row;
    delete tile;
    hold.release();
    service.waitForDone();
    // Gives a delivery that is still queued the chance to arrive and be counted. Without this, a
    // count of zero would prove nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(started, 0) << "work for a receiver that is gone never starts";
    EXPECT_EQ(delivered, 0);
}

TEST(DecodingService, WorkIsToldWhenNobodyWaitsForItAnyMore)
{
    DecodingService service(1);
    std::atomic<bool> running = false;
    std::atomic<bool> told = false;
    // Work that accepts this argument can ask whether its result is still wanted. It has to ask by
    // itself, because cancelling a future does not interrupt code that is already running.
    QFuture<int> future = service.run([&](const DecodingService::Stopped& stopped) {
        running = true;
        QDeadlineTimer deadline(60000);
        while (!stopped() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        // The loop can also end through the deadline, so the answer is asked for once more to tell
        // the two exits apart.
        told = stopped();
        return 1;
    });
    // Cancelling has to wait until the job is under way. A job cancelled in the queue might not
    // run at all, and the flag would stay false.
    ASSERT_TRUE(eventually([&] { return running.load(); }));
    future.cancel();
    // The job refers to locals of this function and sets the flag last, so it must have ended
    // before the flag is read.
    service.waitForDone();
    EXPECT_TRUE(told) << "a page scrolled away or a closed preview stops its render";
}

TEST(HelperProcess, AHelperRunsBelowTheWindowAndEndsOnceNobodyWaits)
{
    HelperBudget budget;
    budget.niceness = 10;
    // Called without arguments, nice prints the niceness it runs at, which makes the helper report
    // its own priority.
    const HelperProcess niceness = HelperProcess::run(QStringLiteral("/usr/bin/nice"), {}, {}, budget);
    ASSERT_TRUE(niceness.finished);
    // Niceness adds to that of the parent and ends at 19: a test run at 0 expects 10, and one at
    // 15 expects 19 instead of 25.
    EXPECT_EQ(niceness.output.trimmed().toInt(), std::min(19, ::getpriority(PRIO_PROCESS, 0) + 10));

    // Without the stop it would sleep until its time on the clock runs out, and be cut off then.
    int asked = 0;
    // The callback answers no the first time and yes the second, so the helper is already running
    // when it is told to stop.
    const HelperProcess stopped = HelperProcess::run(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, {},
                                                     HelperBudget{}, [&] { return ++asked > 1; });
    // Being stopped is a third outcome: the helper neither finished nor ran out of time, so both
    // flags stay false.
    EXPECT_FALSE(stopped.cutOff);
    EXPECT_FALSE(stopped.finished);
    EXPECT_TRUE(stopped.output.isEmpty());
    // Once the answer was yes, the question is not asked again.
    EXPECT_EQ(asked, 2);
}

TEST(DecodingService, PdfPagesRenderWithinTheirSize)
{
    // Page numbers start at zero, so this is the second of three pages.
    const PdfPage page = DecodingService::renderPdfNow(ImageFixtures::pdf(3), 1, QSize(120, 120));
    EXPECT_EQ(page.pageCount, 3);
    ASSERT_FALSE(page.image.isNull());
    EXPECT_LE(page.image.width(), 120);
    // The page is scaled until its height meets the box, and the width follows from its
    // proportions, hence only an upper bound for it above.
    EXPECT_EQ(page.image.height(), 120);
    EXPECT_EQ(page.image.pixelColor(0, 0), QColor(Qt::white)) << "the page's paper, not a see-through page";

    // An empty size asks for the measurements alone: page count and size in points, with no image
    // made.
    const PdfPage measured = DecodingService::renderPdfNow(HostileMedia::pdf(20000), 0, {});
    EXPECT_EQ(measured.pageCount, 20000) << "a large page tree opens";
    EXPECT_EQ(measured.pointSize, QSizeF(612, 792));
    EXPECT_TRUE(measured.image.isNull()) << "measured only";

    // Neither text without a PDF header nor a header with a broken body opens as a document.
    EXPECT_FALSE(DecodingService::renderPdfNow("<html>a page</html>", 0, QSize(50, 50)).opens());
    EXPECT_FALSE(DecodingService::renderPdfNow("%PDF-1.7 broken", 0, QSize(50, 50)).opens());
    // The requested size is not taken at face value; the longer side is held to the budget.
    const PdfPage huge = DecodingService::renderPdfNow(ImageFixtures::pdf(1), 0, QSize(100000, 100000));
    EXPECT_LE(std::max(huge.image.width(), huge.image.height()), PdfBudget::maxSide);
}

TEST(TextPreview, LongLinesShowInMarkedPiecesAndNothingIsLost)
{
    // What a continued piece starts with. It comes on top of the permitted line length and is not
    // part of the source text.
    const QString mark = QString(TextPreview::continuation) + u' ';
    struct Case {
        const char* name;
        QString text;
        int lines;
    };
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // The counts 5 and 1049 belong to a limit of 1000 units: 2500 letters make three pieces beside
    // the two short lines, and 1,048,576 letters make 1048 full pieces and a rest. They need to be
    // worked out again if the limit changes. In the pair case, a cut exactly at the limit would
    // fall between the two halves of the emoji.
    const std::vector<Case> cases{
        {"short lines stay", QStringLiteral("first line\nsecond\n\nlast"), 4},
        {"a line of exactly the limit", QString(TextPreview::maxLineLength, u'a'), 1},
        {"a line just over", QString(TextPreview::maxLineLength + 1, u'a'), 2},
        {"a long line among short ones", QStringLiteral("a\n") + QString(2500, u'b') + QStringLiteral("\nc"), 5},
        {"a pair across the cut", QString(TextPreview::maxLineLength - 1, u'a') + pair + QStringLiteral("z"), 2},
        {"a megabyte on one line", QString(1024 * 1024, u'x'), 1049},
    };
    for (const Case& c : cases) {
        const QString shown = TextPreview::shown(c.text.toUtf8());
        const QStringList lines = shown.split(u'\n');
        EXPECT_EQ(lines.size(), c.lines) << c.name;
        for (const QString& line : lines) {
            EXPECT_LE(line.size(), TextPreview::maxLineLength + mark.size()) << c.name;
            // A line ending in a high surrogate would have its other half on the next line, and
            // neither could be drawn.
            EXPECT_FALSE(!line.isEmpty() && line.back().isHighSurrogate()) << c.name << ": a pair is split";
        }
        QString joined = shown;
        // The newline is removed together with the mark, so only inserted breaks disappear and the
        // line ends of the source remain.
        joined.replace(u'\n' + mark, QString());
        EXPECT_EQ(joined, c.text) << c.name;
    }
}

TEST(TextPreview, ALetterKeepsOnlyAFewOfItsMarks)
{
    // 500 letters under 999 accents each: the same 500 letters, each under as many as one may carry.
    QString expected;
    // The letters repeat after 26, so letter 26 is an a again, and each is followed by exactly the
    // permitted number of accents.
    for (int i = 0; i < 500; ++i)
        expected += QChar(u'a' + i % 26) + QString(maxClusterMarks, QChar(0x301));
    QString shown = TextPreview::shown(HostileMedia::combiningMarks());
    // Breaks inserted into an overlong line are taken out first, since only the letters and their
    // marks are compared.
    shown.replace(u'\n' + QString(TextPreview::continuation) + u' ', QString());
    EXPECT_EQ(shown, expected);
}

TEST(TextPreview, ManyLinesAreCutBehindAMarkAndAFileThatFitsIsWhole)
{
    const auto lines = [](qsizetype count) {
        QString text;
        for (qsizetype i = 0; i < count; ++i)
            text += QStringLiteral("%1\n").arg(i);
        return text;
    };
    // Each line ends in a newline, so splitting would show an empty string after the last one.
    // That empty end does not count as a line, and the text is not cut.
    const QString fits = lines(TextPreview::maxLines);
    EXPECT_EQ(TextPreview::shown(fits.toUtf8()), fits);

    // Half a million one-character lines: the first ones as they are, then the mark and nothing more.
    QByteArray many;
    // Two bytes a line up to 1 MiB make 524,288 lines.
    while (many.size() < 1024 * 1024)
        many += "a\n";
    const QStringList shown = TextPreview::shown(many).split(u'\n');
    // The permitted lines plus one for the mark.
    ASSERT_EQ(shown.size(), TextPreview::maxLines + 1);
    EXPECT_EQ(shown.back(), QString(TextPreview::cut));
    EXPECT_EQ(shown.count(QStringLiteral("a")), TextPreview::maxLines);

    // Pieces of a long line count as lines too.
    const QByteArray longLine(TextPreview::maxLineLength * (TextPreview::maxLines + 5), 'x');
    const QStringList pieces = TextPreview::shown(longLine).split(u'\n');
    ASSERT_EQ(pieces.size(), TextPreview::maxLines + 1);
    EXPECT_EQ(pieces.back(), QString(TextPreview::cut));
}
