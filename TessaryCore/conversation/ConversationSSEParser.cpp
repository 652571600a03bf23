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

        if (skipping_) {
            skip(segment, feed != nullptr);
            bytes = bytes.sliced(feed ? length + 1 : length);
            continue;
        }
        // A line may grow as long as it and the event's data stay within the cap.
        const qsizetype room = maxEventBytes - dataBytes_ - qsizetype(line_.size());
        if (length > room) {
            bytes = bytes.sliced(room + 1);
            overflow(true);
        }
        if (!feed) {
            line_.append(segment.data(), std::size_t(length));
            bytes = {};
            return std::nullopt;
        }
        bytes = bytes.sliced(length + 1);

        QByteArrayView line = segment;
        if (!line_.empty()) {
            line_.append(segment.data(), std::size_t(length));
            line = QByteArrayView(line_);
        }
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype rawSize = line.size();
        // A byte order mark is no text only where the stream begins; anywhere else it is a character.
        if (!pastFirstLine_ && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        pastFirstLine_ = true;
        const bool ends = takeLine(line, rawSize);
        clearBuffer(line_);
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
    if (skipping_) {
        skipping_ = !line.isEmpty();
        return std::nullopt;
    }
    if (takeLine(line.toUtf8(), line.size()))
        return dispatch();
    return std::nullopt;
}

bool ConversationSSEParser::takeLine(QByteArrayView line, qsizetype rawSize)
{
    if (line.isEmpty())
        return hasData_;
    if (!line.startsWith("data:"))
        return false; // comments, event/id/retry fields
    QByteArrayView value = line.sliced(5);
    if (value.startsWith(' '))
        value = value.sliced(1);
    dataBytes_ += rawSize + 1;
    if (dataBytes_ > maxEventBytes)
        overflow(false);
    if (hasData_)
        data_.push_back('\n');
    data_.append(value.data(), std::size_t(value.size()));
    hasData_ = true;
    return false;
}

ConversationEvent ConversationSSEParser::dispatch()
{
    struct Clear {
        ConversationSSEParser& parser;
        ~Clear()
        {
            clearBuffer(parser.data_);
            parser.hasData_ = false;
            parser.dataBytes_ = 0;
        }
    } clear{*this};

    const QByteArrayView data(data_);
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
        if (skippedLength_ == 0)
            skippedStartsWithCR_ = segment.front() == '\r';
        skippedLength_ += segment.size();
    }
    if (!lineEnds)
        return;
    // A blank line (a lone CR before the LF counts as blank) ends the oversized event.
    if (skippedLength_ == 0 || (skippedLength_ == 1 && skippedStartsWithCR_))
        skipping_ = false;
    skippedLength_ = 0;
}

void ConversationSSEParser::overflow(bool midLine)
{
    pastFirstLine_ = true;
    clearBuffer(line_);
    clearBuffer(data_);
    hasData_ = false;
    dataBytes_ = 0;
    skipping_ = true;
    // Mid-line, the rest of that line is never blank, whatever follows.
    skippedLength_ = midLine ? 2 : 0;
    skippedStartsWithCR_ = false;
    throw ConversationStreamOverflow();
}

} // namespace tessary
