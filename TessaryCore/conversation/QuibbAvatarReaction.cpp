/*
 * Converts avatar reactions to and from raw text and picks the prop for each. Both text directions
 * read the one EnumStrings table in the header, so a new reaction needs an entry there as well as
 * a case in the switch below.
 */
#include "TessaryCore/conversation/QuibbAvatarReaction.h"

namespace tessary {

std::optional<QuibbAvatarReaction> quibbAvatarReaction(QStringView rawValue)
{
    return json::enumFromString<QuibbAvatarReaction>(rawValue);
}

QString rawValue(QuibbAvatarReaction reaction)
{
    return QString::fromLatin1(json::enumToString(reaction));
}

QString prop(QuibbAvatarReaction reaction)
{
    switch (reaction) {
    case QuibbAvatarReaction::blink:
    case QuibbAvatarReaction::still: return QStringLiteral("none");
    case QuibbAvatarReaction::breathe: return QStringLiteral("laptop");
    case QuibbAvatarReaction::scan: return QStringLiteral("binoculars");
    case QuibbAvatarReaction::read: return QStringLiteral("book");
    case QuibbAvatarReaction::write: return QStringLiteral("notepad");
    case QuibbAvatarReaction::browse: return QStringLiteral("mouse");
    case QuibbAvatarReaction::download: return QStringLiteral("inbox");
    case QuibbAvatarReaction::call: return QStringLiteral("handset");
    case QuibbAvatarReaction::tidy: return QStringLiteral("papers");
    }
    // Reached only by a value outside the enumerators, as each of them has a case above.
    return QStringLiteral("none");
}

} // namespace tessary
