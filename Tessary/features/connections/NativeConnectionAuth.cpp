#include "Tessary/features/connections/NativeConnectionAuth.h"

#include "Tessary/platform/URLOpener.h"
#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/connectors/ConnectionLaunchURL.h"
#include "TessaryCore/net/CodedError.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <coroutine>

namespace tessary {

namespace {

// Every sign-in waiting for its callback, oldest first.
QList<QPointer<NativeConnectionAuth>>& waiting()
{
    static QList<QPointer<NativeConnectionAuth>> list;
    return list;
}

// The newest sign-in's attempt, which a callback arriving after it ended is recorded under.
struct LastAttempt {
    std::optional<QUuid> id;
    QElapsedTimer started;
};
LastAttempt& lastAttempt()
{
    static LastAttempt last;
    return last;
}

} // namespace

struct NativeConnectionAuth::Wait {
    std::optional<Outcome> outcome;
    std::coroutine_handle<> waiter;
};

class NativeConnectionAuth::OutcomeAwaiter {
public:
    explicit OutcomeAwaiter(std::shared_ptr<Wait> wait) : wait_(std::move(wait)) { }
    // The desktop may hand the callback back before the wait begins.
    bool await_ready() const noexcept { return wait_->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { wait_->waiter = waiter; }
    Outcome await_resume() { return std::move(*wait_->outcome); }

private:
    std::shared_ptr<Wait> wait_;
};

NativeConnectionAuth::NativeConnectionAuth(QObject* parent) : QObject(parent)
{
    diagnosticStarted_.start();
}

NativeConnectionAuth::~NativeConnectionAuth()
{
    if (pending_)
        finish(Outcome{QStringLiteral("canceled"), std::nullopt});
    waiting().removeAll(this);
}

QCoro::Task<QString> NativeConnectionAuth::signIn(QUrl url, QString provider, std::optional<QUuid> attemptID,
                                                  std::optional<QUuid> connectionID)
{
    if (pending_)
        cancel();
    diagnosticID_ = provider == u"link" ? std::optional<QUuid>(attemptID.value_or(QUuid::createUuid())) : std::nullopt;
    diagnosticStarted_.restart();
    ConnectionDiagnostics::logElapsed(QStringLiteral("browser_start_requested"), std::nullopt, diagnosticStarted_,
                                      diagnosticID_);
    // Records of this sign-in keep its own start and identifier, whatever starts later.
    const QElapsedTimer started = diagnosticStarted_;
    const std::optional<QUuid> attempt = diagnosticID_;
    lastAttempt() = LastAttempt{attempt, started};
    provider_ = provider;
    connectionID_ = connectionID;
    pending_ = true;
    const auto wait = std::make_shared<Wait>();
    wait_ = wait;
    waiting().removeAll(this);
    waiting().append(this);

    if (!url.isValid()) {
        ConnectionDiagnostics::logElapsed(QStringLiteral("browser_start_failed"), std::nullopt, started, attempt);
        pending_ = false;
        wait_.reset();
        waiting().removeAll(this);
        throw CodedError(QString::fromLatin1(errorDomain), notStartedCode, QString());
    }
    emit pendingChanged(true);
    // The desktop opens it in the user's browser; whether a tab really opened is not reported back.
    URLOpener::open(url);
    ConnectionDiagnostics::logElapsed(QStringLiteral("browser_started"), std::nullopt, started, attempt);

    // Nothing of this object is read from here on: it may be gone by the time the wait ends.
    const Outcome outcome = co_await OutcomeAwaiter(wait);
    if (outcome.status)
        co_return *outcome.status;
    throw CodedError(QString::fromLatin1(errorDomain), notCompletedCode, QString::fromUtf8(notCompletedText));
}

void NativeConnectionAuth::cancel()
{
    if (!pending_)
        return;
    ConnectionDiagnostics::logElapsed(QStringLiteral("app_canceled"), std::nullopt, diagnosticStarted_, diagnosticID_);
    finish(Outcome{QStringLiteral("canceled"), std::nullopt});
}

void NativeConnectionAuth::finish(Outcome outcome)
{
    pending_ = false;
    waiting().removeAll(this);
    const std::shared_ptr<Wait> wait = std::exchange(wait_, nullptr);
    if (!wait)
        return;
    emit pendingChanged(false);
    wait->outcome = std::move(outcome);
    // The waiter resumes on a later turn, never inside the call that ended it (a destructor, a link
    // handler): the application is the context, so the resumption outlives this object.
    if (wait->waiter && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [wait] { std::exchange(wait->waiter, nullptr).resume(); },
            Qt::QueuedConnection);
}

void NativeConnectionAuth::receive(const QUrl& url)
{
    if (const auto status = ConnectionCallback::parse(url, provider_, connectionID_)) {
        ConnectionDiagnostics::logElapsed(QStringLiteral("callback_validated"), status, diagnosticStarted_,
                                          diagnosticID_);
        finish(Outcome{status, std::nullopt});
        return;
    }
    ConnectionDiagnostics::logElapsed(QStringLiteral("callback_rejected"), std::nullopt, diagnosticStarted_,
                                      diagnosticID_);
    finish(Outcome{std::nullopt, QStringLiteral("callback_rejected")});
}

bool NativeConnectionAuth::deliverCallback(const QUrl& url)
{
    if (!ConnectionCallback::isCallbackLink(url))
        return false;
    waiting().removeIf([](const QPointer<NativeConnectionAuth>& auth) { return auth.isNull(); });
    if (waiting().isEmpty()) {
        // Nothing waits: a second tab, or an answer after Cancel.
        ConnectionDiagnostics::logElapsed(QStringLiteral("late_callback_ignored"), std::nullopt, lastAttempt().started,
                                          lastAttempt().id);
        return true;
    }
    waiting().last()->receive(url);
    return true;
}

} // namespace tessary
