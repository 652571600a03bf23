#pragma once

#include "TessaryCore/conversation/ConversationEvent.h"

#include <QByteArrayView>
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
// lines joined by line feeds are one JSON ConversationEvent. Chunks may end
// anywhere (inside a UTF-8 sequence, between CR and LF). Lines stay bytes until
// their event is complete; its data is then decoded once, ill-formed UTF-8
// becoming U+FFFD.
//
// A payload that does not decode throws json::DecodeError from the call that
// completes it; the parser is then empty and ready for the next event.
// An event (its data plus the pending line) larger than maxEventBytes throws
// ConversationStreamOverflow: the server misbehaves and the stream should end.
class ConversationSSEParser {
public:
    static constexpr qsizetype maxEventBytes = 8 * 1024 * 1024;

    ConversationSSEParser() = default;

    // Takes bytes from the front of `bytes` up to the end of the next complete event and
    // returns that event, or takes them all and returns nothing. On a failure `bytes`
    // resumes just past the byte that failed.
    std::optional<ConversationEvent> next(QByteArrayView& bytes);

    // The event completed by this byte, if any.
    std::optional<ConversationEvent> append(char byte);

    // One complete line without its terminator, for readers that split lines themselves.
    std::optional<ConversationEvent> appendLine(QStringView line);

    // Feeds a whole chunk, handing each completed event to `onEvent` in order.
    // A failure drops the rest of the chunk; the reader is expected to end the stream.
    template <typename Sink>
    void append(QByteArrayView chunk, Sink&& onEvent)
    {
        while (!chunk.isEmpty()) {
            if (auto event = next(chunk))
                onEvent(std::move(*event));
        }
    }

private:
    // Whether the line ends an event that has data; `rawSize` is what the line counts against the cap.
    bool takeLine(QByteArrayView line, qsizetype rawSize);
    ConversationEvent dispatch();
    void skip(QByteArrayView segment, bool lineEnds);
    [[noreturn]] void overflow(bool midLine);

    std::string line_; // a line that a chunk boundary cut; keeps its storage between lines
    std::string data_; // the event's data lines joined by line feeds
    bool hasData_ = false;
    bool pastFirstLine_ = false;
    qsizetype dataBytes_ = 0;
    // After an overflow the rest of that event is skipped up to its blank line,
    // keeping only the length of the skipped line and whether it began with CR.
    bool skipping_ = false;
    qsizetype skippedLength_ = 0;
    bool skippedStartsWithCR_ = false;
};

} // namespace tessary
