#pragma once

#include "Tessary/features/chat/browser/ui/ConversationBrowserCard.h"
#include "Tessary/features/chat/browser/ui/ConversationBrowserSheet.h"

#include <QUrl>

#include <optional>

namespace tessary {

class AppState;

// The live browser sheet over the signed-in account: its hand-off reads the account's token and asks
// the helper again whenever the token changes.
struct ConversationBrowserScreen {
    // The web application's origin; the "LiveBrowserWebOrigin" setting overrides it.
    static QUrl webOrigin();

    // Presents the sheet of the browser `browserID` over the window of `anchor`.
    static ConversationBrowserSheet* present(QWidget* anchor, AppState* state, std::optional<QString> browserID,
                                             DesktopBrowserHelper* helper = DesktopBrowserHelper::shared());
    // How a timeline card presents its sheet for `state`'s account.
    static ConversationBrowserCard::Present presenter(AppState* state,
                                                      DesktopBrowserHelper* helper = DesktopBrowserHelper::shared());
};

} // namespace tessary
