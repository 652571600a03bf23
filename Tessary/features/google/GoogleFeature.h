#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;
class ConnectionsClient;
class GoogleCommunicationClient;

// The Gmail screen behind its connection gate.
namespace GoogleFeature {

struct Services {
    ConnectionsClient* connections = nullptr;
    GoogleCommunicationClient* google = nullptr;
    AppState* appState = nullptr;
    std::function<std::optional<QString>()> tokens;
    std::function<void(const QuibbHandoff&)> onAsk;
    std::function<void()> manageConnections;
};

// Registers the screen with the feature router.
void install();

// The gated Gmail screen on `services`.
QWidget* gmail(Services services, QWidget* parent);

} // namespace GoogleFeature

} // namespace tessary
