#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/calls/PhoneCallDetail.h"
#include "TessaryCore/calls/PhoneCallSSEParser.h"
#include "TessaryCore/net/PhoneCallClient.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace tessary {

// The observable state of one assistant phone call while a screen shows it: loads the call,
// follows its live event stream without ever showing a transcript line twice across reconnects,
// reconnects with a growing delay while the call is live, refreshes it once more when it ends,
// and keeps refreshing while the recording of the finished call is being prepared.
// Lives on the main thread. `changed(field)` is emitted only when a value changes, except for
// `call`, which announces every assignment.
class ConversationCallStore : public QObject {
    Q_OBJECT
public:
    enum class Field { call, failed, reconnecting, arrivingTurn };
    Q_ENUM(Field)

    static constexpr std::chrono::milliseconds firstRetryDelay{1000};
    static constexpr std::chrono::milliseconds maxRetryDelay{10000};
    static constexpr std::chrono::milliseconds recordingPollInterval{15000};

    explicit ConversationCallStore(std::shared_ptr<PhoneCallClient> client, Clock& clock = Clock::system(),
                                   QObject* parent = nullptr);
    ~ConversationCallStore() override;

    const std::optional<PhoneCallDetail>& call() const { return call_; }
    bool failed() const { return failed_; }
    bool reconnecting() const { return reconnecting_; }
    // Position in the transcript of the line the stream added last.
    std::optional<qsizetype> arrivingTurn() const { return arrivingTurn_; }
    // Moves whenever the call is replaced as a whole. While it stays, a change of `call` only
    // appended lines to the transcript or changed fields outside it, so a view can add rows
    // for the new lines alone.
    quint64 transcriptReplacements() const { return transcriptReplacements_; }

    // Follows one call until it is over, a failure ends it, or `cancel` is cancelled. Never
    // throws; the outcome shows in call, failed and reconnecting. A later run takes over: the
    // earlier one stops at its next wait without touching anything. Cancellation leaves the
    // state as it is.
    QCoro::Task<> run(QString id, QString token, CancellationToken cancel = {});

    // Applies one stream event to the call shown; throws (APIError) when its data can't be read
    // or the event reports a failure, leaving the call unchanged.
    void apply(const PhoneCallEvent& event);
    // Prepares the duplicate filter for a stream that replays the transcript from its start.
    void beginReplay();

signals:
    void changed(ConversationCallStore::Field field);

private:
    // How a detail request or a broken stream left the run.
    enum class Outcome { loaded, failed, terminal };

    // The call's detail, wanted while this store lives and until `cancel` fires.
    QCoro::Task<GuardedAnswer<PhoneCallDetail>> fetch(QString token, QString id, CancellationToken cancel);
    QCoro::Task<> wait(std::chrono::milliseconds duration, CancellationToken cancel);
    // Takes in a loaded detail; a lost session or a call that is gone clears the call for good.
    Outcome settle(const PhoneCallDetail* detail, const std::exception_ptr& error);
    Outcome settle(GuardedAnswer<PhoneCallDetail>& answer);
    void takeIn(const PhoneCallDetail& detail);

    void setCall(std::optional<PhoneCallDetail> call);
    void setFailed(bool failed);
    void setReconnecting(bool reconnecting);
    void setArrivingTurn(std::optional<qsizetype> position);

    std::shared_ptr<PhoneCallClient> client_;
    Clock& clock_;

    std::optional<PhoneCallDetail> call_;
    bool failed_ = false;
    bool reconnecting_ = false;
    std::optional<qsizetype> arrivingTurn_;
    quint64 transcriptReplacements_ = 0;

    std::optional<QString> ownerToken_;
    QHash<PhoneCallTurn, int> baseline_;
    QHash<PhoneCallTurn, int> received_;

    // Cancelled by the next run and by the store's end: it makes every answer of the run before stale.
    CancellationToken runCancel_;
};

} // namespace tessary
