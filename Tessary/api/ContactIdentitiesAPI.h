#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/net/ContactIdentityClient.h"

namespace tessary {

class APIClient;

// The contacts directory's identity look-up over the application's transport: POST
// "api/v1/contacts/identities", 100 queries a request, one request after another.
class ContactIdentitiesAPI : public APIArea<ContactIdentitiesAPI, ContactIdentityClient> {
public:
    static constexpr qsizetype batch = 100;

    using APIArea::APIArea;

    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                      CancellationToken cancel = {}) override;
};

} // namespace tessary
