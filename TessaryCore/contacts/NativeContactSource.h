#pragma once

#include "TessaryCore/conversation/QuibbSourceReference.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace tessary {

// Where contacts come from: the assistant's own saved contacts, Google, or the device address book.
enum class NativeContactSource { quibb, google, iphone };

namespace json {
template <>
struct EnumStrings<NativeContactSource> {
    TESSARY_ENUM_STRINGS(NativeContactSource, quibb, google, iphone)
};
} // namespace json

struct ContactSources {
    static constexpr std::array<NativeContactSource, 3> allCases{
        NativeContactSource::quibb, NativeContactSource::google, NativeContactSource::iphone};

    // The wire value, which is also the source's identity: "quibb", "google", "iphone".
    static QString id(NativeContactSource source) { return QString::fromLatin1(json::enumToString(source)); }
    // Exactly one of the wire values; any other text (another case too) is none.
    static std::optional<NativeContactSource> fromRawValue(QStringView raw)
    {
        return json::enumFromString<NativeContactSource>(raw);
    }
    // "Quibb", "Google", "Desktop".
    static QString label(NativeContactSource source)
    {
        switch (source) {
        case NativeContactSource::quibb: return QStringLiteral("Quibb");
        case NativeContactSource::google: return QStringLiteral("Google");
        case NativeContactSource::iphone: break;
        }
        return QStringLiteral("Desktop");
    }
    // The kind of source reference that points at a contact of this source.
    static QuibbSourceReference::Source referenceSource(NativeContactSource source)
    {
        switch (source) {
        case NativeContactSource::quibb: return QuibbSourceReference::Source::savedContacts;
        case NativeContactSource::google: return QuibbSourceReference::Source::googleContacts;
        case NativeContactSource::iphone: break;
        }
        return QuibbSourceReference::Source::phoneContacts;
    }
};

} // namespace tessary
