#pragma once

#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/base/ScenePhase.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace tessary {

class Clock;
class HapticFeedback;
class NaturalClient;
class NaturalMoneyStore;
class NaturalPendingReferences;
class Pasteboard;

// What the Natural screens of one mini app share beside the account and the hand-off: the user and
// its changes, the scene phase, the client, the saved references, and the platform pieces they use.
class NaturalSession : public MiniAppSession {
    Q_OBJECT
public:
    struct Services {
        NaturalClient* client = nullptr;
        NaturalPendingReferences* references = nullptr;
        const Clock* clock = nullptr;
        HapticFeedback* haptics = nullptr;
        Pasteboard* pasteboard = nullptr;
        std::function<void(const QuibbHandoff&)> onAsk;
        // The keypad page's tint: the assistant's colour.
        std::function<QColor()> accent;
        // Opens the Natural connection sheet over `parent` and hands it back (none when there is no such page).
        std::function<QDialog*(QWidget* parent)> manageConnection;
    };

    NaturalSession(std::optional<QString> token, std::optional<QUuid> userID, Services services,
                   QObject* parent = nullptr);

    const std::optional<QUuid>& userID() const { return userID_; }
    ScenePhase scenePhase() const { return phase_; }
    const Services& services() const { return services_; }

    void setUserID(std::optional<QUuid> userID);
    void setScenePhase(ScenePhase phase);

    QColor accent() const;
    // The store of one send-or-request movement on this session's client and saved references.
    std::shared_ptr<NaturalMoneyStore> newMovement() const;
    // Binds `movement` to the signed-in user's saved reference; false without a user or a token.
    bool bindMovement(NaturalMoneyStore& movement) const;
    // Reads the state of the movement saved for the user again; nothing without a token.
    QCoro::Task<> checkMovement(std::shared_ptr<NaturalMoneyStore> movement) const;
    // The first check of a sheet's saved movement: `checked` runs once it answers, while `sheet` is there
    // (the store outlives its sheet).
    QCoro::Task<> checkSavedMovement(std::shared_ptr<NaturalMoneyStore> movement, const QObject* sheet,
                                     std::function<void()> checked) const;

signals:
    void userChanged();
    void scenePhaseChanged();

private:
    std::optional<QUuid> userID_;
    ScenePhase phase_ = ScenePhase::active;
    Services services_;
};

} // namespace tessary
