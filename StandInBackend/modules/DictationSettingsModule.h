#pragma once

#include "StandInBackend/StandInDatabase.h"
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
    // The vocabulary as the application keeps it: at most 100 words of at most 80 characters, each of
    // at most the units the application keeps of one. Past them, 422. It is counted in the account's room.
    static constexpr int maxWords = 100;
    static constexpr qsizetype maxWordCharacters = 80;
    static constexpr qsizetype maxWordUnits = 32 * maxWordCharacters;

    void install(StandInServer& server) override;

    // The next GET or PUT waits for `release`, which answers it as the account stands then.
    void holdNext(const QByteArray& method) { holds_.push_back(method); }
    // The next GET or PUT fails with `status` and changes nothing.
    void failNext(const QByteArray& method, int status = 500) { failures_.push_back({method, status}); }
    // Answers every held request, oldest first.
    void release();
    qsizetype heldCount() const { return static_cast<qsizetype>(held_.size()); }

    std::vector<QString> words(const QUuid& user) const;
    // None when the words were written, and counted in the account's room.
    std::optional<WriteFailure> setWords(const QUuid& user, const std::vector<QString>& words);

private:
    struct Held {
        Request request;
        std::shared_ptr<StreamWriter> writer;
    };
    void receive(const Request& request, std::shared_ptr<StreamWriter> writer);
    Response answer(const Request& request);
    bool take(std::deque<QByteArray>& from, const QByteArray& method);
    // What the account's stored words take in its room; 0 when it has none.
    qsizetype keptBytes(const QUuid& user) const;

    StandInServer* server_ = nullptr;
    std::deque<QByteArray> holds_;
    std::deque<std::pair<QByteArray, int>> failures_;
    std::vector<Held> held_;
};

} // namespace tessary::standin
