#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tessary {

class WorkToolsSession;

// The Monday, Linear and GitHub mini apps.
namespace WorktoolsFeature {

using ConnectionPage = std::function<QWidget*(const QString& provider, QWidget* parent)>;

// Registers the three screens with the feature router; `connectionPage` builds the page that manages
// a provider's connection.
void install(ConnectionPage connectionPage);

// The mini app of "monday", "linear" or "github" on `session`, or nullptr for another id.
QWidget* miniApp(const QString& id, WorkToolsSession& session, QWidget* parent);

} // namespace WorktoolsFeature

} // namespace tessary
