/*
 * Connects the feature router to the three notes mini apps. One builder serves each registered
 * screen: it looks up the notes session for the app state, then `miniApp` picks the first page by
 * id and puts it in a page stack. The two halves agree through the string id alone.
 */
#include "Tessary/features/notes/NotesFeature.h"

#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/NotesAPI.h"
#include "Tessary/features/notes/NotesSession.h"
#include "Tessary/features/notes/NotesScreens.h"
#include "Tessary/state/FollowSession.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

namespace tessary::NotesFeature {

namespace {

QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    NotesSession::Services services;
    services.connections = &ConnectionsAPI::shared();
    services.granola = &GranolaAPI::shared();
    services.todoist = &TodoistAPI::shared();
    services.notion = &NotionAPI::shared();
    services.onAsk = context.onAsk;
    auto* session = sessionOfApp<NotesSession>(ScreenEnvironment::appStateOf(parent), std::move(services), holder);
    flatColumn(holder, 0)->addWidget(miniApp(context.id, *session, holder));
    return holder;
}

} // namespace

void install()
{
    // The screens share one builder, told apart by `context.id`, so a screen added here also needs
    // its branch in `miniApp`.
    for (const FeatureScreen s : {FeatureScreen::granola, FeatureScreen::todoist, FeatureScreen::notion})
        FeatureScreens::add(s, screen);
}

QWidget* miniApp(const QString& id, NotesSession& session, QWidget* parent)
{
    // An unknown id returns before a stack is built, so callers must expect nullptr.
    MiniAppPage* root = nullptr;
    if (id == u"granola")
        root = GranolaMeetingsScreen::page(session);
    else if (id == u"todoist")
        root = TodoistTasksScreen::page(session);
    else if (id == u"notion")
        root = NotionPagesScreen::page(session);
    else
        return nullptr;
    return new MiniAppPageStack(root, parent);
}

} // namespace tessary::NotesFeature
