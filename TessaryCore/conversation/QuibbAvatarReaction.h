#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tessary {

// What the assistant's avatar does. Crosses boundaries as its raw text.
enum class QuibbAvatarReaction { blink, breathe, scan, read, write, browse, download, call, tidy, still };

// The exact raw text (letter case counts); any other text names no reaction.
std::optional<QuibbAvatarReaction> quibbAvatarReaction(QStringView rawValue);
QString rawValue(QuibbAvatarReaction reaction);
// The prop the avatar holds while reacting: "none", "laptop", "binoculars", …
QString prop(QuibbAvatarReaction reaction);

} // namespace tessary

template <>
struct tessary::json::EnumStrings<tessary::QuibbAvatarReaction> {
    using R = tessary::QuibbAvatarReaction;
    static constexpr std::array values{std::pair{R::blink, "blink"},       std::pair{R::breathe, "breathe"},
                                       std::pair{R::scan, "scan"},         std::pair{R::read, "read"},
                                       std::pair{R::write, "write"},       std::pair{R::browse, "browse"},
                                       std::pair{R::download, "download"}, std::pair{R::call, "call"},
                                       std::pair{R::tidy, "tidy"},         std::pair{R::still, "still"}};
};
