#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tessary {

// One event of a phone call's live stream: its name (empty without an "event:" line) and its
// data lines joined by line feeds, as UTF-8.
struct PhoneCallEvent {
    QString name;
    QByteArray data;

    bool operator==(const PhoneCallEvent&) const = default;
};

// Assembles events from the lines of the stream, one line at a time without its line break.
// The lines of one event may add up to maxEventBytes of UTF-8; past that every call fails with
// APIError httpError 502 "Call updates unavailable.", and the stream must end.
class PhoneCallSSEParser {
public:
    static constexpr qsizetype maxEventBytes = 256000;

    // The event a blank line completes, if it had data.
    std::optional<PhoneCallEvent> append(QStringView line);

private:
    QString name_;
    QStringList lines_;
    qsizetype size_ = 0;
};

// Cuts the bytes of the stream into lines for a PhoneCallSSEParser: at each line feed, read as
// UTF-8 with invalid sequences repaired, line breaks trimmed at both ends. A line that would hold
// more than maxLineBytes fails with the parser's error. Bytes after the last line feed are an
// unfinished line and never reach the parser.
class PhoneCallStreamReader {
public:
    static constexpr qsizetype maxLineBytes = 256000;

    // Appends the events that `chunk` completes to `events`, in order. A failure is thrown after
    // the events completed before it have been appended.
    void feed(QByteArrayView chunk, std::vector<PhoneCallEvent>& events);

private:
    QByteArray line_; // cleared without giving back its storage
    PhoneCallSSEParser parser_;
};

} // namespace tessary
