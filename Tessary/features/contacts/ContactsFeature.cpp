/*
 * Registers the builders that turn a contacts list or contact detail request into a widget. Both
 * return null for an empty token and otherwise bundle the same services from the screen context.
 * The list also keeps receiving refresh values after it is built, while the detail page is set up
 * once.
 */
#include "Tessary/features/contacts/ContactsFeature.h"

#include "Tessary/api/ContactsAPI.h"
#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/features/contacts/ui/NativeContactDetailView.h"
#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QPointer>

namespace tessary::ContactsFeature {

namespace {

ContactsServices services(const FeatureScreenContext& context, QWidget* parent)
{
    QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
    const QString token = context.token;
    // The token is looked up on each call, so a change in the app state is picked up. The captured
    // copy serves only when there was no AppState or it has since been destroyed; a live state's
    // answer wins even if it holds no token.
    return ContactsServices{
        &ContactsAPI::shared(),
        [state, token]() -> std::optional<QString> { return state ? state->token() : std::optional<QString>(token); },
        context.onAsk, assistantName(state.data())};
}

QWidget* list(const FeatureScreenContext& context, QWidget* parent)
{
    if (context.token.isEmpty())
        return nullptr;
    auto* app = ContactsScreen::miniApp(services(context, parent), context.token, context.route.initialSource,
                                        context.onContactManage, context.externalRefresh, parent);
    // The refresh value passed above is the one at build time; later ones arrive by this signal,
    // only under a router parent. Using app as context ends the connection with it, and the
    // QPointer covers a screen destroyed earlier.
    if (auto* router = qobject_cast<NativeFeatureDestinationView*>(parent)) {
        auto* page = qobject_cast<NativeContactsView*>(app->root());
        QPointer<ContactsScreen> screen(&page->screen());
        QObject::connect(router, &NativeFeatureDestinationView::externalRefreshChanged, app, [screen](qint64 value) {
            if (screen)
                screen->setExternalRefresh(value);
        });
    }
    return app;
}

QWidget* detail(const FeatureScreenContext& context, QWidget* parent)
{
    if (context.token.isEmpty())
        return nullptr;
    // A route without an initial source falls back to quibb.
    auto* page =
        ContactScreen::page(services(context, parent), context.route.initialSource.value_or(NativeContactSource::quibb),
                            context.id, context.token);
    // The page is created without a parent, so ownership passes to the parent here.
    page->setParent(parent);
    return page;
}

} // namespace

void install()
{
    FeatureScreens::add(FeatureScreen::contacts, list);
    FeatureScreens::add(FeatureScreen::contactDetail, detail);
}

} // namespace tessary::ContactsFeature
