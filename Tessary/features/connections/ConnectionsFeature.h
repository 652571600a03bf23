#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class AppState;
class NativeConnectionStore;

// The connection screens of the application and the one connection store they share.
namespace ConnectionsFeature {

// The account's connection store, on the shared client, its catalogue cache in the private
// settings file. Made on first use.
NativeConnectionStore& store();

// Registers the connection page with the feature router (an id only the catalogue knows).
void install();

// The Connections list, for the settings' connections page.
QWidget* connectionsList(QWidget* parent);
// One provider's connection page.
QWidget* connectionPage(const ConnectionService& service, bool reportsInitialLoad, QWidget* parent);

// The launcher grid of the apps the user can open; a tile opens its destination through `onOpen`.
QWidget* launcher(std::function<void(const NativeConnectorDestination&)> onOpen, QWidget* parent);

// The screen of one custom MCP server, or the page that adds one (no id).
QWidget* customMCPScreen(const std::optional<QUuid>& activeID, bool startSignIn, QWidget* parent);

} // namespace ConnectionsFeature

} // namespace tessary
