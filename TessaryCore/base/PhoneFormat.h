#pragma once

#include <QString>

namespace tessary {

// "+1" and ten digits AAABBBCCCC read as "(AAA) BBB-CCCC"; any other text comes back unchanged.
QString formatUSPhone(const QString& text);

} // namespace tessary
