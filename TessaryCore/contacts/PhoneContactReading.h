#pragma once

#include "TessaryCore/contacts/PhoneContactSnapshot.h"

#include <QCoroTask>

namespace tessary {

// One read of the address book: the upload body, and what was left out of it: contacts too large
// to read, and entries of a chosen folder that were not read.
struct PhoneContactUpload {
    QByteArray body;
    qsizetype skippedContacts = 0;
    qsizetype skippedFiles = 0;
};

// Reads the whole address book into the upload body, both off the window's thread, stopping as
// soon as a limit is passed. Throws the provider's error, the too-many error past `maxContacts` or
// the too-large error past the body's cap.
class PhoneContactReading {
public:
    static constexpr qsizetype maxContacts = 10000;

    virtual ~PhoneContactReading() = default;
    virtual QCoro::Task<PhoneContactUpload> readSnapshot(PhoneContactSnapshotHead head) = 0;
};

} // namespace tessary
