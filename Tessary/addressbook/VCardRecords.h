#pragma once

#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessary {

// How a desktop address-book card becomes an upload record. The cards themselves are parsed by
// the address-book library (vCard 2.1, 3.0 and 4.0, folded lines, quoted-printable, photos).

// The label shown for a value from its TYPE parameters: Home, Work, Mobile and the other standard
// kinds; the first other type as typed; the empty text without any.
QString phoneContactLabel(const QStringList& types);

// Street, then locality, region and postal code on one line, then the country; empty lines left out.
QString postalAddressText(const QString& street, const QString& locality, const QString& region,
                          const QString& postalCode, const QString& country);

// The 96 × 96 JPEG (quality 50, stretched) of a card's picture as Base64, or none when it does not
// decode or its JPEG needs more than 8,192 bytes. Decoding is bounded: a huge picture is dropped.
std::optional<QString> phoneContactPhoto(const QByteArray& imageData);

// Each card of a vCard stream (a file holds one or more) as one record, in order, until `keep`
// answers false. A card past one card's budget (its text or its fields) is left out and counted;
// a picture that would take its card past the budget is dropped unread, and the card kept. NUL
// bytes are dropped before parsing.
struct VCardStreamRead {
    qsizetype cards = 0; // seen, the left-out ones included
    qsizetype skipped = 0;
};
VCardStreamRead readVCardStream(const QByteArray& stream, const std::function<bool(PhoneContactRecord)>& keep);

inline constexpr int phoneContactPhotoSide = 96;
inline constexpr int phoneContactPhotoQuality = 50;
inline constexpr qsizetype phoneContactPhotoMaxBytes = 8192;

} // namespace tessary
