#pragma once

#include "QuibbFennickBridge/protocol/FennickLineProtocol.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/conversation/QuibbAvatarReaction.h"

#include <QColor>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

// What the companion shows: the assistant's state as the application reports it, and how the user is
// handling the companion right now. Every change is announced; the character redraws from it.
class FennickPresentation : public QObject {
    Q_OBJECT
public:
    struct State {
        QuibbAvatarReaction reaction = QuibbAvatarReaction::blink;
        QString lifecycle = QStringLiteral("idle");
        QString label;
        QColor color = QColor::fromRgbF(0.447f, 0.922f, 0.392f);
        QString name = QStringLiteral("Quibb");
        bool completed = false;
        bool hovering = false;
        bool dragging = false;
        bool dropTarget = false;
        bool pressed = false;
        QDateTime tappedAt; // start of the bounce that greets opening the chat; invalid for long ago
        QDateTime lastInteraction; // start of the idle clock that times the wave
        bool reduceMotion = false;

        friend bool operator==(const State&, const State&) = default;
    };

    // How the figure moves at one moment.
    struct Motion {
        double wave = 0; // w: 0…1
        double side = -1; // s: the wave's side, −1 or +1
        double breath = 0; // b
        double bounce = 0; // j
        double squash = 0; // p
    };

    FennickPresentation(Clock& clock, bool reduceMotion, QObject* parent = nullptr);

    const State& state() const { return state_; }
    Clock& clock() const { return clock_; }
    // Changes the state in one step; observers hear of it only when something changed.
    void edit(const std::function<void(State&)>& change);
    // A state update from the application.
    void apply(const FennickLineProtocol::CompanionState& update);
    void setReduceMotion(bool reduce);
    // The user touched the companion now.
    void touch();

    bool idle() const { return state_.lifecycle == u"idle" && !state_.completed; }
    QString status() const;
    Motion motion(const QDateTime& now) const;

    // "75F06F", "#75F06F", "+75f06f": the low 24 bits of a 32-bit hexadecimal number; none for
    // anything else, which leaves the colour as it was.
    static std::optional<QColor> colorFromText(const QString& text);

signals:
    void changed();

private:
    Clock& clock_;
    State state_;
};

} // namespace tessary
