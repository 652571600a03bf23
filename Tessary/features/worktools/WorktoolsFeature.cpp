#include "Tessary/features/worktools/WorktoolsFeature.h"

#include "Tessary/api/WorkToolsAPI.h"
#include "Tessary/features/worktools/GitHubScreens.h"
#include "Tessary/features/worktools/LinearScreens.h"
#include "Tessary/features/worktools/MondayScreens.h"
#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessary::WorktoolsFeature {

namespace {

ConnectionPage& connectionPages()
{
    static ConnectionPage pages;
    return pages;
}

QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    auto* holder = new QWidget(parent);
    auto* session = new WorkToolsSession(
        state ? state->token() : std::nullopt,
        {&MondayAPI::shared(), &LinearAPI::shared(), &GitHubAPI::shared(), context.onAsk, connectionPages(), {}},
        holder);
    session->setAssistantName(assistantName(state.data()));
    followAssistantName(state.data(), session, [session](const QString& name) { session->setAssistantName(name); });
    if (state)
        QObject::connect(state, &AppState::didChange, session, [session, state](AppState::Field field) {
            if (field == AppState::Field::token && state)
                session->setToken(state->token());
        });
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(miniApp(context.id, *session, holder));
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
        return nullptr;
    }
    auto* stack = new MiniAppPageStack(root, parent);
    QPointer<WorkToolsSession> owner(&session);
    stack->setManageLink(label,
                         [owner, id](QWidget* holder) { return owner ? owner->connectionPage(id, holder) : nullptr; });
    return stack;
}

} // namespace tessary::WorktoolsFeature
