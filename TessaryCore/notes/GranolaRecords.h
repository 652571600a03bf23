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

    static constexpr auto jsonFields()
    {
        using S = NativeGranolaMeeting;
        return std::tuple{json::field("id", &S::id), json::field("title", &S::title), json::field("date", &S::date),
                          json::field("date_label", &S::date_label), json::field("attendees", &S::attendees)};
    }
};

struct NativeGranolaPage {
    std::vector<NativeGranolaMeeting> meetings;
    QString coverage;
    std::optional<bool> preview{};

    static constexpr auto jsonFields()
    {
        using S = NativeGranolaPage;
        return std::tuple{json::field("meetings", &S::meetings), json::field("coverage", &S::coverage),
                          json::field("preview", &S::preview)};
    }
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

    static constexpr auto jsonFields()
    {
        using S = NativeGranolaDetail;
        return std::tuple{json::field("id", &S::id),
                          json::field("title", &S::title),
                          json::field("date", &S::date),
                          json::field("date_label", &S::date_label),
                          json::field("attendees", &S::attendees),
                          json::field("private_notes", &S::private_notes),
                          json::field("private_notes_supported", &S::private_notes_supported),
                          json::field("enhanced_notes", &S::enhanced_notes)};
    }
};

struct NativeGranolaTranscriptPage {
    QString transcript;
    bool truncated = false;
    std::optional<qint64> next_offset{};

    static constexpr auto jsonFields()
    {
        using S = NativeGranolaTranscriptPage;
        return std::tuple{json::field("transcript", &S::transcript), json::field("truncated", &S::truncated),
                          json::field("next_offset", &S::next_offset)};
    }
};

} // namespace tessary
