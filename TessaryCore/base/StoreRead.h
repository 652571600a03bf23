#pragma once

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <QCoroTask>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tessary {

// A store's reads of one thing, where the newest read wins. It owns what every such read keeps: the
// counter that makes older answers stale, the busy flag, the error shown, the account the store reads
// for and the cancellation of the read under way. The store names only its call and its apply:
//
//     auto request = client_.items(query, *token);
//     co_await read_.run(std::move(request), std::move(cancel), [this](Items& items) { items_ = items; });
//
// A current value goes to the apply step, a current failure to the failure step (by default the
// store's failure text becomes the error); then busy ends and the owner announces the change once.
// A stale answer (a newer read, another account, cancelled, the owner gone) reaches neither step.
// A read of several requests names its steps instead of its call; they ask between requests
// whether the read is still wanted, so a stale read sends nothing more:
//
//     auto steps = [this, token](StoreRead::Wanted wanted) -> QCoro::Task<Page> {
//         auto checking = client_.connection(token, wanted.cancel());
//         auto connection = co_await std::move(checking);
//         wanted.orStop();
//         …
//     };
//     co_await read_.run(std::move(steps), std::move(cancel), std::move(apply));
class StoreRead {
public:
    using TokenSource = std::function<std::optional<QString>()>;
    // What a failure shows: its text, or none (the store already showed it another way).
    using FailureStep = std::function<std::optional<QString>(const std::exception_ptr&)>;

    enum class Outcome { applied, failed, stale };

    // What the steps of a read ask between their requests.
    class Wanted {
    public:
        // The read is still the newest, for the same account, not cancelled, and its owner lives.
        bool operator()() const { return !cancel_.isCancelled() && guard_.isCurrent(); }
        explicit operator bool() const { return (*this)(); }
        // Ends the steps as a cancelled read once the read is no longer wanted: asked before each
        // further request.
        void orStop() const
        {
            if (!(*this)())
                throw CancellationError();
        }
        // Fires once a newer read begins, the store resets, the caller cancels or the owner goes (another
        // account is seen only by asking): for the requests themselves to stop.
        const CancellationToken& cancel() const { return cancel_; }

    private:
        friend class StoreRead;
        Wanted(GenerationGuard guard, CancellationToken cancel) : guard_(std::move(guard)), cancel_(std::move(cancel))
        {
        }
        GenerationGuard guard_;
        CancellationToken cancel_;
    };

    explicit StoreRead(ChangeNotifier* owner) : owner_(owner) { }
    StoreRead(const StoreRead&) = delete;
    StoreRead& operator=(const StoreRead&) = delete;
    // The steps of the read under way stop: nothing of the store is asked for again.
    ~StoreRead()
    {
        gone_ = true;
        generation_.advance();
        resets_.advance();
        cancel_.cancel();
    }

    // The account the store reads for: a read begun under one token is stale once `tokens` reads
    // another. The token is read only while the owner lives.
    StoreRead& account(TokenSource tokens)
    {
        tokens_ = std::move(tokens);
        return *this;
    }
    // What a failed read shows when its run names no failure step of its own.
    StoreRead& onFailure(FailureStep failure)
    {
        failure_ = std::move(failure);
        return *this;
    }
    StoreRead& onFailure(QString text)
    {
        failure_ = [text = std::move(text)](const std::exception_ptr&) { return std::optional<QString>(text); };
        return *this;
    }
    // Busy ends with the first answer that comes back, even one a newer read made stale, rather than
    // with the newest read's; a read from before the store's last reset ends nothing.
    StoreRead& endBusyOnFirstAnswer()
    {
        firstAnswerEndsBusy_ = true;
        return *this;
    }
    // The error shown stays through a refresh until the refresh answers, rather than going as it begins.
    StoreRead& keepErrorUntilAnswered()
    {
        keepError_ = true;
        return *this;
    }
    // Told each time busy begins or ends (a notice that follows the read), before the owner announces it.
    StoreRead& onBusy(std::function<void(bool)> busy)
    {
        onBusy_ = std::move(busy);
        return *this;
    }

    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    // The account's token now; none without an account or while signed out.
    std::optional<QString> token() const { return tokens_ ? tokens_() : std::nullopt; }
    // The counter of the reads: work of the store's own that must go stale with them captures it.
    const Generation& generation() const { return generation_; }

    // Shows `error` (or none) as the store's error, and announces it when it changed.
    void setError(std::optional<QString> error)
    {
        if (error_ == error)
            return;
        error_ = std::move(error);
        emit owner_->changed();
    }
    // The store starts over (another account, a closed screen): the read under way goes stale and
    // stops, busy ends and the error goes. Nothing is announced: the store announces its reset once.
    void reset()
    {
        generation_.advance();
        resets_.advance();
        cancel_.cancel();
        cancel_ = CancellationToken();
        setBusy(false);
        error_.reset();
    }

    // Begins a read: a new generation stales and cancels the read under way, busy begins, the error
    // goes, and the owner announces it. `call` is awaited until it ends or `cancel` fires. While its
    // answer is still wanted, `apply` takes the value (a `void` call's apply takes nothing) or `fail`
    // the failure, or what `apply` threw (the store's failure step by default); then busy ends and the
    // owner announces the change. A stale answer only ends busy, and only while no newer read began.
    template <typename T, typename Apply>
    QCoro::Task<Outcome> run(QCoro::Task<T> call, CancellationToken cancel, Apply apply)
    {
        return run(std::move(call), std::move(cancel), std::move(apply), FailureStep());
    }
    template <typename T, typename Apply, typename Fail>
    requires std::invocable<Fail&, const std::exception_ptr&> QCoro::Task<Outcome>
    run(QCoro::Task<T> call, CancellationToken cancel, Apply apply, Fail fail)
    {
        auto steps = [call = std::move(call)](const Wanted&) mutable { return std::move(call); };
        return run(std::move(steps), std::move(cancel), std::move(apply), std::move(fail));
    }
    // The same for a read of several requests: `steps(wanted)` makes its call once the read began.
    template <typename Steps, typename Apply>
    requires std::invocable<Steps&, Wanted> QCoro::Task<Outcome> run(Steps steps, CancellationToken cancel, Apply apply)
    {
        return run(std::move(steps), std::move(cancel), std::move(apply), FailureStep());
    }
    template <typename Steps, typename Apply, typename Fail>
    requires std::invocable<Steps&, Wanted> && std::invocable<Fail&, const std::exception_ptr&> QCoro::Task<Outcome>
    run(Steps steps, CancellationToken cancel, Apply apply, Fail fail)
    {
        cancel_.cancel();
        cancel_ = CancellationToken();
        const qint64 own = generation_.advance();
        const qint64 sinceReset = resets_.value();
        setBusy(true);
        if (!keepError_)
            error_.reset();
        emit owner_->changed();

        // Cancelling the store's own token or the caller's stales the answer.
        CancellationToken mine = cancel_;
        const quint64 forward = cancel.onCancel([mine] { mine.cancel(); });
        auto guard = GenerationGuard(owner_, {&generation_}).cancelledBy(mine);
        if (tokens_)
            guard.account(tokens_);
        auto call = steps(Wanted(guard, mine));
        auto answer = co_await guardedAwait(std::move(guard), std::move(call));
        cancel.removeCallback(forward);
        // Nothing of the owner is read once it is gone, or going (its read stopped as it went); a newer
        // read owns busy and the error.
        if (!answer.ownerAlive() || gone_)
            co_return Outcome::stale;
        if (!generation_.isCurrent(own)) {
            if (firstAnswerEndsBusy_ && busy_ && resets_.isCurrent(sinceReset)) {
                setBusy(false);
                emit owner_->changed();
            }
            co_return Outcome::stale;
        }
        // An answer replaces an error kept through the refresh; the apply step may show one again.
        if (keepError_ && !answer.stale())
            error_.reset();
        const Outcome outcome = settle(answer, apply, fail, [this, own] { return generation_.isCurrent(own); });
        // The apply step may have begun a read of its own or reset the store: that one owns busy.
        if (generation_.isCurrent(own)) {
            setBusy(false);
            emit owner_->changed();
        }
        co_return outcome;
    }

    // A read as `run`'s of what `call(token)` asks for the account's token now; signed out, nothing
    // is asked and nothing changes.
    template <typename Call, typename Apply, typename Fail = FailureStep>
    requires std::invocable<Call&, const QString&> && std::invocable<Fail&, const std::exception_ptr&>
        QCoro::Task<Outcome> runSignedIn(Call call, CancellationToken cancel, Apply apply, Fail fail = Fail())
    {
        const std::optional<QString> now = token();
        if (!now)
            co_return Outcome::stale;
        auto request = call(*now);
        auto reading = run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
        co_return co_await std::move(reading);
    }

    // A change the store makes under its account (a save, a completion): it leaves the read under way
    // alone, and its answer goes stale once the account changes, the store resets, `cancel` fires or
    // the owner goes. A current answer goes to `apply` or `fail` as a read's does (a failure step that
    // gives no text leaves the error as it is), and the owner announces the change.
    template <typename T, typename Apply>
    QCoro::Task<Outcome> act(QCoro::Task<T> call, CancellationToken cancel, Apply apply)
    {
        return act(std::move(call), std::move(cancel), std::move(apply), FailureStep());
    }
    template <typename T, typename Apply, typename Fail>
    requires std::invocable<Fail&, const std::exception_ptr&> QCoro::Task<Outcome>
    act(QCoro::Task<T> call, CancellationToken cancel, Apply apply, Fail fail)
    {
        const qint64 own = resets_.value();
        auto guard = GenerationGuard(owner_, {&resets_}).cancelledBy(std::move(cancel));
        if (tokens_)
            guard.account(tokens_);
        auto answer = co_await guardedAwait(std::move(guard), std::move(call));
        if (!answer.ownerAlive() || !resets_.isCurrent(own) || answer.stale())
            co_return Outcome::stale;
        const Outcome outcome = settle(answer, apply, fail, [this, own] { return resets_.isCurrent(own); });
        emit owner_->changed();
        co_return outcome;
    }

private:
    void setBusy(bool busy)
    {
        if (busy == busy_)
            return;
        busy_ = busy;
        if (onBusy_)
            onBusy_(busy);
    }

    // Hands a current answer to the store's steps: its value to `apply` (what `apply` throws fails it),
    // its failure to `fail` while `mine` still holds.
    template <typename Answer, typename Apply, typename Fail, typename Mine>
    Outcome settle(Answer& answer, Apply& apply, Fail& fail, Mine mine)
    {
        if (answer.stale())
            return Outcome::stale;
        std::exception_ptr failure = answer.failure();
        if (!failure) {
            // An apply step that throws (a file that cannot be written) fails as the call would.
            try {
                if constexpr (std::is_void_v<decltype(answer.value())>) {
                    answer.value();
                    apply();
                } else {
                    apply(answer.value());
                }
                return Outcome::applied;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (!mine())
            return Outcome::stale;
        std::optional<QString> text;
        if constexpr (std::is_same_v<Fail, FailureStep>)
            text = fail ? fail(failure) : failure_ ? failure_(failure) : std::nullopt;
        else
            text = fail(failure);
        if (text)
            error_ = std::move(text);
        return Outcome::failed;
    }

private:
    ChangeNotifier* owner_;
    TokenSource tokens_;
    FailureStep failure_;
    Generation generation_;
    // Moves with every reset: a change under way goes stale with it, not with a newer read.
    Generation resets_;
    CancellationToken cancel_;
    bool busy_ = false;
    std::optional<QString> error_;
    bool firstAnswerEndsBusy_ = false;
    bool keepError_ = false;
    std::function<void(bool)> onBusy_;
    bool gone_ = false;
};

} // namespace tessary
