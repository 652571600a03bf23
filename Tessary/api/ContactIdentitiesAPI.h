#pragma once

#include "TessaryCore/net/ContactIdentityClient.h"

namespace tessary {

class APIClient;

// The contacts directory's identity look-up over the application's transport: POST
// "api/v1/contacts/identities", 100 queries a request, one request after another.
class ContactIdentitiesAPI : public ContactIdentityClient {
public:
    static constexpr qsizetype batch = 100;

    explicit ContactIdentitiesAPI(APIClient& api) : api_(api) { }

    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                      CancellationToken cancel = {}) override;

private:
    APIClient& api_;
};

} // namespace tessary
