/*
 * Ties an app state, a conversation store and an open action to a host object, where widgets below
 * look them up. A host needs install before of can find the environment there. The state and store
 * are held as QPointers, so their getters return null once those objects are destroyed.
 */
#include "Tessary/state/ScreenEnvironment.h"

#include "TessaryCore/base/WidgetEnvironment.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

namespace tessary {

ScreenEnvironment::ScreenEnvironment(AppState* appState, ConversationStore* store, NativeMiniAppOpenAction open,
                                     QObject* parent)
    : QObject(parent), appState_(appState), store_(store), open_(std::move(open))
{
}

AppState* ScreenEnvironment::appState() const
{
    return appState_;
}

ConversationStore* ScreenEnvironment::store() const
{
    return store_;
}

ScreenEnvironment* ScreenEnvironment::of(const QObject* widget)
{
    return environment::find<ScreenEnvironment>(widget, "tessary.screenEnvironment");
}

AppState* ScreenEnvironment::appStateOf(const QObject* widget)
{
    const ScreenEnvironment* env = of(widget);
    // Null can also mean that the environment exists but its app state is gone.
    return env ? env->appState() : nullptr;
}

void ScreenEnvironment::install(QObject* host)
{
    // The key must match the one in of, or lookups find nothing.
    environment::put(host, "tessary.screenEnvironment", this);
}

} // namespace tessary
