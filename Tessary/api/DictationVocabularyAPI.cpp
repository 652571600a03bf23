/*
 * Reads the word list with a plain get and replaces it with a hand-built PUT to the same path.
 * Both directions use the same JSON type.
 */
#include "Tessary/api/DictationVocabularyAPI.h"

#include "Tessary/api/APIClient.h"

namespace tessary {

QCoro::Task<DictationVocabulary> DictationVocabularyAPI::vocabulary(QString token)
{
    auto task = api_.get<DictationVocabulary>(QString::fromLatin1(path), {}, std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<QString>> DictationVocabularyAPI::saveVocabulary(std::vector<QString> words, QString token)
{
    HTTPRequest request = api_.makeRequest(QString::fromLatin1(path), {}, "PUT",
                                           json::encodeBytes(DictationVocabulary{std::move(words)}), token);
    // The save states its body's type and nothing more.
    request.headers.removeIf(
        [](const auto& header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
    auto task = api_.perform<DictationVocabulary>(std::move(request), std::move(token));
    DictationVocabulary stored = co_await std::move(task);
    // The words come from the server's answer, not from the list sent, so a caller should adopt
    // the returned list.
    co_return std::move(stored.words);
}

} // namespace tessary
