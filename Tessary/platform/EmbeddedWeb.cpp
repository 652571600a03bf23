/*
 * Sets process-wide state that Qt reads at startup; a sandbox variable that already has a value is
 * kept.
 */
#include "Tessary/platform/EmbeddedWeb.h"

#include <QCoreApplication>

#include <unistd.h>

namespace tessary::EmbeddedWeb {

void prepareBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace tessary::EmbeddedWeb
