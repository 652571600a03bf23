/*
 * Routes addresses and connection pages through the services given at construction, falling back
 * when a function is unset.
 */
#include "Tessary/features/worktools/WorkToolsSession.h"

#include "Tessary/platform/URLOpener.h"

namespace tessary {

// The base is initialised first, so services.onAsk is read before services is moved from.
WorkToolsSession::WorkToolsSession(std::optional<QString> token, Services services, QObject* parent)
    : MiniAppSession(std::move(token), services.onAsk, parent), services_(std::move(services))
{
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
