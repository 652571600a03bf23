#include "TessaryCore/google/GoogleConnectionGate.h"

#include "TessaryCore/connectors/ConnectionsModels.h"

#include <algorithm>

namespace tessary {

GoogleConnectionGate::GoogleConnectionGate(ConnectionsClient& client, TokenSource tokens, GoogleConnectionTarget target,
                                           QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_tokens(std::move(tokens)), m_target(std::move(target))
{
    m_read.account(m_tokens).onFailure(QString());
}

QCoro::Task<> GoogleConnectionGate::load(CancellationToken cancel)
{
    const auto token = m_tokens();
    if (!token)
        co_return;
    m_checking = true;
    auto request = m_client.serviceConnection(m_target.provider, *token);
    co_await m_read.run(std::move(request), std::move(cancel), [&](ServiceConnection& summary) {
        m_summary = std::move(summary);
        m_summaryToken = token;
    });
}

QCoro::Task<> GoogleConnectionGate::refresh(CancellationToken cancel)
{
    if (!summaryForCurrentToken()) {
        m_summary.reset();
        m_summaryToken.reset();
    }
    // The check under way goes stale; the gate shows as loading until the new one begins.
    m_read.reset();
    m_checking = false;
    emit changed();
    co_await load(std::move(cancel));
}

bool GoogleConnectionGate::summaryForCurrentToken() const
{
    return m_summaryToken == m_tokens();
}

bool GoogleConnectionGate::grants() const
{
    if (!m_summary || !m_summary->isConnected() || !m_summary->capabilities)
        return false;
    const auto& caps = *m_summary->capabilities;
    return std::find(caps.begin(), caps.end(), m_target.capability) != caps.end();
}

bool GoogleConnectionGate::usable() const
{
    return m_summary && summaryForCurrentToken() && grants() && m_tokens().has_value();
}

GoogleConnectionGate::Shows GoogleConnectionGate::shows() const
{
    if (usable())
        return Shows::content;
    return loading() ? Shows::skeleton : Shows::connectionPage;
}

std::optional<QString> GoogleConnectionGate::contentToken() const
{
    return usable() ? m_tokens() : std::nullopt;
}

QString GoogleConnectionGate::contentIdentity() const
{
    QString label;
    if (m_summary)
        label = m_summary->email.value_or(m_summary->account.value_or(QString()));
    return label + m_tokens().value_or(QString());
}

QString GoogleConnectionGate::pageTitle() const
{
    if (error())
        return QStringLiteral("Couldn’t check connection");
    const QString status = m_summary ? m_summary->status : QString();
    if (status == QStringLiteral("unavailable"))
        return m_target.name + QStringLiteral(" isn’t available yet");
    if (needsReconnect(status))
        return QStringLiteral("Reconnect ") + m_target.name;
    return QStringLiteral("Connect ") + m_target.name;
}

QString GoogleConnectionGate::pageMessage() const
{
    return error() ? QStringLiteral("Please try again.") : QStringLiteral("Manage access in Connections.");
}

bool GoogleConnectionGate::offersManageConnection() const
{
    return !(m_summary && m_summary->status == QStringLiteral("unavailable"));
}

std::optional<MiniAppLoadVisit::Outcome> GoogleConnectionGate::outcome() const
{
    const bool failed = error() && !m_summary;
    const bool accessRequired = summaryForCurrentToken() && m_summary && !grants();
    return MiniAppLoadVisit::outcomeFor(false, loading(), failed, accessRequired, false, false);
}

} // namespace tessary
