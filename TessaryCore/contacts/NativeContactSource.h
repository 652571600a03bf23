#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <array>
#include <utility>

namespace tessary {

// Where contacts come from: the assistant's own saved contacts, Google, or the device address book.
enum class NativeContactSource { quibb, google, iphone };

namespace json {
template <>
struct EnumStrings<NativeContactSource> {
    static constexpr std::array values{std::pair{NativeContactSource::quibb, "quibb"},
                                       std::pair{NativeContactSource::google, "google"},
                                       std::pair{NativeContactSource::iphone, "iphone"}};
};
} // namespace json

} // namespace tessary
