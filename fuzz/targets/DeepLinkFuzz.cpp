// tessaryhq:// links handed to the application from outside.
#include "TessaryCore/navigation/DeepLinkRouter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QUrl::ParsingMode mode : {QUrl::TolerantMode, QUrl::StrictMode}) {
        const auto link = DeepLinkRouter::parse(QUrl(text, mode));
        if (link && !link->isRoute() && (!link->sideChatID() || link->sideChatID()->isNull()))
            std::abort(); // a side chat always names one
        if (link && link->routeValue() == DeepLinkRoute::chatVoice
            && QUrl(text, mode).toEncoded() != QByteArrayView("tessaryhq://chat/voice"))
            std::abort(); // a call only from its exact link
    }
    // Through a door from outside, only the exact text starts a call.
    if (const auto url = DeepLinkRouter::outsideLink(text)) {
        const auto link = DeepLinkRouter::parse(*url);
        if (link && link->routeValue() == DeepLinkRoute::chatVoice && text != DeepLinkRouter::callLink)
            std::abort();
    }
    return 0;
}
