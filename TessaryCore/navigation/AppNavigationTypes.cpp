/*
 * Maps each tab to its fixed analytics word; a value outside the enumerators gives an empty
 * string.
 */
#include "TessaryCore/navigation/AppNavigationTypes.h"

namespace tessary {

QString analyticsValue(AppTab tab)
{
    switch (tab) {
    case AppTab::settings: return QStringLiteral("settings");
    case AppTab::chat: return QStringLiteral("chat");
    }
    return {};
}

} // namespace tessary
