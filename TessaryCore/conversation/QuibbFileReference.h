#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

namespace tessary {

// One file of the user's chat file library.
struct QuibbFileReference {
    QString id;
    QString sessionID;

    bool operator==(const QuibbFileReference&) const = default;

    static constexpr auto jsonFields()
    {
        using S = QuibbFileReference;
        return std::tuple{json::field("id", &S::id), json::field("session_id", &S::sessionID)};
    }
};

} // namespace tessary
