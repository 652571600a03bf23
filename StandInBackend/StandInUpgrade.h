#pragma once

#include "StandInBackend/StandInServer.h"

#include <QTcpSocket>

#include <functional>

namespace tessary::standin {

// A GET of exactly `path` that asks to upgrade to a WebSocket leaves the HTTP layer before it reads a
// byte: the connection is handed to `handler` whole.
void upgradeRoute(StandInServer& server, const QString& path, std::function<void(QTcpSocket*)> handler);

} // namespace tessary::standin
