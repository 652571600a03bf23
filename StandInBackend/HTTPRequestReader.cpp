/*
 * Turns the bytes collected by append() into whole requests, one at a time. next() runs a state
 * machine: part_ names the step to run, and a step either takes its bytes and moves on, asks for
 * more bytes, or refuses. The head decides the framing: no body, a counted body, or chunks
 * followed by a trailer. An accepted request ends in finish(), and takeRequest() has to be called
 * before next() reads the following one. A refusal is final, since nothing here clears refused_.
 */
#include "StandInBackend/HTTPRequestReader.h"

#include <optional>

namespace tessary::standin {
namespace {

constexpr qsizetype kMaxChunkLine = 1024;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Field values: visible characters, spaces and tabs, and bytes of UTF-8; no other control.
bool isFieldValue(QByteArrayView text)
{
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters;
        // the cast puts them at 0x80 and above, so they are kept.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Only targets that start with a slash pass, so "*" and a full URL are refused. Spaces, controls
// and bytes outside ASCII must arrive percent-encoded.
bool isTarget(QByteArrayView text)
{
    if (!text.startsWith('/'))
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    return true;
}

// Digits only, no sign, no more than fit comfortably in 64 bits.
std::optional<qint64> decimal(QByteArrayView text)
{
    // Eighteen nines stay below the largest qint64 (about 9.22e18), so the loop cannot overflow
    // and needs no check per digit.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<qint64> hexadecimal(QByteArrayView text)
{
    // Fifteen hex digits reach at most 2^60 - 1, which leaves room to add the size of the body
    // already read without overflowing.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    // Commas inside the list yield empty items, which match no token, so the trailing comma
    // readHead() leaves is harmless. "keep-alive, Close" contains "close".
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

HTTPRequestReader::Stage HTTPRequestReader::stage() const
{
    // The chunk and trailer steps count as body too, so the connection's body timer runs until the
    // whole request is in.
    switch (part_) {
    case Part::head: return Stage::head;
    case Part::closing: return Stage::closing;
    default: return Stage::body;
    }
}

HTTPRequestReader::Progress HTTPRequestReader::next(const Hold& hold)
{
    // A step returns true when another may follow at once, so a single call can go from head to
    // finished body. While complete_ is set no step runs, and the same request is reported again
    // until it is taken.
    for (bool progress = true; progress && !refused_ && !complete_ && part_ != Part::closing;) {
        switch (part_) {
        case Part::head: progress = readHead(); break;
        case Part::body: progress = readBody(hold); break;
        case Part::chunkSize: progress = readChunkSize(); break;
        case Part::chunkData: progress = readChunkData(hold); break;
        case Part::chunkEnd: progress = readChunkEnd(); break;
        case Part::trailer: progress = readTrailer(); break;
        case Part::closing: progress = false; break;
        }
    }
    if (refused_)
        return Progress::refused;
    return complete_ ? Progress::request : Progress::needMore;
}

RawRequest HTTPRequestReader::takeRequest()
{
    complete_ = false;
    RawRequest request = std::move(request_);
    // The next request must start from an empty body, because chunk sizes are checked against what
    // request_.body already holds.
    request_ = {};
    return request;
}

bool HTTPRequestReader::readHead()
{
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    // The limit includes the blank line: with 65536 bytes allowed, the last accepted end is 65532.
    // Without an end in sight, the head is refused as soon as the buffer outgrows the limit, so it
    // cannot grow on forever.
    if (end < 0 || end + 4 > limits_.maxHeadBytes) {
        if (buffer_.size() > limits_.maxHeadBytes || end >= 0)
            refuse(431, "The request head is too large.");
        return false;
    }
    const QByteArray head = buffer_.left(end);
    buffer_.remove(0, end + 4);

    QList<QByteArray> lines;
    // The bound is inclusive so that an empty head still gives one empty line, which takeFirst()
    // needs. For "A\r\nB" the starts are 0 and 3, then 6 ends the loop.
    for (qsizetype from = 0; from <= head.size();) {
        qsizetype next = head.indexOf("\r\n", from);
        if (next < 0)
            next = head.size();
        lines.append(head.mid(from, next - from));
        from = next + 2;
    }
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !isTarget(requestLine[1])
        || (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")) {
        refuse(400, "Malformed request line.");
        return false;
    }
    request_ = RawRequest{requestLine[0], requestLine[1], {}, {}};

    QList<QByteArray> lengths;
    QList<QByteArray> codings;
    QByteArray connection;
    int hosts = 0;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // A line without a colon gives -1; the clamp makes its name empty, and the check below
        // refuses it. A space before the colon or at the start of a folded line fails as well, as
        // it is no token character.
        const QByteArray name = line.left(std::max<qsizetype>(colon, 0));
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A bare CR or LF inside a line, or a folded line, would frame the request differently
        // for another reader.
        if (colon <= 0 || !isToken(name) || !isFieldValue(line.mid(colon + 1))) {
            refuse(400, "Malformed header line.");
            return false;
        }
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            lengths.append(value);
        else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            codings.append(value);
        else if (name.compare("Connection", Qt::CaseInsensitive) == 0)
            connection += value + ',';
        else if (name.compare("Host", Qt::CaseInsensitive) == 0)
            ++hosts;
        request_.headers.append(qMakePair(name, value));
    }
    // An HTTP/1.0 client cannot read what this server answers on a kept connection (chunked
    // streams among them): its connection ends with its answer, whatever it asks.
    closeAfterRequest_ = requestLine[2] == "HTTP/1.0" || hasToken(connection, "close");
    if (hosts != 1) {
        refuse(400, "A request needs exactly one Host header.");
        return false;
    }

    // Framing that two readers could take differently is refused outright.
    if (!codings.isEmpty()) {
        if (!lengths.isEmpty()) {
            refuse(400, "Content-Length together with Transfer-Encoding.");
            return false;
        }
        // Codings listed in one header, such as "gzip, chunked", are refused too, since the value
        // must be exactly "chunked".
        if (codings.size() != 1 || codings[0].compare("chunked", Qt::CaseInsensitive) != 0) {
            refuse(400, "Only the chunked transfer coding is understood.");
            return false;
        }
        part_ = Part::chunkSize;
        return true;
    }
    if (lengths.size() > 1) {
        refuse(400, "More than one Content-Length.");
        return false;
    }
    if (lengths.isEmpty()) {
        finish();
        return true;
    }
    const auto length = decimal(lengths[0]);
    if (!length) {
        refuse(400, "Invalid Content-Length.");
        return false;
    }
    if (*length > limits_.maxBodyBytes) {
        refuse(413, "The request body is too large.");
        return false;
    }
    remaining_ = *length;
    part_ = Part::body;
    // No body bytes would ever come to drive readBody(), so a length of 0 finishes here; finish()
    // then replaces the part_ just set.
    if (remaining_ == 0)
        finish();
    return true;
}

bool HTTPRequestReader::readBody(const Hold& hold)
{
    if (!takeBody(hold))
        return false;
    finish();
    return true;
}

bool HTTPRequestReader::takeBody(const Hold& hold)
{
    const qsizetype take = qsizetype(std::min<qint64>(remaining_, buffer_.size()));
    // The owner is asked before the bytes are copied, and only for those that have arrived, not
    // for the announced length. An empty buffer asks for nothing.
    if (take > 0 && hold && !hold(take)) {
        refuse(503, "Too many request bodies are arriving at once.");
        return false;
    }
    request_.body += QByteArrayView(buffer_).first(take);
    buffer_.remove(0, take);
    remaining_ -= take;
    return remaining_ == 0;
}

bool HTTPRequestReader::readChunkSize()
{
    const qsizetype end = buffer_.indexOf("\r\n");
    if (end < 0 || end > kMaxChunkLine) {
        if (buffer_.size() > kMaxChunkLine)
            refuse(400, "Malformed chunk size.");
        return false;
    }
    QByteArray line = buffer_.left(end);
    buffer_.remove(0, end + 2);
    const qsizetype extension = line.indexOf(';');
    // Chunk extensions are dropped: "1a;name=x" becomes "1a", a chunk of 26 bytes.
    if (extension >= 0)
        line.truncate(extension);
    const auto size = hexadecimal(line.trimmed());
    if (!size) {
        refuse(400, "Malformed chunk size.");
        return false;
    }
    // Checked against the announced size, before any of the chunk's data is taken.
    if (request_.body.size() + *size > limits_.maxBodyBytes) {
        refuse(413, "The request body is too large.");
        return false;
    }
    // The last chunk's size of 0 also starts the count of trailer bytes that readTrailer() keeps
    // in this field.
    remaining_ = *size;
    part_ = *size == 0 ? Part::trailer : Part::chunkData;
    return true;
}

bool HTTPRequestReader::readChunkData(const Hold& hold)
{
    if (!takeBody(hold))
        return false;
    part_ = Part::chunkEnd;
    return true;
}

bool HTTPRequestReader::readChunkEnd()
{
    if (buffer_.size() < 2)
        return false;
    if (!buffer_.startsWith("\r\n")) {
        refuse(400, "A chunk is longer than its size.");
        return false;
    }
    buffer_.remove(0, 2);
    part_ = Part::chunkSize;
    return true;
}

bool HTTPRequestReader::readTrailer()
{
    // Trailer fields are read past and dropped, within the head's limit (counted in remaining_).
    const qsizetype end = buffer_.indexOf("\r\n");
    // The allowance shrinks with each line: after a 22-byte line, 65536 becomes 65514. Many short
    // lines therefore meet the same limit as one long one.
    const qsizetype limit = limits_.maxHeadBytes - qsizetype(remaining_);
    if (end < 0 || end + 2 > limit) {
        if (buffer_.size() > limit || end >= 0)
            refuse(431, "The trailer is too large.");
        return false;
    }
    buffer_.remove(0, end + 2);
    remaining_ += end + 2;
    // An empty line ends the trailer, and with it the request.
    if (end == 0)
        finish();
    return true;
}

void HTTPRequestReader::finish()
{
    remaining_ = 0;
    complete_ = true;
    if (closeAfterRequest_) {
        // Whatever follows a request that closes the connection is never carried out.
        part_ = Part::closing;
        buffer_.clear();
    } else {
        // Bytes left in the buffer may already be the start of the next request, so they are kept.
        part_ = Part::head;
    }
}

void HTTPRequestReader::refuse(int status, const QByteArray& reason)
{
    refused_ = true;
    refusal_ = {status, reason};
    // Where the next request would begin is unknown after a refusal, so the unread bytes go, along
    // with the half-built request.
    buffer_.clear();
    request_ = {};
}

} // namespace tessary::standin
