#pragma once

#include <QString>
#include <QStringView>

#include <unicode/unistr.h>

namespace tessary {

// Qt and ICU both keep text as UTF-16: these copy it across unchanged.
inline icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

inline QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace tessary
