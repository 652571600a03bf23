#pragma once

// The pipes of a helper process the application starts: its input read whole up to a bound, its
// output written whole. Header-only, so that a helper links nothing it does not need.
#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace tessary::helperio {

// A descriptor read to its end, a chunk a call: one long read of a large file is a stretch the
// system cannot hand the processor to anyone else, which on a busy or single core stalls the
// application's window. Nothing when it holds more than `maxBytes` (the rest is not read).
inline std::optional<QByteArray> readWhole(int descriptor, qsizetype maxBytes)
{
    QByteArray input;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return input;
        input.append(chunk, got);
        if (input.size() > maxBytes)
            return std::nullopt;
    }
}

// Standard input to its end, as above.
inline std::optional<QByteArray> readStandardInput(qsizetype maxBytes)
{
    return readWhole(STDIN_FILENO, maxBytes);
}

// A file's bytes, as above; nothing when it does not open.
inline std::optional<QByteArray> readFile(const char* path, qsizetype maxBytes)
{
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes = readWhole(descriptor, maxBytes);
    ::close(descriptor);
    return bytes;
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
