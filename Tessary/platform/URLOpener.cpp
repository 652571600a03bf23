#include "Tessary/platform/URLOpener.h"

#include <QDesktopServices>

namespace tessary::URLOpener {

namespace {
std::function<void(const QUrl&)>& handler()
{
    static std::function<void(const QUrl&)> current;
    return current;
}
} // namespace

bool open(const QUrl& url)
{
    if (!handler())
        return QDesktopServices::openUrl(url);
    handler()(url);
    return true;
}

void setHandler(std::function<void(const QUrl&)> next)
{
    handler() = std::move(next);
}

} // namespace tessary::URLOpener
