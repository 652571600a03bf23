#pragma once

#include "StandInBackend/StandInServer.h"

#include <QUuid>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::standin {

// The dictation settings' backend: each account's personal vocabulary, kept in the database and
// replaced whole. Tests can hold the next read or save until they release it, or fail it.
class DictationSettingsModule : public StandInModule {
public:
    static constexpr const char* vocabularyPath = "/api/v1/conversations/dictations/vocabulary";
    static constexpr qsizetype maxBodyBytes = 1024 * 1024;

    void install(StandInServer& server) override;

    // The next GET or PUT waits for `release`, which answers it as the account stands then.
    void holdNext(const QByteArray& method) { m_holds.push_back(method); }
    // The next GET or PUT fails with `status` and changes nothing.
    void failNext(const QByteArray& method, int status = 500) { m_failures.push_back({method, status}); }
    // Answers every held request, oldest first.
    void release();
    qsizetype heldCount() const { return static_cast<qsizetype>(m_held.size()); }

    std::vector<QString> words(const QUuid& user) const;
    void setWords(const QUuid& user, const std::vector<QString>& words);

private:
    struct Held {
        Request request;
        std::shared_ptr<StreamWriter> writer;
    };
    void receive(const Request& request, std::shared_ptr<StreamWriter> writer);
    Response answer(const Request& request);
    bool take(std::deque<QByteArray>& from, const QByteArray& method);

    StandInServer* m_server = nullptr;
    std::deque<QByteArray> m_holds;
    std::deque<std::pair<QByteArray, int>> m_failures;
    std::vector<Held> m_held;
};

} // namespace tessary::standin
