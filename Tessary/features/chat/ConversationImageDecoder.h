#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace tessary {

// Pictures from outside, decoded within a memory bound: a picture whose decoded pixels would pass
// the bound (a decompression bomb among them) is unreadable, and a size limit decodes it scaled.
struct ConversationImageDecoder {
    // Decoded pixels at most this many bytes (4 bytes a pixel).
    static constexpr qint64 maxDecodedBytes = 256LL * 1024 * 1024;

    // The picture, scaled while decoding to fit `fit` when given and larger; null when the bytes
    // are not a picture or are too large.
    static QImage decode(const QByteArray& bytes, QSize fit = {});
    // The picture's pixel size without decoding it; invalid when unreadable.
    static QSize size(const QByteArray& bytes);
};

} // namespace tessary
