#pragma once

#include <QUrl>

namespace tessary {

// The one rule for links that may be listed or opened: it parses, its scheme
// is http or https (any case), it has a host, it carries no user name or
// password (not even an empty one, as in "https://@host"), and written out, it
// reads back as the same link, strictly and tolerantly, which writes out the same
// again (what the opener is handed).
bool isSafeLink(const QUrl& url);

// A link that content from outside may hand to the system to open: a safe link, or a mail address
// ("mailto", any case) with no user name or password in it.
bool isOpenableLink(const QUrl& url);

} // namespace tessary
