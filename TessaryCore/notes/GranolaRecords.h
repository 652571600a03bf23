/*
 * Plain value types for one page of meetings, one meeting's detail and one page of its transcript,
 * each tied to JSON by the field list at its end. A new field needs an entry in that list as well
 * as a declaration. Optionals tell a value that was not given from an empty one.
 */
#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

struct NativeGranolaMeeting {
    QString id;
    QString title;
    QString date; // internet date-time
    std::optional<QString> date_label{};
    std::vector<QString> attendees;

    TESSARY_JSON_FIELDS(NativeGranolaMeeting, id, title, date, date_label, attendees)
};

struct NativeGranolaPage {
    std::vector<NativeGranolaMeeting> meetings;
    QString coverage;
    std::optional<bool> preview{};

    TESSARY_JSON_FIELDS(NativeGranolaPage, meetings, coverage, preview)
};

struct NativeGranolaDetail {
    QString id;
    QString title;
    QString date;
    std::optional<QString> date_label{};
    std::vector<QString> attendees;
    std::optional<QString> private_notes{};
    std::optional<bool> private_notes_supported{}; // only an explicit false means unsupported
    std::optional<QString> enhanced_notes{};

    TESSARY_JSON_FIELDS(NativeGranolaDetail, id, title, date, date_label, attendees, private_notes,
                        private_notes_supported, enhanced_notes)
};

struct NativeGranolaTranscriptPage {
    QString transcript;
    bool truncated = false;
    // The transcript store follows this only when truncated is set, the transcript is not empty
    // and the value lies beyond the offset asked for.
    std::optional<qint64> next_offset{};

    TESSARY_JSON_FIELDS(NativeGranolaTranscriptPage, transcript, truncated, next_offset)
};

} // namespace tessary
