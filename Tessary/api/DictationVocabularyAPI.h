#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/dictation/DictationVocabulary.h"

#include <QCoroTask>

namespace tessary {

class APIClient;

// The personal dictation vocabulary kept on the backend: read whole, replaced whole.
class DictationVocabularyAPI : public APIArea<DictationVocabularyAPI> {
public:
    static constexpr const char* path = "api/v1/conversations/dictations/vocabulary";

    using APIArea::APIArea;

    QCoro::Task<DictationVocabulary> vocabulary(QString token);
    // Replaces the whole list; answers the words as the backend stored them.
    QCoro::Task<std::vector<QString>> saveVocabulary(std::vector<QString> words, QString token);
};

} // namespace tessary
