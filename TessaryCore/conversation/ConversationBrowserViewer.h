#pragma once

#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/json/UrlCodec.h"

#include <QUrl>

#include <optional>

namespace tessary {

// The viewer state of one browser as the backend reports it. Decoded only.
struct ConversationBrowserViewer {
    bool paused = false;
    std::optional<QUrl> liveURL{};

    static constexpr auto jsonFields()
    {
        using S = ConversationBrowserViewer;
        return std::tuple{json::field("paused", &S::paused), json::fieldWith<json::UrlCodec>("live_url", &S::liveURL)};
    }
};

} // namespace tessary
