#include "TessaryCore/conversation/ConversationSSEParser.h"

#include <QStringDecoder>

#include <cstring>

namespace tessary {

namespace {

// Buffers keep their storage between events up to this size; an oversized event's goes.
constexpr std::size_t kKeptCapacity = 64 * 1024;

void clearBuffer(std::string& buffer)
{
    if (buffer.capacity() > kKeptCapacity)
        std::string().swap(buffer);
    else
        buffer.clear();
}

ConversationEvent decodeEvent(const QByteArray& data)
{
    const QJsonValue value = json::parse(data);
    ConversationEvent event = json::decode<ConversationEvent>(value);
    // The voice stream names its call "voice_id"; other events carry it under "id".
    if (!event.voiceID)
        json::readKey<json::Codec<QString>>(value.toObject(), "id", json::Presence::Optional, event.voiceID,
                                            json::Path());
    return event;
}

} // namespace

ConversationStreamOverflow::ConversationStreamOverflow()
    : std::runtime_error("conversation event larger than the stream allows")
{
}

std::optional<ConversationEvent> ConversationSSEParser::next(QByteArrayView& bytes)
{
    while (!bytes.isEmpty()) {
        const auto* feed = static_cast<const char*>(std::memchr(bytes.data(), '\n', std::size_t(bytes.size())));
        const qsizetype length = feed ? feed - bytes.data() : bytes.size();
        const QByteArrayView segment = bytes.first(length);

        if (m_skipping) {
            skip(segment, feed != nullptr);
            bytes = bytes.sliced(feed ? length + 1 : length);
            continue;
        }
        // A line may grow as long as it and the event's data stay within the cap.
        const qsizetype room = maxEventBytes - m_dataBytes - qsizetype(m_line.size());
        if (length > room) {
            bytes = bytes.sliced(room + 1);
            overflow(true);
        }
        if (!feed) {
            m_line.append(segment.data(), std::size_t(length));
            bytes = {};
            return std::nullopt;
        }
        bytes = bytes.sliced(length + 1);

        QByteArrayView line = segment;
        if (!m_line.empty()) {
            m_line.append(segment.data(), std::size_t(length));
            line = QByteArrayView(m_line);
        }
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype rawSize = line.size();
        // A byte order mark is no text only where the stream begins; anywhere else it is a character.
        if (!m_pastFirstLine && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        m_pastFirstLine = true;
        const bool ends = takeLine(line, rawSize);
        clearBuffer(m_line);
        if (ends)
            return dispatch();
    }
    return std::nullopt;
}

std::optional<ConversationEvent> ConversationSSEParser::append(char byte)
{
    QByteArrayView bytes(&byte, 1);
    return next(bytes);
}

std::optional<ConversationEvent> ConversationSSEParser::appendLine(QStringView line)
{
    if (m_skipping) {
        m_skipping = !line.isEmpty();
        return std::nullopt;
    }
    if (takeLine(line.toUtf8(), line.size()))
        return dispatch();
    return std::nullopt;
}

bool ConversationSSEParser::takeLine(QByteArrayView line, qsizetype rawSize)
{
    if (line.isEmpty())
        return m_hasData;
    if (!line.startsWith("data:"))
        return false; // comments, event/id/retry fields
    QByteArrayView value = line.sliced(5);
    if (value.startsWith(' '))
        value = value.sliced(1);
    m_dataBytes += rawSize + 1;
    if (m_dataBytes > maxEventBytes)
        overflow(false);
    if (m_hasData)
        m_data.push_back('\n');
    m_data.append(value.data(), std::size_t(value.size()));
    m_hasData = true;
    return false;
}

ConversationEvent ConversationSSEParser::dispatch()
{
    struct Clear {
        ConversationSSEParser& parser;
        ~Clear()
        {
            clearBuffer(parser.m_data);
            parser.m_hasData = false;
            parser.m_dataBytes = 0;
        }
    } clear{*this};

    const QByteArrayView data(m_data);
    if (data.isValidUtf8())
        return decodeEvent(QByteArray::fromRawData(data.data(), data.size()));
    // Each ill-formed sequence becomes U+FFFD; a leading byte order mark stays a character of the text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString repaired = utf8.decode(data);
    return decodeEvent(repaired.toUtf8());
}

void ConversationSSEParser::skip(QByteArrayView segment, bool lineEnds)
{
    if (!segment.isEmpty()) {
        if (m_skippedLength == 0)
            m_skippedStartsWithCR = segment.front() == '\r';
        m_skippedLength += segment.size();
    }
    if (!lineEnds)
        return;
    // A blank line (a lone CR before the LF counts as blank) ends the oversized event.
    if (m_skippedLength == 0 || (m_skippedLength == 1 && m_skippedStartsWithCR))
        m_skipping = false;
    m_skippedLength = 0;
}

void ConversationSSEParser::overflow(bool midLine)
{
    m_pastFirstLine = true;
    clearBuffer(m_line);
    clearBuffer(m_data);
    m_hasData = false;
    m_dataBytes = 0;
    m_skipping = true;
    // Mid-line, the rest of that line is never blank, whatever follows.
    m_skippedLength = midLine ? 2 : 0;
    m_skippedStartsWithCR = false;
    throw ConversationStreamOverflow();
}

} // namespace tessary
