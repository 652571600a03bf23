/*
 * Applies the composer's rules to drafts, dictation state, image errors and MIME types, without
 * keeping state. Cutting happens only in limitedDraft; sentText merely trims, and notice is what
 * reports an over-long draft.
 */
#include "TessaryCore/conversation/ConversationComposerRules.h"

#include "TessaryCore/base/TextTrim.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tessary {

QString ConversationComposerRules::limitedDraft(const QString& current, const QString& proposed)
{
    constexpr qsizetype limit = ConversationComposerLimits::messageUnits;
    // A draft already over the limit is stored uncut, so editing one from 4100 down to 4050 units
    // does not lose its last 50.
    if (current.size() > limit || proposed.size() <= limit)
        return proposed;
    qsizetype keep = limit;
    // If unit 4000 is the first half of a pair, its partner falls outside the cut, so 3999 units
    // are kept.
    if (proposed.at(keep - 1).isHighSurrogate())
        --keep;
    // Rebuild through UTF-8 so any lone surrogate left in the kept units becomes U+FFFD.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(QStringView(proposed).first(keep));
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

bool ConversationComposerRules::hasContent(const QString& draft, qsizetype attachmentCount)
{
    return !trimmedWhitespaceAndNewlines(draft).isEmpty() || attachmentCount > 0;
}

std::optional<QString> ConversationComposerRules::sentText(const QString& draft)
{
    const QStringView trimmed = trimmedWhitespaceAndNewlines(draft);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed.toString();
}

std::optional<QString> ConversationComposerRules::notice(const QString& draft, ConversationDictation::State state)
{
    // Length comes first, so an over-long draft hides the dictation notices. Exactly 4000 units
    // still passes.
    if (draft.size() > ConversationComposerLimits::messageUnits)
        return QString::fromUtf8(lengthNotice);
    if (state == ConversationDictation::State::saved)
        return QString::fromUtf8(savedNotice);
    if (state == ConversationDictation::State::blocked)
        return QString::fromUtf8(blockedNotice);
    return std::nullopt;
}

QString ConversationImagePreparationError::message() const
{
    return QString::fromUtf8(what());
}

const char* ConversationImagePreparationError::what() const noexcept
{
    switch (kind_) {
    case Kind::tooManyImages: return "You can attach up to four images.";
    case Kind::unreadableImage: return "That image couldn't be opened.";
    case Kind::couldNotMeetSizeLimit: return "That image couldn't be made small enough to send.";
    }
    // Reached only by a value outside the enumerators; the function must return a string for that
    // too.
    return "";
}

bool ConversationAttachable::isImage(const QMimeType& type)
{
    if (type.name().startsWith(u"image/"))
        return true;
    // Catches types whose own name lacks the prefix but which derive from an image type.
    for (const QString& parent : type.allAncestors())
        if (parent.startsWith(u"image/"))
            return true;
    return false;
}

bool ConversationAttachable::isAttachable(const std::optional<QMimeType>& type)
{
    if (!type || !type->isValid())
        return false;
    return type->inherits(QStringLiteral("application/pdf")) || type->inherits(QStringLiteral("text/plain"))
           || type->inherits(QStringLiteral("text/csv")) || isImage(*type);
}

QString ConversationAttachable::fileMimeType(const QMimeType& type)
{
    if (type.inherits(QStringLiteral("application/pdf")))
        return QStringLiteral("application/pdf");
    if (type.inherits(QStringLiteral("text/csv")))
        return QStringLiteral("text/csv");
    // Everything that is neither PDF nor CSV ends here, images included, so callers need to
    // separate images with isImage first.
    return QStringLiteral("text/plain");
}

} // namespace tessary
