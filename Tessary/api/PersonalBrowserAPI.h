#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/PersonalBrowserClient.h"

namespace tessary {

// The account's shared browser over the application's transport.
class PersonalBrowserAPI : public APIArea<PersonalBrowserAPI, PersonalBrowserClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativePersonalBrowser> openPersonalBrowser(std::optional<QUrl> url, QString token) override;
};

} // namespace tessary
