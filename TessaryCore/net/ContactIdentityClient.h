#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/contacts/ContactIdentity.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace tessary {

// The batched look-up of phone numbers and e-mail addresses among the user's contacts, by which
// screens name the people they show.
class ContactIdentityClient {
public:
    virtual ~ContactIdentityClient() = default;

    // Matches of the numbers and addresses among the user's contacts; duplicates are asked once and
    // nothing is sent for none. Cancelling `cancel` stops before the next batch; any failure throws.
    virtual QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                      CancellationToken cancel = {}) = 0;
};

} // namespace tessary
