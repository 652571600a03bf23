#pragma once

namespace tessary {

// Where contacts come from: the assistant's own saved contacts, Google, or the device address book.
enum class NativeContactSource { quibb, google, iphone };

} // namespace tessary
