/*
 * Passes an address to the handler set here, or to the desktop while there is none.
 */
#include "Tessary/platform/URLOpener.h"

#include <QDesktopServices>

namespace tessary::URLOpener {

namespace {
std::function<void(const QUrl&)>& handler()
{
    // Built on first use, so it is ready whenever setHandler() runs.
    static std::function<void(const QUrl&)> current;
    return current;
}
} // namespace

void open(const QUrl& url)
{
    if (handler())
        handler()(url);
    else
        QDesktopServices::openUrl(url);
}

void setHandler(std::function<void(const QUrl&)> next)
{
    handler() = std::move(next);
}

} // namespace tessary::URLOpener
