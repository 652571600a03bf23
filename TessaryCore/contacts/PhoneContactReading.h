#pragma once

#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QCoroTask>

#include <vector>

namespace tessary {

// Reads the whole address book as upload records, off the window's thread. Throws the provider's
// error, or the too-large error past `maxContacts`.
class PhoneContactReading {
public:
    static constexpr qsizetype maxContacts = 10000;

    virtual ~PhoneContactReading() = default;
    virtual QCoro::Task<std::vector<PhoneContactRecord>> readAll() = 0;
};

} // namespace tessary
