#pragma once

#include "TessaryCore/contacts/ContactRecords.h"

#include <QString>
#include <QStringView>

namespace tessary {

// How contacts read as text on the contacts screens.
struct ContactText {
    static constexpr qsizetype queryCap = 256;

    // The search text trimmed of white space at both ends and cut to its first 256 characters.
    static QString query(QStringView search);
    // The first character of each of the display name's first two words, fully upper-cased.
    static QString initials(const NativeContact& contact);
    // The display name's first character upper-cased and canonically composed, or "#" when that holds
    // no letter or mark.
    static QString sectionLetter(const NativeContact& contact);
    // Section order of two section letters: by code point, so "#" comes first and "É" after "Z".
    static bool sectionBefore(const QString& a, const QString& b);
    // Each word's first letter upper-case, the rest lower-case.
    static QString capitalized(const QString& text);
};

} // namespace tessary
