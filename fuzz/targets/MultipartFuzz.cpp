// The turn payload writer: text, names and types from the user and the file system must never
// change the shape of the body the server reads.
#include "TessaryCore/conversation/ConversationTurnPayload.h"
#include "TessaryCore/json/JsonCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

namespace {

const QByteArray boundary = "Quibb-1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
// Built from boundary, which must stay defined above it: globals in one file are initialised in
// the order they are written.
const QByteArray delimiter = "--" + boundary;

// Each call uses up part of the shared input, so the order of calls decides which field gets which
// bytes. Invalid UTF-8 is replaced while decoding, so later comparisons start from the decoded
// text, not from the raw bytes.
QString take(FuzzedDataProvider& input)
{
    const std::string bytes = input.ConsumeRandomLengthString(200);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Stands in for assert, which a build with NDEBUG would drop.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Gives the header value the payload is expected to hold. CR and LF each turn into an underscore,
// so a CRLF becomes two; a quote is replaced only if quotes is set, as for the filename, which
// stands between quotes.
QByteArray headerSafe(QByteArray bytes, bool quotes)
{
    for (char& c : bytes)
        if (c == '\r' || c == '\n' || (quotes && c == '"'))
            c = '_';
    return bytes;
}

struct Part {
    QList<QByteArray> headers;
    QByteArray content;
};

// Splits the body at its delimiters the way a server does.
QList<Part> parts(const QByteArray& body)
{
    require(body.startsWith(delimiter + "\r\n"));
    require(body.endsWith("\r\n" + delimiter + "--\r\n"));
    QList<Part> out;
    qsizetype at = delimiter.size() + 2;
    for (;;) {
        // The CRLF before a delimiter belongs to the delimiter, so it is left out of the part's
        // content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        require(next >= 0);
        const QByteArray part = body.mid(at, next - at);
        // Only the first blank line divides headers from content; later ones stay in the content.
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        require(headEnd >= 0);
        Part p;
        // Splitting at a bare LF makes a line break smuggled into a header value show up as an
        // extra header, which the exact comparisons in the caller reject.
        for (const QByteArray& line : part.left(headEnd).split('\n'))
            p.headers.append(line.endsWith('\r') ? line.chopped(1) : line);
        p.content = part.mid(headEnd + 4);
        out.append(p);
        at = next + 2 + delimiter.size();
        if (body.mid(at, 2) == "--")
            return out;
        require(body.mid(at, 2) == "\r\n");
        at += 2;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString text = take(input);
    const QString timezone = take(input);
    std::vector<ConversationPreparedImage> images(input.ConsumeIntegralInRange(0, 2));
    for (auto& image : images) {
        image.filename = take(input);
        image.mimeType = take(input);
        const std::string bytes = input.ConsumeRandomLengthString(100);
        image.data = QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    std::optional<QuibbHandoff> context;
    if (input.ConsumeBool()) {
        context.emplace();
        context->title = take(input);
        // Braces evaluate the two calls from left to right, so the bytes reach the fields in a
        // fixed order.
        context->file = QuibbFileReference{take(input), take(input)};
    }
    // A name-based id from constant input is the same on each run, so a failing input can be
    // replayed.
    const QUuid turn = QUuid::createUuidV5(QUuid(), QByteArray("turn"));
    const ConversationTurnPayload payload(turn, text, images, context, timezone, QString::fromLatin1(boundary));

    if (images.empty()) {
        // Without images the body is JSON even if there is a context; only text and timezone are
        // compared then.
        require(payload.contentType() == u"application/json");
        const QJsonObject body = json::parse(payload.data()).toObject();
        require(body.value("text").toString() == text && body.value("timezone").toString() == timezone);
        return 0;
    }
    require(payload.contentType() == QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary));
    // Content that carries the delimiter itself is the one thing a random boundary guards.
    if (payload.data().count(delimiter) != qsizetype(images.size()) + (context ? 5 : 3) + 1)
        return 0;

    const QList<Part> found = parts(payload.data());
    const auto textPart = [&found](qsizetype i, const char* name, const QByteArray& content) {
        require(found[i].headers
                == QList<QByteArray>{"Content-Disposition: form-data; name=\"" + QByteArray(name) + '"'});
        require(found[i].content == content);
    };
    // Three fixed parts, two more with a context and one for each image: two images with a context
    // make 7. This check must precede the textPart calls, which index found without testing the
    // range.
    require(found.size() == qsizetype(images.size()) + (context ? 5 : 3));
    textPart(0, "client_turn_id", turn.toString(QUuid::WithoutBraces).toUpper().toLatin1());
    textPart(1, "text", text.toUtf8());
    textPart(2, "timezone", timezone.toUtf8());
    // Carries on through the context parts into the images, which therefore start at 3 or at 5.
    qsizetype i = 3;
    if (context) {
        textPart(i++, "file_reference", json::encodeBytes(*context->file));
        textPart(i++, "context_display", json::encodeBytes(context->contextDisplay()));
    }
    for (const auto& image : images) {
        const Part& part = found[i++];
        require(part.headers.size() == 2);
        require(part.headers[0]
                == "Content-Disposition: form-data; name=\"attachments\"; filename=\""
                       + headerSafe(image.filename.toUtf8(), true) + '"');
        require(part.headers[1] == "Content-Type: " + headerSafe(image.mimeType.toUtf8(), false));
        require(part.content == image.data);
    }
    return 0;
}
