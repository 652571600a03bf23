#pragma once

#include "TessaryCore/browser/NativePersonalBrowser.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// The account's shared browser on the backend. May fail by throwing (the HTTP client throws APIError).
class PersonalBrowserClient {
public:
    virtual ~PersonalBrowserClient() = default;

    // Opens `url` in the shared browser; without one, only asks which browser the account has.
    virtual QCoro::Task<NativePersonalBrowser> openPersonalBrowser(std::optional<QUrl> url, QString token) = 0;
};

} // namespace tessary
