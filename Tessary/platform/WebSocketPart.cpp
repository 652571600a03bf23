/*
 * Finds the WebSocket plug-in by name, giving null unless it implements the interface.
 */
#include "Tessary/platform/WebSocketPart.h"

#include "Tessary/platform/PluginFolder.h"

namespace tessary {

WebSocketPart* WebSocketPart::shared()
{
    return qobject_cast<WebSocketPart*>(PluginFolder::part(QStringLiteral("TessaryWebSockets")));
}

} // namespace tessary
