#pragma once

class QWidget;

namespace tessary {

class NativeConnectionStore;
class VaultSession;

// The vault mini app.
namespace VaultFeature {

// Registers the vault screen; `connections` is the application's connection store, whose
// "vault_cards" capability decides whether cards show.
void install(NativeConnectionStore& connections);

QWidget* vault(VaultSession& session, QWidget* parent);

} // namespace VaultFeature

} // namespace tessary
