#pragma once

#include "TessaryCore/conversation/ConversationEvent.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <string>

namespace tessary {

// One event's buffered bytes went past ConversationSSEParser::maxEventBytes.
class ConversationStreamOverflow : public std::runtime_error {
public:
    ConversationStreamOverflow();
};

// Turns the bytes of the conversation event stream into events.
//
// Only "data:" lines carry anything; a blank line ends an event, whose data
// lines joined by line feeds are one JSON ConversationEvent. Fed one byte at a
// time, so a chunk may end anywhere (inside a UTF-8 sequence, between CR and LF).
//
// A payload that does not decode throws json::DecodeError from the call that
// completes it; the parser is then empty and ready for the next event.
// An event (its data plus the pending line) larger than maxEventBytes throws
// ConversationStreamOverflow: the server misbehaves and the stream should end.
class ConversationSSEParser {
public:
    static constexpr qsizetype maxEventBytes = 8 * 1024 * 1024;

    ConversationSSEParser() = default;

    // The event completed by this byte, if any.
    std::optional<ConversationEvent> append(char byte);

    // One complete line without its terminator, for readers that split lines themselves.
    std::optional<ConversationEvent> appendLine(QStringView line);

    // Feeds a chunk byte by byte, handing each completed event to `onEvent` in order.
    // A failure stops at the failing byte; the reader is expected to end the stream.
    template <typename Sink>
    void append(QByteArrayView chunk, Sink&& onEvent)
    {
        for (const char byte : chunk) {
            if (auto event = append(byte))
                onEvent(std::move(*event));
        }
    }

private:
    std::optional<ConversationEvent> completeLine();
    std::optional<ConversationEvent> takeLine(QStringView line, qsizetype rawSize);
    [[noreturn]] void overflow(bool midLine);

    std::string m_lineBytes; // cleared without giving back its storage
    QStringList m_data;
    qsizetype m_dataBytes = 0;
    // After an overflow the rest of that event is skipped up to its blank line,
    // keeping only the length of the skipped line and whether it began with CR.
    bool m_skipping = false;
    qsizetype m_skippedLength = 0;
    bool m_skippedStartsWithCR = false;
};

} // namespace tessary
