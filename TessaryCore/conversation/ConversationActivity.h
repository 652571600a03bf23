#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// One step of the assistant's work on a turn, as the backend reports it.
struct ConversationActivity {
    QString id;
    QString turnID;
    QString label;
    QString status; // free text; see isTerminal()
    std::optional<QString> summary{};
    std::optional<QString> kind{}; // raw; interpreted as QuibbActivityKind where needed

    bool operator==(const ConversationActivity&) const = default;

    // "completed", "failed", "incomplete" or "cancelled"; anything else is still running.
    bool isTerminal() const
    {
        return status == u"completed" || status == u"failed" || status == u"incomplete" || status == u"cancelled";
    }

    static constexpr auto jsonFields()
    {
        using S = ConversationActivity;
        return std::tuple{json::field("id", &S::id),           json::field("turn_id", &S::turnID),
                          json::field("label", &S::label),     json::field("status", &S::status),
                          json::field("summary", &S::summary), json::field("kind", &S::kind)};
    }
};

} // namespace tessary
