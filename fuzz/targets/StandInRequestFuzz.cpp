// The stand-in backend's reading of HTTP requests, as any client could send them: whole or split
// anywhere, pipelined, with any framing.
#include "StandInBackend/HTTPRequestReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary::standin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says where the bytes are split, so reads of every size are tried.
    const size_t step = 1 + data[0] % 64;
    HTTPRequestReader reader({4096, 65536});
    qint64 held = 0;
    const auto hold = [&held](qsizetype bytes) {
        held += bytes;
        return held <= 131072;
    };
    for (size_t at = 1; at < size; at += step) {
        reader.append(QByteArrayView(reinterpret_cast<const char*>(data) + at, qsizetype(std::min(step, size - at))));
        for (;;) {
            const auto progress = reader.next(hold);
            if (progress == HTTPRequestReader::Progress::refused) {
                if (reader.refusal().status < 400 || reader.refusal().status > 599)
                    std::abort();
                return 0;
            }
            if (progress == HTTPRequestReader::Progress::needMore)
                break;
            const RawRequest request = reader.takeRequest();
            // What reaches a module is always a method token and a path, within its limits.
            if (request.method.isEmpty() || !request.target.startsWith('/') || request.body.size() > 65536)
                std::abort();
            held = 0;
        }
    }
    return 0;
}
