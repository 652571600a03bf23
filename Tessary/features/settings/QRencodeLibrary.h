#pragma once

// The header gives the types; the functions come from the library, opened on first use.
#include <qrencode.h>

#include <optional>

namespace tessary {

// libqrencode, loaded when the first invitation code is drawn rather than at start.
struct QRencodeLibrary {
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) free = nullptr;

    // The library the loader knows as `soname` with both functions; none when it cannot be opened
    // or lacks one.
    static std::optional<QRencodeLibrary> load(const char* soname);
    // The build's library, loaded once; null when it cannot be, and then no code is drawn.
    static const QRencodeLibrary* get();
};

} // namespace tessary
