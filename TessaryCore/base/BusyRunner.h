#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tessary {

// The account a piece of work started for. After every wait the work asks holds(): false once
// the work was cancelled or the session token is gone or another, and then it applies nothing.
class AccountGuard {
public:
    using TokenSource = std::function<std::optional<QString>()>;

    AccountGuard(QString token, TokenSource current, CancellationToken cancel)
        : token_(std::move(token)), current_(std::move(current)), cancel_(std::move(cancel))
    {
    }

    const QString& token() const { return token_; }
    const CancellationToken& cancellation() const { return cancel_; }
    bool cancelled() const { return cancel_.isCancelled(); }
    bool holds() const
    {
        if (cancel_.isCancelled())
            return false;
        const auto now = current_();
        return now && *now == token_;
    }

private:
    QString token_;
    TokenSource current_;
    CancellationToken cancel_;
};

// A screen's actions, one at a time: a further action is ignored while one runs, the screen
// reads busy() to disable its controls, and every outcome is applied only for the account that
// started it. cancel() forgets the running action at once; its late results are dropped.
class BusyRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<>(AccountGuard)>;
    // Runs only while the guard holds.
    using Failure = std::function<void(const std::exception_ptr&, const AccountGuard&)>;

    explicit BusyRunner(AccountGuard::TokenSource tokens, QObject* parent = nullptr);
    // Work still running when its screen goes away resumes to a guard that no longer holds.
    ~BusyRunner() override;

    // Work that needs the screen on view starts only while this answers true (a hidden mini app).
    void setCanStart(std::function<bool()> canStart) { canStart_ = std::move(canStart); }

    bool busy() const { return busy_; }
    std::optional<QString> currentToken() const { return tokens_(); }

    // Starts `work` when idle, allowed to start and signed in; false when it was ignored. After
    // the work (and `failure`, for a failure), `then` runs while the guard holds, and busy ends
    // once everything is done for the same account.
    bool run(Work work, Failure failure = {}, Work then = {});
    // Cancels the running work and ends busy now.
    void cancel();

signals:
    void busyChanged(bool busy);

private:
    QCoro::Task<> drive(Work work, Failure failure, Work then, AccountGuard guard, quint64 run);
    void setBusy(bool busy);

    AccountGuard::TokenSource tokens_;
    std::function<bool()> canStart_;
    CancellationToken cancel_;
    quint64 run_ = 0;
    bool busy_ = false;
};

} // namespace tessary
