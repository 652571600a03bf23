// The conversation event stream as any server could send it.
#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/json/JsonCodec.h"

#include <cstddef>
#include <cstdint>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConversationSSEParser parser;
    // A failing event ends only that event: the parser must take the rest as it comes.
    for (size_t i = 0; i < size; ++i) {
        try {
            if (auto event = parser.append(char(data[i])))
                (void)event->type.size();
        } catch (const json::DecodeError&) {
        } catch (const ConversationStreamOverflow&) {
        }
    }
    return 0;
}
