#include "Tessary/features/worktools/WorkToolsSession.h"

#include "Tessary/platform/URLOpener.h"

namespace tessary {

WorkToolsSession::WorkToolsSession(std::optional<QString> token, Services services, QObject* parent)
    : QObject(parent), token_(std::move(token)), services_(std::move(services))
{
}

void WorkToolsSession::setToken(std::optional<QString> token)
{
    if (token == token_)
        return;
    token_ = std::move(token);
    emit tokenChanged();
}

void WorkToolsSession::ask(const QuibbHandoff& handoff) const
{
    if (services_.onAsk)
        services_.onAsk(handoff);
}

void WorkToolsSession::open(const QUrl& url) const
{
    if (services_.openURL)
        services_.openURL(url);
    else
        URLOpener::open(url);
}

QWidget* WorkToolsSession::connectionPage(const QString& provider, QWidget* parent) const
{
    return services_.connectionPage ? services_.connectionPage(provider, parent) : nullptr;
}

} // namespace tessary
