/*
 * Pictures become JPEG attachments by a search over size and quality. prepareData() and
 * prepareFileNow() decode once and pass the result to encode(), which returns the first rendering
 * within the byte limit. The coroutines prepare() and prepareFile() run that work on the decoding
 * pool and turn an Outcome without an image into an exception.
 */
#include "Tessary/platform/media/ConversationImagePreparer.h"

#include "TessaryCore/base/UuidText.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tessary {

using Kind = ConversationImagePreparationError::Kind;

// A ratio capped at 1 prevents enlarging: 3072 by 2048 at 1536 gives 0.5 and so 1536 by 1024. The
// floors of 1 avoid a division by zero for an empty size and keep a thin picture visible, so 6144
// by 2 becomes 1536 by 1.
QSize ConversationImagePreparer::renderedSize(QSize size, int maxSide)
{
    const int longer = std::max({size.width(), size.height(), 1});
    const double ratio = std::min(1.0, double(maxSide) / double(longer));
    return QSize(std::max(1, int(size.width() * ratio)), std::max(1, int(size.height() * ratio)));
}

QImage ConversationImagePreparer::render(const QImage& source, int maxSide)
{
    const QSize size = renderedSize(source.size(), maxSide);
    QImage out(size, QImage::Format_RGB32);
    // JPEG has no alpha channel, so transparent parts need a colour beneath them, and the new
    // image's memory is uninitialised until filled.
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), source);
    painter.end();
    return out;
}

std::optional<QImage> ConversationImagePreparer::decoded(const Picture& picture, Work* work)
{
    // A refused picture leaves the counter alone, so decodes counts successes only.
    if (!picture.ok())
        return std::nullopt;
    if (work)
        ++work->decodes;
    return picture.image;
}

ConversationImagePreparer::Outcome ConversationImagePreparer::encode(const QImage& source, Work work,
                                                                     qsizetype byteLimit)
{
    Outcome outcome;
    // With the header's constants the sides are 1536, 1228, 982, 785, 628 and 502; the next, 401,
    // is below 480 and ends the loop.
    for (int side = startingSide; side >= smallestSide; side = int(side * shrinkFactor)) {
        const QImage rendered = render(source, side);
        ++work.renders;
        // Qualities fall from 88 to 30, so the first fit is the best one at this side. Every
        // quality is tried before the side shrinks, which favours a larger picture at low quality
        // over a smaller one at high quality.
        for (const int quality : qualities) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            ++work.encodes;
            // An encoder that fails at one quality only counts as not fitting.
            if (!writer.write(rendered) || bytes.size() > byteLimit)
                continue;
            // The attachment's id and its file name use separate UUIDs. Width and height are those
            // of the rendering, not of the source.
            outcome.image = ConversationPreparedImage{QUuid::createUuid(),
                                                      bytes,
                                                      QStringLiteral("image/jpeg"),
                                                      QStringLiteral("image-") + uuidLower(QUuid::createUuid())
                                                          + QStringLiteral(".jpg"),
                                                      rendered.width(),
                                                      rendered.height()};
            outcome.work = work;
            return outcome;
        }
    }
    // Reached after 6 renders and 42 encodes, when even the smallest side at quality 30 is over
    // the limit.
    outcome.error = Kind::couldNotMeetSizeLimit;
    outcome.work = work;
    return outcome;
}

ConversationImagePreparer::Outcome ConversationImagePreparer::prepareData(const QByteArray& bytes, qsizetype byteLimit)
{
    Work work;
    const std::optional<QImage> image =
        decoded(DecodingService::decodeNow(bytes, PicturePurpose::composer, QSize(startingSide, startingSide)), &work);
    if (!image) {
        // The default error, unreadableImage, stands here for every refusal, including a picture
        // over the decoding budget.
        Outcome outcome;
        outcome.work = work;
        return outcome;
    }
    return encode(*image, work, byteLimit);
}

ConversationImagePreparer::Outcome ConversationImagePreparer::prepareFileNow(const QString& path)
{
    Work work;
    const std::optional<QImage> image = decoded(
        DecodingService::decodeFileNow(path, PicturePurpose::composer, QSize(startingSide, startingSide)), &work);
    if (!image)
        return Outcome{};
    return encode(*image, work);
}

QCoro::Task<std::vector<ConversationPreparedImage>> ConversationImagePreparer::prepare(std::vector<QByteArray> sources,
                                                                                       CancellationToken cancel)
{
    // Five sources fail here before any is decoded.
    if (sources.size() > size_t(maximumImages))
        throw ConversationImagePreparationError(Kind::tooManyImages);
    std::vector<ConversationPreparedImage> prepared;
    for (const QByteArray& source : sources) {
        // Checked between pictures only: one that has started runs to its end.
        if (cancel.isCancelled())
            throw ConversationPreparationCancelled();
        // Built apart from the await: g++ 12 may destroy a temporary of an awaited expression twice.
        auto preparing = DecodingService::shared().run([source] { return prepareData(source); });
        // Awaiting inside the loop keeps the results in source order and holds at most one of
        // these pictures in work at a time.
        const Outcome outcome = co_await std::move(preparing);
        if (!outcome.image)
            throw ConversationImagePreparationError(outcome.error);
        prepared.push_back(*outcome.image);
    }
    co_return prepared;
}

QCoro::Task<ConversationPreparedImage> ConversationImagePreparer::prepareFile(QString path)
{
    // The closure owns its copy of the path, since it runs on another thread.
    auto preparing = DecodingService::shared().run([path] { return prepareFileNow(path); });
    const Outcome outcome = co_await std::move(preparing);
    if (!outcome.image)
        throw ConversationImagePreparationError(outcome.error);
    co_return *outcome.image;
}

} // namespace tessary
