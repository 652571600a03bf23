#pragma once

#include <QString>

namespace tessary {

// "+1" and ten ASCII digits read as "(555) 123-4567"; any other text comes back unchanged.
QString formatUSPhone(const QString& phone);

} // namespace tessary
