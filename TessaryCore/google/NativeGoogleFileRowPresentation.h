#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/NativeGoogleFileModels.h"

#include <QString>

#include <optional>

namespace tessary {

// How one Google file is drawn in a listing: its mark, its name and its metadata line.
struct NativeGoogleFileRowPresentation {
    enum class Tint { none, blue, red };
    struct Mark {
        // An image asset of the app ("connection-docs") or a system symbol name.
        QString name;
        bool asset = false;
        Tint tint = Tint::none;
        bool operator==(const Mark&) const = default;
    };

    static Mark mark(const NativeGoogleFile& file);
    // The name as given; "Untitled file" only when it has no characters at all.
    static QString name(const NativeGoogleFile& file);
    // The modified day in the locale's abbreviated date style; none when absent or unreadable.
    static std::optional<QString> date(const NativeGoogleFile& file, const DeviceCalendar& device = {});
    // "Type · date", or the type alone.
    static QString metadata(const NativeGoogleFile& file, const DeviceCalendar& device = {});
};

} // namespace tessary
