#pragma once

#include <QUrl>

namespace tessary::MiniAppLinkRule {

// Links inside reader content open outside the application only when they are web or mail
// addresses without a user name or password.
bool allowsLink(const QUrl& url);
// Pictures inside reader content load only over the web, without a user name or password.
bool allowsImage(const QUrl& url);

} // namespace tessary::MiniAppLinkRule
