#pragma once

#include <QUrl>

#include <functional>

namespace tessary {

// Hands an address to the desktop: the browser for web pages, the mail client for "mailto:".
// Tests put their own handler in place and read what would have been opened.
namespace URLOpener {

void open(const QUrl& url);
// Replaces the desktop's handler; an empty handler puts the desktop's back.
void setHandler(std::function<void(const QUrl&)> handler);

} // namespace URLOpener

} // namespace tessary
