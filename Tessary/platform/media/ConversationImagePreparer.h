#pragma once

#include "Tessary/platform/media/DecodingService.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <array>
#include <exception>
#include <optional>
#include <vector>

namespace tessary {

// The calling task was cancelled before an image started.
class ConversationPreparationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Turns pictures into message attachments: an opaque JPEG whose longer side is at most 1536
// pixels and whose size is at most 3,145,728 bytes. Each picture is decoded once, already scaled
// to the largest side tried, and every smaller rendering starts again from that decode.
class ConversationImagePreparer {
public:
    static constexpr int maximumImages = 4;
    static constexpr int startingSide = 1536;
    static constexpr std::array<int, 7> qualities{88, 78, 68, 58, 48, 38, 30};
    static constexpr double shrinkFactor = 0.8;
    static constexpr int smallestSide = 480; // a side below this ends the search

    // How much work one preparation took.
    struct Work {
        int decodes = 0;
        int renders = 0;
        int encodes = 0;
    };
    // One picture's result: the attachment, or why there is none.
    struct Outcome {
        std::optional<ConversationPreparedImage> image;
        ConversationImagePreparationError::Kind error = ConversationImagePreparationError::Kind::unreadableImage;
        Work work;
    };

    // One picture after another on a worker thread, in order. Throws ConversationImagePreparationError
    // (tooManyImages before any work), or ConversationPreparationCancelled when `cancel` fired before a
    // picture started; the first failure drops every result.
    static QCoro::Task<std::vector<ConversationPreparedImage>> prepare(std::vector<QByteArray> sources,
                                                                       CancellationToken cancel = {});
    // One picture file; no count limit.
    static QCoro::Task<ConversationPreparedImage> prepareFile(QString path);

    // The synchronous work, for any thread. `byteLimit` is the attachment cap; tests lower it to walk
    // the ladder, since no 1536-pixel JPEG reaches 3 MiB at the first quality.
    static Outcome prepareData(const QByteArray& bytes,
                               qsizetype byteLimit = ConversationComposerLimits::attachmentBytes);
    static Outcome prepareFileNow(const QString& path);
    // The decoded picture (orientation applied, at most `startingSide` on the longer side), counted.
    static std::optional<QImage> decoded(const Picture& picture, Work* work = nullptr);
    static Outcome encode(const QImage& source, Work work,
                          qsizetype byteLimit = ConversationComposerLimits::attachmentBytes);
    // An opaque copy at most `maxSide` on its longer side, white where the source was transparent; never enlarged.
    static QImage render(const QImage& source, int maxSide);
    // The size `render` gives.
    static QSize renderedSize(QSize size, int maxSide);
};

} // namespace tessary
