/*
 * Forwards the gate page's requests to the connection gate it holds: check() runs the gate's
 * load(), refresh() its refresh(), and both return nothing.
 */
#include "Tessary/features/google/GoogleGateScreen.h"

#include <QCoroTask>

namespace tessary {

GoogleGateScreen::GoogleGateScreen(ConnectionsClient& client, GoogleConnectionGate::TokenSource tokens,
                                   GoogleConnectionTarget target, QObject* parent)
    : QObject(parent), gate_(client, std::move(tokens), std::move(target))
{
}

void GoogleGateScreen::check()
{
    gate_.load();
}

void GoogleGateScreen::refresh()
{
    gate_.refresh();
}

} // namespace tessary
