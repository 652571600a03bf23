// Links from the backend, messages and providers: a link judged safe stays safe once it is
// written out and read back, which is how it reaches the opener.
#include "TessaryCore/base/SafeLink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QUrl::ParsingMode mode : {QUrl::TolerantMode, QUrl::StrictMode}) {
        const QUrl url(text, mode);
        if (!isSafeLink(url))
            continue;
        if (!isSafeLink(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode)))
            std::abort();
        if (!isSafeLink(QUrl::fromEncoded(url.toEncoded())))
            std::abort();
    }
    return 0;
}
