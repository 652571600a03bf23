/*
 * Turns the mailbox's raw records into what is shown: attachment kinds and labels, body text,
 * sender names and dates. An attachment's kind is settled by its name first and by its content
 * type only when the name says nothing, and the labels build on that answer. Sender texts are
 * split into address and display name, and the address is the key for finding a contact. Nothing
 * here keeps state between calls.
 */
#include "TessaryCore/mailbox/AssistantEmailRecords.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/google/GmailRecords.h"

#include <QRegularExpression>

#include <array>

namespace tessary {

namespace {

enum class Known { image, pdf, text, none };

// The kind a known extension of the name decides, by the conversation files' lists.
Known knownKind(QStringView name)
{
    if (ConversationLibraryItem::isImageFilename(name))
        return Known::image;
    if (ConversationLibraryItem::isPDFFilename(name))
        return Known::pdf;
    if (ConversationLibraryItem::isTextFilename(name))
        return Known::text;
    return Known::none;
}

} // namespace

QString AssistantEmailAttachment::name() const
{
    // Only a missing name is replaced; an empty one is returned as it is.
    return filename.value_or(QStringLiteral("Attachment"));
}

bool AssistantEmailAttachment::isImage() const
{
    // A known extension ends the question either way: a name listed as a PDF is no image even when
    // its content type is image/png.
    switch (knownKind(name())) {
    case Known::image: return true;
    case Known::pdf:
    case Known::text: return false;
    case Known::none: break;
    }
    static const std::array<QStringView, 5> types{u"image/png", u"image/jpeg", u"image/gif", u"image/webp",
                                                  u"image/avif"};
    for (QStringView type : types)
        if (content_type == type)
            return true;
    return false;
}

bool AssistantEmailAttachment::isPDF() const
{
    switch (knownKind(name())) {
    case Known::pdf: return true;
    case Known::image:
    case Known::text: return false;
    case Known::none: break;
    }
    // A missing content type equals no text, so the answer is then false.
    return content_type == u"application/pdf";
}

bool AssistantEmailAttachment::isText() const
{
    switch (knownKind(name())) {
    case Known::text: return true;
    case Known::image:
    case Known::pdf: return false;
    case Known::none: break;
    }
    return content_type == u"text/plain";
}

QString AssistantEmailAttachment::typeLabel() const
{
    if (auto kind = ConversationLibraryItem::kindLabel(isImage(), isPDF(), isText()))
        return *std::move(kind);
    const QString extension = ConversationLibraryItem::extensionOf(name());
    return extension.isEmpty() ? QStringLiteral("File") : extension.toUpper();
}

QString AssistantEmailAttachment::metadata() const
{
    // A size of zero is shown, while a negative one is treated as unknown.
    if (size && *size >= 0)
        return typeLabel() + QStringLiteral(" \u00B7 ") + formatByteCount(*size);
    return typeLabel();
}

QString AssistantEmailMessage::bodyText() const
{
    if (text)
        return *text;
    if (stripped_text)
        return *stripped_text;
    return QStringLiteral("No text content.");
}

namespace AssistantEmailPresentation {

// For "Ann <a@b>" the brackets stand at 4 and 8, so the three characters from 5 are taken: "a@b".
// With ">" before "<", or either missing, the text is only trimmed.
QString address(const QString& sender)
{
    const qsizetype open = sender.lastIndexOf(u'<');
    const qsizetype close = sender.lastIndexOf(u'>');
    if (open >= 0 && close >= 0 && open < close)
        return sender.mid(open + 1, close - open - 1);
    return sender.trimmed();
}

QString sender(const QString& sender)
{
    // Anchored to the end of the text, so a bracketed part in the middle of a name stays.
    static const QRegularExpression trailingAddress(QStringLiteral("\\s*<[^>]+>\\s*\\z"));
    QString name = sender;
    name.remove(trailingAddress);
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto trimmed = [](QChar c) { return c == u'"' || c == u' '; };
    while (start < end && trimmed(name[start]))
        ++start;
    while (end > start && trimmed(name[end - 1]))
        --end;
    name = name.mid(start, end - start);
    // For "<a@b>" alone nothing is left, so the whole text is returned, brackets included.
    return name.isEmpty() ? sender : name;
}

QString identityLabel(const QString& sender, const std::vector<NativeContactIdentityResult>& identities)
{
    const QString wanted = address(sender);
    for (const NativeContactIdentityResult& result : identities) {
        if (result.kind != ContactIdentityKind::email || result.value != wanted)
            continue;
        if (const auto name = result.matchedName())
            return *name;
        // The first result for the address decides. If it has no matched name, later ones aren't
        // tried and the sender's own name is used.
        break;
    }
    return AssistantEmailPresentation::sender(sender);
}

std::optional<QDateTime> date(const std::optional<QString>& timestamp)
{
    if (!timestamp)
        return std::nullopt;
    return parseInternetDateTime(*timestamp);
}

} // namespace AssistantEmailPresentation

} // namespace tessary
