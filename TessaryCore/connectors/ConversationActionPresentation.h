#pragma once

#include "TessaryCore/base/SafeLink.h"

#include <QUrl>

namespace tessary {

struct ConversationActionPresentation {
    // Whether a link the assistant offers may be listed or opened.
    static bool isSafe(const QUrl& url) { return isSafeLink(url); }
};

} // namespace tessary
