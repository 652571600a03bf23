#pragma once

#include "TessaryCore/dictation/DictationVocabulary.h"

#include <QCoroTask>

namespace tessary {

class APIClient;

// The personal dictation vocabulary kept on the backend: read whole, replaced whole.
class DictationVocabularyAPI {
public:
    static constexpr const char* path = "api/v1/conversations/dictations/vocabulary";

    explicit DictationVocabularyAPI(APIClient& api) : api_(api) { }
    // Over the process-wide transport, APIClient::shared().
    static DictationVocabularyAPI& shared();

    QCoro::Task<DictationVocabulary> vocabulary(QString token);
    // Replaces the whole list; answers the words as the backend stored them.
    QCoro::Task<std::vector<QString>> saveVocabulary(std::vector<QString> words, QString token);

private:
    APIClient& api_;
};

} // namespace tessary
