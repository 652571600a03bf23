/*
 * Asks for the plug-in by name; a null or differently typed instance gives null.
 */
#include "Tessary/platform/MediaPart.h"

#include "Tessary/platform/PluginFolder.h"

namespace tessary {

MediaPart* MediaPart::shared()
{
    return qobject_cast<MediaPart*>(PluginFolder::part(QStringLiteral("TessaryMedia")));
}

} // namespace tessary
