/*
 * Finds the browser engine plug-in by name, giving null unless it implements the interface.
 */
#include "Tessary/platform/WebEnginePart.h"

#include "Tessary/platform/PluginFolder.h"

namespace tessary {

WebEnginePart* WebEnginePart::shared()
{
    return qobject_cast<WebEnginePart*>(PluginFolder::part(QStringLiteral("TessaryWebEngine")));
}

} // namespace tessary
