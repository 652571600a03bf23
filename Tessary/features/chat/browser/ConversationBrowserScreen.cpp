/*
 * Opens the live browser sheet with a handoff that reads the account's token on demand and updates
 * when the token changes.
 */
#include "Tessary/features/chat/browser/ConversationBrowserScreen.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/net/AppWebHost.h"

#include <QPointer>
#include <QSettings>

namespace tessary {

QUrl ConversationBrowserScreen::webOrigin()
{
    const QString fallback = QStringLiteral("https://") + QString::fromLatin1(AppWebHost::production);
    // Read on each call, so a changed setting applies from the next sheet.
    return QUrl(QSettings().value(QStringLiteral("LiveBrowserWebOrigin"), fallback).toString());
}

ConversationBrowserSheet* ConversationBrowserScreen::present(QWidget* anchor, AppState* state,
                                                             std::optional<QString> browserID,
                                                             DesktopBrowserHelper* helper)
{
    // Becomes null when the state is destroyed, and the token function then returns none.
    QPointer<AppState> account(state);
    auto* handoff = new ConversationBrowserHandoff(
        std::move(browserID), helper,
        [account]() -> std::optional<QString> { return account ? account->token() : std::nullopt; }, webOrigin(),
        AppEnvironment(AppEnvironment::production).baseURL());
    // The handoff is the context object, so the connection ends with it.
    if (state)
        QObject::connect(state, &AppState::didChange, handoff, [handoff](AppState::Field field) {
            if (field == AppState::Field::token)
                handoff->update();
        });
    return ConversationBrowserSheet::present(anchor, handoff);
}

ConversationBrowserCard::Present ConversationBrowserScreen::presenter(AppState* state, DesktopBrowserHelper* helper)
{
    // The function may be called long after this returns: state is guarded, but helper is a plain
    // pointer and has to outlive it.
    return [state = QPointer<AppState>(state), helper](QWidget* anchor, const std::optional<QString>& browserID) {
        return present(anchor, state, browserID, helper);
    };
}

} // namespace tessary
