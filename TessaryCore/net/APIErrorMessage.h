#pragma once

#include <QString>

namespace tessary {

// The sentence a screen shows for a failed backend request.
struct APIErrorMessage {
    static QString text(const QString& description);
};

} // namespace tessary
