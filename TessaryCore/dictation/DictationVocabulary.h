#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <vector>

namespace tessary {

// The user's personal vocabulary: names and terms transcription should spell the user's
// way, in the user's order.
struct DictationVocabulary {
    std::vector<QString> words;

    bool operator==(const DictationVocabulary&) const = default;

    static constexpr auto jsonFields()
    {
        using S = DictationVocabulary;
        return std::tuple{json::field("words", &S::words)};
    }
};

} // namespace tessary
