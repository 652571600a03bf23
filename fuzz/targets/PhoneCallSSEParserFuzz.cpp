// A phone call's live event stream as any server could send it.
#include "TessaryCore/calls/PhoneCallSSEParser.h"
#include "TessaryCore/net/APIError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = 1 + data[0] % 32;
    PhoneCallStreamReader reader;
    std::vector<PhoneCallEvent> events;
    for (size_t at = 1; at < size; at += step) {
        try {
            reader.feed(QByteArrayView(reinterpret_cast<const char*>(data) + at, qsizetype(std::min(step, size - at))),
                        events);
        } catch (const APIError&) {
            return 0; // the stream ends at its first failure
        }
        for (const PhoneCallEvent& event : events)
            if (event.data.size() > PhoneCallSSEParser::maxEventBytes + PhoneCallStreamReader::maxLineBytes)
                std::abort();
        events.clear();
    }
    return 0;
}
