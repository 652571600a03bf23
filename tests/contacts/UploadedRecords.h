#pragma once

#include "TessaryCore/contacts/PhoneContactReading.h"

#include <gtest/gtest.h>

namespace tessary::test {

// The records an upload body carries, as the backend reads them.
inline std::vector<PhoneContactRecord> uploadedRecords(const PhoneContactUpload& upload)
{
    try {
        return json::decode<PhoneContactSnapshot>(upload.body).contacts;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the body does not decode: " << error.what();
        return {};
    }
}

} // namespace tessary::test
