/*
 * Reads pictures from bytes in memory, checking the size the header gives before any pixels are
 * decoded. Every failure comes back as a null image or an invalid size, never as an exception.
 */
#include "Tessary/features/chat/ConversationImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace tessary {

QSize ConversationImageDecoder::size(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.canRead() ? reader.size() : QSize();
}

QImage ConversationImageDecoder::decode(const QByteArray& bytes, QSize fit)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    QSize target = reader.size();
    if (!target.isValid() || target.isEmpty())
        return {};
    // Only shrinks. A very flat picture could lose a side to rounding: 4000 × 2 fitted into 400 ×
    // 400 gives 400 × 0, which is raised to 400 × 1.
    if (fit.isValid() && (target.width() > fit.width() || target.height() > fit.height()))
        target = target.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Multiplied in 64 bits, as an int could overflow. 8192 × 8192 lands exactly on the bound and
    // passes.
    if (qint64(target.width()) * target.height() * 4 > maxDecodedBytes)
        return {};
    if (target != reader.size())
        reader.setScaledSize(target);
    // The reader's own bound catches formats whose header understates what decoding allocates.
    reader.setAllocationLimit(int(maxDecodedBytes / (1024 * 1024)));
    QImage image = reader.read();
    return image;
}

} // namespace tessary
