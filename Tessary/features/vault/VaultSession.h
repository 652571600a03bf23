#pragma once

#include "CardScanKit/ScannerModel.h"

#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/vault/NativeVaultContactPickerModel.h"
#include "TessaryCore/vault/VaultClient.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

class SensitivePasteboard;

// What the vault screens are handed: the session's token and the window's phase as they change,
// the item requests, the expiring clipboard for secrets, and the card check of the connection
// store ("vault_cards" after a refresh for the token).
class VaultSession : public QObject {
    Q_OBJECT
public:
    struct Services {
        VaultClient* client = nullptr;
        SensitivePasteboard* pasteboard = nullptr;
        std::function<QCoro::Task<bool>(QString token)> cardsAllowed;
        // The card scanner's camera and recogniser; the defaults are the plug-in's.
        ScannerModel::Services scanner;
        // The saved contacts the contact picker pages through.
        NativeVaultContactPickerModel::Fetch savedContacts;
        // The picker's search wait; the real clock when unset.
        Clock* clock = nullptr;
        // Hands a question from a linked contact's page to the chat.
        std::function<void(const QuibbHandoff&)> onAsk;
    };

    VaultSession(std::optional<QString> token, Services services, QObject* parent = nullptr)
        : QObject(parent), token_(std::move(token)), services_(std::move(services))
    {
    }

    const std::optional<QString>& token() const { return token_; }
    void setToken(std::optional<QString> token)
    {
        if (token == token_)
            return;
        token_ = std::move(token);
        emit tokenChanged();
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
    void tokenChanged();
    void phaseChanged();
    void cardCapabilityChanged();

private:
    std::optional<QString> token_;
    ScenePhase phase_ = ScenePhase::active;
    bool cardCapability_ = false;
    Services services_;
};

} // namespace tessary
