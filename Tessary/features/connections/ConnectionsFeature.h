#pragma once

#include "Tessary/features/connections/NativeConnectionsListModel.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeSetupLink.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QCoroTask>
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

// The device's address-book sync as the connections list shows it: its status, its page, a notice
// when it changed, and a pass to run when the list loads.
struct DeviceContacts {
    std::function<std::optional<DeviceSyncStatus>()> status;
    std::function<QWidget*(QWidget*)> page;
    std::function<void(QObject* context, std::function<void()> changed)> watch;
    std::function<void()> sync;
    // The launcher's disconnect; true once the backend accepted it for the bound account.
    std::function<QCoro::Task<bool>()> disconnect;
};
void installDeviceContacts(DeviceContacts contacts);

// Registers the connection page with the feature router (an id only the catalogue knows) and lets
// every app icon draw the catalogue's artwork.
void install();

// The launcher grid; its tiles open what they name through `onOpen`.
QWidget* launcher(std::function<void(const NativeConnectorDestination&)> onOpen, QWidget* parent);
// The app store, the mini app of the store destination.
QWidget* connectorStore(QWidget* parent);

// The Connections list, for the settings' connections page.
QWidget* connectionsList(QWidget* parent);
// The page the list opens for Desktop Health, which the device connects (the health feature's);
// `done` closes it, back to the list as it was left.
void setHealthPage(std::function<QWidget*(std::function<void()> done, QWidget* parent)> page);
// One provider's connection page.
QWidget* connectionPage(const ConnectionService& service, bool reportsInitialLoad, QWidget* parent);
// The connection page of the service with `serviceID` in a sheet over `parent`; `dismissed` runs when the
// sheet closes, however it closes. An unknown id shows nothing.
void presentConnectionSheet(const QString& serviceID, QWidget* parent, std::function<void()> dismissed);

// Where a set-up link lands: the assistant's number or mailbox (built by `sms` and `mailbox`), a
// provider's connection page, or nothing; the connection state refreshes while it shows.
QWidget* connectionSetup(const NativeSetupLink& link, AppState* appState, std::function<QWidget*(QWidget*)> sms,
                         std::function<QWidget*(QWidget*)> mailbox, QWidget* parent = nullptr);

// The screen of one custom MCP server, or the page that adds one (no id).
QWidget* customMCPScreen(const std::optional<QUuid>& activeID, bool startSignIn, QWidget* parent);

} // namespace ConnectionsFeature

} // namespace tessary
