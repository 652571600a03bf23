#pragma once

// The pipes of a helper process the application starts: its input read whole up to a bound, its
// output written whole. Header-only, so that a helper links nothing it does not need.
#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace tessary::helperio {

// Standard input to its end; nothing when it holds more than `maxBytes` (the rest is not read).
inline std::optional<QByteArray> readStandardInput(qsizetype maxBytes)
{
    QByteArray input;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return input;
        input.append(chunk, got);
        if (input.size() > maxBytes)
            return std::nullopt;
    }
}

// Writes all of `size` bytes to standard output; false when it cannot.
inline bool writeStandardOutput(const char* data, qsizetype size)
{
    while (size > 0) {
        const size_t written = std::fwrite(data, 1, size_t(size), stdout);
        if (written == 0)
            return false;
        data += written;
        size -= qsizetype(written);
    }
    return true;
}

} // namespace tessary::helperio
