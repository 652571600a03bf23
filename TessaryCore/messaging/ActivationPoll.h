#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tessary {

class Clock;

// While a number's texting reads "activating", its status is read again every ten seconds on the
// continuous clock, the first time ten seconds after the start, and only while `mayLoad` allows
// it (the application active, nothing else in flight). It ends on cancellation, a change of the
// session token, or once the readiness moves on. Nothing waits while nothing activates.
struct ActivationPoll {
    static constexpr std::chrono::milliseconds interval{10000};

    Clock& clock;
    std::function<std::optional<QString>()> tokens;
    std::function<bool()> activating;
    std::function<bool()> mayLoad;
    std::function<QCoro::Task<>(std::optional<QString> token)> load;

    // `owner` going ends the poll too.
    QCoro::Task<> run(QObject* owner, CancellationToken cancel);
};

} // namespace tessary
