#include "TessaryCore/conversation/ConversationSSEParser.h"

namespace tessary {

ConversationStreamOverflow::ConversationStreamOverflow()
    : std::runtime_error("conversation event larger than the stream allows")
{
}

std::optional<ConversationEvent> ConversationSSEParser::append(char byte)
{
    if (m_skipping) {
        if (byte != '\n') {
            if (m_skippedLength == 0)
                m_skippedStartsWithCR = byte == '\r';
            ++m_skippedLength;
            return std::nullopt;
        }
        // A blank line (a lone CR before the LF counts as blank) ends the oversized event.
        if (m_skippedLength == 0 || (m_skippedLength == 1 && m_skippedStartsWithCR))
            m_skipping = false;
        m_skippedLength = 0;
        return std::nullopt;
    }
    if (byte != '\n') {
        if (static_cast<qsizetype>(m_lineBytes.size()) + m_dataBytes >= maxEventBytes)
            overflow(true);
        m_lineBytes.push_back(byte);
        return std::nullopt;
    }
    return completeLine();
}

std::optional<ConversationEvent> ConversationSSEParser::completeLine()
{
    if (!m_lineBytes.empty() && m_lineBytes.back() == '\r')
        m_lineBytes.pop_back();
    // fromUtf8 replaces each ill-formed sequence by U+FFFD.
    const QString line = QString::fromUtf8(m_lineBytes.data(), static_cast<qsizetype>(m_lineBytes.size()));
    const auto rawSize = static_cast<qsizetype>(m_lineBytes.size());
    m_lineBytes.clear();
    return takeLine(line, rawSize);
}

std::optional<ConversationEvent> ConversationSSEParser::appendLine(QStringView line)
{
    if (m_skipping) {
        m_skipping = !line.isEmpty();
        return std::nullopt;
    }
    return takeLine(line, line.size());
}

std::optional<ConversationEvent> ConversationSSEParser::takeLine(QStringView line, qsizetype rawSize)
{
    if (!line.isEmpty()) {
        if (!line.startsWith(u"data:"))
            return std::nullopt; // comments, event/id/retry fields
        QStringView value = line.mid(5);
        if (value.startsWith(u' '))
            value = value.mid(1);
        m_dataBytes += rawSize + 1;
        if (m_dataBytes > maxEventBytes)
            overflow(false);
        m_data.append(value.toString());
        return std::nullopt;
    }
    if (m_data.isEmpty())
        return std::nullopt;
    const QByteArray payload = m_data.join(u'\n').toUtf8();
    m_data.clear();
    m_dataBytes = 0;
    return json::decode<ConversationEvent>(payload);
}

void ConversationSSEParser::overflow(bool midLine)
{
    m_lineBytes.clear();
    m_data.clear();
    m_dataBytes = 0;
    m_skipping = true;
    // Mid-line, the rest of that line is never blank, whatever follows.
    m_skippedLength = midLine ? 2 : 0;
    m_skippedStartsWithCR = false;
    throw ConversationStreamOverflow();
}

} // namespace tessary
