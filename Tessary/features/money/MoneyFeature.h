#pragma once

#include <QString>

class QWidget;

namespace tessary {

class NativeConnectionStore;
class NaturalSession;

// The Natural payments mini app.
namespace MoneyFeature {

// Registers the Natural screen with the feature router; pending movements are kept in the private
// file at `referencesPath`.
void install(const QString& referencesPath);

// Registers the Link screen ("wallet", "money") and the QuickBooks screen, which reads and writes
// the app-wide connection statuses in `connections`.
void installLink(NativeConnectionStore& connections);

// The Natural mini app on `session`.
QWidget* natural(NaturalSession& session, QWidget* parent);

} // namespace MoneyFeature

} // namespace tessary
