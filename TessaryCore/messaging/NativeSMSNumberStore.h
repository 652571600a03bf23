#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/messaging/SmsRecords.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tessary {

class AssistantNumberClient;

// The assistant's number for the signed-in account: loads its summary, activates it and confirms
// the outcome. Results for another session token (the one asked with, and the session's own when
// the owner gives its source), or older than the newest operation, are dropped.
class NativeSMSNumberStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* loadFailedText = "Could not load your number.";
    static constexpr const char* confirmFailedText =
        "Could not confirm activation. Refresh status before trying again.";

    explicit NativeSMSNumberStore(AssistantNumberClient& client, QObject* parent = nullptr);

    // The session's token now: an answer for any other is dropped, even before the store is told of
    // the switch.
    void setTokens(std::function<std::optional<QString>()> tokens) { tokens_ = std::move(tokens); }

    void reset();
    QCoro::Task<> load(std::optional<QString> token, CancellationToken cancel = {});
    QCoro::Task<> enable(std::optional<QString> token, CancellationToken cancel = {});

    const std::optional<AssistantNumber>& summary() const { return summary_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& account() const { return account_; }
    qint64 revision() const { return read_.generation().value(); }

private:
    // What an answer belongs to: the account the store holds and the session's token, as one key read
    // as the work begins; an answer is dropped once it reads otherwise.
    std::optional<QString> session() const;

    AssistantNumberClient& client_;
    std::function<std::optional<QString>()> tokens_;
    std::optional<AssistantNumber> summary_;
    bool busy_ = false;
    std::optional<QString> account_;
    StoreRead read_{this};
};

} // namespace tessary
