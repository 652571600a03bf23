/*
 * Builds the body and matching content type of a submitted turn once, in the constructor, so both
 * accessors afterwards just read stored members. The optional handoff is first split into three
 * optionals, then the attachment list decides the format: an empty list encodes a Body as JSON and
 * returns early, otherwise a MultipartWriter appends parts straight into data_. The writer's parts
 * must all come before its close().
 */
#include "TessaryCore/conversation/ConversationTurnPayload.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/json/JsonCodec.h"

namespace tessary {

namespace {

// The JSON body of a turn without images.
struct Body {
    QUuid client_turn_id;
    QString text;
    std::optional<QuibbSourceReference> source_reference;
    std::optional<QuibbFileReference> file_reference;
    std::optional<ConversationContextDisplay> context_display;
    QString timezone;

    TESSARY_JSON_FIELDS(Body, client_turn_id, text, source_reference, file_reference, context_display, timezone)
};

// Text from callers that ends up inside a header line: no CR or LF may break it.
QByteArray headerSafe(const QString& text, bool replaceQuotes)
{
    // Replacing single bytes after the UTF-8 conversion cannot split a character, since bytes of
    // multi-byte sequences are all 0x80 or above. Each match becomes one underscore, so CR LF
    // turns into two and the length stays the same.
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes) {
        if (c == '\r' || c == '\n' || (replaceQuotes && c == '"'))
            c = '_';
    }
    return bytes;
}

class MultipartWriter {
public:
    MultipartWriter(QByteArray& out, QByteArray boundary) : out_(out), boundary_(std::move(boundary)) { }

    void textPart(const char* name, const QByteArray& value)
    {
        openPart(name);
        // Starts with the quote that openPart leaves open; the blank line then ends the part's
        // headers.
        out_ += "\"\r\n\r\n";
        out_ += value;
        out_ += "\r\n";
    }

    void filePart(const char* name, const QByteArray& filename, const QByteArray& mimeType, const QByteArray& data)
    {
        openPart(name);
        out_ += "\"; filename=\"";
        out_ += filename;
        out_ += "\"\r\nContent-Type: ";
        out_ += mimeType;
        out_ += "\r\n\r\n";
        out_ += data;
        out_ += "\r\n";
    }

    void close()
    {
        // The trailing dashes mark the last boundary, so a part appended after this would fall
        // outside the form.
        out_ += "--";
        out_ += boundary_;
        out_ += "--\r\n";
    }

private:
    // The boundary line and the disposition up to the closing quote of the name.
    void openPart(const char* name)
    {
        out_ += "--";
        out_ += boundary_;
        out_ += "\r\nContent-Disposition: form-data; name=\"";
        out_ += name;
    }

    // Refers to the caller's buffer, which must outlive the writer.
    QByteArray& out_;
    QByteArray boundary_;
};

} // namespace

ConversationTurnPayload::ConversationTurnPayload(const QUuid& clientTurnID, const QString& text,
                                                 const std::vector<ConversationPreparedImage>& attachments,
                                                 const std::optional<QuibbHandoff>& context, const QString& timezone,
                                                 const QString& boundary)
{
    std::optional<QuibbSourceReference> source;
    std::optional<QuibbFileReference> file;
    std::optional<ConversationContextDisplay> contextDisplay;
    if (context) {
        source = context->source;
        file = context->file;
        contextDisplay = context->contextDisplay();
    }

    if (attachments.empty()) {
        contentType_ = QStringLiteral("application/json");
        data_ = json::encodeBytes(Body{clientTurnID, text, source, file, contextDisplay, timezone});
        return;
    }

    // The header and the delimiter lines must carry identical boundary bytes, so both use this one
    // cleaned copy.
    const QByteArray safeBoundary = headerSafe(boundary, false);
    contentType_ = QStringLiteral("multipart/form-data; boundary=") + QString::fromUtf8(safeBoundary);

    qsizetype imageBytes = 0;
    for (const auto& image : attachments)
        imageBytes += image.data.size();
    // An estimate that limits regrowth, not a cap: two images reserve their bytes plus 512 * (2 +
    // 6) = 4096 for headers and small fields. A UTF-16 unit needs at most three UTF-8 bytes, hence
    // the factor on the text.
    data_.reserve(imageBytes + 512 * (static_cast<qsizetype>(attachments.size()) + 6) + text.size() * 3);

    MultipartWriter writer(data_, safeBoundary);
    writer.textPart("client_turn_id", uuidUpper(clientTurnID).toLatin1());
    writer.textPart("text", text.toUtf8());
    writer.textPart("timezone", timezone.toUtf8());
    // An absent optional produces no part at all, rather than an empty one.
    if (source)
        writer.textPart("source_reference", json::encodeBytes(*source));
    if (file)
        writer.textPart("file_reference", json::encodeBytes(*file));
    if (contextDisplay)
        writer.textPart("context_display", json::encodeBytes(*contextDisplay));
    // Only the filename sits between quotes, so only there are quotes replaced: a"b.png is sent as
    // a_b.png.
    for (const auto& image : attachments)
        writer.filePart("attachments", headerSafe(image.filename, true), headerSafe(image.mimeType, false), image.data);
    writer.close();
}

} // namespace tessary
