/*
 * Attaches a load recorder to a host object and finds it again from a widget; both sides must use
 * the same key.
 */
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"

#include "TessaryCore/base/WidgetEnvironment.h"

namespace tessary {

namespace {
constexpr const char* kKey = "tessary.miniAppSession";
}

MiniAppLoadRecorder* MiniAppLoadRecorder::of(const QObject* widget)
{
    return environment::find<MiniAppLoadRecorder>(widget, kKey);
}

void MiniAppLoadRecorder::installOn(QObject* host)
{
    environment::put(host, kKey, this);
}

} // namespace tessary
