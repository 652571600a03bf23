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

    TESSARY_JSON_FIELDS(DictationVocabulary, words)
};

} // namespace tessary
