#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tessary {

// The application's information dictionary: its version texts, read by key.
struct AppBundle {
    std::optional<QVariantMap> infoDictionary;

    // The running application's own dictionary ("CFBundleShortVersionString", "CFBundleVersion").
    static AppBundle main();
};

} // namespace tessary
