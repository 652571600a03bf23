/*
 * Opens libqrencode at run time and offers its encode and free functions only as a complete pair.
 */
#include "Tessary/features/settings/QRencodeLibrary.h"

#include "Tessary/platform/SharedLibrary.h"

namespace tessary {

std::optional<QRencodeLibrary> QRencodeLibrary::load(const char* soname)
{
    void* const library = SharedLibrary::open(soname);
    QRencodeLibrary l;
    if (!library || !SharedLibrary::resolve(library, "QRcode_encodeData", l.encodeData)
        || !SharedLibrary::resolve(library, "QRcode_free", l.free))
        return std::nullopt;
    return l;
}

const QRencodeLibrary* QRencodeLibrary::get()
{
    // The static is initialised once, even with several threads calling, and a failed load is
    // remembered rather than tried again.
    static const std::optional<QRencodeLibrary> loaded = load(TESSARY_QRENCODE_SONAME);
    return loaded ? &*loaded : nullptr;
}

} // namespace tessary
