/*
 * Opens the account's browser with one request, with or without an address to show.
 */
#include "Tessary/api/PersonalBrowserAPI.h"

namespace tessary {

namespace {

struct Body {
    bool existing_only = false;
    std::optional<QString> url{};
    TESSARY_JSON_FIELDS(Body, existing_only, url)
};

} // namespace

QCoro::Task<NativePersonalBrowser> PersonalBrowserAPI::openPersonalBrowser(std::optional<QUrl> url, QString token)
{
    Body body;
    // The two fields move together: no address gives true and no url, an address gives false and
    // its fully encoded text.
    body.existing_only = !url.has_value();
    if (url)
        body.url = url->toString(QUrl::FullyEncoded);
    auto task = api_.send<NativePersonalBrowser>(QStringLiteral("/api/v1/browsers/open"), body, token);
    co_return co_await std::move(task);
}

} // namespace tessary
