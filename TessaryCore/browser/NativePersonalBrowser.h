#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// The backend's answer about the account's shared browser.
struct NativePersonalBrowser {
    std::optional<QString> browser_id{};
    // Present when the browser opened but could not load the website; its text is never shown.
    std::optional<QString> navigation_error{};

    TESSARY_JSON_FIELDS(NativePersonalBrowser, browser_id, navigation_error)
};

// The address field's rule and the browser ids the screen accepts.
struct PersonalBrowserRules {
    // Trimmed; "https://" put in front unless it starts with a scheme; then only http or https
    // with a host and without user or password. Nothing else is rewritten.
    static std::optional<QUrl> normalizedURL(const QString& address);
    // 8-4-4-4-12 hexadecimal digits in either case; kept as written.
    static bool isBrowserID(const QString& id);
};

} // namespace tessary
