#pragma once

#include "CardScanKit/ScannerModel.h"

#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/vault/VaultContactPickerStore.h"
#include "TessaryCore/vault/VaultClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tessary {

class SensitivePasteboard;

// What the vault screens are handed beside the account and the hand-off to the chat: the window's
// phase as it changes, the item requests, the expiring clipboard for secrets, and the card check of
// the connection store ("vault_cards" after a refresh for the token).
class VaultSession : public MiniAppSession {
    Q_OBJECT
public:
    struct Services {
        VaultClient* client = nullptr;
        SensitivePasteboard* pasteboard = nullptr;
        std::function<QCoro::Task<bool>(QString token)> cardsAllowed;
        // The card scanner's camera and recogniser; the defaults are the plug-in's.
        ScannerModel::Services scanner;
        // The saved contacts the contact picker pages through.
        VaultContactPickerStore::Fetch savedContacts;
        // The picker's search wait; the real clock when unset.
        Clock* clock = nullptr;
        // Hands a question from a linked contact's page to the chat.
        Ask onAsk;
    };

    VaultSession(std::optional<QString> token, Services services, QObject* parent = nullptr)
        : MiniAppSession(std::move(token), services.onAsk, parent), services_(std::move(services))
    {
    }

    ScenePhase phase() const { return phase_; }
    bool active() const { return phase_ == ScenePhase::active; }
    void setPhase(ScenePhase phase)
    {
        if (phase == phase_)
            return;
        phase_ = phase;
        emit phaseChanged();
    }
    // The connection store's "vault_cards" as it now stands (false when missing).
    bool cardCapability() const { return cardCapability_; }
    void setCardCapability(bool on)
    {
        if (on == cardCapability_)
            return;
        cardCapability_ = on;
        emit cardCapabilityChanged();
    }
    const Services& services() const { return services_; }
    // Copies a value as a secret that leaves the clipboard after 60 seconds.
    void copySecret(const QString& value) const;

    static constexpr int copySeconds = 60;

signals:
    void phaseChanged();
    void cardCapabilityChanged();

private:
    ScenePhase phase_ = ScenePhase::active;
    bool cardCapability_ = false;
    Services services_;
};

} // namespace tessary
