/*
 * Stores a connection summary together with the token it was asked under, and derives the gate's
 * state from the two. Content opens only while that token equals the live one, so a summary from
 * another session cannot open it. refresh drops such a summary, resets the running read and then
 * calls load.
 */
#include "TessaryCore/google/GoogleConnectionGate.h"

#include "TessaryCore/connectors/ConnectionsModels.h"

#include <algorithm>

namespace tessary {

GoogleConnectionGate::GoogleConnectionGate(ConnectionsClient& client, TokenSource tokens, GoogleConnectionTarget target,
                                           QObject* parent)
    : ChangeNotifier(parent), client_(client), tokens_(std::move(tokens)), target_(std::move(target))
{
    // A failure is kept as an empty text: error() is only a flag, and pageTitle and pageMessage
    // supply the words.
    read_.account(tokens_).onFailure(QString());
}

QCoro::Task<> GoogleConnectionGate::load(CancellationToken cancel)
{
    const auto token = tokens_();
    if (!token)
        co_return;
    // Set only once a token exists, so after a refresh without a session loading() stays true.
    checking_ = true;
    auto request = client_.serviceConnection(target_.provider, *token);
    co_await read_.run(std::move(request), std::move(cancel), [&](ServiceConnection& summary) {
        summary_ = std::move(summary);
        summaryToken_ = token;
    });
}

QCoro::Task<> GoogleConnectionGate::refresh(CancellationToken cancel)
{
    if (!summaryForCurrentToken()) {
        summary_.reset();
        summaryToken_.reset();
    }
    // The check under way goes stale; the gate shows as loading until the new one begins.
    read_.reset();
    checking_ = false;
    emit changed();
    co_await load(std::move(cancel));
}

bool GoogleConnectionGate::summaryForCurrentToken() const
{
    // Two empty optionals compare equal, so this is also true with no session and no summary;
    // usable() therefore tests both separately.
    return summaryToken_ == tokens_();
}

bool GoogleConnectionGate::grants() const
{
    if (!summary_ || !summary_->isConnected() || !summary_->capabilities)
        return false;
    const auto& caps = *summary_->capabilities;
    return std::find(caps.begin(), caps.end(), target_.capability) != caps.end();
}

bool GoogleConnectionGate::usable() const
{
    return summary_ && summaryForCurrentToken() && grants() && tokens_().has_value();
}

GoogleConnectionGate::Shows GoogleConnectionGate::shows() const
{
    // Asked before loading(), so a re-check under the same session, even a failed one, leaves the
    // content on screen.
    if (usable())
        return Shows::content;
    return loading() ? Shows::skeleton : Shows::connectionPage;
}

std::optional<QString> GoogleConnectionGate::contentToken() const
{
    return usable() ? tokens_() : std::nullopt;
}

QString GoogleConnectionGate::contentIdentity() const
{
    QString label;
    if (summary_)
        label = summary_->email.value_or(summary_->account.value_or(QString()));
    return label + tokens_().value_or(QString());
}

QString GoogleConnectionGate::pageTitle() const
{
    // A failed check outranks the status of a summary still held.
    if (error())
        return QStringLiteral("Couldn’t check connection");
    const QString status = summary_ ? summary_->status : QString();
    if (status == QStringLiteral("unavailable"))
        return target_.name + QStringLiteral(" isn’t available yet");
    if (needsReconnect(status))
        return QStringLiteral("Reconnect ") + target_.name;
    return QStringLiteral("Connect ") + target_.name;
}

QString GoogleConnectionGate::pageMessage() const
{
    return error() ? QStringLiteral("Please try again.") : QStringLiteral("Manage access in Connections.");
}

bool GoogleConnectionGate::offersManageConnection() const
{
    return !(summary_ && summary_->status == QStringLiteral("unavailable"));
}

std::optional<MiniAppLoadVisit::Outcome> GoogleConnectionGate::outcome() const
{
    // A failed check counts as a failure only when no summary is held to fall back on.
    const bool failed = error() && !summary_;
    const bool accessRequired = summaryForCurrentToken() && summary_ && !grants();
    return MiniAppLoadVisit::outcomeFor(false, loading(), failed, accessRequired, false, false);
}

} // namespace tessary
