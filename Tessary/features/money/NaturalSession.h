#pragma once

#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QColor>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace tessary {

class Clock;
class HapticFeedback;
class NaturalClient;
class NaturalPendingReferences;
class Pasteboard;

// What the Natural screens of one mini app share: the session token and user and their changes,
// the scene phase, the client, the saved references, and the platform pieces they use.
class NaturalSession : public QObject {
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
        // Names the assistant on the ask button.
        std::function<QString()> assistantName;
        // Opens the Natural connection sheet over `parent` and hands it back (none when there is no such page).
        std::function<QDialog*(QWidget* parent)> manageConnection;
    };

    NaturalSession(std::optional<QString> token, std::optional<QUuid> userID, Services services,
                   QObject* parent = nullptr);

    const std::optional<QString>& token() const { return token_; }
    const std::optional<QUuid>& userID() const { return userID_; }
    ScenePhase scenePhase() const { return phase_; }
    const Services& services() const { return services_; }

    void setToken(std::optional<QString> token);
    void setUserID(std::optional<QUuid> userID);
    void setScenePhase(ScenePhase phase);

    void ask(const QuibbHandoff& handoff) const;
    QColor accent() const;
    QString assistantName() const;

signals:
    void tokenChanged();
    void userChanged();
    void scenePhaseChanged();

private:
    std::optional<QString> token_;
    std::optional<QUuid> userID_;
    ScenePhase phase_ = ScenePhase::active;
    Services services_;
};

} // namespace tessary
