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
enum class ContactSource { quibb, google, iphone };

namespace json {
template <>
struct EnumStrings<ContactSource> {
    static constexpr std::array values{std::pair{ContactSource::quibb, "quibb"},
                                       std::pair{ContactSource::google, "google"},
                                       std::pair{ContactSource::iphone, "iphone"}};
};
} // namespace json

struct ContactSources {
    static constexpr std::array<ContactSource, 3> allCases{ContactSource::quibb, ContactSource::google,
                                                           ContactSource::iphone};

    // The wire value, which is also the source's identity: "quibb", "google", "iphone".
    static QString id(ContactSource source) { return QString::fromLatin1(json::enumToString(source)); }
    // Exactly one of the wire values; any other text (another case too) is none.
    static std::optional<ContactSource> fromRawValue(QStringView raw)
    {
        return json::enumFromString<ContactSource>(raw);
    }
    // "Quibb", "Google", "Desktop".
    static QString label(ContactSource source)
    {
        switch (source) {
        case ContactSource::quibb: return QStringLiteral("Quibb");
        case ContactSource::google: return QStringLiteral("Google");
        case ContactSource::iphone: break;
        }
        return QStringLiteral("Desktop");
    }
    // The kind of source reference that points at a contact of this source.
    static QuibbSourceReference::Source referenceSource(ContactSource source)
    {
        switch (source) {
        case ContactSource::quibb: return QuibbSourceReference::Source::savedContacts;
        case ContactSource::google: return QuibbSourceReference::Source::googleContacts;
        case ContactSource::iphone: break;
        }
        return QuibbSourceReference::Source::phoneContacts;
    }
};

} // namespace tessary
