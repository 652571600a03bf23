/*
 * Registers one builder for the three feature screens and turns a screen id into a stack of pages.
 * install has to run before a screen is built, because screen copies the connection page into the
 * session's services at that moment. miniApp then chooses the root page and the label of the
 * manage link by id.
 */
#include "Tessary/features/worktools/WorktoolsFeature.h"

#include "Tessary/api/WorkToolsAPI.h"
#include "Tessary/features/worktools/GitHubScreens.h"
#include "Tessary/features/worktools/LinearScreens.h"
#include "Tessary/features/worktools/MondayScreens.h"
#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/state/FollowSession.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QPointer>

namespace tessary::WorktoolsFeature {

namespace {

// A function-local static, built on first use and empty until install fills it; a later install
// does not reach services that were already filled.
ConnectionPage& connectionPages()
{
    static ConnectionPage pages;
    return pages;
}

QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* session = sessionOfApp<WorkToolsSession>(
        ScreenEnvironment::appStateOf(parent),
        WorkToolsSession::Services{
            &MondayAPI::shared(), &LinearAPI::shared(), &GitHubAPI::shared(), context.onAsk, connectionPages(), {}},
        holder);
    flatColumn(holder, 0)->addWidget(miniApp(context.id, *session, holder));
    return holder;
}

} // namespace

void install(ConnectionPage connectionPage)
{
    connectionPages() = std::move(connectionPage);
    for (const FeatureScreen s : {FeatureScreen::monday, FeatureScreen::linear, FeatureScreen::github})
        FeatureScreens::add(s, screen);
}

QWidget* miniApp(const QString& id, WorkToolsSession& session, QWidget* parent)
{
    MiniAppPage* root = nullptr;
    QString label;
    if (id == u"monday") {
        root = MondayBoardsScreen::page(session);
        label = QStringLiteral("Manage Monday connection");
    } else if (id == u"linear") {
        root = LinearIssuesScreen::page(session);
        label = QStringLiteral("Manage Linear connection");
    } else if (id == u"github") {
        root = GitHubHomeScreen::page(session);
        label = QStringLiteral("Manage GitHub connection");
    } else {
        // Returning here comes before the stack is made, so an unknown id creates no page.
        return nullptr;
    }
    auto* stack = new MiniAppPageStack(root, parent);
    // The QPointer turns null when the session is destroyed, so the link then yields no page
    // instead of calling through a dangling reference.
    QPointer<WorkToolsSession> owner(&session);
    stack->setManageLink(label,
                         [owner, id](QWidget* holder) { return owner ? owner->connectionPage(id, holder) : nullptr; });
    return stack;
}

} // namespace tessary::WorktoolsFeature
