#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace tessary {

// Standard Base64 with no lenient reading: only the alphabet, the "=" padding required and only at the
// end. White space, line breaks, missing padding or any other character make it none.
std::optional<QByteArray> strictBase64(QStringView text);

} // namespace tessary
