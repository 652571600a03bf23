#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/PersonalBrowserClient.h"

namespace tessary {

// The account's shared browser over the application's transport.
class PersonalBrowserAPI : public PersonalBrowserClient {
public:
    explicit PersonalBrowserAPI(APIClient& api) : api_(api) { }
    static PersonalBrowserAPI& shared();

    QCoro::Task<NativePersonalBrowser> openPersonalBrowser(std::optional<QUrl> url, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary
