/*
 * Turns the raw bytes of a call's event stream into named events. The reader gathers bytes into
 * lines and hands each to the parser, which collects fields until a blank line completes the
 * event. Both keep state between calls, so one reader serves one stream and needs its chunks in
 * order.
 */
#include "TessaryCore/calls/PhoneCallSSEParser.h"

#include "TessaryCore/net/APIError.h"

#include <QStringDecoder>

namespace tessary {

namespace {

APIError updatesUnavailable()
{
    return APIError::httpError(502, QStringLiteral("Call updates unavailable."));
}

// Counts the bytes without encoding the text: "é" adds 2, "€" adds 3, and a surrogate pair adds 4
// for its two code units.
qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else {
            size += 3; // a lone surrogate is written as the replacement character
        }
    }
    return size;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView trimLineBreaks(QStringView text)
{
    while (!text.isEmpty() && isLineBreak(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isLineBreak(text.back()))
        text.chop(1);
    return text;
}

} // namespace

std::optional<PhoneCallEvent> PhoneCallSSEParser::append(QStringView line)
{
    // Not reset on overflow: every later line fails the same way.
    size_ += utf8Size(line);
    if (size_ > maxEventBytes)
        throw updatesUnavailable();

    // A later "event:" line replaces the name, while "data:" lines add up. Other lines are ignored
    // but still count towards the size.
    if (!line.isEmpty()) {
        if (line.startsWith(QLatin1StringView("event:")))
            name_ = trimBlanks(line.mid(6)).toString();
        else if (line.startsWith(QLatin1StringView("data:")))
            lines_.append(trimBlanks(line.mid(5)).toString());
        return std::nullopt;
    }

    // A name without data gives no event, yet it is cleared too, so it cannot stick to the next
    // one. A bare "data:" line does count as data.
    std::optional<PhoneCallEvent> event;
    if (!lines_.isEmpty())
        event = PhoneCallEvent{name_, lines_.join(u'\n').toUtf8()};
    name_.clear();
    lines_.clear();
    size_ = 0;
    return event;
}

void PhoneCallStreamReader::feed(QByteArrayView chunk, std::vector<PhoneCallEvent>& events)
{
    while (!chunk.isEmpty()) {
        const qsizetype end = chunk.indexOf('\n');
        const QByteArrayView piece = end < 0 ? chunk : chunk.first(end);
        // Checked before appending, so the buffer never grows past the limit however large the
        // chunk is.
        if (line_.size() + piece.size() > maxLineBytes)
            throw updatesUnavailable();
        line_.append(piece);
        if (end < 0)
            return;
        chunk = chunk.sliced(end + 1);

        // Decoding waits for the whole line, so a character split between two chunks is joined
        // again first.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(line_);
        line_.resize(0);
        // Trimming removes the carriage return of a CRLF ending; otherwise a blank line would not
        // be empty and no event would complete.
        if (auto event = parser_.append(trimLineBreaks(text)))
            events.push_back(std::move(*event));
    }
}

} // namespace tessary
