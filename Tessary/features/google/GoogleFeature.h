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
class OutlookClient;

// The Gmail, Google Calendar and Outlook screens behind their connection gates.
namespace GoogleFeature {

struct Services {
    ConnectionsClient* connections = nullptr;
    GoogleCommunicationClient* google = nullptr;
    OutlookClient* outlook = nullptr;
    AppState* appState = nullptr;
    std::function<std::optional<QString>()> tokens;
    std::function<void(const QuibbHandoff&)> onAsk;
    std::function<void()> manageConnections;
};

// Registers the screens with the feature router.
void install();

// The gated Gmail screen on `services`.
QWidget* gmail(Services services, QWidget* parent);
QWidget* tasks(Services services, QWidget* parent);
QWidget* calendar(Services services, QWidget* parent);
QWidget* outlook(Services services, QWidget* parent);

} // namespace GoogleFeature

} // namespace tessary
